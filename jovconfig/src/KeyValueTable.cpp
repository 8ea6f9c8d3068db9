/*
 * Reads typed values from a map of wide strings, falling back to the caller's default when Find
 * has no entry.
 */
#include "KeyValueTable.h"

#include "platform/Numbers.h"

namespace JovConfig {

std::optional<std::u16string> KeyValueTable::Find(const std::u16string& key) const {
    auto it = entries_.find(key);
    if (it == entries_.end()) return std::nullopt;
    return it->second;
}

bool KeyValueTable::GetBool(const std::u16string& key, bool defaultValue) const {
    auto value = Find(key);
    if (!value) return defaultValue;
    // Matching is case-sensitive over the whole text, so u"True" or u"1 " yields defaultValue.
    if (*value == u"1" || *value == u"yes" || *value == u"true") return true;
    if (*value == u"0" || *value == u"no" || *value == u"false") return false;
    return defaultValue;
}

int KeyValueTable::GetInteger(const std::u16string& key, int defaultValue) const {
    auto value = Find(key);
    if (!value) return defaultValue;
    return jov::platform::ParseLeadingInt(std::u16string_view(*value)).value_or(defaultValue);
}

std::u16string KeyValueTable::GetString(const std::u16string& key,
                                        const std::u16string& defaultValue) const {
    auto value = Find(key);
    const std::u16string& text = value ? *value : defaultValue;
    // find gives npos when there is no zero character, and substr then keeps the whole text; a
    // default is cut likewise.
    return text.substr(0, text.find(u'\0'));
}

}  // namespace JovConfig
