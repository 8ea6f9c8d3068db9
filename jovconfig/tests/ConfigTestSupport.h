/*
 * Points the registry and data folders at a temporary directory, then rebuilds the ConfigContext
 * singleton from fixed environment values. SetUp sets the two environment variables before it
 * calls Reset, so the new state starts with them in place. A test may call Reset again to change
 * the printer group; this rebuilds the library state but keeps the same folders.
 */
#pragma once
// A fresh registry folder, data folder and library state for each test.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "ConfigContext.h"
#include "platform/Registry.h"
#include "testing/TempFolder.h"

namespace JovConfig::testsupport {

class ConfigTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("JOV_REGISTRY_DIR", (root_ / "registry").c_str(), 1);
        setenv("JOV_DATA_DIR", (root_ / "data").c_str(), 1);
        std::filesystem::create_directories(root_ / "data" / "app");
        Reset(0);
    }
    void TearDown() override { ConfigContext::ResetForTesting(); }

    /// Starts the library state again with the given supported printer group.
    void Reset(int group) {
        // Starting from default values keeps fields that a test changed from carrying over into
        // the next state.
        env_ = EnvironmentValues{};
        env_.softwareVersion = u"12.1.15.1";
        env_.supportedPrinterGroup = group;
        env_.appDataFolder = (root_ / "data" / "app").u16string();
        env_.executableFolder = u"/opt/pelvane";
        env_.windowsVersion = u"6.1.0";
        env_.regionName = u"DE";
        env_.physicalMemoryMB = 8000;
        env_.processMemoryMB = 200;
        ConfigContext::ResetForTesting(env_);
    }

    ConfigContext& Context() { return ConfigContext::Instance(); }
    jov::platform::RegistryStore& Store() { return jov::platform::RegistryStore::Default(); }

    jov::testing::TempFolder folder_{"jovconfig"};
    // Built from folder_, so folder_ has to stay declared first: members are initialised in
    // declaration order.
    std::filesystem::path root_{folder_.Path()};
    EnvironmentValues env_;
};

}  // namespace JovConfig::testsupport
