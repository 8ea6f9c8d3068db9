/*
 * Gives tests a small tmpfs of their own on a fresh temporary folder, so that a full or read-only
 * disk can be produced for real. Make mounts it and hands over the owning object, whose destructor
 * unmounts and removes the folder. In between, Fill and Unfill use up and give back space through
 * one filler file, and SetReadOnly remounts in place.
 */
#include "testing/SmallMount.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

namespace jov::testing {
namespace {

constexpr const char* kFiller = ".filler";

}  // namespace

std::unique_ptr<SmallMount> SmallMount::Make(std::uint64_t bytes, std::string* whyNot,
                                             const std::string& prefix) {
    // mkdtemp replaces the six X characters in this buffer, so from then on pattern holds the real
    // path.
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) {
        if (whyNot) *whyNot = "cannot make a folder to mount on: " + std::string(strerror(errno));
        return nullptr;
    }
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
    if (::mount("tmpfs", pattern.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
        // The message is built before rmdir, which could overwrite errno.
        if (whyNot) {
            *whyNot = "cannot mount a tmpfs (" + std::string(strerror(errno)) +
                      "): a full or read-only folder needs the right to mount";
        }
        ::rmdir(pattern.c_str());
        return nullptr;
    }
    return std::unique_ptr<SmallMount>(new SmallMount(pattern));
}

SmallMount::~SmallMount() {
    // Writable again first, so that nothing on it is left half-open.
    SetReadOnly(false);
    ::umount2(path_.c_str(), MNT_DETACH);
    // The error_code overload reports failure without throwing, as a destructor must not throw.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::uint64_t SmallMount::FreeBytes() const {
    struct statvfs fs {};
    if (::statvfs(path_.c_str(), &fs) != 0) return 0;
    return std::uint64_t(fs.f_bavail) * fs.f_frsize;
}

bool SmallMount::Fill(std::uint64_t leaveFree) {
    const std::string filler = File(kFiller);
    const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    std::vector<char> block(4096, 'f');
    bool reached = false;
    for (;;) {
        const std::uint64_t free = FreeBytes();
        if (free <= leaveFree) {
            reached = true;
            break;
        }
        // Never asks for more than the surplus: with 4096 bytes free and leaveFree 1000, n is
        // 3096.
        const std::size_t n = std::size_t(std::min<std::uint64_t>(block.size(), free - leaveFree));
        const ssize_t written = ::write(fd, block.data(), n);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            // Running out of space counts as success only when nothing was to be left free.
            reached = leaveFree == 0 && errno == ENOSPC;
            break;
        }
    }
    ::close(fd);
    return reached;
}

void SmallMount::Unfill() {
    ::unlink(File(kFiller).c_str());
}

bool SmallMount::SetReadOnly(bool readOnly) {
    // A remount replaces the mount flags, so nosuid and nodev are repeated here or they would be
    // dropped.
    const unsigned long flags = MS_REMOUNT | MS_NOSUID | MS_NODEV | (readOnly ? MS_RDONLY : 0);
    return ::mount("tmpfs", path_.c_str(), "tmpfs", flags, nullptr) == 0;
}

}  // namespace jov::testing
