// The C interface of libjovconfig.so, through its public header only.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "jovconfig/JovConfig.h"
#include "platform/HostVersion.h"
#include "testing/BoundedWait.h"
#include "testing/LocalHttpServer.h"
#include "testing/TempFolder.h"

// The host program's version values, as the program publishes them.
extern "C" __attribute__((visibility("default"))) const JovHostVersionInfo*
jov_host_version_info() {
    static const JovHostVersionInfo info = {"", {12, 1, 15, 1}, "Quorvix Inc", "Pelvane", "12.1"};
    return &info;
}

namespace {

namespace fs = std::filesystem;

// One folder for the whole process (the library keeps its data folder once),
// removed when the process ends.
const fs::path& TestRoot() {
    static const jov::testing::TempFolder folder("jovconfig-api");
    // The data folder variable is set while root is initialised, so once, on the first call. That
    // has to happen before the library is first used, which SetUp ensures by calling TestRoot.
    static const fs::path root = [] {
        setenv("JOV_DATA_DIR", (fs::path(folder.Path()) / "data").c_str(), 1);
        return fs::path(folder.Path());
    }();
    return root;
}

// Each test gets its own registry folder, but the data folder and the library's in-memory state
// belong to the whole process and are not reset here. A test that changes the printer group, for
// example, must set it back or later tests will see the change.
class JovConfigApi : public ::testing::Test {
  protected:
    void SetUp() override {
        static int n = 0;
        // The counter gives registry1, registry2 and so on, so a value written by one test is
        // missing in the next.
        setenv("JOV_REGISTRY_DIR", (TestRoot() / ("registry" + std::to_string(++n))).c_str(), 1);
        // Cleared so that a host or certificate file set by one service test does not reach the
        // next test.
        unsetenv("JOV_CONFIG_SERVICE_HOST");
        unsetenv("JOV_CONFIG_SERVICE_CA_FILE");
    }

