#include "Common/PathHelper.h"
#include "Controller/Support/SupportSetting.h"

// Found again at each call: the folder follows the data folder and edition
// in effect, and one removed while the program runs is made again.
QString SupportSetting::GetTempFolder() const {
    return GetTempFolderPath();
}

QString SupportSetting::GetExportPath() const {
    return PathCombine(GetTempFolder(), QStringLiteral("test.stl"));
}
