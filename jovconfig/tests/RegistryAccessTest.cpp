/*
 * Runs the registry layer on a store in the test's temporary folder. The printer group selects a
 * folder name, which is also kept in the shared table as registryFolder, and the login and
 * jovsetting keys hang below the resulting base key. Settings go to the current-user hive,
 * whatever root a path names, while the software search reads the local-machine hive. The tests
 * use Store() to prepare values and to see what a call really left behind.
 */
#include "RegistryAccess.h"

#include <filesystem>
#include <fstream>

#include "ConfigTestSupport.h"

namespace JovConfig {
namespace {

using jov::platform::Hive;
using jov::platform::RegStatus;
using testsupport::ConfigTest;

class RegistryAccessTest : public ConfigTest {};

TEST_F(RegistryAccessTest, KeyPathsFollowTheGroup) {
    struct Case {
        int group;
        const char16_t* base;
    };
    const Case cases[] = {
        {0, u"SOFTWARE\\Pelvane_Zerin"},
        {1, u"SOFTWARE\\Ravik_OVIX"},
        {2, u"SOFTWARE\\"},
        {-5, u"SOFTWARE\\"},
    };
    for (const auto& c : cases) {
        // A new state is needed for each case: a group without a folder of its own keeps the
        // earlier registryFolder entry, so group 2 would otherwise still show Ravik_OVIX.
        Reset(c.group);
        RegistryAccess& r = Context().Registry();
        EXPECT_EQ(r.BaseKeyPath(), c.base);
        // For groups 2 and -5 the base already ends in a backslash, so the login and settings
        // paths have two in a row.
        EXPECT_EQ(r.LoginKeyPath(), std::u16string(c.base) + u"\\login");
        EXPECT_EQ(r.SettingsKeyPath(), std::u16string(c.base) + u"\\jovsetting");
    }
}

TEST_F(RegistryAccessTest, GroupChangeMovesTheNextReadAndKeepsTheLastFolder) {
    // The same value name is placed under both folders, so the text that comes back tells which
    // base key was read.
    Store().SetString(Hive::CurrentUser, u"SOFTWARE\\Pelvane_Zerin", u"v", u"zerin");
    Store().SetString(Hive::CurrentUser, u"SOFTWARE\\Ravik_OVIX", u"v", u"ravik");
    RegistryAccess& r = Context().Registry();
    // The entry is not there just because the registry object was fetched; it is filled by the
    // first read below.
    EXPECT_FALSE(Context().Table().Find(u"registryFolder"));
    EXPECT_EQ(r.GetBaseValue(u"v", u"d"), u"zerin");
    EXPECT_EQ(Context().Table().GetString(u"registryFolder", u"x"), u"Pelvane_Zerin");
    // r is not fetched again after the change, so the path must be worked out from the current
    // group at each read.
    EXPECT_EQ(Context().SystemSettings().Set(u"CurrentPelvaneSupportedPrinterGroup", u"1"), 0);
    EXPECT_EQ(r.GetBaseValue(u"v", u"d"), u"ravik");
    // Another group leaves the folder entry as it was.
    Context().SystemSettings().Set(u"CurrentPelvaneSupportedPrinterGroup", u"2");
    EXPECT_EQ(r.BaseKeyPath(), u"SOFTWARE\\Ravik_OVIX");
}

TEST_F(RegistryAccessTest, ReadsGiveTheDefaultForMissingOrNonTextValues) {
    RegistryAccess& r = Context().Registry();
    EXPECT_EQ(r.GetBaseValue(u"missing", u"def"), u"def");
    // The read created the base key but no value.
    EXPECT_EQ(Store().OpenKey(Hive::CurrentUser, u"SOFTWARE\\Pelvane_Zerin"), RegStatus::Ok);
    std::vector<jov::platform::RegValue> values;
    Store().EnumValues(Hive::CurrentUser, u"SOFTWARE\\Pelvane_Zerin", &values);
    EXPECT_TRUE(values.empty());
    // A stored number is not turned into text: a value of another type is treated as missing.
    Store().SetDword(Hive::CurrentUser, u"SOFTWARE\\Pelvane_Zerin", u"num", 7);
    EXPECT_EQ(r.GetBaseValue(u"num", u"def"), u"def");
    EXPECT_TRUE(r.SetSettingsValue(u"Name", u"Wert \u00e4\u4e2d"));
    EXPECT_EQ(r.GetSettingsValue(u"name", u"d"), u"Wert \u00e4\u4e2d");  // names ignore case
}

TEST_F(RegistryAccessTest, GroupTwoUsesTheBareSoftwareKey) {
    Reset(2);
    RegistryAccess& r = Context().Registry();
    // The settings path has a doubled backslash here, so this makes sure that writing and reading
    // still meet at the same key.
    EXPECT_TRUE(r.SetSettingsValue(u"a", u"b"));
    EXPECT_EQ(r.GetSettingsValue(u"a", u""), u"b");
}

TEST_F(RegistryAccessTest, CustomisedKeysIgnoreTheNamedRoot) {
    // The part before the first backslash is dropped; a leading backslash acts as an empty root
    // name, and a text without any backslash stays whole.
    EXPECT_EQ(RegistryAccess::StripRootKey(u"HKEY_LOCAL_MACHINE\\SOFTWARE\\X"), u"SOFTWARE\\X");
    EXPECT_EQ(RegistryAccess::StripRootKey(u"\\SOFTWARE\\X"), u"SOFTWARE\\X");
    EXPECT_EQ(RegistryAccess::StripRootKey(u"SOFTWARE"), u"SOFTWARE");
    ASSERT_TRUE(RegistryAccess::SetCustomizedValue(u"HKEY_CURRENT_USER\\SOFTWARE\\X", u"window",
                                                   u"lastLanguage", u"de.xml"));
    // The value was written under HKEY_CURRENT_USER but is found through another root and through
    // none, since the root is stripped before the key is opened.
    for (const char16_t* path : {u"HKEY_LOCAL_MACHINE\\SOFTWARE\\X", u"\\SOFTWARE\\X"}) {
        EXPECT_EQ(RegistryAccess::GetCustomizedValue(path, u"window", u"lastLanguage", u"d"),
                  u"de.xml");
    }
    std::u16string value;
    // Asking the store directly shows where the value went: the current-user hive, with the subkey
    // appended to the path.
    EXPECT_EQ(Store().GetString(Hive::CurrentUser, u"SOFTWARE\\X\\window", u"lastLanguage", &value),
              RegStatus::Ok);
    // A missing subkey gives the default and is not created.
    EXPECT_EQ(RegistryAccess::GetCustomizedValue(u"\\SOFTWARE\\X", u"other", u"v", u"d"), u"d");
    // This differs from GetBaseValue, which creates its key even when the value is missing.
    EXPECT_EQ(Store().OpenKey(Hive::CurrentUser, u"SOFTWARE\\X\\other"), RegStatus::NotFound);
    // A path without a backslash is used whole.
    ASSERT_TRUE(RegistryAccess::SetCustomizedValue(u"Solo", u"", u"v", u"1"));
    EXPECT_EQ(RegistryAccess::GetCustomizedValue(u"Solo", u"", u"v", u"d"), u"1");
}

// A damaged store is kept aside: reads give the defaults and writes land in
// a new file.
TEST_F(RegistryAccessTest, DamagedStoreIsKeptAsideAndWritesLandAgain) {
    RegistryAccess& r = Context().Registry();
    ASSERT_TRUE(r.SetBaseValue(u"v", u"1"));
    auto file = Store().HiveFile(Hive::CurrentUser);
    {
        // Overwrites the store's file directly, without going through the registry layer. The
        // inner block closes the stream, so the text is on disk before the next read.
        std::ofstream out(file, std::ios::trunc);
        out << "garbage";
    }
    EXPECT_EQ(r.GetBaseValue(u"v", u"def"), u"def");
    EXPECT_TRUE(r.SetBaseValue(u"v", u"2"));
    EXPECT_EQ(r.GetBaseValue(u"v", u"def"), u"2");
    std::vector<std::string> aside;
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path())) {
        // The damaged file is looked for beside the hive file, recognised by the marker in its
        // name, and read back to show that its content was kept.
        if (entry.path().filename().string().find(".damaged-") != std::string::npos) {
            std::ifstream in(entry.path());
            aside.emplace_back(std::istreambuf_iterator<char>(in),
                               std::istreambuf_iterator<char>());
        }
    }
    // Exactly one file is expected, so the write and read after the recovery must not put the new
    // file aside as well.
    EXPECT_EQ(aside, std::vector<std::string>{"garbage"});
    EXPECT_EQ(Store().TakeRecoveryNotes().size(), 1u);
}

