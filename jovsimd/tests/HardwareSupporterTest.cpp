/*
 * Checks the decoding of CPUID register values into flag words, the rule for when AVX may be used,
 * and the answers for the running processor. The first two use made-up register values, so they
 * give the same result on any machine; the last compares with the compiler's own CPU detection.
 */
#include "jovsimd/HardwareSupporter.h"

#include <gtest/gtest.h>

#include "CpuFeatures.h"

namespace {

using jovsimd::AvxUsable;
using jovsimd::DecodeExtendedFlags;
using jovsimd::DecodeStandardFlags;

TEST(HardwareSupporter, DecodesEachFeatureBitIntoItsFlag) {
    struct Case {
        bool ecx;
        int bit;
        int flag;
    };
    // Each row gives the register, its bit and the resulting flag. {true, 28, 8} sets bit 28 of
    // ECX alone and expects 1 << 8; a swapped register or a stray flag would fail.
    const Case standard[] = {{false, 23, 0}, {false, 25, 1}, {false, 26, 2},
                             {true, 0, 3},   {true, 9, 4},   {true, 19, 5},
                             {true, 20, 6},  {true, 25, 7},  {true, 28, 8}};
    for (const Case& c : standard) {
        const std::uint32_t reg = 1u << c.bit;
        EXPECT_EQ(DecodeStandardFlags(c.ecx ? reg : 0, c.ecx ? 0 : reg), 1u << c.flag) << c.bit;
    }
    const Case extended[] = {
        {false, 22, 0}, {false, 31, 1}, {false, 30, 2}, {true, 6, 3}, {true, 11, 4}};
    for (const Case& c : extended) {
        const std::uint32_t reg = 1u << c.bit;
        EXPECT_EQ(DecodeExtendedFlags(c.ecx ? reg : 0, c.ecx ? 0 : reg), 1u << c.flag) << c.bit;
    }
    // Every other bit stays clear.
    EXPECT_EQ(DecodeStandardFlags(~0u, ~0u), 0x1FFu);
    EXPECT_EQ(DecodeExtendedFlags(~0u, ~0u), 0x1Fu);
    // ECX bit 27 and EDX bit 24 have no flag of their own.
    EXPECT_EQ(DecodeStandardFlags(1u << 27, 1u << 24), 0u);
}

TEST(HardwareSupporter, AvxNeedsOsxsaveAndBothStateBits) {
    constexpr std::uint32_t kOsxsave = 1u << 27, kAvx = 1u << 28;
    int reads = 0;
    // Builds a fake XCR0 reader that counts its calls, so the test can see when the register is
    // read.
    auto xcr0 = [&reads](std::uint64_t value) {
        return [&reads, value] {
            ++reads;
            return value;
        };
    };
    EXPECT_TRUE(AvxUsable(kOsxsave | kAvx, xcr0(7)));
    EXPECT_FALSE(AvxUsable(kAvx, xcr0(7)));      // no OSXSAVE: XCR0 is not even read
    EXPECT_FALSE(AvxUsable(kOsxsave, xcr0(7)));  // no AVX
    // One read after three calls: both refusals came before the reader was used. On a processor
    // without OSXSAVE, reading XCR0 would fault.
    EXPECT_EQ(reads, 1);
    // Bit 1 of XCR0 is SSE state and bit 2 AVX state. 7 has both, 3 lacks bit 2 and 5 lacks bit 1.
    EXPECT_FALSE(AvxUsable(kOsxsave | kAvx, xcr0(3)));  // SSE state only
    EXPECT_FALSE(AvxUsable(kOsxsave | kAvx, xcr0(5)));  // AVX state without SSE state
}

TEST(HardwareSupporter, ReportsThisProcessor) {
    const HardwareSupporter hw;
#if defined(__x86_64__)
    // SSE2 is the x86-64 baseline.
    EXPECT_TRUE(hw.HasMMX());
    EXPECT_TRUE(hw.HasSSE());
    EXPECT_TRUE(hw.HasSSE2());
    EXPECT_EQ(hw.HasSSE41(), __builtin_cpu_supports("sse4.1") != 0);
    EXPECT_EQ(hw.HasAVX(), __builtin_cpu_supports("avx") != 0);
#endif
    HardwareSupporter copy;
    // Assigning over a finished object must carry the answers across.
    copy = hw;
    EXPECT_EQ(copy.HasSSE42(), hw.HasSSE42());
    EXPECT_EQ(copy.HasAES(), hw.HasAES());
}

}  // namespace
