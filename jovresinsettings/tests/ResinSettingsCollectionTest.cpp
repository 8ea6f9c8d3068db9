#include <gtest/gtest.h>

#include "CatalogueIds.h"
#include "ResinSettingsCollectionBase.h"

using namespace JovResin;
using V = std::vector<int>;
using D = std::vector<double>;

namespace {

std::unique_ptr<ResinSettingsCollectionBase> Make(int printer) {
    return CreateResinSettingsCollection(printer);
}

}  // namespace

TEST(ResinSettingsCollection, ListsResinsInOfferingOrder) {
    struct Case {
        int printer;
        V professional;
    };
    using namespace Resin;
    const Case cases[] = {
        {0, {L_CLEAR, L_GREY, L_MAGENTA, L_BLUE, L_WHITE, L_FLEX, L_PROFESSIONAL}},
        {3, {L_CLEAR}},
        {6, {7, 8, 14, 2, 11, 14, 10}},
        {9, {L_PURPLE, L_CLEAR, L_CASTABLE, L_BIOMEDICAL, L_RIGID}},
        {10, {L_CLEAR, L_MAGENTA, L_BLUE, L_WHITE, L_FLEX, L_CASTABLE}},
        {11, {L_CLEAR, L_WHITE, L_BLACK, L_CLEAR_D5, L_CLEAR_D6, L_PROFESSIONAL}},
    };
    for (const auto& c : cases) {
        auto collection = Make(c.printer);
        EXPECT_EQ(collection->ListResins(true), c.professional) << c.printer;
        V plain = c.professional;
        std::erase(plain, L_PROFESSIONAL);
        EXPECT_EQ(collection->ListResins(false), plain) << c.printer;
    }
    // Every model but the two engineering ones without it lists the
    // professional resin last.
    for (int printer = 0; printer < 12; ++printer) {
        const V resins = Make(printer)->ListResins(true);
        ASSERT_FALSE(resins.empty());
        if (printer == 3 || printer == 9 || printer == 10) continue;
        EXPECT_EQ(resins.back(), L_PROFESSIONAL) << printer;
    }
}

TEST(ResinSettingsCollection, MaterialCodesAreTrimmedToTheAllowedOnes) {
    using namespace Code;
    auto brisa = Make(6);
    EXPECT_EQ(brisa->ListMaterialCodes(Resin::L_HIGH_TEMP), (V{K1, K1}));
    auto zerin = Make(0);
    EXPECT_EQ(zerin->ListMaterialCodes(Resin::L_CLEAR), V{A1});
    EXPECT_EQ(Make(2)->ListMaterialCodes(Resin::L_FLEX), V{B2});
    EXPECT_EQ(Make(9)->ListMaterialCodes(Resin::L_RIGID), V{});
    EXPECT_EQ(Make(7)->ListMaterialCodes(Resin::L_TARSAWAX), (V{MODEL, SUGICAL, CAD, TRAY}));
}

TEST(ResinSettingsCollection, LayerHeightsDropExclusionsButIgnoreAllowedCodes) {
    using namespace Code;
    EXPECT_EQ(Make(6)->ListLayerHeights(Resin::L_HIGH_TEMP, K1), (D{0.025, 0.05, 0.025, 0.05}));
    auto zerin = Make(0);
    EXPECT_EQ(zerin->ListLayerHeights(Resin::L_CLEAR, A1), (D{0.025, 0.05, 0.1}));
    EXPECT_EQ(zerin->ListLayerHeights(Resin::L_CLEAR, E1), (D{0.025, 0.05, 0.1, 0.2}));
    EXPECT_EQ(Make(1)->ListLayerHeights(Resin::L_CASTABLE, F1), (D{0.025, 0.05}));
    EXPECT_EQ(Make(7)->ListLayerHeights(Resin::L_CLEAR, E1), (D{0.025, 0.05, 0.1, 0.2}));
    auto engineering = Make(9);
    for (int resin : engineering->ListResins(true)) {
        for (const auto& entry : engineering->GetResinSettings()) {
            if (entry->resin != resin) continue;
            for (int code : entry->materialCodes) {
                EXPECT_EQ(engineering->ListLayerHeights(resin, code), (D{0.025, 0.05, 0.1}));
            }
        }
    }
}

TEST(ResinSettingsCollection, QualitiesDropExclusions) {
    using namespace Code;
    EXPECT_EQ(Make(1)->ListQualities(Resin::L_CASTABLE, F1, 0.05), V{2});
    EXPECT_EQ(Make(2)->ListQualities(Resin::L_FLEX, B2, 0.1), (V{1, 2}));
    EXPECT_EQ(Make(3)->ListQualities(Resin::L_CLEAR, A1, 0.05), V{1});
    EXPECT_EQ(Make(7)->ListQualities(Resin::L_CLEAR, E1, 0.2), V{});
    EXPECT_EQ(Make(9)->ListQualities(Resin::L_CLEAR, A1, 0.05), (V{0, 1}));
    EXPECT_EQ(Make(5)->ListQualities(Resin::L_FLEX, B2, 0.1), V{1});
    EXPECT_EQ(Make(11)->ListQualities(Resin::L_PROFESSIONAL, P2, 0.1), V{0});
}