TEST_F(RegistryAccessTest, SoftwareSearchUsesBothUninstallLists) {
    // The empty name is not found while there are no entries, but it is found in the table below,
    // because an empty text is part of every DisplayName.
    EXPECT_FALSE(RegistryAccess::IsSoftwareInstalled(""));  // no list at all
    const std::u16string list64 = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
    const std::u16string list32 =
        u"SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
    Store().SeedReadOnly(Hive::LocalMachine, list64 + u"\\{A}", u"DisplayName", u"Resin Tools 2");
    // This entry has no DisplayName, so the search has to pass over it and go on.
    Store().SeedReadOnly(Hive::LocalMachine, list64 + u"\\{B}", u"Other", u"x");
    Store().SeedReadOnly(Hive::LocalMachine, list32 + u"\\{C}", u"DisplayName", u"Slicer Suite");
    // A name matches if it occurs anywhere in a DisplayName with the same case: "Tools" is part of
    // "Resin Tools 2", "resin tools" is not. "Suite" occurs only in the Wow6432Node list, so
    // finding it proves that the second list is searched too.
    const std::pair<const char*, bool> cases[] = {
        {"", true},      {"Resin", true},    {"Tools", true}, {"resin tools", false},
        {"Suite", true}, {"Nothing", false},
    };
    for (const auto& [name, found] : cases) {
        EXPECT_EQ(RegistryAccess::IsSoftwareInstalled(name), found) << name;
    }
}

}  // namespace
}  // namespace JovConfig
