#pragma once
// Shared by the 3D view's tests on the virtual X server: one scratch
// settings and data folder for the test process, a shown view, and the
// screenshot folder a reviewer looks at.
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QString>
#include <QTest>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "Common/PathHelper.h"
#include "Controller/View3DControl.h"
#include "Jovvxn/DiskSpaceChecker.h"
#include "testing/TempFolder.h"
#include "testing/TimeScale.h"

namespace pelvane_gui_test {

/// The tests' time bounds grow by this factor: the time scale of
/// testing/TimeScale.h (the sanitizer's slowdown, the machine's load), as
/// the process starts, rounded up.
inline const int kSlowdown = int(std::ceil(jov::testing::TimeScale()));

/// A job is built only with 1000 MB free in the temporary folder and the
/// target's. A test machine with less would refuse every build of a test
/// that is about something else; there the view builds anyway, and the test
/// says so. The refusal itself has tests of its own.
inline void BuildJobsOnAShortDisk(View3DControl* view) {
    if (DiskSpaceChecker(GetTempFolderPath() + "/job.vxn").IsSpaceSufficient()) return;
    std::fprintf(stderr,
                 "%lld MB free for jobs, less than the %lld MB a build needs: "
                 "this test builds its jobs without the free-space check\n",
                 static_cast<long long>(DiskSpaceChecker::FreeSpaceMB(GetTempFolderPath())),
                 static_cast<long long>(DiskSpaceChecker(QString()).RequiredMB()));
    view->SetDiskSpaceCheck([](const QString&) { return true; });
}

/// <build dir>/test-screenshots/name.
inline bool SaveScreenshot(const QImage& image, const QString& name) {
    const QString folder = QCoreApplication::applicationDirPath() + "/../test-screenshots";
    QDir().mkpath(folder);
    return image.save(folder + "/" + name);
}

/// Points the settings and the data root at a folder of the process (the
/// settings objects are created once per process) and gives each test a
/// folder of its own for files.
class ViewEnvironment {
  public:
    ViewEnvironment() : files_("pelvane-view3d-files") {
        static jov::testing::TempFolder root("pelvane-view3d");
        setenv("JOV_REGISTRY_DIR", (root.Path() + "/registry").c_str(), 1);
        setenv("JOV_DATA_DIR", (root.Path() + "/data").c_str(), 1);
    }
    QString File(const QString& name) const {
        return QString::fromStdString(files_.Path()) + "/" + name;
    }

    /// A top-level view of size, shown and exposed, its GL set up.
    static std::unique_ptr<View3DControl> ShownView(const QSize& size) {
        auto view = std::make_unique<View3DControl>();
        view->resize(size);
        view->show();
        if (!QTest::qWaitForWindowExposed(view.get())) return view;
        QTest::qWait(20);
        return view;
    }

  private:
    jov::testing::TempFolder files_;
};

}  // namespace pelvane_gui_test
