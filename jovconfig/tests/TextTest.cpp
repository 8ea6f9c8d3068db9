/*
 * Widen followed by Narrow returns the bytes 1 to 255 unchanged, while U+0141 is cut to 0x41.
 */
#include "Text.h"

#include <gtest/gtest.h>

namespace JovConfig::text {
namespace {

TEST(Text, WidenAndNarrowRoundTripEveryByte) {
    std::string bytes;
    for (int i = 1; i < 256; ++i) bytes.push_back(static_cast<char>(i));
    EXPECT_EQ(Narrow(Widen(bytes)), bytes);
    EXPECT_EQ(Narrow(u"\u0141"), std::string("\x41"));  // low 8 bits
}

}  // namespace
}  // namespace JovConfig::text
