#pragma once
// Collects an encoder's output in one malloc buffer that free_memory releases.
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace jovcompressor {

class OutputBuffer {
  public:
    ~OutputBuffer() { std::free(data_); }
    /// The data_out callback of both jbigkit encoders.
    static void Append(unsigned char* start, std::size_t length, void* self) {
        static_cast<OutputBuffer*>(self)->Add(start, length);
    }
    bool Failed() const { return failed_; }
    /// Hands the buffer over; null when the output failed or is too large.
    unsigned char* Release(unsigned int* size) {
        if (failed_ || size_ > 0xFFFFFFFFu) {
            *size = 0;
            return nullptr;
        }
        unsigned char* out = data_ ? data_ : static_cast<unsigned char*>(std::malloc(1));
        data_ = nullptr;
        *size = out ? static_cast<unsigned int>(size_) : 0;
        return out;
    }

  private:
    void Add(const unsigned char* start, std::size_t length) {
        if (failed_ || length == 0) return;
        if (size_ + length > capacity_) {
            std::size_t capacity = capacity_ ? capacity_ * 2 : 4096;
            while (capacity < size_ + length) capacity *= 2;
            auto* grown = static_cast<unsigned char*>(std::realloc(data_, capacity));
            if (!grown) {
                failed_ = true;
                return;
            }
            data_ = grown;
            capacity_ = capacity;
        }
        std::memcpy(data_ + size_, start, length);
        size_ += length;
    }

    unsigned char* data_ = nullptr;
    std::size_t size_ = 0, capacity_ = 0;
    bool failed_ = false;
};

}  // namespace jovcompressor
