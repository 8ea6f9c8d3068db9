#include "IsolatedConversion.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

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

/// Reads exactly size bytes; false at an early end or an error.
bool ReadAll(int fd, void* data, std::size_t size) {
    char* p = static_cast<char*>(data);
    while (size > 0) {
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

/// Reads the child's reply; empty unless it is complete.
std::vector<float> ReadReply(int fd) {
    std::uint64_t count = 0;
    if (!ReadAll(fd, &count, sizeof count) || count % 9 != 0 || count > kMaxFloats) return {};
    std::vector<float> soup;
    // Grow with what arrives rather than trusting the count for one allocation.
    constexpr std::size_t kChunk = 1u << 20;
    while (soup.size() < count) {
        const std::size_t take =
            static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, count - soup.size()));
        const std::size_t at = soup.size();
        soup.resize(at + take);
        if (!ReadAll(fd, soup.data() + at, take * sizeof(float))) return {};
    }
    std::uint64_t marker = 0;
    if (!ReadAll(fd, &marker, sizeof marker) || marker != kEndMarker) return {};
    return soup;
}

}  // namespace

std::vector<float> IsolatedConversion::Run(const std::string& path, CadFormat format) {
    try {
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
        try {
            soup = ReadReply(fds[0]);
        } catch (...) {
            soup.clear();
        }
        ::close(fds[0]);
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
