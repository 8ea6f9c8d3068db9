#pragma once
// The registry store: the Linux form of the Windows registry that the system
// keeps its settings in.
//
// One file per hive in RegistryFolder(). Key paths use backslashes; key and
// value names compare case-insensitively and keep the case they were created
// with. Every write takes an flock on "<hive>.lock" plus a process mutex,
// re-reads the file, applies the change, writes a temporary file that is
// flushed and renamed over the old one. A crash mid-write therefore leaves the
// old file, and two processes writing at once lose nothing. A file that cannot
// be parsed is never overwritten: writes fail, reads see nothing.
// HKEY_LOCAL_MACHINE is read-only (tests may fill it through SeedReadOnly).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace jov::platform {

enum class Hive { CurrentUser, LocalMachine };

enum class RegType : std::uint32_t { String = 1, Dword = 4 };

enum class RegStatus {
    Ok,
    NotFound,   // no such key or value
    WrongType,  // the value is not of the requested type
    ReadOnly,   // the hive cannot be written
    Damaged,    // the hive file cannot be parsed; it is left as it is
    IoError,    // the file could not be read or written
};

struct RegValue {
    std::u16string name;
    RegType type = RegType::String;
    std::u16string data;  // REG_SZ text, or the decimal text of a DWORD
};

class RegistryStore {
  public:
    /// A store whose hive files live in folder (created on first write).
    explicit RegistryStore(std::filesystem::path folder);

    /// The process-wide store in RegistryFolder(), looked up anew on each call
    /// so that tests can change $JOV_REGISTRY_DIR.
    static RegistryStore& Default();

    /// Creates the key and all missing parents. An empty path is the root.
    RegStatus CreateKey(Hive hive, const std::u16string& keyPath);
    /// Ok when the key exists.
    RegStatus OpenKey(Hive hive, const std::u16string& keyPath) const;
    /// Writes a REG_SZ value, creating the key when missing.
    RegStatus SetString(Hive hive, const std::u16string& keyPath, const std::u16string& name,
                        const std::u16string& value);
    /// Writes a REG_DWORD value (used to test wrong-type reads).
    RegStatus SetDword(Hive hive, const std::u16string& keyPath, const std::u16string& name,
                       std::uint32_t value);
    /// Reads a REG_SZ value; WrongType for any other type.
    RegStatus GetString(Hive hive, const std::u16string& keyPath, const std::u16string& name,
                        std::u16string* value) const;
    /// Names of the direct subkeys, in creation order.
    RegStatus EnumSubKeys(Hive hive, const std::u16string& keyPath,
                          std::vector<std::u16string>* names) const;
    /// Values of a key, in creation order.
    RegStatus EnumValues(Hive hive, const std::u16string& keyPath,
                         std::vector<RegValue>* values) const;
    /// Deletes a key with its subkeys and values.
    RegStatus DeleteKey(Hive hive, const std::u16string& keyPath);
    RegStatus DeleteValue(Hive hive, const std::u16string& keyPath, const std::u16string& name);

    /// Writes a value into a read-only hive; for tests that stand in for the
    /// machine-wide settings.
    RegStatus SeedReadOnly(Hive hive, const std::u16string& keyPath, const std::u16string& name,
                           const std::u16string& value);

    std::filesystem::path HiveFile(Hive hive) const;

    struct Tree;

  private:
    using Change = std::function<RegStatus(Tree&)>;
    RegStatus Write(Hive hive, bool allowReadOnly, const Change& change);
    RegStatus Read(Hive hive, const std::function<RegStatus(const Tree&)>& reader) const;
    std::filesystem::path folder_;
};

}  // namespace jov::platform
