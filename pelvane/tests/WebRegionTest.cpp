/*
 * Checks that languages 1, 4 and 8 give fixed region codes, while 0 and 9 give whatever the
 * RegionName system setting holds at the time.
 */
#include "Common/WebRegion.h"

#include <gtest/gtest.h>

#include "Common/JovConfigWrapper.h"

TEST(WebRegion, CodesByLanguageAndTheSystemRegionOtherwise) {
    EXPECT_EQ(GetWebRegionCode(1), QStringLiteral("eu_de"));
    EXPECT_EQ(GetWebRegionCode(4), QStringLiteral("cn_zh_cn"));
    EXPECT_EQ(GetWebRegionCode(8), QStringLiteral("tw_zh_tw"));
    const QString region =
        JovConfigWrapper::Instance().getSystemSettings(QStringLiteral("RegionName"));
    EXPECT_EQ(GetWebRegionCode(0), region);
    EXPECT_EQ(GetWebRegionCode(9), region);
}
