#pragma once
// Helpers shared by the fuzz targets.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace jov::fuzz {

/// Writes the input to a file of that name in a folder of this process, which
/// is removed when the process ends; returns the file's path. Readers that
/// take a path get the input this way.
inline std::string WriteInput(const std::string& name, const std::uint8_t* data, std::size_t size) {
    struct Folder {
        std::string path;
        Folder() {
            std::string pattern =
                (std::filesystem::temp_directory_path() / "jovfuzz-XXXXXX").string();
            if (mkdtemp(pattern.data())) path = pattern;
        }
        ~Folder() {
            std::error_code ignored;
            if (!path.empty()) std::filesystem::remove_all(path, ignored);
        }
    };
    static const Folder folder;
    const std::string file = folder.path + "/" + name;
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return file;
}

}  // namespace jov::fuzz
