#include <gtest/gtest.h>

#include "CatalogueIds.h"
#include "ResinSettingsByMaterialClasses.h"
#include "ResinSettingsByMaterialEngineer.h"

using namespace JovResin;
using V = std::vector<int>;

TEST(ResinSettingsByMaterial, EveryResinButBlackM2HasAClass) {
    for (int resin = 0; resin < 25; ++resin) {
        auto settings = CreateResinSettingsByMaterial(resin);
        if (resin == Resin::L_BLACK_M2) {
            EXPECT_EQ(settings, nullptr);
            continue;
        }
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
    EXPECT_EQ(clear.GetQualities(Code::A1, 0.2), V{});
    EXPECT_EQ(clear.GetQualities(Code::E1, 0.2), V{});
    EXPECT_EQ(clear.GetQualities(Code::A2, 0.2), V{});
    EXPECT_EQ(clear.GetQualities(Code::A1, 0.0250004), (V{0, 1}));
    EXPECT_EQ(clear.GetQualities(Code::A1, 0.026), V{});
    EXPECT_EQ(clear.GetQualities(99, 0.05), V{});
    EXPECT_EQ(ResinSettingsByMaterialBase::MakeQualityKey(Code::A1, 0.025), "A1-0.025000");

    EXPECT_EQ(ResinSettingsByMaterialClearD5().GetQualities(Code::D5, 0.2), V{1});
    ResinSettingsByMaterialBiomedical bio;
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
    ResinSettingsByMaterialBase copy = professional;
    EXPECT_EQ(copy.resin, Resin::L_PROFESSIONAL);
    EXPECT_TRUE(copy.professionalOnly);
    EXPECT_EQ(copy.GetQualityTable(), professional.GetQualityTable());
    EXPECT_EQ(copy.GetQualities(Code::P2, 0.05), (V{0, 1, 2}));
}

TEST(ResinSettingsByMaterialEngineer, AnswersFromTheWrappedResin) {
    ResinSettingsByMaterialEngineer bio{ResinSettingsByMaterialBiomedical()};
    EXPECT_EQ(bio.resin, Resin::L_BIOMEDICAL);
    EXPECT_EQ(bio.layerHeights, (std::vector<double>{0.025, 0.05, 0.1}));
    EXPECT_TRUE(bio.GetQualityTable().empty());
    EXPECT_FALSE(bio.professionalOnly);
    EXPECT_EQ(bio.GetQualities(Code::G1, 0.1), V{0});
    EXPECT_EQ(bio.GetQualities(Code::G1, 0.025), V{});
    EXPECT_EQ(bio.GetQualities(Code::G1, 0.05), V{});
    EXPECT_EQ(bio.GetQualities(Code::G2, 0.05), V{0});
    EXPECT_EQ(bio.GetQualities(Code::G2, 0.1), V{0});

    ResinSettingsByMaterialEngineer clear{ResinSettingsByMaterialClear()};
    EXPECT_EQ(clear.materialCodes, (V{Code::A1, Code::E1, Code::A2}));
    EXPECT_EQ(clear.layerHeights, (std::vector<double>{0.025, 0.05, 0.1}));
    EXPECT_EQ(clear.GetQualities(Code::E1, 0.1), V{0});

    ResinSettingsByMaterialEngineer professional{ResinSettingsByMaterialProfessional()};
    EXPECT_FALSE(professional.professionalOnly);
}
