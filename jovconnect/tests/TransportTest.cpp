// The transports over real channels: a TCP peer on 127.0.0.1 and a
// pseudo-terminal standing in for the USB printer-class node.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "ConnectingFramework.h"
#include "Connection.h"
#include "Transport.h"
#include "testing/BoundedWait.h"
#include "testing/TimeScale.h"

using namespace Jov::Connect;

namespace {

/// A listening socket on 127.0.0.1 at a free port, which goes to port.
int ListenOnLoopback(unsigned short& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed port asks the kernel for any free one, so tests running side by side don't
    // collide. After the bind, getsockname overwrites the address with the port really chosen.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), length);
    ::listen(fd, 1);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
    // The port stands in the address in network byte order, while the transport's Open is handed a
    // plain number.
    port = ntohs(a.sin_port);
    return fd;
}

/// Accepts one connection on 127.0.0.1 and sends the given bytes after the
/// first request arrives.
class OnePeer {
  public:
    explicit OnePeer(std::string reply) : reply_(std::move(reply)) {
        // The socket listens before the thread starts, so Port() is valid once the constructor
        // returns, and a client that connects before the accept waits in the backlog.
        listen_ = ListenOnLoopback(port_);
        thread_ = std::thread([this] {
            const int fd = ::accept(listen_, nullptr, nullptr);
            char buffer[256];
            // One recv of up to 256 bytes counts as the request, whatever its line ends.
            // MSG_NOSIGNAL makes a send to a closed client fail instead of ending the test process
            // with SIGPIPE.
            if (::recv(fd, buffer, sizeof buffer, 0) > 0)
                (void)!::send(fd, reply_.data(), reply_.size(), MSG_NOSIGNAL);
            ::shutdown(fd, SHUT_WR);
            // The shutdown ends the stream for the client, but the socket is read on until the
            // client closes. Closing with unread bytes could reset the connection and lose a reply
            // still under way.
            char rest;
            while (::recv(fd, &rest, 1, 0) > 0) {
            }
            ::close(fd);
        });
    }
    ~OnePeer() {
        // The thread ends after a client has connected and closed, so tests declare the transport
        // after the peer: it is destroyed first, and this join can return.
        thread_.join();
        ::close(listen_);
    }
    unsigned short Port() const { return port_; }

  private:
    std::string reply_;
    int listen_;
    unsigned short port_ = 0;
    std::thread thread_;
};

/// Accepts one connection on 127.0.0.1 and answers each request line with
/// the next scripted bytes (nothing once the script is used up).
class ScriptPeer {
  public:
    explicit ScriptPeer(std::vector<std::string> answers) : answers_(std::move(answers)) {
        listen_ = ListenOnLoopback(port_);
        thread_ = std::thread([this] {
            const int fd = ::accept(listen_, nullptr, nullptr);
            std::size_t next = 0;
            char c;
            // Reading byte by byte counts requests by line feed, however TCP splits or joins them:
            // "F101\r\nF102\r\n" in one segment takes two answers.
            while (::recv(fd, &c, 1, 0) > 0) {
                // With the script used up the peer stays connected and silent, so the client meets
                // its time-out, not an end of stream.
                if (c != '\n' || next >= answers_.size()) continue;
                const std::string& a = answers_[next++];
                (void)!::send(fd, a.data(), a.size(), MSG_NOSIGNAL);
            }
            ::close(fd);
        });
    }
    ~ScriptPeer() {
        thread_.join();
        ::close(listen_);
    }
    unsigned short Port() const { return port_; }