TEST(ResinSettingsCollection, ResinsWithoutEntryGiveEmptyLists) {
    for (int printer = 0; printer < 12; ++printer) {
        auto collection = Make(printer);
        for (int resin : std::initializer_list<int>{Resin::L_BLACK_M2, Resin::UNKOWN, -1, 99}) {
            EXPECT_TRUE(collection->ListMaterialCodes(resin).empty());
            EXPECT_TRUE(collection->ListLayerHeights(resin, Code::A1).empty());
            EXPECT_TRUE(collection->ListQualities(resin, Code::A1, 0.05).empty());
        }
    }
}

TEST(ResinSettingsCollection, QueriesLeaveTheCollectionUnchanged) {
    auto collection = Make(4);
    const auto before = collection->GetLayerHeightExclusions();
    collection->ListLayerHeights(Resin::L_CLEAR, Code::E1);
    collection->ListQualities(Resin::L_GREY, Code::E2, 0.05);
    EXPECT_EQ(collection->GetLayerHeightExclusions(), before);
    EXPECT_EQ(collection->ListQualities(Resin::L_GREY, Code::E2, 0.05), V{0});
    EXPECT_TRUE(collection->IsQualityExcluded(Resin::L_GREY, Code::E2, 2));
    EXPECT_TRUE(collection->IsLayerHeightExcluded(Resin::L_CLEAR, Code::E1, 0.2));
    EXPECT_FALSE(collection->IsLayerHeightExcluded(Resin::L_CLEAR, Code::E1, 0.2000001));
    EXPECT_EQ(ResinSettingsCollectionBase::MakeExclusionKey(Resin::L_CLEAR, Code::A1),
              "L_CLEAR:A1");
}

TEST(ResinSettingsCollection, FactoryRefusesUnknownPrinters) {
    for (int printer : {12, -1}) {
        try {
            Make(printer);
            ADD_FAILURE() << "no exception for " << printer;
        } catch (const char* message) {
            EXPECT_STREQ(message, "PrintrType is not implemented.");
        }
    }
}

