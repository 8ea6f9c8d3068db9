/*
 * Checks the binding to the formatting library in its two failing states. When the library loads
 * but has none of the expected functions, each call that returns a number must answer -1 and the
 * others must just return. When the library cannot be loaded at all, EnsureLoaded must throw
 * instead.
 */
#include "Common/Formatting.h"

#include <gtest/gtest.h>

#include "BindingTestSupport.h"

TEST(Formatting, MissingExportsGiveMinusOneAndDoNothing) {
    Formatting binding;
    binding.EnsureLoaded(NoExportsLibraryPath());
    const int values[19] = {};
    const char* versions[12] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"};
    EXPECT_EQ(binding.API_Initial("Arvo120 vR", 10, 0, false, 0, 0, 0), -1);
    EXPECT_EQ(binding.API_SetFile(u"/tmp/job.vxn"), -1);
    EXPECT_EQ(binding.API_SetFileVersion("1"), -1);
    EXPECT_EQ(binding.API_SetHWID("HW"), -1);
    EXPECT_EQ(binding.API_SetPreviewImageData("png", 3), -1);
    EXPECT_EQ(binding.API_SetSTL2("stl", 3, 0.1f, 1.0f, 0, 0, 0, 0, 0, 0, 0), -1);
    EXPECT_EQ(binding.API_SetResin("A1", "L_CLEAR", 0, 1.0f, 0), -1);
    EXPECT_EQ(binding.API_AddPrintParameterLSU(values), -1);
    EXPECT_EQ(binding.API_AddPrintParameterDLP(values, 0.05, values), -1);
    EXPECT_EQ(binding.API_AddPrintParameterAV120vR(values, 0.05, values), -1);
    EXPECT_EQ(binding.API_AddPrintParameterAV150vR(values), -1);
    EXPECT_EQ(binding.API_SetThreadNumber(4), -1);
    EXPECT_EQ(binding.API_GetAvailableImageIndex(10), -1);
    EXPECT_EQ(binding.API_GenerateLayerDataThread3(0, 0, values, 4, nullptr), -1);
    EXPECT_EQ(binding.API_WaitAllThreads2(10), -1);
    EXPECT_EQ(binding.API_GeneratePrintFile(), -1);
    // These three return nothing, so getting past them without a crash is the whole check.
    binding.API_SetModulesVersion(versions);
    binding.API_SetLowResoResin(true, 1);
    binding.API_Close();
}

TEST(Formatting, LoadFailureThrowsItsMessage) {
    Formatting binding;
    try {
        binding.EnsureLoaded(TestLibraryPath("no_such_formatting"));
        // A silent return would otherwise pass, because the message is compared only in the catch
        // block.
        FAIL() << "no exception";
    } catch (const char* message) {
        // The exception is a plain C string, so the handler has to catch const char* and not
        // std::exception.
        EXPECT_STREQ(message, "jovformatting.dll: Failed to load library.");
    }
}
