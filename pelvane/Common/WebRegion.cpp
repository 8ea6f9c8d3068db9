#include "Common/WebRegion.h"

#include "Common/JovConfigWrapper.h"

QString GetWebRegionCode(int languageIndex) {
    switch (languageIndex) {
        case 1:
            return QStringLiteral("eu_de");
        case 2:
            return QStringLiteral("eu_es");
        case 3:
            return QStringLiteral("eu_fr");
        case 4:
            return QStringLiteral("cn_zh_cn");
        case 5:
            return QStringLiteral("eu_it");
        case 6:
            return QStringLiteral("jp_ja");
        case 7:
            return QStringLiteral("kr_ko");
        case 8:
            return QStringLiteral("tw_zh_tw");
        default:
            return JovConfigWrapper::Instance().getSystemSettings(QStringLiteral("RegionName"));
    }
}
