// Starts the real program on the virtual X server of the test run, takes a
// picture of the screen once its main window is up and checks that the
// window drew itself (not a blank screen).
#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScreen>
#include <QSet>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "Common/JovConfigWrapper.h"
#include "View/WindowServices.h"
#include "platform/Export.h"
#include "platform/HostVersion.h"
#include "testing/TempFolder.h"
#include "testing/TimeScale.h"
#include "tests/LoadedLibraries.h"

// The test stands in for the program as the libraries' host, with its version,
// so that it writes the settings where the program reads them.
JOV_API const JovHostVersionInfo* jov_host_version_info() {
    static const JovHostVersionInfo info = {
        "12.01.15.1", {12, 1, 15, 1}, "Quorvix Inc", "Pelvane Zerin", "12.01.15.1"};
    return &info;
}

namespace {

QString ScreenshotFolder() {
    const QString folder = QCoreApplication::applicationDirPath() + "/../test-screenshots";
    QDir().mkpath(folder);
    return folder;
}

/// The longest run of one non-black colour in a row (the window's menu bar,
/// dimmed or not, spans the whole window), and the number of distinct colours.
struct Picture {
    int menuBarWidth = 0;
    int colours = 0;
};

Picture Analyse(const QImage& image) {
    Picture picture;
    if (image.isNull()) return picture;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    QSet<QRgb> colours;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        int run = 0;
        for (int x = 0; x < rgb.width(); ++x) {
            if (x % 2 == 0 && y % 2 == 0) colours.insert(line[x]);
            const bool same = x > 0 && line[x] == line[x - 1] && qGray(line[x]) > 0;
            run = same ? run + 1 : 0;
            picture.menuBarWidth = std::max(picture.menuBarWidth, run);
        }
    }
    picture.colours = colours.size();
    return picture;
}

TEST(PelvaneWindow, RealProgramShowsItsMainWindow) {
    jov::testing::TempFolder scratch("pelvane-gui");
    const QString root = QString::fromStdString(scratch.Path());
    for (const char* folder : {"registry", "data", "runtime"}) QDir(root).mkpath(folder);
    QFile::setPermissions(root + "/runtime",
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    setenv("JOV_REGISTRY_DIR", (root + "/registry").toUtf8().constData(), 1);
    setenv("JOV_DATA_DIR", (root + "/data").toUtf8().constData(), 1);
    // Consent is given, so the program goes straight to its main window.
    ASSERT_TRUE(JovConfigWrapper::Instance().setSettingsRegistry("Privacy", "True"));

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("JOV_REGISTRY_DIR", root + "/registry");
    environment.insert("JOV_DATA_DIR", root + "/data");
    environment.insert("XDG_RUNTIME_DIR", root + "/runtime");
    environment.insert("QT_QPA_PLATFORM", "xcb");
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QCoreApplication::applicationDirPath() + "/pelvane", QStringList());
    ASSERT_TRUE(program.waitForStarted(jov::testing::ScaledMs(10000)));

    // Wait until the screen shows the window's menu bar, at most 30 s.
    QImage shot;
    Picture picture;
    for (int attempt = 0; attempt < 60 && program.state() == QProcess::Running; ++attempt) {
        QThread::msleep(500);
        QCoreApplication::processEvents();
        shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        picture = Analyse(shot);
        // The menu bar spans the window: far wider than any dialog or the splash.
        if (picture.menuBarWidth > 1000 && picture.colours > 50) break;
    }
    const bool stillRunning = program.state() == QProcess::Running;
    if (stillRunning) {
        program.terminate();
        if (!program.waitForFinished(jov::testing::ScaledMs(5000))) program.kill();
        program.waitForFinished(jov::testing::ScaledMs(5000));
    }
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(ScreenshotFolder() + "/pelvane_main_window.png"));
    EXPECT_TRUE(stillRunning) << "the program ended early with " << program.exitCode();
    EXPECT_GT(picture.colours, 50) << "the screen is blank";
    EXPECT_GT(picture.menuBarWidth, 1000) << "no main window menu bar on the screen";
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    pelvanetest::KeepUnloadedLibrariesMapped();
    QApplication app(argc, argv);
    // The window layer's asker, fonts and progress window, as the program's start installs them.
    InstallWindowServices();
    const int result = RUN_ALL_TESTS();
    pelvanetest::KeepLoadedLibrariesMapped();
    return result;
}