TEST(ResinSettingsCollection, EveryModelHoldsItsCatalogue) {
    using namespace Resin;
    using namespace Code;
    using Heights = LayerHeightExclusions;
    using Qualities = QualityExclusions;
    struct Case {
        V resins;  // professional flag on
        V codes;
        Heights heights;
        Qualities qualities;
    };
    const Case cases[12] = {
        {{L_CLEAR, L_GREY, L_MAGENTA, L_BLUE, L_WHITE, L_FLEX, L_PROFESSIONAL},
         {A1, B1, P1},
         {{"L_CLEAR:A1", {0.2}}},
         {}},
        {{L_CLEAR, L_MAGENTA, L_BLUE, L_WHITE, L_FLEX, L_CASTABLE, L_RIGID, L_TOUGH,
          L_PROFESSIONAL},
         {A1, B1, C1, D1, D2, F1, P2},
         {{"L_CASTABLE:F1", {0.1}},
          {"L_CLEAR:A1", {0.2}},
          {"L_RIGID:D1", {0.025}},
          {"L_TOUGH:D2", {0.025, 0.05}}},
         {{"L_CASTABLE:F1", {0}}, {"L_PROFESSIONAL:P2", {1, 2}}, {"L_TOUGH:D2", {1}}}},
        {{L_CLEAR, L_WHITE, L_BLACK, L_CLEAR_D5, L_CLEAR_D6, L_HIGH_TEMP, L_FLEX, L_PROFESSIONAL},
         {A2, D5, D6, B2, K3, P2},
         {{"L_BLACK:A2", {0.2}},
          {"L_CLEAR:A2", {0.2}},
          {"L_CLEAR_D5:D5", {0.025, 0.05}},
          {"L_CLEAR_D6:D6", {0.025, 0.05, 0.2}},
          {"L_WHITE:A2", {0.2}}},
         {{"L_BLACK:A2", {0}},
          {"L_CLEAR:A2", {0}},
          {"L_CLEAR_D5:D5", {0}},
          {"L_CLEAR_D6:D6", {0}},
          {"L_FLEX:B2", {0}},
          {"L_HIGH_TEMP:K3", {0}},
          {"L_WHITE:A2", {0}}}},
        {{L_CLEAR}, {A1}, {}, {{"L_CLEAR:A1", {0}}}},
        {{L_PURPLE, L_CLEAR, L_BLACK, L_CASTABLE, L_CASTABLE_F2, L_BIOMEDICAL, L_GREY, L_RIGID,
          L_HIGH_TEMP, L_PROFESSIONAL},
         {E1, E3, F1, F2, G1, G2, E2, D3, K1, P3},
         {{"L_BIOMEDICAL:G1", {0.025, 0.05}},
          {"L_BIOMEDICAL:G2", {0.025}},
          {"L_CASTABLE:F1", {0.1}},
          {"L_CASTABLE_F2:F2", {0.1}},
          {"L_CLEAR:E1", {0.2}},
          {"L_HIGH_TEMP:K1", {0.1}}},
         {{"L_BLACK:E3", {2}},
          {"L_CASTABLE_F2:F2", {2}},
          {"L_GREY:E2", {1, 2}},
          {"L_RIGID:D3", {2}}}},
        {{L_GREY_28, L_BLUE, L_BROWN, L_ORANGE, L_FLEX, L_ORANGE_K2, L_AQUA_GREEN, L_BLACK,
          L_PROFESSIONAL},
         {M3, B2, E3, G3, E2, D3, F2, K2, P2},
         {{"L_BLUE:M3", {0.025, 0.05}},
          {"L_BROWN:F2", {0.1}},
          {"L_CASTABLE_F2:F2", {0.1}},
          {"L_FLEX:B2", {0.025, 0.05}}},
         {{"L_BLACK:E3", {0, 1}},
          {"L_BROWN:F2", {0, 1}},
          {"L_CASTABLE_F2:F2", {0, 1}},
          {"L_FLEX:B2", {0, 2}},
          {"L_GREY:E2", {0, 1}},
          {"L_GREY_28:E2", {0, 1}},
          {"L_ORANGE:D3", {0, 1}},
          {"L_PROFESSIONAL:P2", {0}},
          {"L_RIGID:D3", {0, 1}}}},
        {{L_CASTABLE, L_CASTABLE_F2, L_HIGH_TEMP, L_GREY, L_RIGID, L_HIGH_TEMP, L_PROFESSIONAL},
         {F1, F2, K1, E2, D3, P2},
         {{"L_CASTABLE:F1", {0.1}}, {"L_CASTABLE_F2:F2", {0.1}}, {"L_HIGH_TEMP:K1", {0.1}}},
         {{"L_CASTABLE_F2:F2", {2}}, {"L_GREY:E2", {1, 2}}, {"L_RIGID:D3", {2}}}},
        {{L_PURPLE, L_CLEAR, L_CASTABLE, L_BIOMEDICAL, L_GREY, L_RIGID, L_HIGH_TEMP, L_TARSASMILE,
          L_TARSAWAX, L_PROFESSIONAL},
         {E1, E2, F1, G1, G2, D3, P3, K1, MODEL, SUGICAL, CAD, TRAY, SPLINT, SPLINTE, TEMP, TEMPA2},
         {},
         {}},
        {{L_GREY, L_BLACK, L_RIGID, L_HIGH_TEMP, L_CASTABLE, L_CASTABLE_F2, L_HIGH_TEMP,
          L_PROFESSIONAL},
         {E2, E3, D3, K1, F1, F2, P2},
         {{"L_CASTABLE:F1", {0.1}}, {"L_CASTABLE_F2:F2", {0.1}}, {"L_HIGH_TEMP:K1", {0.1}}},
         {{"L_BLACK:E3", {2}},
          {"L_CASTABLE_F2:F2", {2}},
          {"L_GREY:E2", {1, 2}},
          {"L_RIGID:D3", {2}}}},
        {{L_PURPLE, L_CLEAR, L_CASTABLE, L_BIOMEDICAL, L_RIGID}, {A1, E1, F1, G1}, {}, {}},
        {{L_CLEAR, L_MAGENTA, L_BLUE, L_WHITE, L_FLEX, L_CASTABLE},
         {A1, B1, C1, D1, D2, F1},
         {{"L_CLEAR:A1", {0.2}}},
         {}},
        {{L_CLEAR, L_WHITE, L_BLACK, L_CLEAR_D5, L_CLEAR_D6, L_PROFESSIONAL},
         {A2, D5, D6, P2},
         {{"L_CLEAR:A2", {0.2}}},
         {{"L_CLEAR:A2", {0}}, {"L_GREY:D4", {0}}, {"L_PROFESSIONAL:P2", {1, 2}}}},
    };
    for (int printer = 0; printer < 12; ++printer) {
        SCOPED_TRACE(printer);
        const Case& c = cases[printer];
        auto collection = Make(printer);
        EXPECT_EQ(collection->ListResins(true), c.resins);
        EXPECT_EQ(collection->GetMaterialCodes(), c.codes);
        EXPECT_EQ(collection->GetLayerHeightExclusions(), c.heights);
        EXPECT_EQ(collection->GetQualityExclusions(), c.qualities);
        // Only the engineering model holds engineering entries, whose own
        // quality table is empty.
        for (const auto& entry : collection->GetResinSettings()) {
            EXPECT_EQ(entry->GetQualityTable().empty(), printer == 9) << entry->resin;
        }
    }
}
