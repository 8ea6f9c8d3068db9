/*
 * Maps enough pages for the elements plus one, makes the last page inaccessible and places the
 * elements directly before it. An overrun thus stops the test instead of passing unseen, while
 * reads before the first element may land in the same mapping and go unnoticed.
 */
#pragma once
// A test array whose last element ends exactly at an inaccessible page, so
// that any read or write past its end faults at once.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace jovsimd::testing {

template <typename T>
class GuardedBuffer {
  public:
    explicit GuardedBuffer(std::size_t count) : count_(count) {
        const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        const std::size_t bytes = count * sizeof(T);
        // Rounds up to whole pages, then adds the guard. With 4096-byte pages, 37 bytes take two
        // pages and 0 bytes take the guard alone.
        pages_ = (bytes + page - 1) / page + 1;
        void* base = mmap(nullptr, pages_ * page, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (base == MAP_FAILED) throw std::runtime_error("mmap failed");
        base_ = static_cast<unsigned char*>(base);
        unsigned char* guard = base_ + (pages_ - 1) * page;
        mprotect(guard, page, PROT_NONE);
        // With no elements, data_ is the guard itself.
        data_ = reinterpret_cast<T*>(guard - bytes);
        pageBytes_ = page;
    }
    // For bool use the count constructor: std::vector<bool> has no data() to copy from.
    explicit GuardedBuffer(const std::vector<T>& values) : GuardedBuffer(values.size()) {
        if (!values.empty()) std::memcpy(data_, values.data(), values.size() * sizeof(T));
    }
    // The object owns its mapping; a copy would unmap it twice.
    GuardedBuffer(const GuardedBuffer&) = delete;
    GuardedBuffer& operator=(const GuardedBuffer&) = delete;
    ~GuardedBuffer() { munmap(base_, pages_ * pageBytes_); }

    T* data() { return data_; }
    const T* data() const { return data_; }
    std::size_t size() const { return count_; }
    T& operator[](std::size_t i) { return data_[i]; }
    const T& operator[](std::size_t i) const { return data_[i]; }
    std::vector<T> ToVector() const { return std::vector<T>(data_, data_ + count_); }

  private:
    std::size_t count_;
    std::size_t pages_ = 0;
    std::size_t pageBytes_ = 0;
    unsigned char* base_ = nullptr;
    T* data_ = nullptr;
};

}  // namespace jovsimd::testing
