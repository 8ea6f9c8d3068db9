/*
 * Collects bytes in a buffer that doubles when full and is finally handed to the caller. Put and
 * Reserve raise no error: a failed allocation sets failed_, which stays set, so a writer can run
 * to its end and learn the outcome from Release alone. Until then the sink owns the buffer.
 */
#pragma once
// The encoder's output: one malloc buffer that free_memory releases.
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace jovcompressor {

class ByteSink {
  public:
    explicit ByteSink(std::size_t expected) { Reserve(expected < 64 ? 64 : expected); }
    ~ByteSink() { std::free(data_); }
    ByteSink(const ByteSink&) = delete;
    ByteSink& operator=(const ByteSink&) = delete;

    void Put(unsigned char byte) {
        if (size_ == capacity_ && !Reserve(capacity_ * 2)) return;
        data_[size_++] = byte;
    }
    void Put(const unsigned char* bytes, std::size_t length) {
        for (std::size_t i = 0; i < length; ++i) Put(bytes[i]);
    }
    std::size_t Size() const { return size_; }
    // Needs at least one byte in the sink; DropTrailingZeros tests the size first.
    unsigned char Back() const { return data_[size_ - 1]; }
    void Truncate(std::size_t size) { size_ = size; }
    bool Failed() const { return failed_; }

    /// Hands the buffer over; null (and 0) when memory ran out or the output
    /// does not fit the 32-bit size.
    unsigned char* Release(unsigned int* size) {
        if (failed_ || size_ > 0xFFFFFFFFu) {
            *size = 0;
            return nullptr;
        }
        unsigned char* out = data_;
        // Leaves the destructor nothing to free; put nothing more afterwards, since size_ and
        // capacity_ keep their values.
        data_ = nullptr;
        *size = static_cast<unsigned int>(size_);
        return out;
    }

  private:
    bool Reserve(std::size_t capacity) {
        // After a failed first allocation capacity_ is 0, and doubling it would ask realloc for 0
        // bytes.
        if (failed_) return false;
        auto* grown = static_cast<unsigned char*>(std::realloc(data_, capacity));
        // The old block survives a failed realloc, so data_ keeps it for the destructor.
        if (!grown) {
            failed_ = true;
            return false;
        }
        data_ = grown;
        capacity_ = capacity;
        return true;
    }

    unsigned char* data_ = nullptr;
    std::size_t size_ = 0, capacity_ = 0;
    bool failed_ = false;
};

}  // namespace jovcompressor
