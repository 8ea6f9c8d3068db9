/*
 * Checks row by row that HugePageMallocTunables returns a tunables string with huge pages switched
 * on when madvise is the mode in force and the user has not set that tunable, and nothing
 * otherwise.
 */
#include "Common/HugePageMalloc.h"

#include <gtest/gtest.h>

namespace {

struct TunablesCase {
    const char* name;
    // The mode in force is the word in square brackets.
    const char* modes;
    const char* current;
    // An empty optional means there is nothing to set; text already in current must be kept in
    // front of the addition.
    std::optional<std::string> expected;
};

TEST(HugePageMalloc, AsksForHugePagesOnlyWhereTheKernelWaitsToBeAsked) {
    const TunablesCase cases[] = {
        {"madvise, nothing set", "always [madvise] never\n", nullptr, "glibc.malloc.hugetlb=1"},
        {"madvise, empty value", "always [madvise] never\n", "", "glibc.malloc.hugetlb=1"},
        {"madvise, other tunables kept", "always [madvise] never\n", "glibc.malloc.arena_max=2",
         "glibc.malloc.arena_max=2:glibc.malloc.hugetlb=1"},
        {"the user's own choice stands", "always [madvise] never\n", "glibc.malloc.hugetlb=0",
         std::nullopt},
        {"always: every block gets them anyway", "[always] madvise never\n", nullptr, std::nullopt},
        {"never: asking gives nothing", "always madvise [never]\n", nullptr, std::nullopt},
        {"no such file", "", nullptr, std::nullopt},
    };
    for (const TunablesCase& c : cases)
        EXPECT_EQ(HugePageMallocTunables(c.modes, c.current), c.expected) << c.name;
}

}  // namespace