  private:
    std::vector<std::string> answers_;
    int listen_;
    unsigned short port_ = 0;
    std::thread thread_;
};

/// Waits until the peer's bytes have arrived.
void Settle() {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

TEST(TcpTransport, ALineOverTheLimitReadsAsNoReplyAndIsDroppedToItsLineFeed) {
    const struct {
        const char* name;
        std::size_t length;
        bool restLater;  // the rest of the long line comes with the next answer
    } cases[] = {
        {"just over", kMaxReplyLine + 1, false},
        {"far over", 3 * kMaxReplyLine, false},
        {"rest in the next read", 2 * kMaxReplyLine, true},
    };
    for (const auto& c : cases) {
        const std::string line(c.length, 'x');
        // With restLater the first answer is the limit plus 10 bytes and no line feed. The
        // remaining kMaxReplyLine - 10 bytes and the line feed open the second answer, ahead of
        // the F102 reply.
        const std::string head = c.restLater ? line.substr(0, kMaxReplyLine + 10) : line + "\n";
        const std::string rest = c.restLater ? line.substr(kMaxReplyLine + 10) + "\n" : "";
        ScriptPeer peer({head, rest + "F102 OK S0\n"});
        auto t = TcpTransport::Open("127.0.0.1", peer.Port(), 1000, 300);
        ASSERT_NE(t, nullptr) << c.name;
        ASSERT_TRUE(t->Write("F101\r\n", 6));
        EXPECT_EQ(t->ReadReply(), "") << c.name;
        ASSERT_TRUE(t->Write("F102\r\n", 6));
        // In the last case the transport must remember across calls that it is inside a dropped
        // line; otherwise the leftover x's would be returned as the reply to F102.
        EXPECT_EQ(t->ReadReply(), "F102 OK S0\n") << c.name;
    }
}

TEST(TcpTransport, DiscardDropsAnAnswerThatArrivedBeforeTheRequest) {
    // The first request is answered twice, as a late answer and the answer
    // to its resend arrive.
    ScriptPeer peer({"F101 OK A\nF101 OK B\n", "F102 OK C\n"});
    auto t = TcpTransport::Open("127.0.0.1", peer.Port(), 1000, 300);
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(t->Write("F101\r\n", 6));
    // Both answers come in one send, but a read returns one line. The second waits in the
    // transport or in the socket, and DiscardPending has to clear it from either place.
    EXPECT_EQ(t->ReadReply(), "F101 OK A\n");
    Settle();
    t->DiscardPending();
    ASSERT_TRUE(t->Write("F102\r\n", 6));
    EXPECT_EQ(t->ReadReply(), "F102 OK C\n");
}

/// Records pauses instead of sleeping.
class NoClock : public Jov::Connect::Clock {
  public:
    void Sleep(std::chrono::milliseconds) override {}
};

TEST(Connection, ARequestDropsEarlierAnswersAReceiveKeepsThem) {
    ScriptPeer peer({"F101 OK A\nF101 OK B\n", "F102 OK C\nF102 OK D\n"});
    NoClock clock;
    // The clock is declared before the connection that uses it, so it outlives it.
    Connection connection(TcpTransport::Open("127.0.0.1", peer.Port(), 1000, 300), clock);
    EXPECT_EQ(connection.Execute("F101\r\n"), "F101 OK A");
    Settle();
    // "F101 OK B" is pending here, and Execute has to drop it before writing. The results also
    // lack the line feed that the transport's own ReadReply keeps.
    EXPECT_EQ(connection.Execute("F102\r\n"), "F102 OK C");
    Settle();
    EXPECT_EQ(connection.Receive(), "F102 OK D");
}

TEST(TcpTransport, ReadsLineByLineAndKeepsWhatFollows) {
    {
        // Three replies arrive in one send, the last cut off without a line end, so the later
        // reads must be served from what the first one left over.
        OnePeer peer("F101 OK V:1\r\nF102 OK S0\nF103 OK");
        auto t = TcpTransport::Open("127.0.0.1", peer.Port(), 1000, 1000);
        ASSERT_NE(t, nullptr);
        ASSERT_TRUE(t->Write("F101\r\n", 6));
        EXPECT_EQ(t->ReadReply(), "F101 OK V:1\r\n");
        EXPECT_EQ(t->ReadReply(), "F102 OK S0\n");
        // The peer closed after a reply without its line end.
        EXPECT_EQ(t->ReadReply(), "F103 OK");
        // At the end of the stream with nothing left over, a read gives the empty text, just as
        // for a missing reply.
        EXPECT_EQ(t->ReadReply(), "");
    }
    EXPECT_EQ(TcpTransport::Open("not an address", 1, 100, 100), nullptr);
}

TEST(TcpTransport, RefusedConnectionGivesNone) {
    // Binding and closing again yields a port number that was free a moment ago, which makes a
    // refusal likelier than a fixed number would.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), length);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
    ::close(fd);  // nothing listens on that port now
    EXPECT_EQ(TcpTransport::Open("127.0.0.1", ntohs(a.sin_port), 500, 500), nullptr);
}

// A peer that keeps sending bytes without a line end: the read ends at its
// time-out, not when the peer stops.
TEST(TcpTransport, AFloodWithoutLineEndEndsTheReadAtItsTimeOut) {
    unsigned short port = 0;
    const int listenFd = ListenOnLoopback(port);
    std::atomic<bool> stop{false};
    std::thread flood([&] {
        const int fd = ::accept(listenFd, nullptr, nullptr);
        const std::string bytes(1024, 'x');
        // Should the read ignore its time-out, the flood still stops after 8 seconds and closes,
        // so the test fails on its bound instead of hanging.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(8);
        while (!stop && std::chrono::steady_clock::now() < end) {
            if (::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) <= 0) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ::close(fd);
    });
    auto t = TcpTransport::Open("127.0.0.1", port, 1000, 500);
    ASSERT_NE(t, nullptr);
    const auto start = std::chrono::steady_clock::now();
    (void)t->ReadReply();
    // Taken before the flood thread is stopped and joined, so that its ending does not count
    // towards the read.
    const auto took = std::chrono::steady_clock::now() - start;
    stop = true;
    jov::testing::JoinWithin(flood, std::chrono::seconds(60), "the thread flood");
    ::close(listenFd);
    EXPECT_LT(took, std::chrono::milliseconds(jov::testing::BoundMs(1000, 500)));
}

TEST(UsbTransport, OneReadOfAtMost512BytesEndingAtNul) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const std::string node = ::ptsname(master);
    const int slave = ::open(node.c_str(), O_RDWR | O_NOCTTY);
    // Raw mode keeps the terminal layer from echoing, translating "\r\n" or holding bytes back
    // until a line feed, so both ends see exactly the bytes written.
    termios raw{};
    ::tcgetattr(slave, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(slave, TCSANOW, &raw);

    auto t = UsbTransport::Open(node, 1000);
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(t->Write("F197\r\n", 6));
    char request[16] = {};
    EXPECT_EQ(::read(master, request, sizeof request), 6);
    EXPECT_STREQ(request, "F197\r\n");

    // The explicit length keeps the bytes behind the NUL: 11 of text, the NUL and 4 of "junk" make
    // 16.
    const std::string reply("F197 OK Lab\0junk", 16);
    ASSERT_EQ(::write(master, reply.data(), reply.size()), 16);
    EXPECT_EQ(t->ReadReply(), "F197 OK Lab");

    const std::string longReply(700, 'x');
    ASSERT_EQ(::write(master, longReply.data(), longReply.size()), 700);
    EXPECT_EQ(t->ReadReply().size(), 512u);
    // 700 bytes split into 512 and 188. The exact remainder also shows that "junk" was consumed
    // with the previous reply.
    EXPECT_EQ(t->ReadReply().size(), 188u);

    // The rest of a reply over 512 bytes belongs to no later request.
    ASSERT_EQ(::write(master, longReply.data(), longReply.size()), 700);
    EXPECT_EQ(t->ReadReply().size(), 512u);
    // Gives the remaining 188 bytes time to reach the slave side, since a discard can drop only
    // what has arrived.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    t->DiscardPending();
    ASSERT_EQ(::write(master, "F102 OK S0", 10), 10);
    EXPECT_EQ(t->ReadReply(), "F102 OK S0");
    EXPECT_EQ(UsbTransport::Open("/nonexistent/lp0", 100), nullptr);
    t.reset();
    ::close(slave);
    ::close(master);
}

}  // namespace

namespace {

// 36000 serves as both cap and fallback: "36001" is cut to it, while "0" and "soon" are unusable
// and give it too.
TEST(ConnectSettings, TheReplyTimeOutFromTheEnvironmentIsAtMostTheProtocols) {
    const struct {
        const char* value;
        int expected;
    } cases[] = {{"500", 500},       {"36000", 36000}, {"36001", 36000},
                 {"3600000", 36000}, {"0", 36000},     {"soon", 36000}};
    for (const auto& c : cases) {
        ::setenv("JOV_CONNECT_READ_TIMEOUT_MS", c.value, 1);
        EXPECT_EQ(Jov::Connect::ConnectSettings::FromEnvironment().readTimeoutMs, c.expected)
            << c.value;
    }
    ::unsetenv("JOV_CONNECT_READ_TIMEOUT_MS");
    EXPECT_EQ(Jov::Connect::ConnectSettings::FromEnvironment().discoveryPort, 6013);
}

}  // namespace
