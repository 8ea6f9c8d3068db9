#include <QApplication>

#include <cstdlib>

#include <gtest/gtest.h>

#include "Controller/Scene/SceneSetting.h"
#include "Controller/Support/SupportSetting.h"
#include "LoadedLibraries.h"
#include "OwnProcess.h"
#include "View/WindowServices.h"
#include "platform/Export.h"
#include "platform/HostVersion.h"
#include "testing/TempFolder.h"

// The test program stands in for pelvane as the libraries' host program.
JOV_API const JovHostVersionInfo* jov_host_version_info() {
    static const JovHostVersionInfo info = {
        "12.01.15.1", {12, 1, 15, 1}, "Quorvix Inc", "Pelvane Zerin", "12.01.15.1"};
    return &info;
}

namespace {
// The build volume and the support groups are process state that a test
// changes through a printer, a page or an opened project; every test begins
// with the program's own defaults.
class DefaultSceneSettings : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override {
        const PlatformRecord volume;
        SceneSetting::Instance()->SetPlatformSize(volume.width, volume.depth, volume.height);
        SupportSetting& support = SupportSetting::Instance();
        support.SetAutoParameter({});
        support.SetManualParameter({});
        support.SetTrunkParameter({});
        support.SetBranchParameter({});
        support.SetConeParameter({});
    }
};
}  // namespace

// Widget tests need one QApplication for the whole run, and the window
// layer's services installed as the program installs them. Settings and data go
// to a scratch folder of this run, never to the user's own.
int main(int argc, char** argv) {
    pelvane_test::StartEnvironment();  // before the run changes it
    testing::InitGoogleTest(&argc, argv);
    pelvanetest::KeepUnloadedLibrariesMapped();
    jov::testing::TempFolder scratch("pelvane-tests");
    setenv("JOV_REGISTRY_DIR", (scratch.Path() + "/registry").c_str(), 1);
    setenv("JOV_DATA_DIR", (scratch.Path() + "/data").c_str(), 1);
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");  // also when CTest lists the tests
    }
    QApplication app(argc, argv);
    // As at the program's start, code below the windows asks through the
    // message box; tests of that code give it answering askers of their own.
    InstallWindowServices();
    testing::UnitTest::GetInstance()->listeners().Append(new DefaultSceneSettings);
    const int result = RUN_ALL_TESTS();
    pelvanetest::KeepLoadedLibrariesMapped();
    return result;
}
