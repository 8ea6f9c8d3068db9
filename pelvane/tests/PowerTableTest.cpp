// The power tables per printer family and their controller: the factory,
// the record layouts, the Arvo120 distances, the laser rows, and faults of
// a row ending as one job error.
#include "Jovvxn/PowerTableController.h"

#include <gtest/gtest.h>

#include <typeinfo>

#include "Common/JovResinSettingsWrapper.h"
#include "Jovvxn/PowerTableAV100.h"
#include "Jovvxn/PowerTableAV120.h"
#include "Jovvxn/PowerTableAV150.h"
#include "Jovvxn/PowerTableBrisa100.h"
#include "Jovvxn/PowerTableSmartPeeling.h"
#include "Jovvxn/PowerTableZ10A.h"
#include "Jovvxn/PowerTableZUF.h"

namespace {

/// A row of n columns where column c holds 1000 + c, then the given values.
QList<int> Row(int n, std::initializer_list<std::pair<int, int>> values = {}) {
    QList<int> row;
    for (int c = 0; c < n; ++c) row.append(1000 + c);
    // The overrides come after the fill and index the row directly, so a column named here must be
    // below n. As the filler differs by column, a result of 1005 shows that the value came from
    // column 5.
    for (const auto& [column, value] : values) row[column] = value;
    return row;
}

/// Settings of the first resin, code, layer height and quality the library
/// offers for the printer now selected.
ResinData FirstOffered() {
    // The wrapper is a singleton that answers for the selected printer, and constructing a
    // PowerTableController selects one, so this helper must be called after the controller exists.
    JovResinSettingsWrapper& resins = JovResinSettingsWrapper::Instance();
    ResinData settings;
    settings.resinIndex = 0;
    settings.resin = resins.GetResinMaterialTypeAt(0);
    QList<int> codes;
    resins.GetResinTypes(settings.resin, codes);
    settings.materialCodeIndex = 0;
    // value(0) yields 0 for an empty list instead of reading out of range; the callers then assert
    // that LoadTable accepts the settings.
    settings.materialCode = codes.value(0);
    QList<double> heights;
    resins.GetLayerHeightsAll(settings.resin, settings.materialCode, heights);
    settings.layerHeight = heights.value(0);
    settings.qualityIndex = 0;
    return settings;
}

}  // namespace

TEST(PowerTableController, CreatesTheTableOfThePrinterFamily) {
    struct Case {
        int printerType;
        // A type_info cannot be copied, but the object typeid refers to lives until the program
        // ends, so holding a reference is enough.
        const std::type_info& table;
    };
    const Case cases[] = {
        {0, typeid(PowerTableZUF)},      {1, typeid(PowerTableZ10A)}, {2, typeid(PowerTableAV150)},
        {3, typeid(PowerTableZUF)},      {4, typeid(PowerTableZUF)},  {5, typeid(PowerTableAV120)},
        {6, typeid(PowerTableBrisa100)}, {7, typeid(PowerTableZUF)},  {8, typeid(PowerTableAV100)},
        {9, typeid(PowerTableZUF)},      {10, typeid(PowerTableZUF)}, {11, typeid(PowerTableZUF)},
        {12, typeid(PowerTableZUF)}};
    for (const Case& c : cases) {
        PowerTableController controller(c.printerType, nullptr);
        // typeid on a reference to a polymorphic object gives the class of the object itself, not
        // the declared return type of Table(), which is what tells the families apart.
        const auto& table = controller.Table();
        EXPECT_EQ(typeid(table), c.table) << c.printerType;
    }
    PowerTableController arvo(5, nullptr);
    // Switching smart peeling changes which object Table() returns, so a new reference is bound
    // after the switch in either direction. Its row is empty because nothing has been loaded yet.
    arvo.SetSmartPeeling(true);
    const auto& smart = arvo.Table();
    EXPECT_EQ(typeid(smart), typeid(PowerTableSmartPeeling));
    EXPECT_TRUE(arvo.Table().GetTable().isEmpty());
    arvo.SetSmartPeeling(false);
    const auto& plain = arvo.Table();
    EXPECT_EQ(typeid(plain), typeid(PowerTableAV120));
}

