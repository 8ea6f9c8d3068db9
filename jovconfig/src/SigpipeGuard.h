#pragma once
// Keeps SIGPIPE from ending the host program while this thread writes to a
// socket. TLS writes go through OpenSSL, which cannot pass MSG_NOSIGNAL, so a
// peer that has reset the connection would raise the signal. The guard
// blocks it on the calling thread and, on leaving, takes back a SIGPIPE that
// arose meanwhile (one that was pending before is left alone).
#include <pthread.h>
#include <signal.h>

#include <cerrno>

namespace JovConfig {

class SigpipeGuard {
  public:
    SigpipeGuard() {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        wasPending_ = IsPending();
        blocked_ = pthread_sigmask(SIG_BLOCK, &pipe_, &previous_) == 0;
    }
    ~SigpipeGuard() {
        if (!blocked_) return;
        if (!wasPending_ && IsPending()) {
            const int savedErrno = errno;
            timespec now{0, 0};
            while (sigtimedwait(&pipe_, nullptr, &now) < 0 && errno == EINTR) {
            }
            errno = savedErrno;
        }
        pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }
    SigpipeGuard(const SigpipeGuard&) = delete;
    SigpipeGuard& operator=(const SigpipeGuard&) = delete;

  private:
    bool IsPending() const {
        sigset_t pending;
        sigemptyset(&pending);
        return sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
    }

    sigset_t pipe_;
    sigset_t previous_;
    bool wasPending_ = false;
    bool blocked_ = false;
};

}  // namespace JovConfig
