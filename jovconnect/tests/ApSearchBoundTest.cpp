// A printer that claims more access points than any scan holds and then
// stops answering: the searches ask for at most kMaxApSearch entries.
#include <gtest/gtest.h>

#include "CommandProcedures.h"
#include "ScriptedConnection.h"

using namespace Jov::Connect;
using jovconnect_test::ScriptedConnection;

namespace {

TEST(WifiProcedures, SearchesAskForAtMostTheSearchLimit) {
    for (const char* count : {"F190 OK S10011001", "F190 OK S2147483647"}) {
        {
            ScriptedConnection connection({count});
            CommandProcedures procedures(&connection, [](int, int) {});
            std::string c, s;
            EXPECT_FALSE(procedures.GetApAttribute("Lab Net", c, s));
            // The count, then three attempts per entry without a reply.
            EXPECT_EQ(connection.sent.size(), 1u + 3u * kMaxApSearch) << count;
        }
        {
            ScriptedConnection connection({count});
            CommandProcedures procedures(&connection, [](int, int) {});
            EXPECT_TRUE(procedures.GetApList().empty());
            EXPECT_EQ(connection.sent.size(), 1u + 3u * kMaxApSearch) << count;
        }
    }
}

}  // namespace
