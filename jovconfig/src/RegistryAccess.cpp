/*
 * Reads and writes string values under the current user's hive, and searches the machine-wide
 * uninstall lists. The base and settings calls first build their key path with BaseKeyPath, which
 * follows the supported printer group and keeps the chosen folder in the shared key/value table,
 * and then go through SetValue or GetValue. The customised calls instead take a full path from the
 * caller and drop its root name. Failures come back as false or as a fallback text.
 */
#include "RegistryAccess.h"

#include <vector>

#include "ConfigContext.h"
#include "Text.h"
#include "platform/Registry.h"

namespace JovConfig {
namespace {

using jov::platform::Hive;
using jov::platform::RegistryStore;
using jov::platform::RegStatus;

const std::u16string kFolderEntry = u"registryFolder";

// Leaves out the separator when either side is empty, so an empty subKey addresses the parent key
// itself.
std::u16string JoinKey(const std::u16string& parent, std::u16string_view sub) {
    if (sub.empty()) return parent;
    if (parent.empty()) return std::u16string(sub);
    return parent + u"\\" + std::u16string(sub);
}

// Subkey names longer than this cannot be enumerated and are skipped.
constexpr std::size_t kMaxSubKeyName = 254;

bool ListHasDisplayName(const std::u16string& listPath, const std::u16string& search) {
    RegistryStore& store = RegistryStore::Default();
    std::vector<std::u16string> names;
    if (store.EnumSubKeys(Hive::LocalMachine, listPath, &names) != RegStatus::Ok) return false;
    for (const auto& name : names) {
        if (name.size() > kMaxSubKeyName) continue;
        std::u16string displayName;
        if (store.GetString(Hive::LocalMachine, JoinKey(listPath, name), u"DisplayName",
                            &displayName) != RegStatus::Ok) {
            // A subkey without a readable name counts as empty text, and the search goes on.
            displayName.clear();
        }
        // This is a substring match, so an empty search is found in the first name examined.
        if (displayName.find(search) != std::u16string::npos) return true;
    }
    return false;
}

}  // namespace

std::u16string RegistryAccess::BaseKeyPath() {
    const int group = context_.SupportedPrinterGroup();
    KeyValueTable& table = context_.Table();
    // Groups 0 and 1 overwrite the entry on each call, while another group keeps whatever folder
    // is already there and sets an empty one only when none exists.
    if (group == 0) {
        table.Set(kFolderEntry, u"Pelvane_Zerin");
    } else if (group == 1) {
        table.Set(kFolderEntry, u"Ravik_OVIX");
    } else if (!table.Find(kFolderEntry)) {
        table.Set(kFolderEntry, u"");
    }
    return u"SOFTWARE\\" + table.Find(kFolderEntry).value_or(u"");
}

// The first component is dropped without looking at it, so the path must start with a root name:
// "HKEY_CURRENT_USER\SOFTWARE\X" gives "SOFTWARE\X", but "SOFTWARE\X" gives "X".
std::u16string RegistryAccess::StripRootKey(std::u16string_view keyPath) {
    std::size_t slash = keyPath.find(u'\\');
    if (slash == std::u16string_view::npos) return std::u16string(keyPath);
    return std::u16string(keyPath.substr(slash + 1));
}

bool RegistryAccess::SetValue(const std::u16string& keyPath, const std::u16string& name,
                              const std::u16string& value) {
    RegistryStore& store = RegistryStore::Default();
    if (store.CreateKey(Hive::CurrentUser, keyPath) != RegStatus::Ok) return false;
    return store.SetString(Hive::CurrentUser, keyPath, name, value) == RegStatus::Ok;
}

std::u16string RegistryAccess::GetValue(const std::u16string& keyPath, const std::u16string& name,
                                        const std::u16string& defaultValue) {
    RegistryStore& store = RegistryStore::Default();
    // Reading also creates the key, so asking for a missing value can leave an empty key behind.
    if (store.CreateKey(Hive::CurrentUser, keyPath) != RegStatus::Ok) return defaultValue;
    std::u16string value;
    if (store.GetString(Hive::CurrentUser, keyPath, name, &value) != RegStatus::Ok) {
        return defaultValue;
    }
    return value;
}

bool RegistryAccess::SetBaseValue(const std::u16string& name, const std::u16string& value) {
    return SetValue(BaseKeyPath(), name, value);
}

std::u16string RegistryAccess::GetBaseValue(const std::u16string& name,
                                            const std::u16string& defaultValue) {
    return GetValue(BaseKeyPath(), name, defaultValue);
}

bool RegistryAccess::SetSettingsValue(const std::u16string& name, const std::u16string& value) {
    return SetValue(SettingsKeyPath(), name, value);
}

std::u16string RegistryAccess::GetSettingsValue(const std::u16string& name,
                                                const std::u16string& defaultValue) {
    return GetValue(SettingsKeyPath(), name, defaultValue);
}

bool RegistryAccess::SetCustomizedValue(std::u16string_view keyPath, std::u16string_view subKey,
                                        const std::u16string& name, const std::u16string& value) {
    RegistryStore& store = RegistryStore::Default();
    const std::u16string key = StripRootKey(keyPath);
    // The parent is created first, and SetValue then creates the joined key; a failure at either
    // stops before the value is written.
    if (store.CreateKey(Hive::CurrentUser, key) != RegStatus::Ok) return false;
    return SetValue(JoinKey(key, subKey), name, value);
}

std::u16string RegistryAccess::GetCustomizedValue(std::u16string_view keyPath,
                                                  std::u16string_view subKey,
                                                  const std::u16string& name,
                                                  const std::u16string& defaultValue) {
    RegistryStore& store = RegistryStore::Default();
    const std::u16string key = StripRootKey(keyPath);
    if (store.CreateKey(Hive::CurrentUser, key) != RegStatus::Ok) return u"";
    std::u16string value;
    // GetString is called directly because GetValue would create the subkey.
    if (store.GetString(Hive::CurrentUser, JoinKey(key, subKey), name, &value) != RegStatus::Ok) {
        return defaultValue;
    }
    return value;
}

// 64-bit Windows keeps the entries of 32-bit programs under Wow6432Node, so both lists count; the
// second is searched only when the first has no match.
bool RegistryAccess::IsSoftwareInstalled(std::string_view displayName) {
    const std::u16string search = text::Widen(displayName);
    return ListHasDisplayName(u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall", search) ||
           ListHasDisplayName(
               u"SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall", search);
}

}  // namespace JovConfig
