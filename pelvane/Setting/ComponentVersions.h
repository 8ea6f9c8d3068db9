#pragma once
// The module versions written into every print-job file, by index 0..11.
#include <map>
#include <string>

class ComponentVersions {
  public:
    static ComponentVersions& Instance();

    /// Fills the twelve entries; an index already present keeps its value.
    void Initialize();
    /// A copy of the entry; a missing index is added as an empty entry.
    std::string Get(int index);

  private:
    ComponentVersions() = default;
    std::map<int, std::string> versions_;
};
