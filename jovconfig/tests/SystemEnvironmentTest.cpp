/*
 * Checks how the host program's version record becomes environment values: a version text, from it
 * the printer group, and a data folder under JOV_DATA_DIR. Probe puts these together from a
 * process-wide host version, so its test sets that and the variable first and clears both at the
 * end.
 */
#include "SystemEnvironment.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "platform/HostVersion.h"

namespace JovConfig {
namespace {

using jov::platform::HostVersion;

TEST(SystemEnvironment, HostVersionAndGroup) {
    HostVersion host;
    host.fileVersion[0] = 12;
    host.fileVersion[1] = 1;
    host.fileVersion[2] = 15;
    host.fileVersion[3] = 1;
    EXPECT_EQ(SystemEnvironment::ReadHostVersion(host), "12.1.15.1");
    // An assembly version, once set, wins over the four file version numbers.
    host.assemblyVersion = "3.2.1";
    EXPECT_EQ(SystemEnvironment::ReadHostVersion(host), "3.2.1");
    EXPECT_EQ(SystemEnvironment::ReadHostVersion(std::nullopt), "");

    // The second non-empty part decides: 1 gives group 0, 2 gives group 1, and the rest give 2.
    // Its leading digits count, so 2beta is 2 and 01 is 1, while 12..1 drops the empty part and
    // reads 1. With fewer than two parts the group is 2.
    const std::pair<const char*, int> groups[] = {
        {"12.1.15.1", 0}, {"12.01.15.1", 0}, {"12.2.0.0", 1}, {"12.3.0.0", 2}, {"12", 2},
        {"", 2},          {"12..1", 0},      {"12.x.1", 2},   {"12.2beta", 1}, {".2", 2},
    };
    for (const auto& [version, group] : groups) {
        EXPECT_EQ(SystemEnvironment::GroupFromVersion(version), group) << version;
    }
    EXPECT_EQ(SystemEnvironment::SplitVersion("..1..2."), (std::vector<std::string>{"1", "2"}));
}

TEST(SystemEnvironment, DataFolderFromTheHostNames) {
    setenv("JOV_DATA_DIR", "/tmp/jov-data-root", 1);
    HostVersion host;
    host.companyName = "Quorvix Inc";
    host.productName = "Pelvane";
    host.productVersion = "12.1";
    EXPECT_EQ(SystemEnvironment::BuildAppDataFolder(host),
              "/tmp/jov-data-root/Quorvix Inc/Pelvane/12.1");
    // Without a company name the product name fills its place, hence P twice.
    host.companyName.clear();
    host.productName = "P";
    EXPECT_EQ(SystemEnvironment::BuildAppDataFolder(host), "/tmp/jov-data-root/P/P/12.1");
    EXPECT_EQ(SystemEnvironment::BuildAppDataFolder(std::nullopt), "/tmp/jov-data-root");
    unsetenv("JOV_DATA_DIR");
}

TEST(SystemEnvironment, ProbeTakesTheHostProgramsValues) {
    HostVersion host;
    host.assemblyVersion = "12.2.0.4";
    host.companyName = "C";
    host.productName = "P";
    host.productVersion = "1";
    setenv("JOV_DATA_DIR", "/tmp/jov-data-root", 1);
    jov::platform::SetHostVersionForTesting(host);
    EnvironmentValues v = SystemEnvironment::Probe();
    EXPECT_EQ(v.softwareVersion, u"12.2.0.4");
    EXPECT_EQ(v.supportedPrinterGroup, 1);
    EXPECT_EQ(v.appDataFolder, u"/tmp/jov-data-root/C/P/1");
    EXPECT_TRUE(v.hasWow64);
    EXPECT_FALSE(v.executableFolder.empty());
    EXPECT_GT(v.physicalMemoryMB, 0);
    jov::platform::SetHostVersionForTesting(std::nullopt);
    // With no host version the text is empty, which leads to group 2 and the bare data root.
    v = SystemEnvironment::Probe();
    EXPECT_EQ(v.softwareVersion, u"");
    EXPECT_EQ(v.supportedPrinterGroup, 2);
    EXPECT_EQ(v.appDataFolder, u"/tmp/jov-data-root");
    jov::platform::ResetHostVersionForTesting();
    unsetenv("JOV_DATA_DIR");
}

TEST(SystemEnvironment, SupportedNamesKeepTheGroupsModelsInOrder) {
    // Names match by exact case, so the last entry is dropped, as is the empty one.
    const char* plain = "Zerin Ultrafine;Arvo150 vR;;Zerin 1.0;zerin 1.0";
    EXPECT_EQ(SystemEnvironment::FilterSupportedPrinterNames(plain, 0),
              "Zerin Ultrafine;Zerin 1.0");
    EXPECT_EQ(SystemEnvironment::FilterSupportedPrinterNames(plain, 1), "Arvo150 vR");
    EXPECT_EQ(SystemEnvironment::FilterSupportedPrinterNames(plain, 2), "");
    EXPECT_EQ(SystemEnvironment::FilterSupportedPrinterNames("", 0), "");
}

}  // namespace
}  // namespace JovConfig
