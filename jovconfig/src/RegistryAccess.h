#pragma once
// The library's registry keys under HKEY_CURRENT_USER: the base, login and
// settings keys in the folder of the supported printer group, the caller's
// customised keys, and the read-only uninstall lists of HKEY_LOCAL_MACHINE.
#include <string>
#include <string_view>

namespace JovConfig {

class ConfigContext;

class RegistryAccess {
  public:
    explicit RegistryAccess(ConfigContext& context) : context_(context) {}

    /// "SOFTWARE\" + the registry folder; refreshes the "registryFolder"
    /// entry of the key/value table from the supported printer group first.
    std::u16string BaseKeyPath();
    std::u16string LoginKeyPath() { return BaseKeyPath() + u"\\login"; }
    std::u16string SettingsKeyPath() { return BaseKeyPath() + u"\\jovsetting"; }

    /// The path after its first backslash; the whole path when it has none.
    static std::u16string StripRootKey(std::u16string_view keyPath);

    /// Creates the key when missing and writes a REG_SZ value.
    static bool SetValue(const std::u16string& keyPath, const std::u16string& name,
                         const std::u16string& value);
    /// Creates the key when missing and reads a REG_SZ value; defaultValue when
    /// the key cannot be created or the value is missing or of another type.
    static std::u16string GetValue(const std::u16string& keyPath, const std::u16string& name,
                                   const std::u16string& defaultValue);

    bool SetBaseValue(const std::u16string& name, const std::u16string& value);
    std::u16string GetBaseValue(const std::u16string& name, const std::u16string& defaultValue);
    bool SetSettingsValue(const std::u16string& name, const std::u16string& value);
    std::u16string GetSettingsValue(const std::u16string& name, const std::u16string& defaultValue);

    /// Writes below StripRootKey(keyPath)\subKey, creating both keys.
    static bool SetCustomizedValue(std::u16string_view keyPath, std::u16string_view subKey,
                                   const std::u16string& name, const std::u16string& value);
    /// Reads below StripRootKey(keyPath)\subKey; the subkey is never created.
    /// Empty text when the key path cannot be opened or created.
    static std::u16string GetCustomizedValue(std::u16string_view keyPath,
                                             std::u16string_view subKey, const std::u16string& name,
                                             const std::u16string& defaultValue);

    /// True when a "DisplayName" in the uninstall lists of HKEY_LOCAL_MACHINE
    /// contains displayName (exact, case-sensitive; one character per byte).
    static bool IsSoftwareInstalled(std::string_view displayName);

  private:
    ConfigContext& context_;
};

}  // namespace JovConfig
