// Open-mode value lists: speeds and their codes, power levels under both
// weight sets, light-flag words, Z-up words and fixed-point values.
#include "Controller/Printer/OpenModeValueLists.h"
#include "GermanDesktop.h"

#include <gtest/gtest.h>

#include <QLocale>

namespace {

struct Flags {
    bool r, g, b;
    bool operator==(const Flags& o) const { return r == o.r && g == o.g && b == o.b; }
};

std::ostream& operator<<(std::ostream& out, const Flags& f) {
    return out << "r" << f.r << " g" << f.g << " b" << f.b;
}

// All three flags start on, so a flag the call leaves unwritten shows up in the cases that expect
// it off, such as level 50.
Flags FromLevel(int level) {
    Flags f{true, true, true};
    FlagsFromPowerLevel(level, f.r, f.g, f.b);
    return f;
}

Flags FromWord(int word) {
    Flags f{true, true, true};
    UnpackLightFlags(word, f.r, f.g, f.b);
    return f;
}

/// The weights in force at the start, restored afterwards.
struct InitialWeights {
    // The arguments run b, r, g: 15 is the weight of b, 33 of r and 52 of g. The weights outlive a
    // test, so the destructor sets them back for the next one.
    InitialWeights() { SetPowerLevelWeights(15, 33, 52); }
    ~InitialWeights() { SetPowerLevelWeights(15, 33, 52); }
};

void CheckSpeeds() {
    EXPECT_EQ(GetSpeedList(), QStringList({"0.0625", "0.1250", "0.1875", "0.2500", "0.5000",
                                           "0.7500", "1.0000", "1.5000", "2.0000"}));
    // A near match counts: 0.06249 gives 10 and 2.00001 gives 6, each 0.00001 off a listed speed.
    // 0.3 and -1 match nothing and give 0.
    const std::pair<double, int> toCode[] = {{0.5, 2},     {0.0625, 10}, {0.06249, 10},
                                             {0.3, 0},     {2.00001, 6}, {0.125, 11},
                                             {0.1875, 12}, {1.5, 5},     {-1, 0}};
    for (const auto& [speed, code] : toCode) EXPECT_EQ(SpeedToCode(speed), code) << speed;
    const std::pair<int, double> toSpeed[] = {{10, 0.0625}, {0, 0.0625}, {7, 0.0625}, {-3, 0.0625},
                                              {12, 0.1875}, {11, 0.125}, {1, 0.25},   {6, 2.0}};
    for (const auto& [code, speed] : toSpeed) EXPECT_EQ(CodeToSpeed(code), speed) << code;
    EXPECT_EQ(SpeedCodeToValue(3), 0.75);
    // A speed outside the list comes back as the slowest one.
    EXPECT_EQ(CodeToSpeed(SpeedToCode(0.3)), 0.0625);
}

}  // namespace

TEST(OpenModeValueLists, SpeedsAndTheirCodes) {
    CheckSpeeds();
}

TEST(OpenModeValueLists, SpeedsUnderAGermanLocale) {
    // German writes a decimal comma, while the list's strings must keep the point; the object has
    // to live through the checks.
    const pelvane_test::GermanDesktop german;
    if (!german.Active()) GTEST_SKIP() << "no German locale";
    CheckSpeeds();
}

