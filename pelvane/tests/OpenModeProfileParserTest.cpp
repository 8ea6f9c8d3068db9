// Open-mode profiles into power-table rows: the projector row with the
// Arvo120's appended values, the Zerin 1.0A's extra list, the Arvo150 row,
// and profiles that cannot be read.
#include "View/PrinterSetting/OpenModeProfileParser.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "Common/JovCryptology.h"
#include "Jovvxn/PowerTableController.h"

namespace {

QString WriteProfile(const QTemporaryDir& dir, const char* name, const QJsonObject& object) {
    const QString path = dir.filePath(QString::fromLatin1(name));
    const QString cipher = JovCryptology::Instance().Encrypt_AES_ECB_PKSC7_BASE64(
        QString::fromUtf8(QJsonDocument(object).toJson()), OpenModeProfileParser::ProfileKey());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(cipher.toLatin1() + '\n');
    return path;
}

QList<int> Counting(int n) {
    QList<int> row;
    for (int i = 0; i < n; ++i) row.append(1000 + i);
    return row;
}

}  // namespace

TEST(OpenModeProfileParser, ProjectorRowsFromAProfile) {
    QTemporaryDir dir;
    const QString path = WriteProfile(dir, "mine",
                                      QJsonObject{{"ZUFBaseLyr", "5"},
                                                  {"ZUFInterLyr", "2"},
                                                  {"CT", "900"},
                                                  {"US", "0.5"},
                                                  {"UD", "3"},
                                                  {"UW", "100"},
                                                  {"US1", "2"},
                                                  {"UD1", "1.15"},
                                                  {"DS", "0.3"},
                                                  {"DW", "2000"},
                                                  {"PV", "70"},
                                                  {"DLOFF", "4"},
                                                  {"FCT", "19000"},
                                                  {"R_TOP", "True"},
                                                  {"B_TOP", "true"},
                                                  {"G_Inter", "TRUE"},
                                                  {"SmoothMode", "True"}});
    QList<int> row = Counting(47), extra;
    ASSERT_TRUE(OpenModeProfileParser(6).ProfileToTable(path, row, extra));
    ASSERT_EQ(row.size(), 47);
    // Entries without a key keep the library's values.
    for (int kept : {0, 1, 12, 24, 36, 40}) EXPECT_EQ(row[kept], 1000 + kept) << kept;
    EXPECT_EQ(row[2], 5);
    EXPECT_EQ(row[3], 2);
    EXPECT_EQ(row[4], 19000);
    const int normal[12] = {900, 2, 30, 100, 6, 11, 0, 0, 1036, 2000, 70, 4};
    for (int k = 0; k < 12; ++k) EXPECT_EQ(row[28 + k], normal[k]) << 28 + k;
    EXPECT_EQ(row[41], 0);
    EXPECT_EQ(row[43], 2);
    EXPECT_EQ(row[45], 5);
    EXPECT_EQ(row[46], 5);
    EXPECT_TRUE(extra.isEmpty());

    // The Arvo120: its 50-entry library row is not the projector length, so
    // it starts from zeros; smooth mode and the two scales follow.
    QList<int> arvo = Counting(50);
    ASSERT_TRUE(OpenModeProfileParser(5).ProfileToTable(path, arvo, extra));
    ASSERT_EQ(arvo.size(), 50);
    EXPECT_EQ(arvo[1], 0);
    EXPECT_EQ(arvo[2], 5);
    EXPECT_EQ(arvo.mid(47), QList<int>({1, 10000, 10000}));
}

TEST(OpenModeProfileParser, LaserRowsFromAProfile) {
    QTemporaryDir dir;
    const QString path = WriteProfile(
        dir, "laser", QJsonObject{{"Z10ABaseLyr", "9"},        {"AV150vRBaseLyr", "7"},
                                  {"LSUPPSForBrim", "30"},     {"LSUPPSForModel", "31"},
                                  {"BrimPower", "60"},         {"ModelPower", "61"},
                                  {"BZUpDist", "3"},           {"BMovingOrder", "False"},
                                  {"BPPSScale", "0.9"},        {"LSUIntermediateLayerNum", "4"},
                                  {"IntermediatePower", "62"}, {"LSUPPSForIntermediate", "32"},
                                  {"IPPSScale", "2.3"},        {"MPPSScale", "1"},
                                  {"IZUpDist", "2"},           {"IMovingOrder", "True"},
                                  {"MZUpDist", "1"},           {"MMovingOrder", "True"},
                                  {"BWaitTime1", "1.5"},       {"WaitTime5", "0.05"}});
    QList<int> row = Counting(17), extra{1, 2};
    ASSERT_TRUE(OpenModeProfileParser(1).ProfileToTable(path, row, extra));
    EXPECT_EQ(row[2], 9);
    EXPECT_EQ(row[4], 1004);
    EXPECT_EQ(row[15], 19);
    EXPECT_EQ(row[16], 9);
    EXPECT_EQ(extra, QList<int>({4, 62, 32, 23, 10, 2, 1}));

    QList<int> arvo = Counting(56);
    ASSERT_TRUE(OpenModeProfileParser(2).ProfileToTable(path, arvo, extra));
    EXPECT_EQ(arvo[2], 7);
    EXPECT_EQ(arvo[3], 4);
    EXPECT_EQ(arvo[16], 15);
    EXPECT_EQ(arvo[27], 0);
    EXPECT_EQ(arvo[30], 30);
    EXPECT_EQ(arvo[7], 1007);
}

TEST(OpenModeProfileParser, UnreadableProfilesFailTheJob) {
    QTemporaryDir dir;
    QFile garbage(dir.filePath("garbage"));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("not a profile\n");
    garbage.close();
    for (const QString& path : {dir.filePath("garbage"), dir.filePath("missing")}) {
        QList<int> row = Counting(10), extra;
        EXPECT_FALSE(OpenModeProfileParser(8).ProfileToTable(path, row, extra));
        EXPECT_EQ(row, QVector<int>(47, 0).toList());
    }

    // Through the controller: the error callback hears 0x4002 and the
    // library row stays.
    QList<int> errors;
    PowerTableController controller(8, nullptr, [&errors](int code) { errors.append(code); });
    controller.Table().SetTable(Counting(47));
    EXPECT_FALSE(controller.UpdateTableFromProfile(dir.filePath("garbage")));
    EXPECT_EQ(errors, QList<int>{PowerTableController::kErrorProfile});
    EXPECT_EQ(controller.Table().GetTable(), Counting(47));

    // A readable one replaces the row, and for the laser printers the
    // 0.1 mm row too.
    const QString path = WriteProfile(dir, "good", QJsonObject{{"Z10ABaseLyr", "3"}});
    PowerTableController laser(1, nullptr);
    laser.Table().SetTable(Counting(17));
    ASSERT_TRUE(laser.UpdateTableFromProfile(path));
    EXPECT_EQ(laser.Table().GetTable().at(2), 3);
    EXPECT_EQ(laser.GetBaseLayerCount(), 3);
    EXPECT_EQ(laser.GetPrintParameterZ10A(0, true).Value(1), 0);
}
