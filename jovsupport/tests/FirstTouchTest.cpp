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
        bool roomWritten;  // the room held elements before
    };
    // Small and huge-page sized room, after no, a few and many elements,
    // fresh or in memory already.
    for (const Case c : {Case{0, 100, false}, Case{0, 8u << 20, false}, Case{1000, 8u << 20, false},
                         Case{3u << 20, 8u << 20, false}, Case{5u << 20, 1000, false},
                         Case{1000, 8u << 20, true}}) {
        std::vector<std::int32_t> v;
        if (c.roomWritten) {
            v.assign(c.reserved, -1);
            v.resize(c.held);
        }
        v.resize(c.held);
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
