/*
 * Checks the collections that CreateResinSettingsCollection builds for printer numbers 0 to 11
 * against literal expectations. The queries narrow step by step: a resin gives material codes,
 * resin and code give layer heights, and a height added to them gives qualities. The early tests
 * probe single answers, edge cases and the factory's refusal. The last test checks the stored data
 * behind them, namely allowed codes and exclusion maps, and compares the engineering models with
 * the models they derive from.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "CatalogueIds.h"
#include "ResinSettingsCollectionBase.h"

using namespace JovResin;
using V = std::vector<int>;
using D = std::vector<double>;

namespace {

// The caller owns the result. In a chained call such as Make(2)->ListMaterialCodes(...) the
// collection dies at the end of the full expression, so tests that walk its entries or ask twice
// keep the pointer in a variable.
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
    // The row for printer 6 holds 14 twice: a resin with two entries is listed twice, not merged.
    // Its last id, 10, has to equal L_PROFESSIONAL, because the loop further down checks the last
    // resin of that model.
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
        // Erasing does nothing on the rows for 3, 9 and 10, so for those printers both values of
        // the flag must give the same list.
        std::erase(plain, L_PROFESSIONAL);
        EXPECT_EQ(collection->ListResins(false), plain) << c.printer;
    }
    // Every model but the two engineering ones without it lists the
    // professional resin last.
    for (int printer = 0; printer < 12; ++printer) {
        const V resins = Make(printer)->ListResins(true);
        // Calling back() on an empty vector is undefined, so the test has to stop here and not
        // merely record a failure.
        ASSERT_FALSE(resins.empty());
        // These three have no L_PROFESSIONAL in their rows above.
        if (printer == 3 || printer == 9 || printer == 10) continue;
        EXPECT_EQ(resins.back(), L_PROFESSIONAL) << printer;
    }
}

TEST(ResinSettingsCollection, MaterialCodesAreTrimmedToTheAllowedOnes) {
    using namespace Code;
    auto brisa = Make(6);
    // L_HIGH_TEMP has two entries on this model and each adds its K1, so codes can repeat in the
    // result.
    EXPECT_EQ(brisa->ListMaterialCodes(Resin::L_HIGH_TEMP), (V{K1, K1}));
    auto zerin = Make(0);
    EXPECT_EQ(zerin->ListMaterialCodes(Resin::L_CLEAR), V{A1});
    EXPECT_EQ(Make(2)->ListMaterialCodes(Resin::L_FLEX), V{B2});
    // L_RIGID is in printer 9's resin list, yet no code is left for it: an offered resin can have
    // an empty code list.
    EXPECT_EQ(Make(9)->ListMaterialCodes(Resin::L_RIGID), V{});
    EXPECT_EQ(Make(7)->ListMaterialCodes(Resin::L_TARSAWAX), (V{MODEL, SUGICAL, CAD, TRAY}));
}

TEST(ResinSettingsCollection, LayerHeightsDropExclusionsButIgnoreAllowedCodes) {
    using namespace Code;
    // The two entries of this resin follow one another, so the heights are neither merged nor
    // sorted across entries.
    EXPECT_EQ(Make(6)->ListLayerHeights(Resin::L_HIGH_TEMP, K1), (D{0.025, 0.05, 0.025, 0.05}));
    auto zerin = Make(0);
    EXPECT_EQ(zerin->ListLayerHeights(Resin::L_CLEAR, A1), (D{0.025, 0.05, 0.1}));
    // ListMaterialCodes gives only A1 for this resin here, yet E1 still gets its heights. A caller
    // who wants allowed codes only must start from ListMaterialCodes.
    EXPECT_EQ(zerin->ListLayerHeights(Resin::L_CLEAR, E1), (D{0.025, 0.05, 0.1, 0.2}));
    EXPECT_EQ(Make(1)->ListLayerHeights(Resin::L_CASTABLE, F1), (D{0.025, 0.05}));
    EXPECT_EQ(Make(7)->ListLayerHeights(Resin::L_CLEAR, E1), (D{0.025, 0.05, 0.1, 0.2}));
    auto engineering = Make(9);
    for (int resin : engineering->ListResins(true)) {
        for (const auto& entry : engineering->GetResinSettings()) {
            if (entry->resin != resin) continue;
            // Walks the codes held by the entry itself, so codes that the model does not allow are
            // covered as well.
            for (int code : entry->materialCodes) {
                EXPECT_EQ(engineering->ListLayerHeights(resin, code), (D{0.025, 0.05, 0.1}));
            }
        }
    }
}

TEST(ResinSettingsCollection, QualitiesDropExclusions) {
    using namespace Code;
    // Qualities keep their numbers when others are missing: the list holds 2 at position 0, so a
    // position in the list is not a quality number.
    EXPECT_EQ(Make(1)->ListQualities(Resin::L_CASTABLE, F1, 0.05), V{2});
    EXPECT_EQ(Make(2)->ListQualities(Resin::L_FLEX, B2, 0.1), (V{1, 2}));
    EXPECT_EQ(Make(3)->ListQualities(Resin::L_CLEAR, A1, 0.05), V{1});
    // Printer 7 lists height 0.2 for this resin and code and has no quality exclusions, yet no
    // quality exists there. Callers must expect an empty list even for a listed height.
    EXPECT_EQ(Make(7)->ListQualities(Resin::L_CLEAR, E1, 0.2), V{});
    // The entries of printer 9 have an empty quality table of their own, so these two qualities do
    // not come from that table.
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
    // Plain auto makes a copy even if the getter returns a reference; a reference would change
    // along with the collection and hide a difference.
    const auto before = collection->GetLayerHeightExclusions();
    collection->ListLayerHeights(Resin::L_CLEAR, Code::E1);
    collection->ListQualities(Resin::L_GREY, Code::E2, 0.05);
    EXPECT_EQ(collection->GetLayerHeightExclusions(), before);
    // Repeats the query made above, whose result was ignored, to show that a second call gets the
    // full answer too.
    EXPECT_EQ(collection->ListQualities(Resin::L_GREY, Code::E2, 0.05), V{0});
    EXPECT_TRUE(collection->IsQualityExcluded(Resin::L_GREY, Code::E2, 2));
    EXPECT_TRUE(collection->IsLayerHeightExcluded(Resin::L_CLEAR, Code::E1, 0.2));
    // Heights are compared without a tolerance that would cover this difference, so callers should
    // pass the catalogue's own values and not computed ones.
    EXPECT_FALSE(collection->IsLayerHeightExcluded(Resin::L_CLEAR, Code::E1, 0.2000001));
    EXPECT_EQ(ResinSettingsCollectionBase::MakeExclusionKey(Resin::L_CLEAR, Code::A1),
              "L_CLEAR:A1");
}

TEST(ResinSettingsCollection, FactoryRefusesUnknownPrinters) {
    // The first number past the valid range and the last one before it.
    for (int printer : {12, -1}) {
        try {
            Make(printer);
            ADD_FAILURE() << "no exception for " << printer;
        } catch (const char* message) {
            // The factory throws a plain string literal, not a std::exception, so a handler must
            // name const char*. The text is compared in full.
            EXPECT_STREQ(message, "PrintrType is not implemented.");
        }
    }
}

namespace {

// True when every element of part stands in whole, in the same order.
bool IsOrderedSubset(const V& part, const V& whole) {
    // The search resumes behind the last match, so order and repeats both count. With whole {1, 2,
    // 3}, part {1, 3} is found, while {3, 1} fails because nothing is left after the 3. An empty
    // part gives true.
    auto at = whole.begin();
    for (int value : part) {
        at = std::find(at, whole.end(), value);
        if (at == whole.end()) return false;
        ++at;
    }
    return true;
}

}  // namespace

TEST(ResinSettingsCollection, EveryModelHoldsItsCatalogue) {
    using namespace Resin;
    using namespace Code;
    // Every exclusion key names a resin and a code of the name tables.
    std::set<std::string> keys;
    // Builds the key of each resin and code pair, so a misspelt name in an exclusion map is caught
    // below. Such a key would otherwise just never match.
    for (int resin = 0; resin < Resin::kCount; ++resin)
        for (int code = 0; code < Code::kCount; ++code)
            keys.insert(ResinSettingsCollectionBase::MakeExclusionKey(resin, code));
    const std::set<double> heights = {0.025, 0.05, 0.1, 0.2};
    // The sizes of the twelve catalogues: resin entries, allowed codes,
    // layer-height and quality exclusion keys.
    struct Size {
        std::size_t resins, codes, heightKeys, qualityKeys;
    };
    // Rows are indexed by printer number and must follow the order of Printer. If kCount grows
    // without a new row, the missing row is all zeros and the size checks fail.
    const Size sizes[Printer::kCount] = {
        {7, 3, 1, 0}, {9, 7, 4, 3},   {8, 6, 5, 7}, {1, 1, 0, 1}, {10, 10, 6, 4}, {9, 9, 4, 9},
        {7, 6, 3, 3}, {10, 16, 0, 0}, {8, 7, 3, 4}, {5, 4, 0, 0}, {6, 6, 1, 0},   {6, 4, 1, 3},
    };
    for (int printer = 0; printer < Printer::kCount; ++printer) {
        // Adds the printer number to failure messages, since a key alone does not tell which model
        // it came from.
        SCOPED_TRACE(printer);
        auto collection = Make(printer);
        const V resins = collection->ListResins(true);
        const V codes = collection->GetMaterialCodes();
        EXPECT_EQ(resins.size(), sizes[printer].resins);
        EXPECT_EQ(codes.size(), sizes[printer].codes);
        // Allowed codes must be unique, unlike the resin list, where a resin may stand twice.
        EXPECT_EQ(std::set<int>(codes.begin(), codes.end()).size(), codes.size());
        const auto heightExclusions = collection->GetLayerHeightExclusions();
        const auto qualityExclusions = collection->GetQualityExclusions();
        EXPECT_EQ(heightExclusions.size(), sizes[printer].heightKeys);
        EXPECT_EQ(qualityExclusions.size(), sizes[printer].qualityKeys);
        for (const auto& [key, excluded] : heightExclusions) {
            EXPECT_TRUE(keys.count(key)) << key;
            // The set is searched by exact value, so an exclusion has to be written as the same
            // literal as the height it removes.
            for (double height : excluded) EXPECT_TRUE(heights.count(height)) << key;
        }
        for (const auto& [key, excluded] : qualityExclusions) {
            EXPECT_TRUE(keys.count(key)) << key;
            for (int quality : excluded) EXPECT_TRUE(quality >= 0 && quality < Quality::kCount);
        }
        // The professional resin is the only entry offered to professionals only.
        for (const auto& entry : collection->GetResinSettings())
            EXPECT_EQ(entry->professionalOnly, entry->resin == L_PROFESSIONAL) << entry->resin;
        // Only the engineering model holds engineering entries, whose own
        // quality table is empty.
        for (const auto& entry : collection->GetResinSettings()) {
            EXPECT_EQ(entry->GetQualityTable().empty(), printer == 9) << entry->resin;
        }
    }
    // A known model in full: the Zerin 1.0A.
    auto zerin10A = Make(Printer::Zerin10A);
    EXPECT_EQ(zerin10A->GetMaterialCodes(), (V{A1, B1, C1, D1, D2, F1, P2}));
    EXPECT_EQ(zerin10A->GetLayerHeightExclusions(),
              (LayerHeightExclusions{{"L_CASTABLE:F1", {0.1}},
                                     {"L_CLEAR:A1", {0.2}},
                                     {"L_RIGID:D1", {0.025}},
                                     {"L_TOUGH:D2", {0.025, 0.05}}}));
    EXPECT_EQ(zerin10A->GetQualityExclusions(),
              (QualityExclusions{
                  {"L_CASTABLE:F1", {0}}, {"L_PROFESSIONAL:P2", {1, 2}}, {"L_TOUGH:D2", {1}}}));
    // Keys may name a resin that the model does not hold.
    EXPECT_EQ(Make(Printer::Arvo150vREngVer)->GetQualityExclusions().count("L_GREY:D4"), 1u);
    // at() throws if the key is absent, which fails the test, whereas operator[] would add an
    // empty list to a map it can change.
    EXPECT_EQ(Make(Printer::Arvo120vR)->GetQualityExclusions().at("L_GREY:E2"), (V{0, 1}));

    // The engineering models derive from the models they are made from.
    const V ultrafine = Make(Printer::ZerinUltrafine)->ListResins(true);
    auto ultrafineEng = Make(Printer::ZerinUltrafineEngVer);
    EXPECT_TRUE(IsOrderedSubset(ultrafineEng->ListResins(true), ultrafine));
    EXPECT_EQ(ultrafineEng->GetMaterialCodes(), (V{A1, E1, F1, G1}));
    EXPECT_TRUE(ultrafineEng->GetLayerHeightExclusions().empty());

    V zerin10AResins = zerin10A->ListResins(true);
    // Keeps the first six of nine resins. L_RIGID, L_TOUGH and L_PROFESSIONAL fall away, which
    // leaves the row given for printer 10 in the first test.
    zerin10AResins.resize(6);
    V zerin10ACodes = zerin10A->GetMaterialCodes();
    // P2 goes together with the professional resin, taking the seven codes to six.
    std::erase(zerin10ACodes, P2);
    auto zerin10AEng = Make(Printer::Zerin10AEngVer);
    EXPECT_EQ(zerin10AEng->ListResins(true), zerin10AResins);
    EXPECT_EQ(zerin10AEng->GetMaterialCodes(), zerin10ACodes);
    // The height exclusions match those of Zerin10, not the four keys of Zerin10A, although resins
    // and codes follow Zerin10A.
    EXPECT_EQ(zerin10AEng->GetLayerHeightExclusions(),
              Make(Printer::Zerin10)->GetLayerHeightExclusions());
    EXPECT_TRUE(zerin10AEng->GetQualityExclusions().empty());

    V arvo150 = Make(Printer::Arvo150vR)->ListResins(true);
    // Only these two resins go. Unlike the Zerin 1.0A engineering model, this one keeps
    // L_PROFESSIONAL and its code P2.
    std::erase(arvo150, L_HIGH_TEMP);
    std::erase(arvo150, L_FLEX);
    auto arvo150Eng = Make(Printer::Arvo150vREngVer);
    EXPECT_EQ(arvo150Eng->ListResins(true), arvo150);
    EXPECT_EQ(arvo150Eng->GetMaterialCodes(), (V{A2, D5, D6, P2}));

    // L_HIGH_TEMP stands twice on the Brisa100 vR and the Arvo100 vR.
    for (int printer : {Printer::Brisa100vR, Printer::Arvo100vR})
        EXPECT_EQ(std::ranges::count(Make(printer)->ListResins(true), L_HIGH_TEMP), 2) << printer;
}
