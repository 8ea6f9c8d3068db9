#pragma once
// The registry store: the Linux form of the Windows registry that the system
// keeps its settings in.
//
// One file per hive in RegistryFolder(). Key paths use backslashes; key and
// value names compare case-insensitively and keep the case they were created
// with. Every write takes an flock on "<hive>.lock" plus a process mutex,
// re-reads the file, applies the change, writes a temporary file that is
// flushed and renamed over the old one. A crash mid-write therefore leaves the
// old file, and two processes writing at once lose nothing. A hive file that
// is a symbolic link is written through: the file it names is replaced, the
// link stays.
//
// A hive file that cannot be read (cut off, empty, other line ends, a bad
// escape, a key deeper than kMaxKeyDepth, larger than kMaxHiveBytes, no
// regular file: a pipe or a device) is never
// overwritten: an HKEY_CURRENT_USER file is renamed aside to
// "<hive>.reg.damaged-<yyyyMMdd-hhmmss>", the store starts from an empty hive
// and writes a new file, and the reason goes to the debug output and to
// TakeRecoveryNotes(). A damaged HKEY_LOCAL_MACHINE file is left in place and
// reads as Damaged, as does a file that cannot be moved.
//
// Each store keeps the hive it read and reads the file again only when its
// identity (inode, size, times) changed; a write always reads it again under
// the lock. Keys and values are found by name through hash tables.
// HKEY_LOCAL_MACHINE is read-only (tests may fill it through SeedReadOnly).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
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
    TooLarge,   // the key is deeper, or the hive would grow larger, than a read accepts
};

/// Deepest key path (in components) and largest hive file a read accepts.
inline constexpr std::size_t kMaxKeyDepth = 512;
inline constexpr std::size_t kMaxHiveBytes = std::size_t{64} << 20;

/// Parses the text of a hive file; the store's whole reader, callable on any
/// bytes. False with the reason in why (when given) for text the store
/// refuses. With canonical, a parsed hive is written back as the store
/// would write it.
bool ParseHiveText(std::string_view text, std::string* why, std::string* canonical = nullptr);

struct RegValue {
    std::u16string name;
    RegType type = RegType::String;
    std::u16string data;  // REG_SZ text, or the decimal text of a DWORD
};

class RegistryStore {
  public:
    /// A store whose hive files live in folder (created on first write).
    explicit RegistryStore(std::filesystem::path folder);
    ~RegistryStore();
    RegistryStore(const RegistryStore&) = delete;
    RegistryStore& operator=(const RegistryStore&) = delete;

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

    /// One line per hive file this store has set aside since the last call:
    /// which file, where it went and why.
    std::vector<std::string> TakeRecoveryNotes();

    /// Removes "<hive>.reg.XXXXXX" files that a writer killed mid-write left;
    /// runs under the hive's write lock, so no live writer's file is touched.
    /// Returns how many were removed.
    int RemoveLeftoverTemporaries();

    struct Tree;
    struct Cache;

  private:
    using Change = std::function<RegStatus(Tree&)>;
    RegStatus Write(Hive hive, bool allowReadOnly, const Change& change);
    RegStatus Read(Hive hive, const std::function<RegStatus(const Tree&)>& reader) const;
    RegStatus Load(Hive hive, bool locked) const;
    bool SetAside(Hive hive, const std::string& why) const;
    std::filesystem::path folder_;
    mutable std::unique_ptr<Cache> cache_[2];
    mutable std::vector<std::string> notes_;
};

}  // namespace jov::platform
