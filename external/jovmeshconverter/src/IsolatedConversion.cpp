#include "IsolatedConversion.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/DebugOutput.h"

namespace jovmeshconverter {
namespace {

// The child writes: the float count (uint64), the floats, then this marker.
// Only a reply with all three is taken.
constexpr std::uint64_t kEndMarker = 0x6a6f766d63767421ull;
// 9 floats for each of at most 2^32 - 1 triangles.
constexpr std::uint64_t kMaxFloats = 9ull * 0xFFFFFFFFull;

bool WriteAll(int fd, const void* data, std::size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = ::write(fd, p, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        p += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

using Clock = std::chrono::steady_clock;

/// Reads exactly size bytes before the deadline; false at an early end, an
/// error or the deadline (timedOut is set then).
bool ReadAll(int fd, void* data, std::size_t size, Clock::time_point deadline, bool& timedOut) {
    char* p = static_cast<char*>(data);
    while (size > 0) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            timedOut = true;
            return false;
        }
        pollfd poller{fd, POLLIN, 0};
        const int ready = ::poll(&poller, 1, static_cast<int>(std::min<long long>(left, 60000)));
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) return false;
        if (ready == 0) continue;
        const ssize_t got = ::read(fd, p, size);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        p += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

[[noreturn]] void RunChild(int fd, const std::string& path, CadFormat format) {
    // A crash must end the child quietly, whatever handlers the program set.
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) ::signal(sig, SIG_DFL);
    ::signal(SIGPIPE, SIG_IGN);
    bool ok = false;
    try {
        const std::vector<float> soup = CadFileConverter::Convert(path, format);
        const std::uint64_t count = soup.size();
        ok = WriteAll(fd, &count, sizeof count) &&
             WriteAll(fd, soup.data(), soup.size() * sizeof(float)) &&
             WriteAll(fd, &kEndMarker, sizeof kEndMarker);
    } catch (...) {
        // Nothing may unwind into the parent's frames, which the child shares.
    }
    // No exit handlers or static destructors of the parent's image run here.
    ::_exit(ok ? 0 : 1);
}

/// Reads the child's reply; empty unless it is complete before the deadline.
std::vector<float> ReadReply(int fd, Clock::time_point deadline, bool& timedOut) {
    std::uint64_t count = 0;
    if (!ReadAll(fd, &count, sizeof count, deadline, timedOut) || count % 9 != 0 ||
        count > kMaxFloats)
        return {};
    std::vector<float> soup;
    // Grow with what arrives rather than trusting the count for one allocation.
    constexpr std::size_t kChunk = 1u << 20;
    while (soup.size() < count) {
        const std::size_t take =
            static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, count - soup.size()));
        const std::size_t at = soup.size();
        soup.resize(at + take);
        if (!ReadAll(fd, soup.data() + at, take * sizeof(float), deadline, timedOut)) return {};
    }
    std::uint64_t marker = 0;
    if (!ReadAll(fd, &marker, sizeof marker, deadline, timedOut) || marker != kEndMarker) return {};
    return soup;
}

}  // namespace

double IsolatedConversion::TimeOutSeconds() {
    const char* text = std::getenv("JOV_MESHCONVERTER_TIMEOUT");
    if (!text || !*text) return kDefaultTimeOutSeconds;
    char* end = nullptr;
    const double seconds = std::strtod(text, &end);
    if (*end != '\0' || !(seconds > 0) || !std::isfinite(seconds)) return kDefaultTimeOutSeconds;
    return seconds;
}

std::vector<float> IsolatedConversion::Run(const std::string& path, CadFormat format) {
    try {
        const double seconds = TimeOutSeconds();
        const Clock::time_point deadline =
            Clock::now() + std::chrono::duration_cast<Clock::duration>(
                               std::chrono::duration<double>(std::min(seconds, 1e9)));
        // The child would write the caller's buffered output a second time.
        std::fflush(nullptr);
        // Where no child can be made (no descriptors, no memory to fork), the
        // conversion runs here rather than not at all.
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return CadFileConverter::Convert(path, format);
        const pid_t child = ::fork();
        if (child < 0) {
            ::close(fds[0]);
            ::close(fds[1]);
            return CadFileConverter::Convert(path, format);
        }
        if (child == 0) {
            ::close(fds[0]);
            RunChild(fds[1], path, format);
        }
        ::close(fds[1]);
        std::vector<float> soup;
        bool timedOut = false;
        try {
            soup = ReadReply(fds[0], deadline, timedOut);
        } catch (...) {
            soup.clear();
        }
        ::close(fds[0]);
        if (timedOut) {
            ::kill(child, SIGKILL);
            jov::platform::DebugOutputF(
                "[QMT] jovmeshconverter: conversion of %s stopped after the time-out of %g s",
                path.c_str(), seconds);
        }
        int status = 0;
        pid_t waited;
        do {
            waited = ::waitpid(child, &status, 0);
        } while (waited < 0 && errno == EINTR);
        // Without the status (children reaped elsewhere) the complete reply,
        // marker included, is proof enough.
        if (waited == child && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) return {};
        return soup;
    } catch (...) {
        return {};
    }
}

}  // namespace jovmeshconverter
