#pragma once
// Little-endian serialisation of the container's payloads. ByteReader never
// reads past its span: a short or malformed payload sets its failed flag and
// yields zeros and empty values from then on.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace jovfile {

class ByteWriter {
  public:
    void U8(uint8_t v) { bytes_.push_back(v); }
    void U16(uint16_t v) { Raw(&v, 2); }
    void U32(uint32_t v) { Raw(&v, 4); }
    void U64(uint64_t v) { Raw(&v, 8); }
    void I32(int32_t v) { Raw(&v, 4); }
    void F32(float v) { Raw(&v, 4); }
    void F64(double v) { Raw(&v, 8); }
    void Text(const std::string& s) {
        U32(static_cast<uint32_t>(s.size()));
        Raw(s.data(), s.size());
    }
    template <typename T>
    void List(const std::vector<T>& v) {
        U32(static_cast<uint32_t>(v.size()));
        Raw(v.data(), v.size() * sizeof(T));
    }
    void Raw(const void* data, std::size_t size) {
        if (size == 0) return;
        const auto* p = static_cast<const unsigned char*>(data);
        bytes_.insert(bytes_.end(), p, p + size);
    }
    const std::vector<unsigned char>& Bytes() const { return bytes_; }
    std::vector<unsigned char>& Bytes() { return bytes_; }

  private:
    // The host is little-endian (x86-64); Raw copies values as they lie.
    static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__);
    std::vector<unsigned char> bytes_;
};

class ByteReader {
  public:
    ByteReader(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}

    uint8_t U8() { return Value<uint8_t>(); }
    uint16_t U16() { return Value<uint16_t>(); }
    uint32_t U32() { return Value<uint32_t>(); }
    uint64_t U64() { return Value<uint64_t>(); }
    int32_t I32() { return Value<int32_t>(); }
    float F32() { return Value<float>(); }
    double F64() { return Value<double>(); }
    std::string Text() {
        const uint32_t n = U32();
        if (!Has(n)) return {};
        std::string s(reinterpret_cast<const char*>(data_ + pos_), n);
        pos_ += n;
        return s;
    }
    template <typename T>
    std::vector<T> List() {
        const uint64_t n = U32();
        if (!Has(n * sizeof(T))) return {};
        std::vector<T> v(n);
        if (n) std::memcpy(v.data(), data_ + pos_, n * sizeof(T));
        pos_ += n * sizeof(T);
        return v;
    }
    /// The rest of the span.
    std::vector<unsigned char> Rest() {
        std::vector<unsigned char> v(data_ + pos_, data_ + size_);
        pos_ = size_;
        return v;
    }
    bool Failed() const { return failed_; }
    /// How many bytes of the span were read.
    std::size_t Position() const { return pos_; }
    /// True when every byte of the span was read.
    bool AtEnd() const { return pos_ >= size_; }

  private:
    bool Has(uint64_t n) {
        if (failed_ || n > size_ - pos_) {
            failed_ = true;
            return false;
        }
        return true;
    }
    template <typename T>
    T Value() {
        T v{};
        if (!Has(sizeof(T))) return v;
        std::memcpy(&v, data_ + pos_, sizeof(T));
        pos_ += sizeof(T);
        return v;
    }

    const unsigned char* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
    bool failed_ = false;
};

}  // namespace jovfile
