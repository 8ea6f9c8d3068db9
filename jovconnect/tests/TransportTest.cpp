// The transports over real channels: a TCP peer on 127.0.0.1 and a
// pseudo-terminal standing in for the USB printer-class node.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "Transport.h"

using namespace Jov::Connect;

namespace {

/// Accepts one connection on 127.0.0.1 and sends the given bytes after the
/// first request arrives.
class OnePeer {
  public:
    explicit OnePeer(std::string reply) : reply_(std::move(reply)) {
        listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof a;
        ::bind(listen_, reinterpret_cast<sockaddr*>(&a), length);
        ::listen(listen_, 1);
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &length);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] {
            const int fd = ::accept(listen_, nullptr, nullptr);
            char buffer[256];
            if (::recv(fd, buffer, sizeof buffer, 0) > 0)
                (void)!::send(fd, reply_.data(), reply_.size(), MSG_NOSIGNAL);
            ::shutdown(fd, SHUT_WR);
            char rest;
            while (::recv(fd, &rest, 1, 0) > 0) {
            }
            ::close(fd);
        });
    }
    ~OnePeer() {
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

TEST(TcpTransport, ReadsLineByLineAndKeepsWhatFollows) {
    {
        OnePeer peer("F101 OK V:1\r\nF102 OK S0\nF103 OK");
        auto t = TcpTransport::Open("127.0.0.1", peer.Port(), 1000, 1000);
        ASSERT_NE(t, nullptr);
        ASSERT_TRUE(t->Write("F101\r\n", 6));
        EXPECT_EQ(t->ReadReply(), "F101 OK V:1\r\n");
        EXPECT_EQ(t->ReadReply(), "F102 OK S0\n");
        // The peer closed after a reply without its line end.
        EXPECT_EQ(t->ReadReply(), "F103 OK");
        EXPECT_EQ(t->ReadReply(), "");
    }
    EXPECT_EQ(TcpTransport::Open("not an address", 1, 100, 100), nullptr);
}

TEST(TcpTransport, RefusedConnectionGivesNone) {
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

TEST(UsbTransport, OneReadOfAtMost512BytesEndingAtNul) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const std::string node = ::ptsname(master);
    const int slave = ::open(node.c_str(), O_RDWR | O_NOCTTY);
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

    const std::string reply("F197 OK Lab\0junk", 16);
    ASSERT_EQ(::write(master, reply.data(), reply.size()), 16);
    EXPECT_EQ(t->ReadReply(), "F197 OK Lab");

    const std::string longReply(700, 'x');
    ASSERT_EQ(::write(master, longReply.data(), longReply.size()), 700);
    EXPECT_EQ(t->ReadReply().size(), 512u);
    EXPECT_EQ(t->ReadReply().size(), 188u);
    EXPECT_EQ(UsbTransport::Open("/nonexistent/lp0", 100), nullptr);
    t.reset();
    ::close(slave);
    ::close(master);
}

}  // namespace
