/*
 * Checks the text form of a settings record and the small rule functions against fixed values. The
 * text is compared by its start, a run of fields in fixed order and its end, which leaves room for
 * other fields in between.
 */
#include "Jovvxn/VexanFileSettings.h"

#include <gtest/gtest.h>

#include "Jovvxn/VexanFileRules.h"

TEST(VexanFileSettings, TextFormOfAFilledAndAnEmptyRecord) {
    VexanFileSettings s;
    s.printerType = 5;
    s.IsLR = false;
    s.LSLN = 0;
    s.resinName = "Blue";
    s.resinMode = "K1";
    s.qualityIndex = 1;
    s.materialIndex = 2;
    s.layerHeight = 0.05f;
    s.imageWidth = 1920;
    s.imageHeight = 1080;
    s.STLScale = QVector3D(0, 0, -100);
    s.Pos = QVector3D(12.5f, 20, 8);
    s.Size = QVector3D(10, 12, 8);
    const QString text = s.ToString();
    // The comma after 1080 shows that the number ends there. The height must read 0.05, without
    // the extra digits of the float, which is about 0.0500000007.
    EXPECT_TRUE(text.contains(QStringLiteral(
        "IsDcfMode:False,IsLR:False,LSLN:0,Resin_Name:Blue,Resin_Mode:K1,QualityIndex:1,"
        "MaterialIndex:2,LayerHeight:0.05,Tank:0,ImageWidth:1920,ImageHeight:1080,")))
        << text.toStdString();
    EXPECT_TRUE(
        text.endsWith(QStringLiteral("STL Scale:(0, 0, -100)Pos:(12.5, 20, 8)Size:(10, 12, 8)")))
        << text.toStdString();
    EXPECT_TRUE(text.startsWith(QStringLiteral("PrinterType:")));
    const QString empty = VexanFileSettings().ToString();
    EXPECT_TRUE(empty.contains(QStringLiteral("IsDcfMode:False,IsLR:True,")))
        << empty.toStdString();
    EXPECT_TRUE(empty.contains(QStringLiteral(",Tank:0,")));
}

TEST(VexanFileRules, LowResolutionSwitchLimitAndColons) {
    struct Case {
        int printer;
        double height;
        int code;
        bool flag;
        bool expected;
    };
    // Printer 1 accepts 0.0505 but not 0.052, so heights slightly above 0.05 still match. The last
    // four rows differ from 1, 0.05, 0, true in one input each, and that one difference must be
    // enough to refuse.
    const Case cases[] = {{1, 0.0505, 0, true, true}, {1, 0.052, 0, true, false},
                          {2, 0.025, 0, true, true},  {4, 0.05, 0, true, false},
                          {1, 0.05, 4, true, false},  {1, 0.05, 14, true, false},
                          {1, 0.05, 0, false, false}, {0, 0.05, 0, true, false}};
    for (const Case& c : cases)
        EXPECT_EQ(UseLowResolution(c.printer, c.height, c.code, c.flag), c.expected)
            << c.printer << " " << c.height << " " << c.code << " " << c.flag;
    EXPECT_EQ(GetLowResolutionLimit(2), 50);
    EXPECT_EQ(GetLowResolutionLimit(1), 100);
    EXPECT_EQ(GetLowResolutionLimit(5), 0);
    EXPECT_EQ(StripColons(QStringLiteral("0A:1B:2C:3D:4E:5F")), QStringLiteral("0A1B2C3D4E5F"));
    // Leading and doubled colons vanish too, in the std::string form as in the QString one.
    EXPECT_EQ(StripColons(std::string("::a:b")), std::string("ab"));
    EXPECT_EQ(StripColons(QStringLiteral("plain")), QStringLiteral("plain"));
}