TEST(PowerTableZUF, RecordComesFromTheBlockOfTheLayersPhase) {
    PowerTableZUF table;
    table.SetTable(Row(47, {{2, 3}, {3, 2}}));
    // Column 2 gives three base layers and column 3 two intermediate ones, so layers 0 to 2 are
    // phase 0, layers 3 and 4 phase 1, and normal layers start at 5.
    const int phases[] = {0, 0, 0, 1, 1, 2, 2};
    for (int layer = 0; layer < 7; ++layer) EXPECT_EQ(table.GetLayerPhase(layer), phases[layer]);
    // Value k of the record: the block's column c + offset, then the flags.
    const int offsets[12] = {0, 1, 2, 3, 7, 8, 9, 4, 5, 6, 11, 10};
    const int blocks[3] = {4, 16, 28};
    // These are the first layers of the three phases, where an error of one in the phase limits
    // would pick the wrong block.
    for (int layer : {0, 3, 5}) {
        const int phase = phases[layer];
        const auto record = table.GetParameter(layer);
        const auto& dlp = dynamic_cast<const PrintParameterDLP&>(*record);
        // For layer 3 the phase is 1 and its block starts at column 16; value 5 has offset 7, so
        // it must come from column 23 and read 1023.
        for (int k = 1; k <= 12; ++k)
            EXPECT_EQ(dlp.Value(k), 1000 + blocks[phase] + offsets[k - 1]) << layer << " " << k;
        // The two flags lie outside the blocks, in a pair of columns per phase: 41 and 42, 43 and
        // 44, 45 and 46. The last pair is why the row needs 47 columns.
        EXPECT_EQ(dlp.Value(13), 1000 + 41 + 2 * phase);
        EXPECT_EQ(dlp.Value(14), 1000 + 42 + 2 * phase);
    }
    EXPECT_EQ(table.GetBaseLayerCount(), 3);
    EXPECT_EQ(table.GetIntermediateLayerCount(), 2);
    EXPECT_EQ(table.GetScaleExponent(), 0);
}

TEST(PowerTableAV120, LiftsAndDownDistanceInTenThousandthsOfAMillimetre) {
    // Normal layers (no base, no intermediate) lift 5 mm and 2 mm;
    // intermediate layers 4 mm and 1 mm.
    const QList<int> row = Row(50, {{2, 0},
                                    {3, 0},
                                    {30, 50},
                                    {33, 20},
                                    {18, 40},
                                    {21, 10},
                                    {47, 1},
                                    {48, 10034},
                                    {49, 10053}});
    PowerTableAV120 arvo;
    arvo.SetTable(row);
    const auto record = arvo.GetParameter(0);
    const auto& dlp = dynamic_cast<const PrintParameterDLP&>(*record);
    // The row holds lifts in tenths of a millimetre: 50 is 5 mm, or 50000 ten-thousandths. Column
    // 30 is the third of the normal block at 28, and column 33 the sixth.
    EXPECT_EQ(dlp.Value(3), 50000);
    EXPECT_EQ(dlp.Value(9), 20000);
    // The way down is both lifts less the layer height: 5 + 2 - 0.05 = 6.95 mm, which is 69500 in
    // ten-thousandths.
    EXPECT_DOUBLE_EQ(arvo.GetDownDistance(0, 0.05), 69500.0);
    // 0.05f widened to double is slightly above 0.05, and the result must keep that difference
    // instead of rounding it away. Rounding the distance would break this exact comparison.
    EXPECT_EQ(arvo.GetDownDistance(0, double(0.05f)), 69499.99999254942);
    EXPECT_EQ(arvo.GetScaleExponent(), 4);
    // The scale columns hold ten-thousandths, so 10034 becomes 1.0034. The quotient passes through
    // float before it is widened, and an exact match needs the same rounding here.
    EXPECT_EQ(arvo.GetScale(), QSizeF(double(float(1.0034)), double(float(1.0053))));
    EXPECT_TRUE(arvo.IsSmoothMode());

    PowerTableZUF plain;
    plain.SetTable(row);
    // The plain table answers in tenths of a millimetre, the unit of its row, so the same 6.95 mm
    // reads 69.5.
    EXPECT_DOUBLE_EQ(plain.GetDownDistance(0, 0.05), 69.5);
    // With five intermediate layers, layer 0 now takes the block at column 16: 4 + 1 - 0.05 = 4.95
    // mm, or 49.5 tenths.
    plain.SetTable(Row(47, {{2, 0}, {3, 5}, {18, 40}, {21, 10}}));
    EXPECT_DOUBLE_EQ(plain.GetDownDistance(0, 0.05), 49.5);
}

