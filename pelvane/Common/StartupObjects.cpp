#include "Common/StartupObjects.h"

#include "Common/JovResinSettingsWrapper.h"
#include "Common/PathHelper.h"
#include "Controller/Printer/OpenModeData.h"
#include "JovFile/AutoRotateWrapper.h"
#include "Setting/RecentFiles.h"
#include "resources/Resources.h"

namespace {

QString& PreviewImage() {
    static QString path;
    return path;
}

}  // namespace

const QString& PreviewImagePath() {
    return PreviewImage();
}

QStringList BuildStartupObjects() {
    QStringList steps;
    RecentFiles::Instance();
    steps << QStringLiteral("RecentFiles");
    AutoRotateWrapper::Instance();
    steps << QStringLiteral("AutoRotateWrapper");
    OpenModeData::Instance();
    steps << QStringLiteral("Profiles");
    PreviewImage() = PathCombine(GetTempFolderPath(), QStringLiteral("Thumbnail.png"));
    steps << QStringLiteral("Thumbnail");
    JovResinSettingsWrapper::Instance().SetProfessional(true);
    steps << QStringLiteral("Professional");
    InitBuiltInResources();
    steps << QStringLiteral("Resources");
    return steps;
}
