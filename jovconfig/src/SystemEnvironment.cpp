/*
 * Gathers facts about the machine and the host program into one EnvironmentValues and holds the
 * rules that turn a language abbreviation, a printer type or a version into derived values. Probe
 * reads the host version once and uses it for both the version text and the data folder; the
 * version text then decides the printer group. The language and firmware functions only search
 * constant tables, so they can be called at any time, with or without Probe.
 */
#include "SystemEnvironment.h"

#include "PrinterModels.h"
#include "Text.h"
#include "platform/Numbers.h"
#include "platform/Paths.h"
#include "platform/SystemProbe.h"
#include "platform/WideChar.h"

namespace JovConfig {
namespace {

struct LanguageCodes {
    std::u16string_view abbreviation;
    std::u16string_view region;
    std::u16string_view language;  // empty: prefix + abbreviation
    std::u16string_view trimmed;   // empty: prefix + abbreviation
    std::u16string_view prefix;
};

// "us" has region "en" and language "us_us", while "en" has region "eu" and language "eu_en"; the
// two are separate rows, not aliases.
constexpr LanguageCodes kLanguages[] = {
    {u"de", u"eu", u"", u"", u"eu_"},           {u"es", u"eu", u"", u"", u"eu_"},
    {u"fr", u"eu", u"", u"", u"eu_"},           {u"it", u"eu", u"", u"", u"eu_"},
    {u"pt", u"eu", u"", u"", u"eu_"},           {u"en", u"eu", u"", u"", u"eu_"},
    {u"us", u"en", u"", u"", u"us_"},           {u"ru", u"ru", u"ru_ru", u"ru_ru", u""},
    {u"zh", u"tw", u"tw_zh_tw", u"zh_TW", u""}, {u"gb", u"cn", u"cn_zh_cn", u"zh_CN", u""},
    {u"ja", u"jp", u"jp_ja", u"jp_ja", u""},    {u"ko", u"kr", u"kr_ko", u"kr_ko", u""},
};

const LanguageCodes* FindLanguage(std::u16string_view abbreviation) {
    if (abbreviation.size() != 2) return nullptr;
    for (const auto& l : kLanguages) {
        if (l.abbreviation == abbreviation) return &l;
    }
    return nullptr;
}

std::u16string LanguageText(std::u16string_view abbreviation, bool trimmed) {
    const LanguageCodes* l = FindLanguage(abbreviation);
    if (!l) return {};
    // "zh" gives "tw_zh_tw" or, trimmed, "zh_TW"; "de" has both columns empty and gives "eu_de"
    // either way.
    std::u16string_view fixed = trimmed ? l->trimmed : l->language;
    if (!fixed.empty()) return std::u16string(fixed);
    return std::u16string(l->prefix) + std::u16string(abbreviation);
}

struct Firmware {
    int type;
    const char* mb;
    const char* opu;
};

// Types 3 and 7 have no row, so lookups for them fall back to "NA", a text that some rows also
// carry. The search goes by type, so the order of rows does not matter.
constexpr Firmware kFirmware[] = {
    {0, "1.5.10.1", "NA"}, {1, "1.5.5.6", "NA"},  {2, "1.4.1.0", "1.4.1.0"}, {4, "1.6.12.5", "NA"},
    {6, "1.6.12.5", "NA"}, {8, "1.6.12.5", "NA"}, {5, "0.4.0.1", "3.2.0.7"},
};

const Firmware* FindFirmware(int type) {
    for (const auto& f : kFirmware) {
        if (f.type == type) return &f;
    }
    return nullptr;
}

int ToMiB(std::uint64_t bytes) {
    // Whole mebibytes, rounded down: 1,572,864 bytes give 1.
    return static_cast<int>(bytes >> 20);
}

}  // namespace

std::string SystemEnvironment::ReadHostVersion(
    const std::optional<jov::platform::HostVersion>& host) {
    if (!host) return {};
    // The assembly version takes precedence, so it also decides the printer group when both
    // versions exist.
    if (!host->assemblyVersion.empty()) return host->assemblyVersion;
    std::string v;
    for (int i = 0; i < 4; ++i) {
        if (i) v += '.';
        v += std::to_string(host->fileVersion[i]);
    }
    return v;
}

std::vector<std::string> SystemEnvironment::SplitVersion(std::string_view version) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    // After the last piece start moves past the end, which stops the loop: "1.5" yields "1" at
    // start 0 and "5" at start 2, then start is 4.
    while (start <= version.size()) {
        std::size_t dot = version.find('.', start);
        if (dot == std::string_view::npos) dot = version.size();
        if (dot > start) parts.emplace_back(version.substr(start, dot - start));
        start = dot + 1;
    }
    return parts;
}

