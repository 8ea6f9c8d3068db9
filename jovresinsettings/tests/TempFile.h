#pragma once
// A file in a fresh per-test folder, removed with the folder.
#include <filesystem>
#include <string>

namespace JovResinTest {

class TempFile {
  public:
    /// Writes content (bytes as given) to a new file.
    explicit TempFile(const std::string& content, const std::string& name = "resin.csv");
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    std::string Path() const { return path_.string(); }
    std::string Folder() const { return folder_.string(); }

  private:
    std::filesystem::path folder_;
    std::filesystem::path path_;
};

}  // namespace JovResinTest
