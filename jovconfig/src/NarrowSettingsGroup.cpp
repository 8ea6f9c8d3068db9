/*
 * Gives 8-bit callers access to a SettingsTable: keys and values are widened on the way in, and
 * results are narrowed on the way out. The two factories fix the keys a group starts with,
 * together with their types and initial values.
 */
#include "NarrowSettingsGroup.h"

#include "Text.h"

namespace JovConfig {
namespace {
using T = SettingsTable;
}

std::optional<std::string> NarrowSettingsGroup::Get(std::string_view key) const {
    auto value = table_.Read(text::Widen(key));
    if (!value) return std::nullopt;
    return text::Narrow(*value);
}

int NarrowSettingsGroup::Set(std::string_view key, std::string_view value) {
    // Each outcome other than Stored collapses to -1, so callers cannot tell an unknown key from
    // an unreadable number.
    return table_.Write(text::Widen(key), text::Widen(value)) == SettingsTable::SetResult::Stored
               ? 0
               : -1;
}

NarrowSettingsGroup NarrowSettingsGroup::SlicerSettings() {
    return NarrowSettingsGroup(SettingsTable({
        T::Int(u"ModelLayers", 0),
        T::Unsigned(u"CurrentModelLayer", 0),
        T::Int(u"DataRefreshTime", 0),
    }));
}

NarrowSettingsGroup NarrowSettingsGroup::WifiSettings() {
    return NarrowSettingsGroup(SettingsTable({
        T::Text(u"SSID", u""),
        T::Text(u"IP", u""),
        T::Text(u"Port", u""),
        T::Int(u"XKVWifi", 0),
        T::Text(u"Cartridge_serial_number", u""),
        T::Text(u"wifiConnectInformation", u""),
        T::Int(u"CurOpenModeEnableStatus", 0),
        T::Text(u"IsConnectAP", u""),
        T::Text(u"UnkwnErrCode", u"-1"),
    }));
}

}  // namespace JovConfig