TEST(PowerTableZ10A, LowResolutionRowsAndTheExtraTable) {
    PowerTableZ10A laser;
    laser.SetTable(Row(17, {{2, 2}, {13, 0x2A}, {14, 0x13}}));
    laser.SetLowResolutionTable(Row(17, {{2, 2}, {5, 555}}));
    laser.SetLowResolution(true);
    laser.Set100umLayerCount(100);
    // The cast to a reference throws std::bad_cast if the table returns another record class. The
    // value is read within the same expression, while the returned record still exists.
    auto value = [&laser](int layer, int k) {
        return dynamic_cast<const PrintParameterZ10A&>(*laser.GetParameter(layer)).Value(k);
    };
    // The count of 100 covers layers 0 to 99, so layer 99 is the last to read column 5 of the
    // low-resolution row and layer 100 the first to read the main one.
    EXPECT_EQ(value(99, 1), 555);
    EXPECT_EQ(value(100, 1), 1005);
    laser.SetLowResolution(false);
    // Base layers: columns 3, 7, 11, 16, 15; without an extra table no
    // intermediate layers, and normal layers take 16 and 15 too.
    EXPECT_EQ(laser.GetIntermediateLayerCount(), 0);
    const int base[] = {1003, 1007, 0, 1011, 0, 0, 0, 0, 0, 0, 1016, 1015};
    for (int k = 1; k <= 12; ++k) EXPECT_EQ(value(0, k), base[k - 1]) << k;
    EXPECT_EQ(value(150, 11), 1016);
    EXPECT_EQ(value(150, 12), 1015);
    EXPECT_EQ(value(150, 7), 0);

    laser.SetSolidMode(true);
    // Solid mode fills values that were 0 before. The results equal the low four bits of the
    // columns: 0x2A in column 13 gives 0xA for base layers, 0x13 in column 14 gives 0x3 for normal
    // ones.
    EXPECT_EQ(value(0, 7), 0xA);
    EXPECT_EQ(value(0, 10), 0xA);
    EXPECT_EQ(value(150, 7), 0x3);

    // A profile's extra table carries the intermediate layers; entries past
    // its end read 0.
    laser.SetExtraTable({3, 61, 31, 12, 14});
    // Entry 0 is the number of intermediate layers. After two base layers they are layers 2, 3 and
    // 4, so layer 3 reads the extra table: value 1 from entry 2, value 2 from entry 1.
    EXPECT_EQ(laser.GetIntermediateLayerCount(), 3);
    EXPECT_EQ(value(3, 1), 31);
    EXPECT_EQ(value(3, 2), 61);
    EXPECT_EQ(value(3, 11), 12);
    EXPECT_EQ(value(3, 12), 0);
    // Normal layers also turn to the extra table once it is set: 14 is its entry 4 and replaces
    // the 1016 seen before, while value 12 lies past the end.
    EXPECT_EQ(value(150, 11), 14);
    EXPECT_EQ(value(150, 12), 0);
}

