#pragma once
// A small file system of a test's own, to fill up or to make read-only: a
// tmpfs mounted on a fresh folder. Mounting needs the right to mount (root
// with CAP_SYS_ADMIN); where it is missing, Make says why and the test skips.
// The mount is lazily detached and its folder removed when the object goes.
#include <cstdint>
#include <memory>
#include <string>

namespace jov::testing {

class SmallMount {
  public:
    /// Mounts a tmpfs of bytes (rounded up to whole pages) on
    /// "<system temp>/<prefix>-XXXXXX"; null with the reason in whyNot when
    /// it cannot be mounted.
    static std::unique_ptr<SmallMount> Make(std::uint64_t bytes, std::string* whyNot,
                                            const std::string& prefix = "jovmount");
    ~SmallMount();
    SmallMount(const SmallMount&) = delete;
    SmallMount& operator=(const SmallMount&) = delete;

    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

    /// Writes a filler file until no more than leaveFree bytes are left (0:
    /// until a write fails for want of space). True when it got there.
    bool Fill(std::uint64_t leaveFree = 0);
    /// Removes the filler file again.
    void Unfill();
    /// Bytes an unprivileged writer may still use.
    std::uint64_t FreeBytes() const;
    /// Remounts read-only or writable again.
    bool SetReadOnly(bool readOnly);

  private:
    explicit SmallMount(std::string path) : path_(std::move(path)) {}
    std::string path_;
};

}  // namespace jov::testing
