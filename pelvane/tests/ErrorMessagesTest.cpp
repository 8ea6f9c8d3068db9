#include "View/ErrorMessages.h"

#include <gtest/gtest.h>

#include "Common/PathHelper.h"
#include "Common/Translation.h"

namespace {
// Keys stand for their texts, as with a language file that lacks them.
QString Key(const QString& key) {
    return key;
}

struct ErrorCase {
    int code;
    const char* subtitle;
    const char* message;
};

class ErrorMessagesTable : public testing::TestWithParam<ErrorCase> {};

TEST_P(ErrorMessagesTable, ShowsTitleKeyAndHexPrefixedMessage) {
    const ErrorCase c = GetParam();
    const ErrorMessage box = BuildErrorMessage(c.code, Key, "Arvo150 vR", "Zerin 1.0");
    EXPECT_EQ(box.title, "L_WARNING");
    EXPECT_EQ(box.subtitle, c.subtitle);
    EXPECT_EQ(box.message, c.message);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, ErrorMessagesTable,
    testing::Values(ErrorCase{0x0001, "W_LOAD_FILE_ERROR", "0001\nM_LOAD_STL_FILE_ERROR"},
                    ErrorCase{0x2004, "W_LOAD_ERROR", "2004\nL_OUT_OF_MEMORY"},
                    ErrorCase{0x4009, "W_SLICE_ERROR", "4009\nL_OUT_OF_MEMORY"},
                    ErrorCase{0x2105, "W_PRINT_ERROR", "2105\nM_OUT_OF_RESIN"},
                    ErrorCase{0x300D, "W_PRINT_ERROR", "300d\nM_OUT_OF_RESIN"},
                    ErrorCase{0x3003, "W_CONNECT_ERROR", "3003\nM_FILE_NOT_FOUND"},
                    ErrorCase{0x4001, "W_CONNECT_ERROR", "4001\nM_FILE_NOT_FOUND"},
                    // A print-job file that cannot be read has its own text.
                    ErrorCase{0x4000, "W_LOAD_FILE_ERROR", "4000\nM_VXN_UNREADABLE"},
                    ErrorCase{0x301A, "W_CONNECT_ERROR", "301a\nM_CONNECT_AP_FAIL"},
                    ErrorCase{0x4200, "W_UPGRADE_ERROR", "4200\nM_ONLINE_SERVICE_UNAVAILABLE"},
                    ErrorCase{0x4201, "W_UPGRADE_ERROR", "4201\nM_MACHINE_BUSY"},
                    ErrorCase{0x4202, "W_UPGRADE_ERROR", "4202\nM_FW_PRINTER_NOT_ANSWERING"},
                    // A connection result of 6 has no row of its own.
                    ErrorCase{0x3005, "M_UNKNOWN_ERROR", "3005\n"},
                    // What a connection result of -1 becomes.
                    ErrorCase{0x2FFE, "M_UNKNOWN_ERROR", "2ffe\n"},
                    ErrorCase{0x12345, "M_UNKNOWN_ERROR", "12345\n"},
                    ErrorCase{-1, "M_UNKNOWN_ERROR", "ffffffff\n"}),
    [](const testing::TestParamInfo<ErrorCase>& info) {
        return "Code" + QString::number(static_cast<quint32>(info.param.code), 16).toStdString();
    });

TEST(ErrorMessages, ConnectionResultsMapAboveTheFamilyBase) {
    EXPECT_EQ(ConnectionErrorCode(0), 0);
    EXPECT_EQ(ConnectionErrorCode(1), 0x3000);
    EXPECT_EQ(ConnectionErrorCode(27), 0x301A);
    EXPECT_EQ(ConnectionErrorCode(-1), 0x2FFE);
}

TEST(ErrorMessages, DcfMismatchNamesThePrinterOnlyOnce) {
    const auto text = [](const QString& key) {
        return key == "M_VXN_DCF_INCORRECT" ? QString("For %Printer% and %Printer%.") : key;
    };
    EXPECT_EQ(BuildErrorMessage(0x4003, text, "Arvo120 vR", "").message,
              "4003\nFor Arvo120 vR and %Printer%.");
    // An unknown printer name leaves an empty text in its place.
    EXPECT_EQ(BuildErrorMessage(0x4003, text, "", "").message, "4003\nFor  and %Printer%.");
}

TEST(ErrorMessages, IncompatibleJobAppendsTheJobsPrinterModel) {
    const ErrorMessage first = BuildErrorMessage(0x400A, Key, "", "Zerin 1.0");
    EXPECT_EQ(first.message, "400a\nM_VXNINCOMPATIBLE Zerin 1.0");
    EXPECT_TRUE(first.usedJobMachineName);
    // The caller clears the name after the first box; the second shows none.
    EXPECT_EQ(BuildErrorMessage(0x400A, Key, "", "").message, "400a\nM_VXNINCOMPATIBLE ");
    EXPECT_FALSE(BuildErrorMessage(0x0001, Key, "", "Zerin 1.0").usedJobMachineName);
}
}  // namespace

// The file and the system's reason of a failure are a line below the text.
TEST(ErrorMessages, TheFailuresFileAndReasonFollowTheText) {
    const struct {
        int code;
        const char* detail;
        const char* message;
    } cases[] = {
        {0x4006, "/home/u/part.vxs: No space left on device",
         "4006\nM_SAVE_FAILED\n/home/u/part.vxs: No space left on device"},
        {0x4005, "/data/Temp: No space left on device",
         "4005\nM_VXN_HD_FULL\n/data/Temp: No space left on device"},
        {0x4000, "/home/u/damaged.vxn", "4000\nM_VXN_UNREADABLE\n/home/u/damaged.vxn"},
        {0x3005, "what", "3005\nwhat"},
        {0x4006, "", "4006\nM_SAVE_FAILED"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BuildErrorMessage(c.code, Key, "", "", QString::fromUtf8(c.detail)).message,
                  QString::fromUtf8(c.message));
    }
}

// A file that could not be saved (a project on a full disk, a print job) is
// headed as a save failure, not as a slicing one, in each language file.
TEST(ErrorMessages, ASaveFailureIsHeadedAsOneInEveryLanguage) {
    Translation* translation = Translation::Instance();
    translation->SetLanguageFolder(GetApplicationDirPath());
    for (int language = 0; language < 9; ++language) {
        SCOPED_TRACE(language);
        const auto text = [&](const QString& key) { return translation->GetTextIn(language, key); };
        const QString heading = text("W_SAVE_ERROR");
        EXPECT_FALSE(heading.isEmpty());
        EXPECT_NE(heading, "W_SAVE_ERROR");
        EXPECT_NE(heading, text("W_SLICE_ERROR"));
        const ErrorMessage box = BuildErrorMessage(0x4006, text, "", "");
        EXPECT_EQ(box.subtitle, heading);
        EXPECT_EQ(box.message, "4006\n" + text("M_SAVE_FAILED"));
    }
}
