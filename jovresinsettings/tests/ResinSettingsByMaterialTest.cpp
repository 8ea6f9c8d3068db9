/*
 * Checks the catalogue of resin settings: which material codes and layer heights each resin lists,
 * and which qualities it answers for a pair of the two. CreateResinSettingsByMaterial turns a
 * resin number into a settings object, while other tests build the classes directly. A listed
 * height does not promise a quality, so GetQualities may be empty for a height found in
 * layerHeights. ResinSettingsByMaterialEngineer wraps another settings object and answers with its
 * own heights and a cleared professional flag.
 */
#include <gtest/gtest.h>

#include "CatalogueIds.h"
#include "ResinSettingsByMaterialClasses.h"
#include "ResinSettingsByMaterialEngineer.h"

using namespace JovResin;
using V = std::vector<int>;

TEST(ResinSettingsByMaterial, EveryResinButBlackM2HasAClass) {
    // Resin numbers run from 0 to 24; the checks after the loop probe the numbers just outside,
    // which give null.
    for (int resin = 0; resin < 25; ++resin) {
        auto settings = CreateResinSettingsByMaterial(resin);
        if (resin == Resin::L_BLACK_M2) {
            EXPECT_EQ(settings, nullptr);
            continue;
        }
        // Stops the test before a null pointer would be dereferenced below.
        ASSERT_NE(settings, nullptr) << resin;
        EXPECT_EQ(settings->resin, resin);
        EXPECT_EQ(settings->professionalOnly, resin == Resin::L_PROFESSIONAL);
        EXPECT_TRUE(std::is_sorted(settings->layerHeights.begin(), settings->layerHeights.end()));
    }
    EXPECT_EQ(CreateResinSettingsByMaterial(25), nullptr);
    EXPECT_EQ(CreateResinSettingsByMaterial(-1), nullptr);
}

TEST(ResinSettingsByMaterial, AnswersQualitiesByCodeAndHeight) {
    ResinSettingsByMaterialClear clear;
    EXPECT_EQ(clear.materialCodes, (V{Code::A1, Code::E1, Code::A2}));
    EXPECT_EQ(clear.layerHeights, (std::vector<double>{0.025, 0.05, 0.1, 0.2}));
    // 0.2 is among the heights of this resin, yet none of its three codes has a quality there.
    EXPECT_EQ(clear.GetQualities(Code::A1, 0.2), V{});
    EXPECT_EQ(clear.GetQualities(Code::E1, 0.2), V{});
    EXPECT_EQ(clear.GetQualities(Code::A2, 0.2), V{});
    // The key prints the height with six decimals, so 0.0250004 becomes 0.025000 and matches
    // 0.025, whereas 0.026 gives a key of its own and finds nothing.
    EXPECT_EQ(clear.GetQualities(Code::A1, 0.0250004), (V{0, 1}));
    EXPECT_EQ(clear.GetQualities(Code::A1, 0.026), V{});
    EXPECT_EQ(clear.GetQualities(99, 0.05), V{});
    EXPECT_EQ(ResinSettingsByMaterialBase::MakeQualityKey(Code::A1, 0.025), "A1-0.025000");

    EXPECT_EQ(ResinSettingsByMaterialClearD5().GetQualities(Code::D5, 0.2), V{1});
    ResinSettingsByMaterialBiomedical bio;
    // G3 is a listed code of this resin but has no quality at these heights.
    for (double h : {0.025, 0.05, 0.1}) EXPECT_EQ(bio.GetQualities(Code::G3, h), V{});
    EXPECT_EQ(bio.GetQualities(Code::G1, 0.1), V{0});
    EXPECT_EQ(bio.GetQualities(Code::G1, 0.05), V{});
    ResinSettingsByMaterialCastable castable;
    EXPECT_EQ(castable.GetQualities(Code::F1, 0.025), (V{0, 2}));
    EXPECT_EQ(castable.GetQualities(Code::F1, 0.05), (V{0, 2}));
    EXPECT_EQ(castable.GetQualities(Code::F1, 0.1), V{2});
    EXPECT_EQ(ResinSettingsByMaterialCastableF2().GetQualities(Code::F2, 0.1), V{});
    EXPECT_EQ(ResinSettingsByMaterialThermaxPlus().resin, Resin::L_ORANGE_K2);
}

TEST(ResinSettingsByMaterial, CopyKeepsAllFiveMembers) {
    ResinSettingsByMaterialProfessional professional;
    // Copying into the base type cuts off the derived part. The answers must survive this, so
    // everything they need has to sit in the base members.
    ResinSettingsByMaterialBase copy = professional;
    EXPECT_EQ(copy.resin, Resin::L_PROFESSIONAL);
    EXPECT_TRUE(copy.professionalOnly);
    EXPECT_EQ(copy.GetQualityTable(), professional.GetQualityTable());
    EXPECT_EQ(copy.GetQualities(Code::P2, 0.05), (V{0, 1, 2}));
}

