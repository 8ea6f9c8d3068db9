#include <QApplication>
#include <QDebug>
#include <QSslSocket>

#include <cstdio>
#include <cstdlib>

#include "Common/HugePageMalloc.h"
#include "Common/LogMessageHandler.h"
#include "Common/StartupObjects.h"
#include "View/ProgramStart.h"
#include "platform/Export.h"
#include "platform/HostVersion.h"

// The version values the libraries read as the host program's version.
JOV_API const JovHostVersionInfo* jov_host_version_info() {
    static const JovHostVersionInfo info = {
        "12.01.15.1", {12, 1, 15, 1}, "Quorvix Inc", "Pelvane Zerin", "12.01.15.1"};
    return &info;
}

namespace {

// First of all: where the kernel gives huge pages only on request, a new run
// whose malloc asks for them replaces this one (large models' arrays and
// the GL driver's buffers are mapped 2 MiB at a time instead of 4 KiB).
const bool hugePagesAsked = (RestartWithHugePageMalloc(), true);

// Built before main: without the configuration and resin libraries the
// program cannot start, so their load failure ends it here, with the
// message on standard error.
struct StartupObjects {
    StartupObjects() {
        try {
            BuildStartupObjects();
        } catch (const char* message) {
            std::fprintf(stderr, "%s\n", message);
            std::_Exit(EXIT_FAILURE);
        }
    }
};
const StartupObjects startupObjects;

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    qSetMessagePattern(QStringLiteral(
        "%{time yyyyMMdd h:mm:ss.zzz} [%{type}]\t%{function}\t %{message}, %{threadid}"));
    qInstallMessageHandler(LogMessageHandler);
    for (const QString& note : TakeStartupNotes()) qWarning().noquote() << note;

    // The start may end the program before its window shows; the window
    // and the instance lock live until the event loop returns.
    ProgramStart start;
    const ProgramStart::Outcome outcome = start.Run();
    if (outcome == ProgramStart::Outcome::OtherInstanceRuns) qInfo().noquote() << "App existed.";
    // A start that could not take its lock has said why; it is a failure.
    if (outcome == ProgramStart::Outcome::LockFailed) return EXIT_FAILURE;
    if (outcome != ProgramStart::Outcome::Shown) return 0;

    qInfo().noquote() << QStringLiteral("SSL support:%1").arg(QSslSocket::supportsSsl() ? 1 : 0);
    return app.exec();
}
