#pragma once
// Which SIMD instruction sets the processor offers.
#include <cstdint>

#include "platform/Export.h"

/// Reads the processor identification once, when built, and answers yes-or-no
/// queries afterwards. On a processor without CPUID every answer is false.
class JOV_EXPORT HardwareSupporter {
  public:
    HardwareSupporter();
    ~HardwareSupporter();
    HardwareSupporter& operator=(const HardwareSupporter& other);

    bool HasMMX() const;
    bool HasSSE() const;
    bool HasSSE2() const;
    bool HasSSE3() const;
    bool HasSSSE3() const;
    bool HasSSE41() const;
    bool HasSSE42() const;
    bool HasAES() const;
    /// Asks afresh on each call: AVX is reported and the operating system saves
    /// the SSE and AVX register state (XCR0 bits 1 and 2).
    bool HasAVX() const;

  private:
    void InitParam();

    std::uint16_t standard_;  // bit per feature of CPUID leaf 1
    std::uint16_t extended_;  // bit per feature of CPUID leaf 0x80000001
};
