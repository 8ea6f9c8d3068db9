// Model import and export of the 3D view.
#include "Controller/View3DControl.h"

#include <QDebug>
#include <QFileInfo>

#include "Common/StringHelper.h"

void View3DControl::SetUpFileHandlers() {
    // Until model import and export are wired through the handlers' users,
    // a request fails the way a file that cannot be read or written fails.
    importHandler_ = [this](const QString& path) {
        qWarning() << "Model import is not available in this build:" << path;
        const int code = LoadErrorCodeOf(path);
        QMetaObject::invokeMethod(
            this, [this, code] { emit signalErrorCode(code); }, Qt::QueuedConnection);
        return false;
    };
    exportHandler_ = [this](const QString& path, bool) {
        qWarning() << "Saving the scene is not available in this build:" << path;
        QMetaObject::invokeMethod(
            this, [this] { emit signalErrorCode(0x4006); }, Qt::QueuedConnection);
    };
}

int View3DControl::LoadErrorCodeOf(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == "stp") return 0x0002;
    if (suffix == "igs") return 0x0003;
    if (suffix == "vxs") return 0x2002;
    if (suffix == "3mf") return 0x2005;
    if (suffix == "vxn") return 0x4002;
    return 0x0001;
}

bool View3DControl::ImportFile(const QString& path) {
    qInfo() << "Import file:" << path;
    const bool started = importHandler_ ? importHandler_(path) : false;
    if (started && projectName_.isEmpty()) projectName_ = GetFileBaseName(path);
    return started;
}

void View3DControl::SaveProject(const QString& path) {
    if (exportHandler_) exportHandler_(path, true);
}

void View3DControl::ExportStl(const QString& path) {
    if (exportHandler_) exportHandler_(path, false);
}
