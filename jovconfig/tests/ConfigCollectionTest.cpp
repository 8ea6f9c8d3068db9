#include "ConfigCollections.h"
#include "ConfigTestSupport.h"

namespace JovConfig {
namespace {

using testsupport::ConfigTest;

constexpr const char16_t* kScaleNames[] = {
    u"printerScaleX",
    u"printerScaleY",
    u"Z10AprinterScaleX",
    u"Z10AprinterScaleY",
    u"ZUFprinterScaleX",
    u"ZUFprinterScaleY",
    u"ARVO120VRprinterScaleX",
    u"ARVO120VRprinterScaleY",
    u"BRISA100VRprinterScaleX",
    u"BRISA100VRprinterScaleY",
    u"MIVO100VRprinterScaleX",
    u"MIVO100VRprinterScaleY",
    u"DURANO3400VRprinterScaleX",
    u"DURANO3400VRprinterScaleY",
    u"ARVO100VRprinterScaleX",
    u"ARVO100VRprinterScaleY",
    u"ARVO150VRprinterScaleX",
    u"ARVO150VRprinterScaleY",
};

class ConfigCollectionTest : public ConfigTest {
  protected:
    std::u16string Setting(const char16_t* name) {
        return Context().Registry().GetSettingsValue(name, u"<missing>");
    }
};

TEST_F(ConfigCollectionTest, FreshProfileOfGroupZeroGetsItsDefaults) {
    EXPECT_EQ(Context().Collections().WrapperType(), 0);
    ConfigCollectionBase* current = Context().Collections().Current();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->GetJobFileType(), 0);
    for (const char16_t* name : kScaleNames) EXPECT_EQ(Setting(name), u"1.0");
    EXPECT_EQ(Setting(u"FileType"), u"Z10_vxn");
    EXPECT_EQ(Setting(u"DefaultModel"), u"<missing>");
    EXPECT_TRUE(std::filesystem::is_directory(root_ / "data" / "app" / "Temp"));
    EXPECT_TRUE(std::filesystem::is_directory(root_ / "data" / "app" / "Profiles"));
}

TEST_F(ConfigCollectionTest, StoredScalesStayUnlessZeroOrEmpty) {
    RegistryAccess& r = Context().Registry();
    r.SetSettingsValue(u"printerScaleX", u"0");
    r.SetSettingsValue(u"printerScaleY", u"0.0");
    r.SetSettingsValue(u"ZUFprinterScaleX", u"1.02");
    r.SetSettingsValue(u"ZUFprinterScaleY", u"");
    r.SetSettingsValue(u"DefaultSN", u"SN-77");
    r.SetSettingsValue(u"DefaultIP", u"192.168.0.9");
    r.SetSettingsValue(u"DefaultPort", u"7000");
    Context().Collections();
    EXPECT_EQ(Setting(u"printerScaleX"), u"1.0");
    EXPECT_EQ(Setting(u"printerScaleY"), u"0.0");
    EXPECT_EQ(Setting(u"ZUFprinterScaleX"), u"1.02");
    EXPECT_EQ(Setting(u"ZUFprinterScaleY"), u"1.0");
    EXPECT_EQ(Context().SystemSettings().TextValue(u"SN"), u"SN-77");
    EXPECT_EQ(Context().WifiSettings().Get("IP"), "192.168.0.9");
    EXPECT_EQ(Context().WifiSettings().Get("Port"), "7000");
}

TEST_F(ConfigCollectionTest, FactoryByPrinterType) {
    struct Case {
        int type;
        int jobFileType;
        const char16_t* fileType;
    };
    const Case cases[] = {
        {0, 0, u"Z10_vxn"}, {1, 2, u"ZUF_vxn"},   {2, 4, u"ZR20_vxn"}, {3, 5, u"ZRS_vxn"},
        {4, 2, u"ZUF_vxn"}, {5, 3, u"ZUF20_vxn"}, {6, 2, u"ZUF_vxn"},  {8, 2, u"ZUF_vxn"},
    };
    for (const auto& c : cases) {
        ConfigCollectionBase* made = Context().Collections().SetWrapperType(c.type);
        ASSERT_NE(made, nullptr) << c.type;
        EXPECT_EQ(made->GetJobFileType(), c.jobFileType);
        EXPECT_EQ(made->JobFileType(), c.jobFileType);
        EXPECT_EQ(Setting(u"FileType"), c.fileType);
        EXPECT_EQ(Context().Collections().WrapperType(), c.type);
    }
    EXPECT_NE(dynamic_cast<ConfigCollectionZ10A*>(Context().Collections().SetWrapperType(1)),
              nullptr);
    for (int none : {7, -1, 9, 1000}) {
        EXPECT_EQ(Context().Collections().SetWrapperType(none), nullptr);
        EXPECT_EQ(Context().Collections().WrapperType(), none);
    }
    EXPECT_STREQ(ConfigCollectionBase::JobFileTypeNameOf(1), "Z10A_vxn");
    EXPECT_STREQ(ConfigCollectionBase::JobFileTypeNameOf(6), "Unkwown File vxn Type");
}

TEST_F(ConfigCollectionTest, DefaultModelAfterASupportedPrinterConnected) {
    Context().PrinterSettings().Set("ConnectedPrinterName", "Zerin Ultrafine");
    ConfigCollectionBase* first = Context().Collections().SetWrapperType(4);
    EXPECT_EQ(Setting(u"DefaultModel"), u"Zerin Ultrafine");
    // A replaced collection stays usable.
    Context().Collections().SetWrapperType(0);
    EXPECT_EQ(first->GetJobFileType(), 2);
}

TEST_F(ConfigCollectionTest, GroupDefaults) {
    Reset(1);
    EXPECT_EQ(Context().Collections().WrapperType(), 6);
    EXPECT_EQ(Setting(u"FileType"), u"ZUF_vxn");
    Reset(2);
    EXPECT_EQ(Context().Collections().WrapperType(), 0);
    EXPECT_EQ(Context().Collections().Current(), nullptr);
}

TEST_F(ConfigCollectionTest, MissingDataFolderIsNotCreated) {
    env_.appDataFolder = (root_ / "absent" / "app").u16string();
    ConfigContext::ResetForTesting(env_);
    ASSERT_NE(Context().Collections().Current(), nullptr);
    EXPECT_FALSE(std::filesystem::exists(root_ / "absent"));
    EXPECT_EQ(Setting(u"FileType"), u"Z10_vxn");
}

}  // namespace
}  // namespace JovConfig
