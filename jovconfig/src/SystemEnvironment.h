#pragma once
// The values the system settings take from the machine and the host program:
// version, data and program folders, system version, country, memory, and
// the values worked out from the valid printer and the active language.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/HostVersion.h"

namespace JovConfig {

/// What the system settings take once, when they are created.
struct EnvironmentValues {
    std::u16string softwareVersion;
    int supportedPrinterGroup = 2;
    std::u16string appDataFolder;
    std::u16string executableFolder;
    std::u16string windowsVersion;
    std::u16string regionName;
    bool hasWow64 = true;
    int physicalMemoryMB = 0;
    int processMemoryMB = 0;
};

class SystemEnvironment {
  public:
    /// Runs every probe once.
    static EnvironmentValues Probe();

    /// AssemblyVersion when set, else the four file version numbers; empty
    /// without host version values.
    static std::string ReadHostVersion(const std::optional<jov::platform::HostVersion>& host);
    /// The non-empty parts between ".".
    static std::vector<std::string> SplitVersion(std::string_view version);
    /// Second version number 1 gives group 0, 2 gives 1; anything else
    /// (fewer than two pieces, another number, no number) gives 2.
    static int GroupFromVersion(std::string_view version);
    /// The data root, then company (product when empty), product, version.
    static std::string BuildAppDataFolder(const std::optional<jov::platform::HostVersion>& host);

    /// Newest firmware by valid printer type; "NA" for a type without one.
    static std::string LatestFirmwareMB(int validPrinterType);
    static std::string LatestFirmwareOPU(int validPrinterType);

    /// The ";"-separated model names of plain that belong to group, joined
    /// with ";" in their order.
    static std::string FilterSupportedPrinterNames(std::string_view plain, int group);

    /// Region and language codes of a language abbreviation.
    static std::u16string MapTargetRegion(std::u16string_view abbreviation);
    static std::u16string MapTargetLanguage(std::u16string_view abbreviation);
    static std::u16string MapTrimmedTargetLanguage(std::u16string_view abbreviation);
};

}  // namespace JovConfig
