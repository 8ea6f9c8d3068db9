#include "Common/PathHelper.h"
#include "Controller/Support/SupportSetting.h"

QString SupportSetting::GetTempFolder() const {
    static const QString folder = GetTempFolderPath();
    return folder;
}

QString SupportSetting::GetExportPath() const {
    static const QString path = PathCombine(GetTempFolder(), QStringLiteral("test.stl"));
    return path;
}
