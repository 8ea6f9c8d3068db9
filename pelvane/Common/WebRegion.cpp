/*
 * Takes the region from the language's table row or from the system settings; the index is tested
 * separately because At returns a row even outside the table.
 */
#include "Common/WebRegion.h"

#include "Common/JovConfigWrapper.h"
#include "Common/Languages.h"

QString GetWebRegionCode(int languageIndex) {
    const LanguageInfo& language = LanguageInfo::At(languageIndex);
    if (!LanguageInfo::IsIndex(languageIndex) ||
        language.webRegion == LanguageInfo::RegionFromSettings)
        return JovConfigWrapper::Instance().getSystemSettings(QStringLiteral("RegionName"));
    return QString::fromLatin1(language.region);
}
