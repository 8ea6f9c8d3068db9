#include "StlReader.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

#include "TextNumbers.h"

namespace jovmesh::io {
namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

constexpr std::uint64_t kHeaderBytes = 84;
constexpr std::uint64_t kFacetBytes = 50;

/// White-space separated words of a file, read through one buffer.
class WordReader {
  public:
    explicit WordReader(std::FILE* file) : file_(file) {}
    /// The next word, or false at the end of the file.
    bool Next(std::string* word) {
        word->clear();
        int c;
        while ((c = Get()) != EOF && IsSpace(c)) {
        }
        if (c == EOF) return false;
        do {
            word->push_back(static_cast<char>(c));
        } while ((c = Get()) != EOF && !IsSpace(c));
        return true;
    }

  private:
    static bool IsSpace(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
    int Get() {
        if (pos_ == end_) {
            end_ = std::fread(buffer_, 1, sizeof buffer_, file_);
            pos_ = 0;
            if (end_ == 0) return EOF;
        }
        return static_cast<unsigned char>(buffer_[pos_++]);
    }
    std::FILE* file_;
    char buffer_[1 << 16];
    std::size_t pos_ = 0, end_ = 0;
};

void ReadAsciiStl(std::FILE* file, std::vector<float>* vertices) {
    auto reader = std::make_unique<WordReader>(file);
    std::string word;
    bool inside = false;
    while (reader->Next(&word)) {
        if (!inside) {
            if (word.find("facet") != std::string::npos) inside = true;
            continue;
        }
        if (word.find("endfacet") != std::string::npos) {
            inside = false;
        } else if (word.find("vertex") != std::string::npos) {
            float xyz[3];
            for (float& value : xyz) {
                double number = 0;
                if (!reader->Next(&word) || !ParseDoubleWord(word, &number)) return;
                value = NarrowToFloat(number);
            }
            vertices->insert(vertices->end(), xyz, xyz + 3);
        }
    }
}

bool ReadBinaryStl(std::FILE* file, std::uint64_t size, std::vector<float>* corners) {
    unsigned char countBytes[4];
    if (size < kHeaderBytes || std::fseek(file, 80, SEEK_SET) != 0 ||
        std::fread(countBytes, 1, 4, file) != 4)
        return false;
    const std::uint64_t count = countBytes[0] | (countBytes[1] << 8) | (countBytes[2] << 16) |
                                (std::uint64_t(countBytes[3]) << 24);
    // A count beyond what the file holds means a damaged file: read nothing.
    if (count > (size - kHeaderBytes) / kFacetBytes) return false;
    corners->resize(count * 9);
    unsigned char record[kFacetBytes];
    for (std::uint64_t i = 0; i < count; ++i) {
        if (std::fread(record, 1, kFacetBytes, file) != kFacetBytes) {
            corners->clear();
            return false;
        }
        for (int k = 0; k < 9; ++k) {
            const unsigned char* p = record + 12 + 4 * k;
            const std::uint32_t bits = std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) |
                                       (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
            float value;
            std::memcpy(&value, &bits, 4);
            (*corners)[i * 9 + k] = value;
        }
    }
    return true;
}

bool AnyUsableTriangle(const std::vector<float>& corners) {
    for (std::size_t t = 0; t + 9 <= corners.size(); t += 9)
        if (HasThreeDistinctCorners(&corners[t])) return true;
    return false;
}

}  // namespace

bool HasThreeDistinctCorners(const float* c) {
    auto same = [](const float* a, const float* b) { return std::memcmp(a, b, 12) == 0; };
    return !same(c, c + 3) && !same(c + 3, c + 6) && !same(c, c + 6);
}

bool StlReader::Read(const std::string& path, ImportedSoup* out) {
    out->Clear();
    FilePtr file(std::fopen(path.c_str(), "rb"));
    if (!file) return false;
    std::uint64_t size = 0;
    std::uint32_t count = 0;
    if (std::fseek(file.get(), 0, SEEK_END) == 0) {
        const long end = std::ftell(file.get());
        size = end > 0 ? static_cast<std::uint64_t>(end) : 0;
    }
    unsigned char countBytes[4];
    if (size >= kHeaderBytes && std::fseek(file.get(), 80, SEEK_SET) == 0 &&
        std::fread(countBytes, 1, 4, file.get()) == 4)
        count = countBytes[0] | (countBytes[1] << 8) | (countBytes[2] << 16) |
                (std::uint32_t(countBytes[3]) << 24);
    Report(5);

    // The binary test wraps at 2^32 as the file format's 32-bit fields do.
    const std::uint32_t expected = static_cast<std::uint32_t>(84u + 50u * count);
    if (size < kHeaderBytes || static_cast<std::uint32_t>(size) != expected) {
        std::vector<float> vertices;
        std::rewind(file.get());
        ReadAsciiStl(file.get(), &vertices);
        const std::size_t triangles = vertices.size() / 9;
        vertices.resize(triangles * 9);
        if (AnyUsableTriangle(vertices)) out->corners = std::move(vertices);
    }
    if (out->corners.empty()) {
        std::rewind(file.get());
        if (!ReadBinaryStl(file.get(), size, &out->corners)) out->corners.clear();
    }
    Report(48);
    if (!AnyUsableTriangle(out->corners)) out->Clear();
    return !out->corners.empty();
}

}  // namespace jovmesh::io
