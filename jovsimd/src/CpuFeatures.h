#pragma once
// Decoding of the processor identification words into the flag words of
// HardwareSupporter, kept apart from the CPUID reads so that it can be tested
// with any register values.
#include <cstdint>

namespace jovsimd {

/// Standard flag word from CPUID leaf 1 ECX and EDX.
std::uint16_t DecodeStandardFlags(std::uint32_t ecx, std::uint32_t edx);
/// Extended flag word from CPUID leaf 0x80000001 ECX and EDX.
std::uint16_t DecodeExtendedFlags(std::uint32_t ecx, std::uint32_t edx);
/// AVX usable: leaf 1 ECX reports OSXSAVE (bit 27) and AVX (bit 28), and XCR0
/// has the SSE and AVX state bits (1 and 2). xcr0 is only asked for when both
/// ECX bits are set.
template <typename ReadXcr0>
bool AvxUsable(std::uint32_t ecx, ReadXcr0 readXcr0) {
    constexpr std::uint32_t kOsxsave = 1u << 27, kAvx = 1u << 28;
    if ((ecx & (kOsxsave | kAvx)) != (kOsxsave | kAvx)) return false;
    return (readXcr0() & 6u) == 6u;
}

/// CPUID through the compiler's intrinsic; all zero on processors without it.
struct CpuidRegisters {
    std::uint32_t eax, ebx, ecx, edx;
};
CpuidRegisters Cpuid(std::uint32_t leaf);
/// XGETBV with ECX = 0; only valid when OSXSAVE is reported.
std::uint64_t ReadXcr0();

}  // namespace jovsimd
