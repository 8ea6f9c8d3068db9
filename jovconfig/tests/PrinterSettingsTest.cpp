/*
 * Covers the printer, slicer and Wi-Fi groups, whose values go in and out as text but are
 * converted by kind, such as signed, unsigned or decimal numbers. Setting ConnectedPrinterName has
 * side effects: it derives the connected type and, if the active printer group supports that type,
 * also the valid type and name. The IsModelSupported flag follows the valid printer, not the
 * connected one. The state sits in the shared ConfigContext, so Reset stands in for a new process.
 */
#include "PrinterSettingsGroup.h"

#include "ConfigTestSupport.h"

namespace JovConfig {
namespace {

using testsupport::ConfigTest;

class PrinterSettingsTest : public ConfigTest {
  protected:
    PrinterSettingsGroup& P() { return Context().PrinterSettings(); }
    // <unknown> marks a key the group does not have, as opposed to a known key with an empty
    // value.
    std::string Read(const char* key) { return P().Get(key).value_or("<unknown>"); }
    bool ModelSupported() {
        return Context().SystemFlags().Get("IsModelSupported", Context().SystemSettings());
    }
};

TEST_F(PrinterSettingsTest, ConnectingKeepsTheLastSupportedPrinter) {
    EXPECT_EQ(P().Set("ConnectedPrinterName", "Zerin 1.0A"), 0);
    EXPECT_EQ(Read("ConnectedPrinterType"), "1");
    EXPECT_EQ(Read("ValidPrinterType"), "1");
    EXPECT_EQ(Read("ValidPrinterName"), "Zerin 1.0A");
    EXPECT_TRUE(ModelSupported());
    // Group 0 does not support type 6. The connected values change, but the valid ones keep type 1
    // from the first call, and so the flag stays true.
    EXPECT_EQ(P().Set("ConnectedPrinterName", "Brisa100 vR"), 0);
    EXPECT_EQ(Read("ConnectedPrinterName"), "Brisa100 vR");
    EXPECT_EQ(Read("ConnectedPrinterType"), "6");
    EXPECT_EQ(Read("ValidPrinterType"), "1");
    EXPECT_TRUE(ModelSupported());
}

TEST_F(PrinterSettingsTest, UnsupportedPrinterInAFreshProcessClearsTheFlag) {
    for (const char* name : {"Unknown Printer", "Brisa100 vR"}) {
        // Without a valid printer from before, there is nothing to keep, so 14 and "NA" show up
        // instead.
        Reset(0);
        EXPECT_EQ(P().Set("ConnectedPrinterName", name), 0);
        EXPECT_EQ(Read("ValidPrinterType"), "14");
        EXPECT_EQ(Read("ValidPrinterName"), "NA");
        EXPECT_FALSE(ModelSupported()) << name;
    }
    EXPECT_EQ(Read("ConnectedPrinterType"), "6");
    // Group 1 supports type 6, so the same printer now becomes the valid one. Its name is derived
    // from the type, which is why the capital spelling comes back as "Brisa100 vR".
    Reset(1);
    EXPECT_EQ(P().Set("ConnectedPrinterName", "BRISA100 VR"), 0);
    EXPECT_EQ(Read("ValidPrinterName"), "Brisa100 vR");
}

TEST_F(PrinterSettingsTest, ValuesByKind) {
    struct Case {
        const char* key;
        const char* value;
        int result;
        const char* readBack;
    };
    // The rows run in order on one state, and a null value means read only. A decimal takes the
    // leading number of "1.5mm"; "wide" has none, gives -1 and leaves the old value. In the
    // unsigned HeaderSizeOfZ10A, -1 becomes 2^32 - 1 = 4294967295, while the signed
    // Z10ASubstrOffset keeps it. "true" is accepted but reads back as False, unlike "True". Keys
    // are case-sensitive, so "kpower" is unknown.
    const Case cases[] = {
        {"ValidPrinterType", "7", 0, "7"},
        {"ValidPrinterName", nullptr, 0, ""},  // follows the type: 7 has no name
        {"ValidPrinterType", "3", 0, "3"},
        {"ValidPrinterName", nullptr, 0, "Durano3400 vR"},
        {"isInOverlapArea", "true", 0, "False"},
        {"isInOverlapArea", "True", 0, "True"},
        {"PrinterScaleX", "1.5mm", 0, "1.500000"},
        {"PrinterScaleX", "wide", -1, "1.500000"},
        {"HeaderSizeOfZ10A", "-1", 0, "4294967295"},
        {"Z10ASubstrOffset", "-1", 0, "-1"},
        {"LowResolHeight", "20", 0, "20"},
        {"UnkwnErrCode", nullptr, 0, "-1"},
        {"KPower", "12;13", 0, "12;13"},
        {"StlDisplayMethod", "4", 0, "4"},
        {"kpower", "1", -1, "<unknown>"},
    };
    for (const auto& c : cases) {
        if (c.value) {
            EXPECT_EQ(P().Set(c.key, c.value), c.result) << c.key;
        }
        EXPECT_EQ(Read(c.key), c.readBack) << c.key;
    }
}

TEST_F(PrinterSettingsTest, SlicerAndWifiGroups) {
    FlagTable& slicer = Context().SlicerFlags();
    EXPECT_TRUE(slicer.Get("IsAllowedLowResolResin"));
    EXPECT_TRUE(slicer.Set("IsStlBroken", 2));
    EXPECT_TRUE(slicer.Get("IsStlBroken"));
    // Not every non-zero number sets the flag: 512 is 2 * 256, so its low byte is zero, and it
    // reads back as false, unlike 2 above.
    EXPECT_TRUE(slicer.Set("IsStlBroken", 512));
    EXPECT_FALSE(slicer.Get("IsStlBroken"));
    EXPECT_FALSE(slicer.Set("Other", 1));
    NarrowSettingsGroup& settings = Context().SlicerSettings();
    // This counter is unsigned, so -2 becomes 2^32 - 2 = 4294967294; ModelLayers below is signed
    // and keeps -2.
    EXPECT_EQ(settings.Set("CurrentModelLayer", "-2"), 0);
    EXPECT_EQ(settings.Get("CurrentModelLayer"), "4294967294");
    EXPECT_EQ(settings.Set("ModelLayers", "-2"), 0);
    EXPECT_EQ(settings.Get("ModelLayers"), "-2");
    EXPECT_EQ(settings.Set("DataRefreshTime", "soon"), -1);
    EXPECT_EQ(settings.Get("DataRefreshTime"), "0");
    NarrowSettingsGroup& wifi = Context().WifiSettings();
    EXPECT_EQ(wifi.Get("UnkwnErrCode"), "-1");
    // The two escaped bytes are one UTF-8 letter and must come back unchanged.
    EXPECT_EQ(wifi.Set("SSID", "Lab \xc3\xa4"), 0);
    EXPECT_EQ(wifi.Get("SSID"), "Lab \xc3\xa4");
    EXPECT_EQ(wifi.Set("XKVWifi", "3x"), 0);
    EXPECT_EQ(wifi.Get("XKVWifi"), "3");
    EXPECT_EQ(wifi.Get("ssid"), std::nullopt);
    EXPECT_FALSE(Context().WifiFlags().Get("IsWireless"));
}

}  // namespace
}  // namespace JovConfig
