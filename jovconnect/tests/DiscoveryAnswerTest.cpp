// The reader of discovery answers.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "Discovery.h"

namespace {

// Checks that AnswerPort reads a printer's port from a discovery datagram, falls back to the given
// 8899 when none is named, and gives no port for a text that does not begin with F195.
struct AnswerCase {
    std::string datagram;
    std::optional<unsigned short> port;
};

class DiscoveryAnswer : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(DiscoveryAnswer, GivesTheNamedPortOrTheDefault) {
    EXPECT_EQ(Jov::Connect::AnswerPort(GetParam().datagram, 8899), GetParam().port)
        << GetParam().datagram;
}

// A port counts from 1 to 65535 and the last one wins, so "P:7 P:9" gives 9. A NUL ends the
// datagram's text, which hides P:40001.
INSTANTIATE_TEST_SUITE_P(Cases, DiscoveryAnswer,
                         ::testing::Values(AnswerCase{"F195 OK P:40001 S:SN0001\n", 40001},
                                           AnswerCase{"F195 OK S:SN0001\n", 8899},
                                           AnswerCase{"F195", 8899},
                                           AnswerCase{"F195 P:0 P:65536 P:-3 P:x\n", 8899},
                                           AnswerCase{"F195 P:7 P:9\n", 9},
                                           AnswerCase{std::string("F195 OK\0P:40001", 15), 8899},
                                           AnswerCase{"F19", std::nullopt},
                                           AnswerCase{"F102 OK P:1", std::nullopt},
                                           AnswerCase{"", std::nullopt}));

}  // namespace
