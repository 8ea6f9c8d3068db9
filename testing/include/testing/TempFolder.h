#pragma once
// A fresh folder for one test's files, removed with everything in it.
#include <string>

namespace jov::testing {

class TempFolder {
  public:
    /// Creates "<system temp>/<prefix>-XXXXXX" exclusively; throws
    /// std::runtime_error when that fails.
    explicit TempFolder(const std::string& prefix = "jovtest");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return path_; }
    /// The path of a file of that name in the folder (nothing is created).
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    /// Writes bytes to a file of that name in the folder; returns its path.
    std::string Write(const std::string& name, const std::string& bytes) const;

  private:
    std::string path_;
};

}  // namespace jov::testing
