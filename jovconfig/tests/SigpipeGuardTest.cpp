#include "SigpipeGuard.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

namespace JovConfig {
namespace {

bool SigpipePending() {
    sigset_t pending;
    sigemptyset(&pending);
    sigpending(&pending);
    return sigismember(&pending, SIGPIPE) == 1;
}

TEST(SigpipeGuard, WritesToAClosedPeerFailWithoutTheSignal) {
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    close(fds[1]);
    {
        const SigpipeGuard guard;
        for (int i = 0; i < 2; ++i) {
            // Without the guard the default action would end this program.
            EXPECT_EQ(write(fds[0], "x", 1), -1);
            EXPECT_EQ(errno, EPIPE);
        }
    }
    EXPECT_FALSE(SigpipePending());
    close(fds[0]);
    // The signal mask is as it was.
    sigset_t mask;
    pthread_sigmask(SIG_SETMASK, nullptr, &mask);
    EXPECT_EQ(sigismember(&mask, SIGPIPE), 0);
}

}  // namespace
}  // namespace JovConfig
