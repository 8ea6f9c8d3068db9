/*
 * Asks the processor at construction which instruction sets it reports and keeps the answers as
 * two compact flag words. Raw register bits pass through the tables into fixed flag positions, and
 * the query methods test those of the standard word. AVX is the exception: it is checked afresh on
 * each call, because the operating system must also have enabled its state. Off x86 the words stay
 * zero and the queries answer false.
 */
#include "jovsimd/HardwareSupporter.h"

#include <cstddef>

#include "CpuFeatures.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#define JOVSIMD_X86 1
#else
#define JOVSIMD_X86 0
#endif

namespace jovsimd {
namespace {

struct FlagBit {
    int flag;      // bit in the flag word
    bool fromEcx;  // else EDX
    int cpuBit;    // bit in the register
};

// Standard word: leaf 1.
constexpr FlagBit kStandardBits[] = {
    {0, false, 23},  // MMX
    {1, false, 25},  // SSE
    {2, false, 26},  // SSE2
    {3, true, 0},    // SSE3
    {4, true, 9},    // SSSE3
    {5, true, 19},   // SSE4.1
    {6, true, 20},   // SSE4.2
    {7, true, 25},   // AES
    {8, true, 28},   // AVX
};

// Extended word: leaf 0x80000001.
constexpr FlagBit kExtendedBits[] = {
    {0, false, 22},  // MMX extensions
    {1, false, 31},  // 3DNow!
    {2, false, 30},  // 3DNow! extensions
    {3, true, 6},    // SSE4a
    {4, true, 11},   // XOP
};

// With only EDX bit 26 set, the standard table matches its entry for flag 2 and the word becomes
// 4. Flag positions must stay below 16 to fit the word.
template <std::size_t N>
std::uint16_t Decode(const FlagBit (&table)[N], std::uint32_t ecx, std::uint32_t edx) {
    std::uint16_t word = 0;
    for (const FlagBit& b : table) {
        const std::uint32_t reg = b.fromEcx ? ecx : edx;
        if (reg >> b.cpuBit & 1u) word = static_cast<std::uint16_t>(word | 1u << b.flag);
    }
    return word;
}

}  // namespace

std::uint16_t DecodeStandardFlags(std::uint32_t ecx, std::uint32_t edx) {
    return Decode(kStandardBits, ecx, edx);
}

std::uint16_t DecodeExtendedFlags(std::uint32_t ecx, std::uint32_t edx) {
    return Decode(kExtendedBits, ecx, edx);
}

CpuidRegisters Cpuid(std::uint32_t leaf) {
    CpuidRegisters r{0, 0, 0, 0};
#if JOVSIMD_X86
    __cpuid(leaf, r.eax, r.ebx, r.ecx, r.edx);
#else
    (void)leaf;
#endif
    return r;
}

std::uint64_t ReadXcr0() {
#if JOVSIMD_X86
    // The instruction returns the low half in EAX and the high half in EDX; ECX 0 selects XCR0.
    std::uint32_t lo, hi;
    // xgetbv by its encoding, so no -mxsave is needed.
    __asm__ volatile(".byte 0x0f, 0x01, 0xd0" : "=a"(lo), "=d"(hi) : "c"(0));
    return static_cast<std::uint64_t>(hi) << 32 | lo;
#else
    return 0;
#endif
}

}  // namespace jovsimd

HardwareSupporter::HardwareSupporter() : standard_(0), extended_(0) {
    InitParam();
}

HardwareSupporter::~HardwareSupporter() = default;

HardwareSupporter& HardwareSupporter::operator=(const HardwareSupporter& other) = default;

void HardwareSupporter::InitParam() {
#if JOVSIMD_X86
    using namespace jovsimd;
    std::uint32_t ecx = 0, edx = 0;
    // Leaf 0 returns the highest basic leaf, so leaf 1 is read only where it exists; otherwise the
    // zeros decode to no flags.
    if (Cpuid(0).eax >= 1) {
        const CpuidRegisters leaf1 = Cpuid(1);
        ecx = leaf1.ecx;
        edx = leaf1.edx;
    }
    standard_ = DecodeStandardFlags(ecx, edx);
    // The extended range reports its own highest leaf; if that is below 0x80000001, extended_
    // keeps the constructor's 0.
    if (Cpuid(0x80000000u).eax >= 0x80000001u) {
        const CpuidRegisters ext = Cpuid(0x80000001u);
        extended_ = DecodeExtendedFlags(ext.ecx, ext.edx);
    }
#endif
}

// The shift counts here and below are the flag column of kStandardBits; the two must change
// together.
bool HardwareSupporter::HasMMX() const {
    return standard_ >> 0 & 1;
}
bool HardwareSupporter::HasSSE() const {
    return standard_ >> 1 & 1;
}
bool HardwareSupporter::HasSSE2() const {
    return standard_ >> 2 & 1;
}
bool HardwareSupporter::HasSSE3() const {
    return standard_ >> 3 & 1;
}
bool HardwareSupporter::HasSSSE3() const {
    return standard_ >> 4 & 1;
}
bool HardwareSupporter::HasSSE41() const {
    return standard_ >> 5 & 1;
}
bool HardwareSupporter::HasSSE42() const {
    return standard_ >> 6 & 1;
}
bool HardwareSupporter::HasAES() const {
    return standard_ >> 7 & 1;
}

bool HardwareSupporter::HasAVX() const {
#if JOVSIMD_X86
    // ReadXcr0 is passed uncalled, since XGETBV raises an invalid-opcode fault where OSXSAVE is
    // off.
    return jovsimd::AvxUsable(jovsimd::Cpuid(1).ecx, jovsimd::ReadXcr0);
#else
    return false;
#endif
}
