/*
 * Exercises the jovconfig binding against a library that has none of the expected exports, a path
 * that cannot be loaded, and the real library. A binding made in a test must go through
 * EnsureLoaded before its calls, whereas the shared instance comes back already loaded. The real
 * library keeps state between calls, so a value written in a test is read back through the same
 * instance.
 */
#include "Common/JovConfigWrapper.h"

#include <gtest/gtest.h>

#include "BindingTestSupport.h"
#include "Controller/Printer/PrinterType.h"

namespace {

// The static keeps one binding for the whole process, and EnsureLoaded is called on it at each
// use.
JovConfigWrapper& WithoutExports() {
    static JovConfigWrapper binding;
    binding.EnsureLoaded(NoExportsLibraryPath());
    return binding;
}

}  // namespace

TEST(JovConfigWrapper, MissingExportsGiveTheDefaults) {
    JovConfigWrapper& binding = WithoutExports();
    // The caller's own fallback "7" does not come back when the export is missing; the result is
    // an empty text.
    EXPECT_EQ(binding.getSettingsRegistry(QStringLiteral("Units"), QStringLiteral("7")), QString());
    EXPECT_FALSE(binding.setSettingsRegistry(QStringLiteral("Units"), QStringLiteral("1")));
    EXPECT_EQ(binding.getSystemSettings(QStringLiteral("SoftwareVersion")), QString());
    EXPECT_EQ(binding.toPrinterType(QStringLiteral("Zerin 1.0A")), PRINTER_NONE);
    EXPECT_EQ(binding.toPrinterName(1), QString());
    EXPECT_EQ(binding.GetSupportedPrinterGroup(), 0);
    EXPECT_FALSE(binding.IsUseLowResolToPrintForZ10A());
    EXPECT_EQ(binding.GetFileVersion(1), QString());

    // The 'x' is a sentinel: even writing an empty text would put a terminator in buffer[0] and be
    // noticed.
    jov_wchar buffer[8] = {u'x', 0};
    binding.getBaseKeyString(buffer, 8);
    binding.getSystemSettings(u"SoftwareVersion", buffer, 8);
    binding.getCustomizedRegistry(buffer, 8, u"\\k", u"window", u"lastLanguage", u"en.xml");
    EXPECT_EQ(buffer[0], u'x') << "pass-through forms leave the buffer untouched";
}

TEST(JovConfigWrapper, LoadFailureThrowsItsMessage) {
    JovConfigWrapper binding;
    // The binding throws a plain const char*, so a handler for std::exception would not catch it.
    try {
        binding.EnsureLoaded(TestLibraryPath("does_not_exist"));
        FAIL() << "no exception";
    } catch (const char* message) {
        EXPECT_STREQ(message, "jovconfig.dll: Failed to load library.");
    }
    EXPECT_FALSE(binding.IsLoaded());
}

TEST(JovConfigWrapper, InstanceLoadsOnceFromTheApplicationFolder) {
    JovConfigWrapper& first = JovConfigWrapper::Instance();
    EXPECT_EQ(&first, &JovConfigWrapper::Instance());
    EXPECT_TRUE(first.IsLoaded());
    EXPECT_EQ(first.DefaultPath(), TestLibraryPath("jovconfig"));
}

TEST(JovConfigWrapper, SettingsRoundTripThroughTheLibrary) {
    JovConfigWrapper& config = JovConfigWrapper::Instance();
    // The non-ASCII letter shows that text survives the conversion in both directions, and the
    // fallback "d" differs from it, so a failed read cannot pass.
    EXPECT_TRUE(
        config.setSettingsRegistry(QStringLiteral("ShellTestValue"), QStringLiteral("ä-1")));
    EXPECT_EQ(config.getSettingsRegistry(QStringLiteral("ShellTestValue"), QStringLiteral("d")),
              QStringLiteral("ä-1"));
    EXPECT_EQ(config.getSettingsRegistry(QStringLiteral("ShellTestMissing"), QStringLiteral("d")),
              QStringLiteral("d"));
    EXPECT_EQ(config.GetSoftwareVersion(), QStringLiteral("12.01.15.1"));
    EXPECT_EQ(config.GetSupportedPrinterGroup(), 0);
    EXPECT_EQ(config.getSystemSettings(QStringLiteral("NoSuchSystemSetting")), QString());
    EXPECT_EQ(config.toPrinterType(config.toPrinterName(5)), 5);
}

TEST(JovConfigWrapper, FileVersionKeysByPrinterType) {
    // Types 4, 6 and 8 share one key, while 0, 3, 10 and 12 have none and give an empty text.
    const std::pair<int, const char*> cases[] = {{0, ""},
                                                 {1, "Z10A_FileVersion"},
                                                 {2, "ZARVO150VR_FileVersion"},
                                                 {3, ""},
                                                 {4, "ZUF_FileVersion"},
                                                 {5, "ZARVO120VR_FileVersion"},
                                                 {6, "ZUF_FileVersion"},
                                                 {8, "ZUF_FileVersion"},
                                                 {10, ""},
                                                 {12, ""}};
    for (const auto& [type, key] : cases) {
        EXPECT_EQ(JovConfigWrapper::FileVersionKey(type), QString::fromLatin1(key)) << type;
    }
    // Type 3 has no key, so the version is empty even with the library loaded.
    EXPECT_EQ(JovConfigWrapper::Instance().GetFileVersion(3), QString());
}
