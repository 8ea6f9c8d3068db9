/*
 * Tests how the configuration context creates its collections and what that leaves in the registry
 * settings, in other settings groups and on disk. The tests take a context from the shared
 * fixture, store any starting values, ask for the collections or set a wrapper type, and then
 * compare the results. The order matters: values that the creation step should pick up have to be
 * stored before the first call to Collections.
 */
#include "ConfigCollections.h"
#include "ConfigTestSupport.h"

#include <map>
#include <string>
#include <vector>

namespace JovConfig {
namespace {

using testsupport::ConfigTest;

class ConfigCollectionTest : public ConfigTest {
  protected:
    std::u16string Setting(const char16_t* name) {
        // The marker text separates a missing value from one stored as empty.
        return Context().Registry().GetSettingsValue(name, u"<missing>");
    }
    /// The settings key's values whose names end in "printerScaleX" or "printerScaleY".
    std::vector<jov::platform::RegValue> ScaleValues() {
        std::vector<jov::platform::RegValue> values;
        EXPECT_EQ(Store().EnumValues(jov::platform::Hive::CurrentUser,
                                     Context().Registry().SettingsKeyPath(), &values),
                  jov::platform::RegStatus::Ok);
        std::erase_if(values, [](const jov::platform::RegValue& value) {
            // Matching on the ending keeps prefixed names, such as ZUFprinterScaleX, along with
            // the plain ones.
            return !value.name.ends_with(u"printerScaleX") &&
                   !value.name.ends_with(u"printerScaleY");
        });
        return values;
    }
};

std::u16string Widened(const char* text) {
    return std::u16string(text, text + std::char_traits<char>::length(text));
}

TEST_F(ConfigCollectionTest, FreshProfileOfGroupZeroGetsItsDefaults) {
    EXPECT_EQ(Context().Collections().WrapperType(), 0);
    ConfigCollectionBase* current = Context().Collections().Current();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->GetJobFileType(), 0);
    // Eighteen scale values, an X and a Y for each of nine model names.
    const auto scales = ScaleValues();
    EXPECT_EQ(scales.size(), 18u);
    for (const auto& value : scales) {
        EXPECT_EQ(value.data, u"1.0");
        // Turns printerScaleX into printerScaleY and back, so 18 values cannot pass as an uneven
        // mix of X and Y.
        std::u16string partner = value.name;
        partner.back() = partner.back() == u'X' ? u'Y' : u'X';
        EXPECT_NE(Setting(partner.c_str()), u"<missing>");
    }
    for (const char16_t* name : {u"printerScaleX", u"ZUFprinterScaleY", u"ARVO150VRprinterScaleY"})
        EXPECT_EQ(Setting(name), u"1.0");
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
    // Called for its effect alone: it fills in the scale defaults and carries DefaultSN, DefaultIP
    // and DefaultPort over to their settings groups.
    Context().Collections();
    EXPECT_EQ(Setting(u"printerScaleX"), u"1.0");
    // Only the exact text "0" and an empty text are expected to be replaced; "0.0" must stay,
    // which rules out a numeric comparison with zero.
    EXPECT_EQ(Setting(u"printerScaleY"), u"0.0");
    EXPECT_EQ(Setting(u"ZUFprinterScaleX"), u"1.02");
    EXPECT_EQ(Setting(u"ZUFprinterScaleY"), u"1.0");
    EXPECT_EQ(Context().SystemSettings().TextValue(u"SN"), u"SN-77");
    EXPECT_EQ(Context().WifiSettings().Get("IP"), "192.168.0.9");
    EXPECT_EQ(Context().WifiSettings().Get("Port"), "7000");
}

TEST_F(ConfigCollectionTest, FactoryByPrinterType) {
    // Eight of the types 0..8 make a collection, all but 7; each writes the
    // name of the job-file type it reports.
    std::map<int, int> reporting;
    // Goes one step past both ends, so -1 and 9 check the borders as well as the gap at 7.
    for (int type = -1; type <= 9; ++type) {
        SCOPED_TRACE(type);
        ConfigCollectionBase* made = Context().Collections().SetWrapperType(type);
        // The requested type is kept even when no collection is made for it.
        EXPECT_EQ(Context().Collections().WrapperType(), type);
        EXPECT_EQ(made == nullptr, type < 0 || type == 7 || type > 8);
        if (!made) continue;
        EXPECT_EQ(made->JobFileType(), made->GetJobFileType());
        EXPECT_EQ(Setting(u"FileType"),
                  Widened(ConfigCollectionBase::JobFileTypeNameOf(made->GetJobFileType())));
        ++reporting[made->GetJobFileType()];
    }
    // No collection reports type 1; four report type 2.
    EXPECT_EQ(reporting, (std::map<int, int>{{0, 1}, {2, 4}, {3, 1}, {4, 1}, {5, 1}}));
    // Known rows: the first model, the Zerin 1.0A reporting the Ultrafine's
    // type, the last type.
    EXPECT_EQ(Context().Collections().SetWrapperType(0)->GetJobFileType(), 0);
    EXPECT_EQ(Setting(u"FileType"), u"Z10_vxn");
    ConfigCollectionBase* z10a = Context().Collections().SetWrapperType(1);
    // Four types report job-file type 2, so that number alone would not show which class was
    // built.
    EXPECT_NE(dynamic_cast<ConfigCollectionZ10A*>(z10a), nullptr);
    EXPECT_EQ(z10a->GetJobFileType(), 2);
    EXPECT_EQ(Setting(u"FileType"), u"ZUF_vxn");
    EXPECT_EQ(Context().Collections().SetWrapperType(3)->GetJobFileType(), 5);
    EXPECT_EQ(Setting(u"FileType"), u"ZRS_vxn");
    for (int none : {7, -1, 9, 1000}) {
        EXPECT_EQ(Context().Collections().SetWrapperType(none), nullptr);
        EXPECT_EQ(Context().Collections().WrapperType(), none);
    }
    // Type 1 has a name although no collection reports it; 6 gives the fallback text.
    EXPECT_STREQ(ConfigCollectionBase::JobFileTypeNameOf(1), "Z10A_vxn");
    EXPECT_STREQ(ConfigCollectionBase::JobFileTypeNameOf(6), "Unkwown File vxn Type");
}

TEST_F(ConfigCollectionTest, DefaultModelAfterASupportedPrinterConnected) {
    Context().PrinterSettings().Set("ConnectedPrinterName", "Zerin Ultrafine");
    ConfigCollectionBase* first = Context().Collections().SetWrapperType(4);
    EXPECT_EQ(Setting(u"DefaultModel"), u"Zerin Ultrafine");
    // A replaced collection stays usable.
    Context().Collections().SetWrapperType(0);
    // Reads through the old pointer after another collection has taken over, so the owner has to
    // keep replaced ones alive.
    EXPECT_EQ(first->GetJobFileType(), 2);
}

TEST_F(ConfigCollectionTest, GroupDefaults) {
    Reset(1);
    EXPECT_EQ(Context().Collections().WrapperType(), 6);
    EXPECT_EQ(Setting(u"FileType"), u"ZUF_vxn");
    Reset(2);
    // Group 2 reports wrapper type 0 just as group 0 does, but has no collection, so callers must
    // test Current for null instead of relying on the type.
    EXPECT_EQ(Context().Collections().WrapperType(), 0);
    EXPECT_EQ(Context().Collections().Current(), nullptr);
}

TEST_F(ConfigCollectionTest, MissingDataFolderIsNotCreated) {
    env_.appDataFolder = (root_ / "absent" / "app").u16string();
    ConfigContext::ResetForTesting(env_);
    ASSERT_NE(Context().Collections().Current(), nullptr);
    // Checks the topmost missing folder, so creating even the parent of "app" would fail the test.
    EXPECT_FALSE(std::filesystem::exists(root_ / "absent"));
    EXPECT_EQ(Setting(u"FileType"), u"Z10_vxn");
}

}  // namespace
}  // namespace JovConfig
