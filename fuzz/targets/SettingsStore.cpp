// The settings store's hive file on arbitrary bytes: every key and value of
// the tree is read through the store's interface, then a value is written,
// which, when the store reports it written, reads back.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "../FuzzSupport.h"
#include "platform/Registry.h"

namespace {

using jov::platform::Hive;
using jov::platform::RegStatus;
using jov::platform::RegValue;

// Every key below path, at most a few thousand of them.
void Walk(const jov::platform::RegistryStore& store, const std::u16string& path, int& budget) {
    if (--budget < 0) return;
    std::vector<RegValue> values;
    if (store.EnumValues(Hive::CurrentUser, path, &values) == RegStatus::Ok) {
        for (const RegValue& v : values) {
            std::u16string text;
            const RegStatus s = store.GetString(Hive::CurrentUser, path, v.name, &text);
            if (s == RegStatus::Ok && v.type == jov::platform::RegType::String && text != v.data) {
                std::abort();
            }
        }
    }
    std::vector<std::u16string> keys;
    if (store.EnumSubKeys(Hive::CurrentUser, path, &keys) != RegStatus::Ok) return;
    for (const std::u16string& key : keys) {
        if (key.empty()) continue;
        Walk(store, path.empty() ? key : path + u"\\" + key, budget);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path folder =
        std::filesystem::path(jov::fuzz::WriteInput("unused", data, 0)).parent_path() / "registry";
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    std::filesystem::create_directories(folder, ignored);
    const jov::platform::RegistryStore store(folder);
    const std::filesystem::path hive = store.HiveFile(Hive::CurrentUser);
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::ofstream(hive, std::ios::binary | std::ios::trunc) << input;

    int budget = 4096;
    Walk(store, u"", budget);
    std::u16string value;
    store.GetString(Hive::CurrentUser, u"SOFTWARE\\Pelvane\\jovsetting", u"Units", &value);

    jov::platform::RegistryStore writer(folder);
    const RegStatus wrote =
        writer.SetString(Hive::CurrentUser, u"SOFTWARE\\Fuzz", u"Value", u"written");
    if (wrote == RegStatus::Ok) {
        std::u16string back;
        if (writer.GetString(Hive::CurrentUser, u"SOFTWARE\\Fuzz", u"Value", &back) !=
                RegStatus::Ok ||
            back != u"written") {
            std::abort();
        }
    }
    return 0;
}