    // The marker <default> lets a test tell a missing value from a stored empty one.
    static std::u16string SettingsValue(const char16_t* name) {
        jov_wchar buffer[256] = {};
        getSettingsRegistry(buffer, 256, name, u"<default>");
        return buffer;
    }
    // A refused key gives <unknown>, which keeps it apart from a known key whose value is empty.
    static std::u16string SystemSetting(const char16_t* key) {
        jov_wchar buffer[512] = {};
        if (getSystemSettings(key, buffer, 512) != 0) return u"<unknown>";
        return buffer;
    }
};

// Follows the values of jov_host_version_info through to the exports. The expected group is 0,
// whose folder is Pelvane_Zerin and whose supported printers include type 4 but not type 6.
TEST_F(JovConfigApi, HostVersionChoosesGroupAndFolder) {
    EXPECT_EQ(SystemSetting(u"SoftwareVersion"), u"12.1.15.1");
    EXPECT_EQ(SystemSetting(u"CurrentPelvaneSupportedPrinterGroup"), u"0");
    EXPECT_EQ(fs::path(SystemSetting(u"AppDataFolder")),
              TestRoot() / "data" / "Quorvix Inc" / "Pelvane" / "12.1");
    jov_wchar key[64] = {};
    getSettingsKeyString(key, 64);
    EXPECT_EQ(std::u16string(key), u"SOFTWARE\\Pelvane_Zerin\\jovsetting");
    getString(key, 64, u"registryFolder", u"none");
    EXPECT_EQ(std::u16string(key), u"Pelvane_Zerin");
    EXPECT_TRUE(isSupport(4));
    EXPECT_FALSE(isSupport(6));
}

TEST_F(JovConfigApi, TextsAreCutToTheBuffer) {
    const std::u16string base = u"SOFTWARE\\Pelvane_Zerin";
    // The buffer is as long as the text and has no room for the ending zero, so the last character
    // gives way: 22 characters come back as 21 and a zero. The filler would show up if the zero
    // were missing.
    std::vector<jov_wchar> exact(base.size(), u'#');
    getBaseKeyString(exact.data(), static_cast<int>(exact.size()));
    EXPECT_EQ(std::u16string(exact.data()), base.substr(0, base.size() - 1));
    jov_wchar untouched[2] = {u'#', u'#'};
    // With a size of 0 there is no room even for the ending zero, so nothing may be written.
    getBaseKeyString(untouched, 0);
    EXPECT_EQ(untouched[0], u'#');
    getBaseKeyString(nullptr, 10);  // no crash
    // Six bytes hold "Zerin" and the zero, so "Zerin Ultrafine" is cut, and the call still returns
    // 0. Type 7 has no connectable name and gives an empty text, also with 0.
    char name[6];
    EXPECT_EQ(toPrinterName(4, name, 6), 0);
    EXPECT_STREQ(name, "Zerin");
    EXPECT_EQ(toPrinterName(7, name, 6), 0);
    EXPECT_STREQ(name, "");
}

TEST_F(JovConfigApi, RegistryRoundTripsAndGroupSwitch) {
    ASSERT_TRUE(setSettingsRegistry(u"DefaultIP", u"10.0.0.5"));
    EXPECT_EQ(SettingsValue(u"DefaultIP"), u"10.0.0.5");
    EXPECT_EQ(SettingsValue(u"Missing"), u"<default>");
    // Written with a leading backslash and read below under a named root: both forms lead to the
    // same key, since the root in the path is not used.
    ASSERT_TRUE(
        setCustomizedRegistry(u"\\SOFTWARE\\Pelvane_Zerin", u"window", u"lastLanguage", u"ja.xml"));
    jov_wchar buffer[64] = {};
    getCustomizedRegistry(buffer, 64, u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Pelvane_Zerin", u"window",
                          u"lastLanguage", u"en.xml");
    EXPECT_EQ(std::u16string(buffer), u"ja.xml");

    // The same value name is held separately for each group. After the switch to group 1 the base
    // key is SOFTWARE\Ravik_OVIX, where Edition was not written, so the default comes back.
    ASSERT_TRUE(setBaseRegistry(u"Edition", u"zerin"));
    ASSERT_EQ(setSystemSettings(u"CurrentPelvaneSupportedPrinterGroup", u"1"), 0);
    getBaseRegistry(buffer, 64, u"Edition", u"none");
    EXPECT_EQ(std::u16string(buffer), u"none");  // now under Ravik_OVIX
    // Going back shows that the first value survived, and also restores the group for the tests
    // that follow, as SetUp does not.
    ASSERT_EQ(setSystemSettings(u"CurrentPelvaneSupportedPrinterGroup", u"0"), 0);
    getBaseRegistry(buffer, 64, u"Edition", u"none");
    EXPECT_EQ(std::u16string(buffer), u"zerin");
    EXPECT_FALSE(isSoftwareInstalled("anything"));
}

// All four getters return -1 for an unknown key but treat the buffer differently: the system and
// Wi-Fi getters empty it, while the printer and slicer getters leave the old text. A caller must
// therefore check the result before using the buffer.
TEST_F(JovConfigApi, SettingsGettersHandleUnknownKeysAsDocumented) {
    jov_wchar wide[8] = {u'#', u'#', 0};
    EXPECT_EQ(getSystemSettings(u"NoSuchKey", wide, 8), -1);
    EXPECT_EQ(wide[0], 0);
    char narrow[8] = "keep";
    EXPECT_EQ(getPrinterSettings("NoSuchKey", narrow, 8), -1);
    EXPECT_STREQ(narrow, "keep");
    EXPECT_EQ(getSlicerSettings("NoSuchKey", narrow, 8), -1);
    EXPECT_STREQ(narrow, "keep");
    EXPECT_EQ(getWifiSettings("NoSuchKey", narrow, 8), -1);
    EXPECT_STREQ(narrow, "");
    // Setting this folder gives 1, which is neither the 0 of a successful call nor the -1 of an
    // unknown key.
    EXPECT_EQ(setSystemSettings(u"AppDataFolder", u"/x"), 1);
    EXPECT_EQ(setSystemFlags("IsRunningOnMac", 1), -1);
    EXPECT_FALSE(getSystemFlags("NoSuchFlag"));
    EXPECT_EQ(setWifiFlags("IsWireless", 1), 0);
    EXPECT_TRUE(getWifiFlags("IsWireless"));
    EXPECT_EQ(setSlicerFlags("Nope", 1), -1);
    EXPECT_EQ(setPrinterSettings("PrinterScaleY", "2.25"), 0);
    EXPECT_EQ(getPrinterSettings("PrinterScaleY", narrow, 8), 0);
    EXPECT_STREQ(narrow, "2.25000");  // "2.250000" cut to the buffer
}

TEST_F(JovConfigApi, NullArgumentsNeverCrash) {
    // Null is handled like a text that matches nothing: 14 is the type given for unmatched names,
    // and 0 is the status given for a text without digits.
    EXPECT_EQ(toPrinterType(nullptr), 14);
    EXPECT_EQ(toPrinterStatus(nullptr), 0);
    EXPECT_FALSE(getSystemFlags(nullptr));
    EXPECT_EQ(setSystemSettings(nullptr, nullptr), -1);
    EXPECT_TRUE(setBaseRegistry(u"v", nullptr));  // the empty text
    EXPECT_EQ(getInteger(nullptr, 3), 3);
    EXPECT_TRUE(getBool(u"registryFolder", true));  // a folder name is no flag
    // No result is checked here, so these two lines show only that null and a text without a
    // version can be passed without a crash.
    setSoftwareVersion(nullptr);
    setSoftwareVersion(u"not a number");
    int count = 4;
    EXPECT_EQ(getSupportPrinterTypeSLAPrinters(nullptr, &count), -1);
    int types[4] = {};
    EXPECT_EQ(getSupportPrinterTypeSLAPrinters(types, nullptr), -1);
}

TEST_F(JovConfigApi, SupportedPrinterLists) {
    int types[4] = {-9, -9, -9, -9};
    // count tells the call how many entries fit. Three is one short of the four RDV types, so the
    // call gives -2 and leaves both the count and the array as they were; the filler -9 shows that
    // nothing was written.
    int count = 3;
    EXPECT_EQ(getSupportPrinterTypeRDVPrinters(types, &count), -2);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(types[0], -9);
    count = 4;
    EXPECT_EQ(getSupportPrinterTypeRDVPrinters(types, &count), 0);
    // The order of the types is checked too, not just which ones are present.
    EXPECT_EQ(std::vector<int>(types, types + 4), (std::vector<int>{6, 8, 5, 2}));
    count = 3;
    EXPECT_EQ(getSupportPrinterTypeSLAPrinters(types, &count), 0);
    EXPECT_EQ(std::vector<int>(types, types + 3), (std::vector<int>{0, 1, 4}));
}

TEST_F(JovConfigApi, LimitedLengthString) {
    struct Case {
        int maxLen;
        const char16_t* text;
        int tailLen;
        const char16_t* expected;
    };
    // maxLen includes the three dots: with 10 and a tail of 3, the head gets 10 - 3 - 3 = 4
    // characters. A text that fits is returned whole, as it is for a maxLen of -1. A negative tail
    // counts as 0, and a tail of 50 is reduced to the 10 - 3 = 7 characters that fit, leaving no
    // head. A maxLen of 2 has no room for the dots but still gives them.
    const Case cases[] = {
        {10, u"abcdefghijklmnop", 3, u"abcd...nop"},
        {16, u"abcdefghijklmnop", 3, u"abcdefghijklmnop"},
        {-1, u"abcdefghijklmnop", 3, u"abcdefghijklmnop"},
        {10, u"abcdefghijklmnop", 0, u"abcdefg..."},
        {10, u"abcdefghijklmnop", -4, u"abcdefg..."},
        {10, u"abcdefghijklmnop", 50, u"...jklmnop"},
        {2, u"abcdefghijklmnop", 1, u"..."},
        {5, u"", 2, u""},
    };
    for (const auto& c : cases) {
        jov_wchar out[64] = {};
        EXPECT_EQ(getLimitedLengthString(c.maxLen, c.text, c.tailLen, out, 64), 0);
        EXPECT_EQ(std::u16string(out), c.expected) << c.maxLen << " " << c.tailLen;
    }
}

TEST_F(JovConfigApi, EncryptionKnownAnswersAndFailures) {
    char out[64];
    // Null text is encrypted as the empty text, and a null key or IV selects the default. The
    // explicit key and IV in the next call are those same defaults, which is why desDecrypt can
    // read its result with nulls.
    ASSERT_TRUE(desEncrypt(nullptr, out, 64, nullptr, nullptr));
    EXPECT_STREQ(out, "CpREmMSwsrQ=");
    ASSERT_TRUE(desEncrypt("Zerin 1.0A", out, 64, "47350618", "61572804"));
    EXPECT_STREQ(out, "NIzdlZLOFn1ZEeIgwuDARA==");
    char plain[64];
    ASSERT_TRUE(desDecrypt(out, plain, 64, nullptr, nullptr));
    EXPECT_STREQ(plain, "Zerin 1.0A");
    // Too small for the whole result: nothing half-written.
    EXPECT_FALSE(desEncrypt("Zerin 1.0A", out, 24, nullptr, nullptr));
    EXPECT_STREQ(out, "");
    EXPECT_FALSE(desEncrypt("x", out, 64, "short", nullptr));
    EXPECT_STREQ(out, "");
    for (const char* empty : {static_cast<const char*>(nullptr), "", "\n", "\r\n"}) {
        // The old text makes sure that the empty result was really written and not just left over.
        std::strcpy(plain, "stale");
        EXPECT_TRUE(desDecrypt(empty, plain, 64, nullptr, nullptr));
        EXPECT_STREQ(plain, "");
    }
    for (const char* line : {"NIzdlZLOFn1ZEeIgwuDARA==\n", "NIzdlZLOFn1ZEeIgwuDARA==\r\n"}) {
        ASSERT_TRUE(desDecrypt(line, plain, 64, nullptr, nullptr)) << line;
        EXPECT_STREQ(plain, "Zerin 1.0A");
    }
    // One line break at the end is accepted, a second one is not.
    EXPECT_FALSE(desDecrypt("NIzdlZLOFn1ZEeIgwuDARA==\n\n", plain, 64, nullptr, nullptr));
    EXPECT_FALSE(desDecrypt("%%%%", plain, 64, nullptr, nullptr));
    EXPECT_FALSE(desEncrypt("x", nullptr, 64, nullptr, nullptr));
}

TEST_F(JovConfigApi, CollectionsThroughTheExport) {
    // Choosing a type does two things: it returns the matching collection and writes that
    // collection's values, such as FileType and the printer scale, to the settings key, where
    // SettingsValue finds them.
    JovConfigCollection* z10a = setConfigWrapperType(1);
    ASSERT_NE(z10a, nullptr);
    EXPECT_EQ(z10a->GetJobFileType(), 2);
    EXPECT_EQ(z10a->JobFileTypeName(), "ZUF_vxn");
    EXPECT_EQ(getConfigWrapperType(), 1);
    EXPECT_EQ(SettingsValue(u"FileType"), u"ZUF_vxn");
    EXPECT_EQ(SettingsValue(u"ARVO150VRprinterScaleY"), u"1.0");
    // Type 7 gives no collection, yet it is remembered as the current type. A caller has to test
    // the returned pointer, since getConfigWrapperType does not show that the choice failed.
    EXPECT_EQ(setConfigWrapperType(7), nullptr);
    EXPECT_EQ(getConfigWrapperType(), 7);
}

TEST_F(JovConfigApi, ServiceQueryNeedsAConfiguredHost) {
    jov::testing::LocalHttpServer::Options options;
    options.tls = true;
    jov::testing::LocalHttpServer server(options);
    ASSERT_TRUE(server.Start());
    setenv("JOV_CONFIG_SERVICE_CA_FILE", server.CaFile().c_str(), 1);
    // No host is set yet, so the answer must be false without a connection being made.
    EXPECT_FALSE(isServiceAlive(0));
    setenv("JOV_CONFIG_SERVICE_HOST", server.HostAndPort().c_str(), 1);
    EXPECT_TRUE(isServiceAlive(0));
    // Service 1 gives false although the host is set and the server runs. The count of 1 at the
    // end shows that, of the three calls, only the successful one reached the server.
    EXPECT_FALSE(isServiceAlive(1));
    // Stopped before counting, so that the number is final.
    server.Stop();
    EXPECT_EQ(server.ConnectionCount(), 1);
}

TEST_F(JovConfigApi, UpdateQueryTrustsTheConfiguredCertificates) {
    jov::testing::LocalHttpServer::Options options;
    options.tls = true;
    jov::testing::LocalHttpServer server(options);
    ASSERT_TRUE(server.Start());
    setenv("JOV_CONFIG_SERVICE_HOST", server.HostAndPort().c_str(), 1);
    // The TLS handshake fails before a request is sent, so this call adds nothing to RequestLines
    // and the list below has a single entry.
    EXPECT_FALSE(isServiceAlive(4));  // the test certificate is not trusted yet
    // The file is set between two calls and takes effect at the next one, with no restart of the
    // library.
    setenv("JOV_CONFIG_SERVICE_CA_FILE", server.CaFile().c_str(), 1);
    EXPECT_TRUE(isServiceAlive(4));
    server.Stop();
    const auto lines = server.RequestLines();
    ASSERT_EQ(lines.size(), 1u);
    // rfind with position 0 matches only at the start of the line, so whatever follows "os=w," is
    // left open.
    EXPECT_EQ(
        lines[0].rfind("GET /Quorvix/Members/api2/CheckForUpdates?app=com.quorvix.zerinA&os=w,", 0),
        0u)
        << lines[0];
}

// Each thread writes and reads back a value name of its own, Thread0 to Thread3, so a wrong value
// means that calls got mixed up. The Wi-Fi text is shared by the threads, which all write the same
// value, so there only the result code is checked.
TEST_F(JovConfigApi, CallsFromSeveralThreadsAreSerialised) {
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < 4; ++t) {
        // t is copied because the loop goes on changing it while the threads run; failures is
        // shared and therefore atomic.
        threads.emplace_back([t, &failures] {
            const std::u16string name = u"Thread" + std::u16string(1, char16_t(u'0' + t));
            for (int i = 0; i < 50; ++i) {
                // The value runs through a to z and starts again: i = 27 writes "b".
                const std::u16string value = std::u16string(1, char16_t(u'a' + i % 26));
                if (!setSettingsRegistry(name.c_str(), value.c_str())) ++failures;
                jov_wchar out[8] = {};
                getSettingsRegistry(out, 8, name.c_str(), u"");
                if (value != out) ++failures;
                char wifi[16];
                setWifiSettings("SSID", "net");
                if (getWifiSettings("SSID", wifi, 16) != 0) ++failures;
                if (toPrinterType("Arvo100 vR") != 8) ++failures;
            }
        });
    }
    // Joining with a limit of 60 seconds for each thread keeps a deadlock in the exports from
    // blocking the test run for good.
    for (auto& th : threads)
        jov::testing::JoinWithin(th, std::chrono::seconds(60), "the thread th");
    EXPECT_EQ(failures.load(), 0);
}

}  // namespace