TEST(OpenModeValueLists, PowerLevelsFollowTheWeights) {
    const InitialWeights restore;
    // Counted from 1, a list position is the sum of 1 for b, 2 for r and 4 for g: the third entry
    // is 15 + 33 = 48, the fifth 15 + 52 = 67.
    EXPECT_EQ(GetPowerLevelList(), QStringList({"15", "33", "48", "52", "67", "85", "100"}));
    EXPECT_EQ(PowerLevelFromFlags(true, false, true), 48);
    EXPECT_EQ(PowerLevelFromFlags(false, false, false), 0);
    EXPECT_EQ(FlagsToPowerLevel(false, true, true), 67);
    const std::pair<int, Flags> levels[] = {
        {48, {true, false, true}},  {100, {true, true, true}},   {15, {false, false, true}},
        {52, {false, true, false}}, {50, {false, false, false}}, {0, {false, false, false}}};
    for (const auto& [level, flags] : levels) EXPECT_EQ(FromLevel(level), flags) << level;

    // The list keeps its position order even when the values no longer rise: 24 + 29 = 53 stands
    // before 47. Level 15, which meant b before, now matches no sum and clears the flags.
    SetPowerLevelShares(24, 29, 47);
    EXPECT_EQ(GetPowerLevelList(), QStringList({"24", "29", "53", "47", "71", "76", "100"}));
    EXPECT_EQ(FromLevel(47), (Flags{false, true, false}));
    EXPECT_EQ(FromLevel(15), (Flags{false, false, false}));
    EXPECT_EQ(PowerLevelFromFlags(true, false, true), 53);
    // Every flag set with a flag on survives level and back.
    for (int n = 1; n <= 7; ++n) {
        const Flags flags{(n & 2) != 0, (n & 4) != 0, (n & 1) != 0};
        EXPECT_EQ(FromLevel(PowerLevelFromFlags(flags.r, flags.g, flags.b)), flags) << n;
    }
}

TEST(OpenModeValueLists, PackedWordsAndFixedPoint) {
    // The word's bit order (r, g, b) is not the list position's (b, r, g).
    EXPECT_EQ(PackLightFlags(false, false, true), 4);
    EXPECT_EQ(PackLightFlags(true, true, false), 3);
    EXPECT_EQ(PackLightFlags(true, true, true), 7);
    // 12 is 8 + 4; the 8 lies above the three flag bits and is ignored, leaving b.
    EXPECT_EQ(FromWord(12), (Flags{false, false, true}));
    EXPECT_EQ(FromWord(3), (Flags{true, true, false}));
    Flags f{};
    LightBitsToFlags(6, f.r, f.g, f.b);
    EXPECT_EQ(f, (Flags{false, true, true}));

    // A false flag adds 16 to the distance, so 3 becomes 19; a true one adds nothing.
    EXPECT_EQ(EncodeZUpDistance(false, 3), 19);
    EXPECT_EQ(EncodeZUpDistance(true, 3), 3);
    struct ZUp {
        int word;
        bool order;
        int distance;
    };
    for (const ZUp& z : {ZUp{19, false, 3}, ZUp{2, true, 2}, ZUp{16, false, 0}, ZUp{0, true, 0}}) {
        // Both outputs start at values the case does not expect, so a decode that leaves one
        // unwritten fails.
        bool order = !z.order;
        int distance = -1;
        DecodeZUpDistance(z.word, order, distance);
        EXPECT_EQ(order, z.order) << z.word;
        EXPECT_EQ(distance, z.distance) << z.word;
    }

    // Further decimals are cut, not rounded: 1.15 gives 11 and 0.05 gives 0. Yet 2.3f, stored
    // slightly below 2.3, must still give 23.
    const std::pair<float, int> tenths[] = {{0.9f, 9},   {2.3f, 23},     {1.15f, 11}, {0.05f, 0},
                                            {-0.5f, -5}, {200.0f, 2000}, {0.1f, 1}};
    for (const auto& [value, result] : tenths) EXPECT_EQ(ToTenths(value), result) << value;
    for (int i = 1; i <= 2000; ++i) EXPECT_EQ(ToTenths(float(i / 10.0)), i) << i;
    EXPECT_EQ(double(FromTenths(3)), double(0.3f));
    EXPECT_EQ(double(FromTenths(3)), 0.30000001192092896);
    EXPECT_EQ(double(TenthsToFloat(60)), 6.0);
    EXPECT_EQ(FromTenThousandths(10000), 1.0);
    EXPECT_EQ(FromTenThousandths(10034), 1.0034);
}
