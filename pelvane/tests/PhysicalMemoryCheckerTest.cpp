#include "Common/PhysicalMemoryChecker.h"

#include <gtest/gtest.h>

#include "Common/Devices/ComputerInfo.h"

namespace {

class FixedMemory : public ComputerInfo {
  public:
    explicit FixedMemory(std::uint64_t availableMiB) : available_(availableMiB) {}
    std::uint64_t GetTotalPhysicalMemory() override { return available_ * 2; }
    std::uint64_t GetAvailablePhysicalMemory() override { return available_; }

  private:
    std::uint64_t available_;
};

constexpr std::uint64_t kMiB = 1024 * 1024;

}  // namespace

TEST(PhysicalMemoryChecker, KeepsFiveHundredMebibytesFree) {
    struct Case {
        std::uint64_t requestedBytes;
        std::uint64_t availableMiB;
        bool sufficient;
    };
    // 1000 MiB needs 1000 + 500 = 1500 available, so 1499 fails. One byte short of another MiB
    // still passes, as the request is cut to whole MiB. Even a request of 0 needs the reserve.
    const Case cases[] = {{1000 * kMiB, 1499, false},
                          {1000 * kMiB, 1500, true},
                          {1000 * kMiB, 900, false},
                          {1000 * kMiB + kMiB - 1, 1500, true},
                          // 64-bit counts: 6 GiB is not wrapped to 2 GiB.
                          {6ull * 1024 * kMiB, 3000, false},
                          {6ull * 1024 * kMiB, 6644, true},
                          {0, 0, false}};
    for (const Case& c : cases) {
        FixedMemory memory(c.availableMiB);
        EXPECT_EQ(PhysicalMemoryChecker::IsMemorySufficient(c.requestedBytes, memory), c.sufficient)
            << c.requestedBytes << " bytes, " << c.availableMiB << " MiB";
    }
}

TEST(PhysicalMemoryChecker, SizesAreCountedIn64Bits) {
    // An image takes 4 bytes a pixel, 2560 * 1600 * 4 = 16384000, and a triangle takes 72.
    EXPECT_EQ(PhysicalMemoryChecker::ImageBytes(2560, 1600), 16384000u);
    EXPECT_EQ(PhysicalMemoryChecker::ImageBytes(70000, 70000), 19600000000ull);
    EXPECT_EQ(PhysicalMemoryChecker::TriangleBytes(100000000), 7200000000ull);
    ComputerInfoWin machine;
    EXPECT_GT(machine.GetTotalPhysicalMemory(), 0u);
    EXPECT_LE(machine.GetAvailablePhysicalMemory(), machine.GetTotalPhysicalMemory());
}
