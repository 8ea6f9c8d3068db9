#pragma once
// One vocabulary of the catalogue: an index-to-name array and a name-to-index
// map. Built once; lookups never add entries.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace JovResin {

class NameTable {
  public:
    /// `mapped` are the names that text lookups find, numbered from 0;
    /// `arrayOnly` follow them in the array and have no map entry.
    NameTable(std::vector<std::string> mapped, std::vector<std::string> arrayOnly = {});

    /// The index of an exact (byte-wise, case-sensitive) name; nullopt when absent.
    std::optional<int> Find(std::string_view name) const;
    /// The array entry at index; empty for an index outside the array.
    const std::string& Name(int index) const;
    /// Number of array entries (mapped and array-only).
    int Size() const { return static_cast<int>(names_.size()); }
    /// Number of names that the map holds.
    int MappedCount() const { return static_cast<int>(indices_.size()); }

  private:
    std::vector<std::string> names_;
    std::map<std::string, int, std::less<>> indices_;
};

}  // namespace JovResin
