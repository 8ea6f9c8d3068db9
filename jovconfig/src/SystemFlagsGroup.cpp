/*
 * Serves flags by key, trying the computed ones first and then the table of stored flags, whose
 * starting values the constructor lists. The memory flag depends on the settings group passed in
 * by the caller, so no memory figures are kept here.
 */
#include "SystemFlagsGroup.h"

#include <cstdint>

#include "SystemSettingsGroup.h"

namespace JovConfig {

SystemFlagsGroup::SystemFlagsGroup()
    : flags_({
          {"IsGenerateSlicedImage", 0},
          {"IsUseLowResolToPrintForZ10A", 1},
          {"IsEnableSTLChecker", 0},
          {"IsEnableForceLogIn", 0},
          {"IsEnableBiDirectionPrint", 0},
          {"IsEnableADSystem", 1},
          {"IsUpdateProcessEnabled", 1},
          {"IsShowWebAPIExceptions", 0},
          {"IsStartDownloading", 0},
          {"NotautoreSize", 0},
          {"IsClearAllObject", 0},
          {"IsLoadEzmode", 0},
          {"IsGcodeLoaded", 0},
          {"IsExporting", 0},
          {"IsOffline", 1},
          {"IsExportTo3D", 0},
          {"IsExportPressed", 0},
          {"IsFileExist", 0},
          {"IsModelSupported", 1},
          {"IsNeedDoSmoothing", 0},
          {"IsUpdateSpecificVersion", 0},
      }) {}

// Keep this list in step with the keys Get handles itself; Set would hand a key missing here to
// the table, while Get went on ignoring the stored value.
bool SystemFlagsGroup::IsComputed(std::string_view key) {
    return key == "Is64BitOperatingSystem" || key == "IsServerAvailable" ||
           key == "IsRunningOnMac" || key == "IsMemoryUsageUnderCtrl";
}

bool SystemFlagsGroup::Get(std::string_view key, const SystemSettingsGroup& settings) const {
    if (key == "Is64BitOperatingSystem") return true;
    if (key == "IsServerAvailable") return true;
    if (key == "IsRunningOnMac") return false;
    if (key == "IsMemoryUsageUnderCtrl") {
        auto u = [&](std::u16string_view k) {
            // As unsigned, a stored -1 counts as 4294967295: enough for the minimum, but never
            // below a limit.
            return static_cast<std::uint32_t>(settings.IntValue(k));
        };
        std::uint32_t limit =
            settings.HasWow64() ? u(u"SWMemoryUsedLimit_64bit") : u(u"SWMemoryUsedLimit_32bit");
        // With the starting limits 100 and 4096, 8000 available and 4095 used give true; 4096 used
        // gives false.
        return u(u"PhysicalMemory") >= u(u"SWMemoryRemainMin") &&
               u(u"CurProcessMemoryUsage") < limit;
    }
    return flags_.Get(key);
}

int SystemFlagsGroup::Set(std::string_view key, int value) {
    if (IsComputed(key)) return -1;
    return flags_.Set(key, value) ? 0 : -1;
}

}  // namespace JovConfig
