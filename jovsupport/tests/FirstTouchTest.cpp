// Faulting in a vector's room changes nothing the vector holds: its elements
// stay, and what it grows into reads as the vector writes it.
#include "core/FirstTouch.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace JovSupport {
namespace {

TEST(FirstTouch, KeepsTheElementsAndReservesTheRoom) {
    struct Case {
        std::size_t held, reserved;
    };
    // Small and huge-page sized room, after no, a few and many elements.
    for (const Case c : {Case{0, 100}, Case{0, 8u << 20}, Case{1000, 8u << 20},
                         Case{3u << 20, 8u << 20}, Case{5u << 20, 1000}}) {
        std::vector<std::int32_t> v(c.held);
        for (std::size_t i = 0; i < v.size(); ++i) v[i] = static_cast<std::int32_t>(i * 7 + 1);
        ReserveTouched(v, c.reserved);
        ASSERT_EQ(v.size(), c.held);
        ASSERT_GE(v.capacity(), c.reserved);
        for (std::size_t i = 0; i < v.size(); ++i)
            ASSERT_EQ(v[i], static_cast<std::int32_t>(i * 7 + 1)) << i;
        const std::int32_t* const room = v.data();
        v.resize(c.reserved > c.held ? c.reserved : c.held);
        EXPECT_EQ(v.data(), room);
        for (std::size_t i = c.held; i < v.size(); ++i) ASSERT_EQ(v[i], 0) << i;
    }
}

}  // namespace
}  // namespace JovSupport