TEST(PowerTableAV150, RecordAndJoinedColumns) {
    // The decimal digits of both numbers are strung together and read as hexadecimal: 1 and 12
    // give "112", so 0x112. With -5 the text is no number, and the result is 0.
    EXPECT_EQ(PowerTableAV150::Join(1, 5), 0x15);
    EXPECT_EQ(PowerTableAV150::Join(1, 12), 0x112);
    EXPECT_EQ(PowerTableAV150::Join(1, -5), 0);

    PowerTableAV150 arvo;
    arvo.SetTable(Row(56, {{2, 1}, {3, 1}, {31, 1}, {34, 5}, {43, 2}, {46, 7}}));
    // The lambda returns the record by value, so the copy outlives the pointer that GetParameter
    // returned.
    auto record = [&arvo](int layer) {
        return dynamic_cast<const PrintParameterAV150&>(*arvo.GetParameter(layer));
    };
    const PrintParameterAV150 base = record(0);
    EXPECT_EQ(base.Value(1), 1004);
    EXPECT_EQ(base.Value(2), 1008);
    EXPECT_EQ(base.Value(13), 0x15);
    EXPECT_EQ(base.Value(14), 0);
    EXPECT_EQ(base.Value(17), 1030);
    const PrintParameterAV150 intermediate = record(1);
    EXPECT_EQ(intermediate.Value(2), 1048);
    EXPECT_EQ(intermediate.Value(13), 0x27);
    const PrintParameterAV150 normal = record(2);
    // Filler values name their column, so 1052 is column 52. Value 13 joins columns 43 and 46, set
    // to 2 and 7 above; value 15 joins 44 and 47 into 0x10441047, which still fits an int.
    const int expected[19] = {1006, 1009, 1052, 1013, 1024,
                              1025, 1015, 1026, 1027, 1015,
                              1050, 1028, 0x27, 0,    PowerTableAV150::Join(1044, 1047),
                              0,    1042, 1045, 0};
    for (int k = 1; k <= 19; ++k) EXPECT_EQ(normal.Value(k), expected[k - 1]) << k;
}

TEST(PowerTableController, LoadsTheLibraryRowOfEachPrinterFamily) {
    // Documented row lengths: Zerin 1.0A 17, Arvo150 56, Arvo120 50, the
    // other projector printers 47.
    const std::pair<int, int> families[] = {{1, 17}, {2, 56}, {5, 50}, {6, 47}, {8, 47}, {4, 47}};
    for (const auto& [type, length] : families) {
        int errors = 0;
        PowerTableController controller(type, nullptr, [&errors](int) { ++errors; });
        // The controller above has selected the printer, so these settings belong to its family.
        const ResinData settings = FirstOffered();
        ASSERT_TRUE(controller.LoadTable(settings)) << type;
        EXPECT_GE(controller.Table().GetTable().size(), length) << type;
        EXPECT_GE(controller.GetBaseLayerCount(), 0);
        if (type == 1) {
            controller.GetPrintParameterZ10A(0, true);
        } else if (type == 2) {
            controller.GetPrintParameterAV150(0, true);
        } else {
            controller.GetPrintParameter(0, 0);
        }
        controller.GetDownDistance(0, settings.layerHeight);
        // Checked after both the record and the down distance were read, so a column missing for
        // either of them would show here.
        EXPECT_FALSE(controller.HasFailed()) << type;
        EXPECT_EQ(errors, 0);
    }
}

TEST(PowerTableController, Position5OfTheResinListSetsTheRowIdentifier) {
    for (const auto& [type, identifier] : {std::pair{6, 26}, std::pair{8, 25}}) {
        PowerTableController controller(type, nullptr);
        QList<int> resins;
        JovResinSettingsWrapper::Instance().GetResinMaterialTypes(resins);
        // The position is used as an index below, so a shorter list must end the test first.
        ASSERT_GT(resins.size(), 5) << type;
        ResinData settings = FirstOffered();
        settings.resinIndex = 5;
        settings.resin = resins.at(5);
        QList<int> codes;
        JovResinSettingsWrapper::Instance().GetResinTypes(settings.resin, codes);
        settings.materialCode = codes.value(0);
        QList<double> heights;
        JovResinSettingsWrapper::Instance().GetLayerHeightsAll(settings.resin,
                                                               settings.materialCode, heights);
        settings.layerHeight = heights.value(0);
        ASSERT_TRUE(controller.LoadTable(settings)) << type;
        EXPECT_EQ(controller.GetTableValue1(), identifier) << type;
        // Another position keeps the library's identifier.
        const int libraryValue = controller.GetTableValue1();
        settings = FirstOffered();
        ASSERT_TRUE(controller.LoadTable(settings));
        int count = 0;
        const int* row = JovResinSettingsWrapper::Instance().GetPowerTable_By_Idx(
            MaterialCodeToText(settings.materialCode), 0, settings.layerHeight, 0, 0, &count);
        // The identifier is column 1, so the row must have at least two columns before row[1] is
        // read.
        ASSERT_GT(count, 1);
        EXPECT_EQ(controller.GetTableValue1(), row[1]);
        EXPECT_EQ(libraryValue, identifier);
    }
}

