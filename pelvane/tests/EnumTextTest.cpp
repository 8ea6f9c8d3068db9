/*
 * Checks the texts for enum values, both the fixed names and the printer states that go through
 * Translation. Numbers without a name get a fallback text, which differs from function to
 * function.
 */
#include "Common/EnumText.h"

#include <gtest/gtest.h>

#include "Common/PathHelper.h"
#include "Common/Translation.h"

TEST(EnumText, NamesEveryValueAndTheUnknownOnes) {
    EXPECT_EQ(PageStepToString(3), QStringLiteral("SLICER"));
    EXPECT_EQ(PageStepToString(5), QStringLiteral("Unknown Page Step"));
    EXPECT_EQ(PositionPageToString(3), QStringLiteral("SCALE"));
    EXPECT_EQ(SupportModeToString(6), QStringLiteral("CONTACTAREA"));
    EXPECT_EQ(SupportModeToString(0), QStringLiteral("Unknown Support Mode"));
    EXPECT_EQ(SupportTypeToString(8), QStringLiteral("Unkonw type"));
    EXPECT_EQ(UnitsToString(1), QStringLiteral("inch"));
    EXPECT_EQ(UiActionToString(3), QStringLiteral("UNKNOWN UiAction"));
    EXPECT_EQ(ProgressUserToString(9), QStringLiteral("DOWNLOAD_FW_UPDATE_FILE"));
    EXPECT_EQ(ProgressUserToString(10), QStringLiteral("ORIENT"));
    // 10 still has a name and 11 does not; the fallback is the same text that UiActionToString
    // gives.
    EXPECT_EQ(ProgressUserToString(11), QStringLiteral("UNKNOWN UiAction"));
    EXPECT_EQ(VexanFilePhaseToString(2), QStringLiteral("Slicing"));
}

TEST(EnumText, PrinterStatusShowsItsTextKeyWithoutALanguageFile) {
    Translation* translation = Translation::Instance();
    // Loading a file that does not exist leaves no texts, so a lookup returns the key itself.
    translation->LoadLanguageFile(PathCombine(GetApplicationDirPath(), "no-such-language.xml"));
    EXPECT_EQ(PrinterStatusToText(-1), QStringLiteral("L_UNCONNECTED"));
    EXPECT_EQ(PrinterStatusToText(1), QStringLiteral("L_PRINTING2"));
    EXPECT_EQ(PrinterStatusToText(9), QStringLiteral("L_BUSY"));

    translation->LoadLanguageFile(PathCombine(GetApplicationDirPath(), "en.xml"));
    EXPECT_EQ(PrinterStatusToText(-1), QStringLiteral("Not Connected"));
    EXPECT_EQ(PrinterStatusToText(1), QStringLiteral("Printing"));
    EXPECT_EQ(PrinterStatusToText(9), QStringLiteral("Busy"));
    // Translation is one shared object, so the English texts are dropped again for the tests that
    // follow.
    translation->LoadLanguageFile(PathCombine(GetApplicationDirPath(), "no-such-language.xml"));
}