int SystemEnvironment::GroupFromVersion(std::string_view version) {
    auto parts = SplitVersion(version);
    if (parts.size() < 2) return 2;
    auto second = jov::platform::ParseLeadingInt(std::string_view(parts[1]));
    if (!second) return 2;
    if (*second == 1) return 0;
    if (*second == 2) return 1;
    return 2;
}

std::string SystemEnvironment::BuildAppDataFolder(
    const std::optional<jov::platform::HostVersion>& host) {
    if (!host) return jov::platform::CommonDataRoot().string();
    // With an empty company the product name fills both places in the folder.
    const std::string& company = host->companyName.empty() ? host->productName : host->companyName;
    return jov::platform::DataFolder(company, host->productName, host->productVersion).string();
}

std::string SystemEnvironment::LatestFirmwareMB(int validPrinterType) {
    const Firmware* f = FindFirmware(validPrinterType);
    return f ? f->mb : "NA";
}

std::string SystemEnvironment::LatestFirmwareOPU(int validPrinterType) {
    const Firmware* f = FindFirmware(validPrinterType);
    return f ? f->opu : "NA";
}

std::string SystemEnvironment::FilterSupportedPrinterNames(std::string_view plain, int group) {
    std::string result;
    std::size_t start = 0;
    while (start <= plain.size()) {
        std::size_t end = plain.find(';', start);
        if (end == std::string_view::npos) end = plain.size();
        std::string_view piece = plain.substr(start, end - start);
        // Empty pieces from leading, trailing or doubled semicolons are dropped before the model
        // lookup, and a separator is added only once something has been kept.
        if (!piece.empty() &&
            PrinterModels::IsSupported(group, PrinterModels::ToPrinterType(piece))) {
            if (!result.empty()) result += ';';
            result += piece;
        }
        start = end + 1;
    }
    return result;
}

std::u16string SystemEnvironment::MapTargetRegion(std::u16string_view abbreviation) {
    const LanguageCodes* l = FindLanguage(abbreviation);
    // An unmatched abbreviation passes through unchanged here, whereas the two language mappings
    // give an empty text for it.
    return l ? std::u16string(l->region) : std::u16string(abbreviation);
}

std::u16string SystemEnvironment::MapTargetLanguage(std::u16string_view abbreviation) {
    return LanguageText(abbreviation, false);
}

std::u16string SystemEnvironment::MapTrimmedTargetLanguage(std::u16string_view abbreviation) {
    return LanguageText(abbreviation, true);
}

EnvironmentValues SystemEnvironment::Probe() {
    namespace p = jov::platform;
    EnvironmentValues v;
    auto host = p::GetHostVersion();
    std::string version = ReadHostVersion(host);
    v.softwareVersion = jov::Utf8ToUtf16(version);
    // Without a host version the text is empty, so the group falls to 2.
    v.supportedPrinterGroup = GroupFromVersion(version);
    v.appDataFolder = jov::Utf8ToUtf16(BuildAppDataFolder(host));
    v.executableFolder = jov::Utf8ToUtf16(p::ApplicationFolder().string());
    v.windowsVersion = jov::Utf8ToUtf16(p::GetOsVersion().NumericVersion());
    v.regionName = jov::Utf8ToUtf16(p::UiCountryCode());
    v.hasWow64 = p::Is64BitProcess();
    v.physicalMemoryMB = ToMiB(p::AvailablePhysicalMemoryBytes());
    v.processMemoryMB = ToMiB(p::ProcessResidentBytes());
    return v;
}

}  // namespace JovConfig
