#pragma once
// A file in a fresh per-test folder, removed with the folder.
#include <filesystem>
#include <string>

#include "testing/TempFolder.h"

namespace JovResinTest {

class TempFile {
  public:
    /// Writes content (bytes as given) to a new file.
    explicit TempFile(const std::string& content, const std::string& name = "resin.csv");
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    std::string Path() const { return path_; }
    std::string Folder() const { return folder_.Path(); }

  private:
    jov::testing::TempFolder folder_{"jovresin"};
    std::string path_;
};

}  // namespace JovResinTest