TEST(ResinSettingsByMaterialEngineer, AnswersFromTheWrappedResin) {
    // The wrapped object is a temporary that is gone after this line, so the wrapper must keep
    // what it needs from it.
    ResinSettingsByMaterialEngineer bio{ResinSettingsByMaterialBiomedical()};
    EXPECT_EQ(bio.resin, Resin::L_BIOMEDICAL);
    EXPECT_EQ(bio.layerHeights, (std::vector<double>{0.025, 0.05, 0.1}));
    // The wrapper's own table stays empty although the calls below find qualities: they come from
    // the wrapped resin, not from this table.
    EXPECT_TRUE(bio.GetQualityTable().empty());
    EXPECT_FALSE(bio.professionalOnly);
    EXPECT_EQ(bio.GetQualities(Code::G1, 0.1), V{0});
    EXPECT_EQ(bio.GetQualities(Code::G1, 0.025), V{});
    EXPECT_EQ(bio.GetQualities(Code::G1, 0.05), V{});
    EXPECT_EQ(bio.GetQualities(Code::G2, 0.05), V{0});
    EXPECT_EQ(bio.GetQualities(Code::G2, 0.1), V{0});

    ResinSettingsByMaterialEngineer clear{ResinSettingsByMaterialClear()};
    EXPECT_EQ(clear.materialCodes, (V{Code::A1, Code::E1, Code::A2}));
    // The wrapped resin lists four heights; the wrapper offers three and leaves out 0.2.
    EXPECT_EQ(clear.layerHeights, (std::vector<double>{0.025, 0.05, 0.1}));
    EXPECT_EQ(clear.GetQualities(Code::E1, 0.1), V{0});

    ResinSettingsByMaterialEngineer professional{ResinSettingsByMaterialProfessional()};
    // The flag is false even though the wrapped resin sets it.
    EXPECT_FALSE(professional.professionalOnly);
}

TEST(ResinSettingsByMaterial, EveryResinHasItsCodesAndHeights) {
    using namespace Code;
    using D = std::vector<double>;
    const D three{0.025, 0.05, 0.1}, four{0.025, 0.05, 0.1, 0.2}, thick{0.05, 0.1}, one{0.1};
    struct Case {
        int resin;
        V codes;
        D heights;
    };
    // Resin 18 is left out because it is the one without a class. Vectors are compared element by
    // element, so the order of the codes counts too: resin 10 must give P1, P3, P2.
    const Case cases[] = {
        {0, {A1, E1, A2}, four},
        {1, {D5}, four},
        {2, {A1, E2, D4}, three},
        {3, {A1}, three},
        {4, {A1, M3}, three},
        {5, {A1, A2}, three},
        {6, {B1, B2}, one},
        {7, {C1, F1}, three},
        {8, {F2}, three},
        {9, {E1}, three},
        {10, {P1, P3, P2}, three},
        {11, {D1, D3}, three},
        {12, {D2}, one},
        {13, {G1, G2, G3}, thick},
        {14, {K1, K3}, three},
        {15, {SPLINT, SPLINTE, TEMP, TEMPA2}, three},
        {16, {MODEL, SUGICAL, CAD, TRAY}, three},
        {17, {M1, A2, E3}, three},
        {19, {D6}, four},
        {20, {E2}, three},
        {21, {D1, D3}, three},
        {22, {F2}, three},
        {23, {K2}, thick},
        {24, {G3}, thick},
    };
    for (const auto& c : cases) {
        auto settings = CreateResinSettingsByMaterial(c.resin);
        ASSERT_NE(settings, nullptr) << c.resin;
        EXPECT_EQ(settings->materialCodes, c.codes) << c.resin;
        EXPECT_EQ(settings->layerHeights, c.heights) << c.resin;
    }
    // Heights a code does not name have no qualities.
    ResinSettingsByMaterialRigid rigid;
    EXPECT_EQ(rigid.GetQualities(D1, 0.025), V{});
    EXPECT_EQ(rigid.GetQualities(D1, 0.05), (V{0, 1}));
    EXPECT_EQ(ResinSettingsByMaterialClearD6().GetQualities(D6, 0.2), V{});
    EXPECT_EQ(ResinSettingsByMaterialBlack().GetQualities(M1, 0.025), V{});
    // Within one resin the codes differ: at 0.025 M1 has no quality, while E3 has 0 and 2.
    EXPECT_EQ(ResinSettingsByMaterialBlack().GetQualities(E3, 0.025), (V{0, 2}));
    EXPECT_EQ(ResinSettingsByMaterialPurple().GetQualities(E1, 0.1), V{0});
}
