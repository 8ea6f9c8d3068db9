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

/// A folder of this process, removed when the process ends.
inline const std::string& Folder() {
    struct Made {
        std::string path;
        Made() {
            std::string pattern =
                (std::filesystem::temp_directory_path() / "jovfuzz-XXXXXX").string();
            if (mkdtemp(pattern.data())) path = pattern;
        }
        ~Made() {
            std::error_code ignored;
            if (!path.empty()) std::filesystem::remove_all(path, ignored);
        }
    };
    static const Made folder;
    return folder.path;
}

/// Writes the input to a file of that name in Folder(); returns the file's
/// path. Readers that take a path get the input this way.
inline std::string WriteInput(const std::string& name, const std::uint8_t* data, std::size_t size) {
    const std::string file = Folder() + "/" + name;
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return file;
}

/// Keeps the settings store and the data folder in Folder() unless the
/// caller (tools/test) chose them, so that a target never reads or writes
/// the user's settings; true.
inline bool ScratchSettings() {
    static const bool set = [] {
        setenv("JOV_REGISTRY_DIR", (Folder() + "/registry").c_str(), 0);
        setenv("JOV_DATA_DIR", (Folder() + "/data").c_str(), 0);
        return true;
    }();
    return set;
}

}  // namespace jov::fuzz
