/*
 * Exercises the settings and flags of a ConfigContext through their text keys: defaults, setter
 * results and values worked out on reading. The settings are the shared state: the flags get them
 * passed in to compute their answers, and language, firmware and printer names follow other stored
 * values. The fixture's env_ feeds the context, so a test that alters env_ rebuilds the context
 * before reading.
 */
#include "SystemSettingsGroup.h"

#include "ConfigTestSupport.h"
#include "CryptoParameter.h"
#include "DesCbc.h"
#include "RegistryAccess.h"
#include "SystemFlagsGroup.h"

namespace JovConfig {
namespace {

using testsupport::ConfigTest;

class SystemSettingsTest : public ConfigTest {
  protected:
    // Fetched from the context on each call, so no test holds a reference across a reset of the
    // context.
    SystemSettingsGroup& S() { return Context().SystemSettings(); }
    SystemFlagsGroup& F() { return Context().SystemFlags(); }
    // The marker keeps a key that is not known apart from one whose value is empty.
    std::u16string Read(const char16_t* key) { return S().Get(key).value_or(u"<unknown>"); }
};

TEST_F(SystemSettingsTest, FreshFlagsAndComputedFlags) {
    // Keys are matched by exact case, so isoffline is as unknown as Unknown, and both read false.
    const std::pair<const char*, bool> initial[] = {
        {"IsOffline", true},
        {"IsGenerateSlicedImage", false},
        {"IsUseLowResolToPrintForZ10A", true},
        {"IsModelSupported", true},
        {"Is64BitOperatingSystem", true},
        {"IsServerAvailable", true},
        {"IsRunningOnMac", false},
        {"isoffline", false},
        {"Unknown", false},
    };
    for (const auto& [key, value] : initial) EXPECT_EQ(F().Get(key, S()), value) << key;
    EXPECT_EQ(F().Set("IsExporting", 1), 0);
    EXPECT_TRUE(F().Get("IsExporting", S()));
    EXPECT_EQ(F().Set("IsExporting", 256), 0);  // the low byte only
    EXPECT_FALSE(F().Get("IsExporting", S()));
    // A computed flag refuses to be set, and its answer stays as it was.
    EXPECT_EQ(F().Set("IsServerAvailable", 0), -1);
    EXPECT_TRUE(F().Get("IsServerAvailable", S()));
    EXPECT_EQ(F().Set("isExporting", 1), -1);
}

TEST_F(SystemSettingsTest, MemoryFlagComparesTheStoredFigures) {
    struct Case {
        const char16_t* physical;
        const char16_t* process;
        bool expected;
    };
    // Both figures must pass: 50 is too little physical memory even with no usage, and usage must
    // stay below 4096, so 4095 passes and 4096 does not.
    const Case cases[] = {
        {u"8000", u"200", true},  {u"50", u"0", false}, {u"100", u"4095", true},
        {u"100", u"4096", false}, {u"-1", u"10", true},  // as unsigned, -1 is huge
    };
    // c has to be a reference into the array, because the message gets the case number from its
    // address.
    for (const auto& c : cases) {
        S().Set(u"PhysicalMemory", c.physical);
        S().Set(u"CurProcessMemoryUsage", c.process);
        EXPECT_EQ(F().Get("IsMemoryUsageUnderCtrl", S()), c.expected) << "case " << (&c - cases);
    }
}

TEST_F(SystemSettingsTest, WithoutTheWow64CheckThe32BitLimitAndFolderApply) {
    env_.hasWow64 = false;
    env_.processMemoryMB = 2000;
    ConfigContext::ResetForTesting(env_);
    EXPECT_EQ(Read(u"SlicerFolder"), u"/opt/pelvane/x86");
    EXPECT_FALSE(F().Get("IsMemoryUsageUnderCtrl", S()));  // 2000 >= 1536
    // The limit is a setting that the flag consults when read, so raising it to 2001 lets the same
    // 2000 pass.
    S().Set(u"SWMemoryUsedLimit_32bit", u"2001");
    EXPECT_TRUE(F().Get("IsMemoryUsageUnderCtrl", S()));
    EXPECT_TRUE(F().Get("Is64BitOperatingSystem", S()));
}

TEST_F(SystemSettingsTest, ValuesReadAsTexts) {
    const std::pair<const char16_t*, std::u16string> cases[] = {
        {u"CurrentPrinterType", u"14"},
        {u"CurrentPelvaneSupportedPrinterGroup", u"0"},
        {u"ResinCost", u"0.000000"},
        {u"SoftwareVersion", u"12.1.15.1"},
        {u"WindowsVersion", u"6.1.0"},
        {u"WinVer", u"6.1.0"},
        {u"RegionName", u"DE"},
        {u"SoftwareVersionNote", u"\n"},
        {u"AppDataFolder", env_.appDataFolder},
        {u"TempFileFolder", env_.appDataFolder + u"/Temp"},
        {u"ProfileFolder", env_.appDataFolder + u"/Profiles"},
        {u"Infofile", env_.appDataFolder + u"/Temp/PrintData.vxn"},
        {u"Printfile", env_.appDataFolder + u"/Temp/PrintDataNoH.vxn"},
        {u"TempSaveFile", env_.appDataFolder + u"/Temp/tempSaveFile.stl"},
        {u"SlicerFolder", u"/opt/pelvane/x64"},
        {u"ExecutablePath", u"/opt/pelvane"},
        {u"GetTargetLanguage", u"us_en"},
        {u"BrimName", u"JovBrim11f12620.stl"},
        {u"ZUF_FileVersion", u"1.6.11.2"},
        {u"AboutConnect", u"3"},
        {u"SupportedHardwareID",
         u"USB\\VID_0999&PID_BEAF;USB\\VID_11F1&PID_2601;USB\\VID_11F1&PID_2602;"
         u"USB\\VID_11F1&PID_2603;USB\\VID_11F1&PID_2604;USB\\VID_11F1&PID_2606;"
         u"USB\\VID_11F1&PID_2607;USB\\VID_11F1&PID_2608;USB\\VID_11F1&PID_260A;"
         u"USB\\VID_11F1&PID_2620"},
        {u"LatestX86SupportFW", u"<unknown>"},
        {u"currentprintertype", u"<unknown>"},
    };
    for (const auto& [key, value] : cases) EXPECT_EQ(Read(key), value);
}

TEST_F(SystemSettingsTest, SetterResultsByKeyKind) {
    struct Case {
        const char16_t* key;
        const char16_t* value;
        int result;
        const char16_t* readBack;  // null: unchanged check skipped
    };
    // A result of 0 means stored and -1 a refused key or value; AppDataFolder gives 1 and keeps
    // its path. Numbers are read from the front, so 12.5kg gives 12.5 and a leading blank is
    // skipped, while 99999999999 does not fit and leaves 0. The cases run in order on one context:
    // the 250 expected after "lots" was stored by the case before it.
    const Case cases[] = {
        {u"ResinCost", u"12.5kg", 0, u"12.500000"},
        {u"SWMemoryRemainMin", u" 250MB", 0, u"250"},
        {u"SWMemoryRemainMin", u"lots", -1, u"250"},  // unreadable: stays
        {u"TotalTime", u"99999999999", -1, u"0"},
        {u"AppDataFolder", u"/elsewhere", 1, nullptr},
        {u"Printfile", u"x", -1, nullptr},
        {u"SupportedHardwareID", u"x", -1, nullptr},
        {u"LatestX86SupportFW", u"x", 1, nullptr},
        {u"LatestX86SupportFW_MB", u"x", -1, nullptr},
        {u"SN", u"A B&C", 0, u"A B&C"},
        {u"WinVer", u"10.0", 0, u"10.0"},
        {u"sn", u"x", -1, nullptr},
    };
    for (const auto& c : cases) {
        // Three units are copied for the message, which for SN includes the terminating zero; a
        // key of one character would be read past its end.
        EXPECT_EQ(S().Set(c.key, c.value), c.result) << std::string(c.key, c.key + 3);
        if (c.readBack) {
            EXPECT_EQ(Read(c.key), c.readBack);
        }
    }
    EXPECT_EQ(Read(u"AppDataFolder"), env_.appDataFolder);
}

TEST_F(SystemSettingsTest, ActiveLanguageDerivesRegionAndLanguages) {
    struct Case {
        const char16_t* file;
        const char16_t* abbreviation;
        const char16_t* region;
        const char16_t* language;
        const char16_t* trimmed;
    };
    // The abbreviation is the file name without .xml, and the region follows from it. The language
    // joins region and abbreviation, except for us, zh and gb, which have their own forms. For abc
    // the region is the abbreviation itself and both languages are empty. x.xml is too short to
    // cut and falls back to en.
    const Case cases[] = {
        {u"ja.xml", u"ja", u"jp", u"jp_ja", u"jp_ja"},
        {u"de.xml", u"de", u"eu", u"eu_de", u"eu_de"},
        {u"en.xml", u"en", u"eu", u"eu_en", u"eu_en"},
        {u"us.xml", u"us", u"en", u"us_us", u"us_us"},
        {u"zh.xml", u"zh", u"tw", u"tw_zh_tw", u"zh_TW"},
        {u"gb.xml", u"gb", u"cn", u"cn_zh_cn", u"zh_CN"},
        {u"ru.xml", u"ru", u"ru", u"ru_ru", u"ru_ru"},
        {u"abc.xml", u"abc", u"abc", u"", u""},
        {u"x.xml", u"en", u"eu", u"eu_en", u"eu_en"},  // under six characters
    };
    for (const auto& c : cases) {
        ASSERT_EQ(S().Set(u"ActiveLanguageShort", c.file), 0);
        EXPECT_EQ(Read(u"ActiveLanguageShort"), c.file);
        EXPECT_EQ(Read(u"GetLanguageAbbreviation"), c.abbreviation);
        EXPECT_EQ(Read(u"GetTargetRegion"), c.region);
        EXPECT_EQ(Read(u"GetTargetLanguage"), c.language);
        EXPECT_EQ(Read(u"GetTrimedTargetLanguage"), c.trimmed);
    }
    EXPECT_EQ(S().Set(u"GetTargetRegion", u"xx"), 1);
}

TEST_F(SystemSettingsTest, FirmwareFollowsTheValidPrinter) {
    const std::tuple<const char*, const char16_t*, const char16_t*> cases[] = {
        {"0", u"1.5.10.1", u"NA"}, {"1", u"1.5.5.6", u"NA"},  {"2", u"1.4.1.0", u"1.4.1.0"},
        {"3", u"NA", u"NA"},       {"4", u"1.6.12.5", u"NA"}, {"5", u"0.4.0.1", u"3.2.0.7"},
        {"8", u"1.6.12.5", u"NA"}, {"14", u"NA", u"NA"},      {"-1", u"NA", u"NA"},
    };
    for (const auto& [type, mb, opu] : cases) {
        // Only the printer setting changes between rounds, so both firmware values must follow it
        // on reading; NA stands where a type has none.
        Context().PrinterSettings().Set("ValidPrinterType", type);
        EXPECT_EQ(Read(u"LatestX86SupportFW_MB"), mb) << type;
        EXPECT_EQ(Read(u"LatestX86SupportFW_OPU"), opu) << type;
    }
}

TEST_F(SystemSettingsTest, SupportedPrinterNamesComeDecryptedFromTheRegistry) {
    EXPECT_EQ(Read(u"GetSupportedPrinterNamesByRegistry"), u"");
    auto cipher = EncryptProxy::DesCbcEncryptBase64(
        "Zerin 1.0;Brisa100 vR;;Zerin Ultrafine;Nonsense",
        EncryptProxy::CryptoParameter::DefaultKey(), EncryptProxy::CryptoParameter::DefaultIv());
    ASSERT_TRUE(cipher);
    ASSERT_TRUE(Context().Registry().SetSettingsValue(
        u"SupportedPrinterList", std::u16string(cipher->begin(), cipher->end())));
    // Group 0 keeps its own models in stored order; Brisa100 vR belongs to group 1, and the empty
    // and unknown entries fall away.
    EXPECT_EQ(Read(u"GetSupportedPrinterNamesByRegistry"), u"Zerin 1.0;Zerin Ultrafine");
    Reset(1);
    // Group 1 has its own registry folder: nothing stored there yet.
    EXPECT_EQ(Read(u"GetSupportedPrinterNamesByRegistry"), u"");
    Context().Registry().SetSettingsValue(u"SupportedPrinterList",
                                          std::u16string(cipher->begin(), cipher->end()));
    EXPECT_EQ(Read(u"GetSupportedPrinterNamesByRegistry"), u"Brisa100 vR");
    // Text that cannot be decoded reads as empty, the same as nothing stored.
    Context().Registry().SetSettingsValue(u"SupportedPrinterList", u"not base64!");
    EXPECT_EQ(Read(u"GetSupportedPrinterNamesByRegistry"), u"");
}

}  // namespace
}  // namespace JovConfig