TEST(PowerTableController, FaultsOfTheRowEndAsOneJobError) {
    QList<int> errors;
    PowerTableController controller(0, nullptr, [&errors](int code) { errors.append(code); });
    // Without base or intermediate layers, layer 0 is a normal one, whose block starts at column
    // 28, far beyond these five columns.
    controller.Table().SetTable({0, 1, 0, 0, 7});
    const PrintParameterDLP record = controller.GetPrintParameter(0, 0);
    EXPECT_EQ(record.values, PrintParameterDLP{}.values);
    EXPECT_TRUE(controller.HasFailed());
    // The failure stays: later calls return their neutral value and report nothing more, so the
    // list below holds a single code.
    EXPECT_EQ(controller.GetDownDistance(3, 0.05), 0.0);
    EXPECT_EQ(errors, QList<int>{PowerTableController::kErrorTable});

    // A row the library does not have: the job cannot start.
    errors.clear();
    PowerTableController empty(5, nullptr, [&errors](int code) { errors.append(code); });
    ResinData unknown;
    unknown.resinIndex = 999;
    EXPECT_FALSE(empty.LoadTable(unknown));
    EXPECT_EQ(errors, QList<int>{PowerTableController::kErrorTable});
    EXPECT_EQ(empty.GetTableValue1(), 0);
}

TEST(PowerTableController, LaserAndProjectorOnlyOperations) {
    PowerTableController laser(1, nullptr);
    laser.Table().SetTable(Row(17, {{2, 1}}));
    EXPECT_EQ(laser.GetDownDistance(5, 0.05), 0.0);
    EXPECT_EQ(laser.GetScale(), QSizeF(1, 1));
    // The second argument of GetPrintParameterZ10A picks the row: true reads the one set here,
    // false the main one, so column 5 gives 42 or 1005.
    laser.SetPowerTable01mm(Row(17, {{2, 1}, {5, 42}}));
    EXPECT_EQ(laser.GetPrintParameterZ10A(5, true).Value(1), 42);
    EXPECT_EQ(laser.GetPrintParameterZ10A(5, false).Value(1), 1005);
    EXPECT_FALSE(laser.HasFailed());

    PowerTableController dlp(6, nullptr);
    const QList<int> row = Row(47, {{2, 0}, {3, 0}});
    dlp.Table().SetTable(row);
    // A projector table ignores both laser setters; its own row must come through unchanged.
    dlp.SetPowerTable01mm(Row(47));
    dlp.SetPowerTableExtra({1, 2});
    EXPECT_EQ(dlp.Table().GetTable(), row);
    EXPECT_EQ(dlp.GetScale(), QSizeF(1, 1));
    EXPECT_FALSE(dlp.GetSmoothMode());

    PowerTableController arvo(5, nullptr);
    // Width and height scale come from separate columns, so unequal values reveal a swap: 10000 is
    // 1 and 20000 is 2.
    arvo.Table().SetTable(Row(50, {{47, 0}, {48, 10000}, {49, 20000}}));
    EXPECT_EQ(arvo.GetScale(), QSizeF(1, 2));
    EXPECT_FALSE(arvo.GetSmoothMode());
}
