/*
 * Builds the program's folder paths by joining parts one at a time, with the edition choosing one
 * of them. The functions ending in Of take an edition; their counterparts ask the configuration
 * wrapper for it. Folders derived from Temp also create Temp on the way, and the loaded machine
 * name is kept apart from the paths, under its own mutex.
 */
#include "Common/PathHelper.h"

#include <QDir>
#include <QMutex>
#include <QMutexLocker>

#include "Common/JovConfigWrapper.h"
#include "platform/Paths.h"

namespace {

QString Ensured(const QString& path) {
    if (!QDir(path).exists()) {
        QDir().mkpath(path);
    }
    return path;
}

int CurrentEdition() {
    return JovConfigWrapper::Instance().GetSupportedPrinterGroup();
}

QMutex& MachineNameMutex() {
    static QMutex mutex;
    return mutex;
}

// Returns a reference to the shared text, so hold MachineNameMutex for as long as it is used.
QString& MachineName() {
    static QString name;
    return name;
}

}  // namespace

QString PathCombine(const QString& first, const QString& second) {
    // An absolute second part stays below the first: "/a" and "/b" give "/a/b".
    return QDir::cleanPath(first + QDir::separator() + second);
}

QString GetApplicationDirPath() {
    return QString::fromStdString(jov::platform::ApplicationFolder().string());
}

QString EditionTitleOf(int edition) {
    return edition == 1 ? QStringLiteral("Ravik OVIX") : QStringLiteral("Pelvane Zerin");
}

QString EditionIconPathOf(int edition) {
    return edition == 1 ? QStringLiteral(":/tools/references/ic-ravik-ov-ix-icon.png")
                        : QStringLiteral(":/tools/references/ic-pelvane-zerin-icon.png");
}

QString GetEditionTitle() {
    return EditionTitleOf(CurrentEdition());
}

QString GetEditionIconPath() {
    return EditionIconPathOf(CurrentEdition());
}

QString TempFolderPathOf(int edition) {
    QString path = QString::fromStdString(jov::platform::CommonDataRoot().string());
    path = PathCombine(path, QString::fromUtf8(jov::platform::kCompanyFolder));
    // The displayed title doubles as a folder name, so changing its text also moves the Temp
    // folder.
    path = PathCombine(path, EditionTitleOf(edition));
    path = PathCombine(path, QStringLiteral("12.01.15.1"));
    path = PathCombine(path, QStringLiteral("Temp"));
    return Ensured(path);
}

QString GetTempFolderPath() {
    return TempFolderPathOf(CurrentEdition());
}

QString LogFolderPathOf(int edition) {
    return Ensured(PathCombine(TempFolderPathOf(edition), QStringLiteral("Log")));
}

QString GetLogFolderPath() {
    return LogFolderPathOf(CurrentEdition());
}

QString GetDcfFolderPath() {
    return Ensured(PathCombine(GetTempFolderPath(), QStringLiteral("DCF")));
}

QString GetFirmwareDownloadFolderPath() {
    return Ensured(PathCombine(GetTempFolderPath(), QStringLiteral("DF")));
}

QString GetProfilesFolderPath() {
    return Ensured(
        PathCombine(GetTempFolderPath() + QStringLiteral("/../"), QStringLiteral("Profiles")));
}

QString GetRecentFilesPath() {
    return PathCombine(GetTempFolderPath(), QStringLiteral("recent-files"));
}

QString GetLoadedJobMachineName() {
    QMutexLocker lock(&MachineNameMutex());
    // The caller's copy is made before the lock is released.
    return MachineName();
}

void SetLoadedJobMachineName(const QString& name) {
    QMutexLocker lock(&MachineNameMutex());
    MachineName() = name;
}
