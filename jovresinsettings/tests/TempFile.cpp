#include "TempFile.h"

#include <stdlib.h>

#include <fstream>
#include <stdexcept>

namespace JovResinTest {

TempFile::TempFile(const std::string& content, const std::string& name) {
    std::string pattern = (std::filesystem::temp_directory_path() / "jovresin-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    folder_ = pattern;
    path_ = folder_ / name;
    std::ofstream out(path_, std::ios::binary);
    out << content;
}

TempFile::~TempFile() {
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
}

}  // namespace JovResinTest
