/*
 * Holds the system settings and routes each text access to the table, to a value worked out on the
 * spot, or to a set of linked updates. The constructor builds the table from a snapshot of the
 * environment values, and later reads do not probe the machine again. Get works out its computed
 * keys from the registry and the printer settings, both reached through the context, and leaves
 * other keys to the table. Set derives four language settings from one, and otherwise translates
 * the table's result into a return code.
 */
#include "SystemSettingsGroup.h"

#include "ConfigContext.h"
#include "CryptoParameter.h"
#include "Cryptolizer.h"
#include "RegistryAccess.h"
#include "Text.h"

namespace JovConfig {
namespace {

using Access = SettingsTable::Access;
using T = SettingsTable;

constexpr const char16_t* kHardwareIds[] = {
    u"USB\\VID_0999&PID_BEAF", u"USB\\VID_11F1&PID_2601", u"USB\\VID_11F1&PID_2602",
    u"USB\\VID_11F1&PID_2603", u"USB\\VID_11F1&PID_2604", u"USB\\VID_11F1&PID_2606",
    u"USB\\VID_11F1&PID_2607", u"USB\\VID_11F1&PID_2608", u"USB\\VID_11F1&PID_260A",
    u"USB\\VID_11F1&PID_2620",
};

// Puts semicolons between the ids only, so the list has no trailing separator.
std::u16string JoinedHardwareIds() {
    std::u16string joined;
    for (const char16_t* id : kHardwareIds) {
        if (!joined.empty()) joined += u';';
        joined += id;
    }
    return joined;
}

// Folder values use the platform's separator; they are composed once.
std::u16string Join(const std::u16string& folder, std::u16string_view name) {
    return folder + u"/" + std::u16string(name);
}

}  // namespace

// The context is only stored here, not called, and has to outlive this group because later reads
// go through the reference.
SystemSettingsGroup::SystemSettingsGroup(const EnvironmentValues& env, ConfigContext& context)
    : hasWow64_(env.hasWow64), context_(context) {
    const std::u16string temp = Join(env.appDataFolder, u"Temp");
    const std::u16string profiles = Join(env.appDataFolder, u"Profiles");
    // Entries without an access argument can be written by callers. That includes PhysicalMemory
    // and CurProcessMemoryUsage, so after a write the memory flag judges the new figures rather
    // than the probed ones. WinVer is likewise a writable copy of the value that WindowsVersion
    // keeps read-only.
    table_ = SettingsTable({
        T::Text(u"SupportedHardwareID", JoinedHardwareIds(), Access::GetOnly),
        T::Int(u"CurrentPelvaneSupportedPrinterGroup", env.supportedPrinterGroup),
        T::Int(u"CurrentPrinterType", 14),
        T::Text(u"FileVersion", u""),
        T::Text(u"SoftwareVersion", env.softwareVersion, Access::ReadOnly),
        T::Text(u"WindowsVersion", env.windowsVersion, Access::ReadOnly),
        T::Text(u"SoftwareVersionNote", u"\n", Access::ReadOnly),
        T::Text(u"LatestSoftwareVersion", u""),
        T::Int(u"USBSendDataDelayConst", 0),
        T::Int(u"SWMemoryRemainMin", 100),
        T::Int(u"SWMemoryUsedLimit_64bit", 4096),
        T::Int(u"SWMemoryUsedLimit_32bit", 1536),
        T::Int(u"PhysicalMemory", env.physicalMemoryMB),
        T::Int(u"CurProcessMemoryUsage", env.processMemoryMB),
        T::Text(u"ExecutablePath", env.executableFolder, Access::ReadOnly),
        T::Text(u"Infofile", Join(temp, u"PrintData.vxn"), Access::ReadOnly),
        T::Text(u"Printfile", Join(temp, u"PrintDataNoH.vxn"), Access::GetOnly),
        T::Text(u"SlicerFolder", Join(env.executableFolder, env.hasWow64 ? u"x64" : u"x86"),
                Access::ReadOnly),
        T::Text(u"AppDataFolder", env.appDataFolder, Access::ReadOnly),
        T::Int(u"RoundingRule", 0),
        T::Text(u"WinVer", env.windowsVersion),
        T::Text(u"RegionName", env.regionName),
        T::Text(u"ActiveLanguageShort", u""),
        T::Text(u"GetLanguageAbbreviation", u"en", Access::ReadOnly),
        T::Text(u"GetTargetRegion", u"eu", Access::ReadOnly),
        T::Text(u"GetTargetLanguage", u"us_en", Access::ReadOnly),
        T::Text(u"GetTrimedTargetLanguage", u"eu_en", Access::ReadOnly),
        T::Text(u"TempFileFolder", temp, Access::ReadOnly),
        T::Text(u"ProfileFolder", profiles, Access::ReadOnly),
        T::Text(u"TempSaveFile", Join(temp, u"tempSaveFile.stl"), Access::ReadOnly),
        T::Text(u"Temp_gcode", u"temp.gcode", Access::ReadOnly),
        T::Text(u"LoadedFileName", u""),
        T::Text(u"OriginalFileName", u""),
        T::Text(u"BrimName", u"JovBrim11f12620.stl"),
        T::Text(u"FWVersion", u"1.5.0.7", Access::ReadOnly),
        T::Text(u"Z10A_FileVersion", u"1.5.7.1", Access::ReadOnly),
        T::Text(u"ZUF_FileVersion", u"1.6.11.2", Access::ReadOnly),
        T::Text(u"ZARVO120VR_FileVersion", u"0.6.0.1", Access::ReadOnly),
        T::Text(u"ZDURANO3400VR_FileVersion", u"0.1.0.5", Access::ReadOnly),
        T::Text(u"ZARVO150VR_FileVersion", u"1.4.2.1", Access::ReadOnly),
        T::Text(u"SN", u""),
        T::Int(u"AboutConnect", 3),
        T::Int(u"TotalTime", 0),
        T::Int(u"CheckStlOrgCode", 0),
        T::Int(u"PrintTime", 0),
        T::Int(u"ResinNumberOfFile", 0),
        T::Real(u"ResinCost", 0),
        T::Real(u"ObjectX", 0),
        T::Real(u"ObjectY", 0),
        T::Real(u"DifferenceX", 0),
        T::Real(u"DifferenceY", 0),
        T::Text(u"InputFileName", u""),
        T::Int(u"CheckSavevxn", 0),
    });
}

int SystemSettingsGroup::SupportedPrinterGroup() const {
    return table_.IntValue(u"CurrentPelvaneSupportedPrinterGroup");
}

std::u16string SystemSettingsGroup::SupportedPrinterNamesByRegistry() const {
    // A missing registry value reads as empty text. The list is fetched and filtered on each call,
    // so a change of CurrentPelvaneSupportedPrinterGroup shows in the next read.
    std::u16string stored = context_.Registry().GetSettingsValue(u"SupportedPrinterList", u"");
    // The list is kept encrypted with the default key and IV.
    EncryptProxy::CryptoParameter parameter;
    // The registry holds wide text while the decryption takes bytes, so the low byte of each unit
    // is passed on.
    parameter.setText(text::Narrow(stored));
    EncryptProxy::Cryptolizer cryptolizer(&parameter);
    std::string plain;
    cryptolizer.decrypt(plain);
    return text::Widen(
        SystemEnvironment::FilterSupportedPrinterNames(plain, SupportedPrinterGroup()));
}

std::optional<std::u16string> SystemSettingsGroup::Get(std::u16string_view key) const {
    // This key and the two firmware keys below are not in the table, so they have to be caught
    // before the lookup or they would read as unknown.
    if (key == u"GetSupportedPrinterNamesByRegistry") return SupportedPrinterNamesByRegistry();
    if (key == u"LatestX86SupportFW_MB" || key == u"LatestX86SupportFW_OPU") {
        int valid = context_.PrinterSettings().ValidPrinterType();
        return text::Widen(key == u"LatestX86SupportFW_MB"
                               ? SystemEnvironment::LatestFirmwareMB(valid)
                               : SystemEnvironment::LatestFirmwareOPU(valid));
    }
    return table_.Read(key);
}

int SystemSettingsGroup::Set(std::u16string_view key, std::u16string_view value) {
    // Reported like a read-only key although the table has no such entry; without this line Write
    // would give Unknown and the result would be -1.
    if (key == u"LatestX86SupportFW") return 1;
    if (key == u"ActiveLanguageShort") {
        // The derived entries below are ReadOnly, so they are stored with SetTextValue; Write
        // would refuse them.
        table_.SetTextValue(key, std::u16string(value));
        std::u16string abbreviation =
            value.size() >= 6 ? std::u16string(value.substr(0, value.size() - 4)) : u"en";
        table_.SetTextValue(u"GetLanguageAbbreviation", abbreviation);
        table_.SetTextValue(u"GetTargetRegion", SystemEnvironment::MapTargetRegion(abbreviation));
        table_.SetTextValue(u"GetTargetLanguage",
                            SystemEnvironment::MapTargetLanguage(abbreviation));
        table_.SetTextValue(u"GetTrimedTargetLanguage",
                            SystemEnvironment::MapTrimmedTargetLanguage(abbreviation));
        return 0;
    }
    switch (table_.Write(key, value)) {
        case SettingsTable::SetResult::Stored:
            return 0;
        case SettingsTable::SetResult::ReadOnly:
            return 1;
        // GetOnly entries end here too: writing Printfile gives -1, while the ReadOnly Infofile
        // gives 1.
        case SettingsTable::SetResult::Unknown:
        case SettingsTable::SetResult::Unconvertible:
            break;
    }
    return -1;
}

}  // namespace JovConfig
