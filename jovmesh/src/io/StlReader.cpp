/*
 * Loads the corners of an STL file, choosing between text and binary by the file's length and not
 * by its opening words. Read compares the length with the one implied by the stored facet count.
 * On a mismatch it tries the text form first and turns to ReadBinaryStl if that gives nothing
 * usable; on a match it goes straight to binary. Whatever was read is kept only if at least one
 * triangle has three distinct corners.
 */
#include "StlReader.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "AsciiStlText.h"
#include "LargeBuffers.h"
#include "TextNumbers.h"

namespace jovmesh::io {
namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// The 84 bytes are 80 that are skipped and 4 for the count. Each record of 50 holds 12 skipped
// bytes, 36 bytes of corners and 2 unused ones.
constexpr std::uint64_t kHeaderBytes = 84;
constexpr std::uint64_t kFacetBytes = 50;

bool ReadBinaryStl(std::FILE* file, std::uint64_t size, std::vector<float>* corners) {
    unsigned char countBytes[4];
    if (size < kHeaderBytes || std::fseek(file, 80, SEEK_SET) != 0 ||
        std::fread(countBytes, 1, 4, file) != 4)
        return false;
    // The top byte is widened before the shift. As a plain int, a value of 128 or more would reach
    // the sign bit and extend into the upper half of the 64-bit count.
    const std::uint64_t count = countBytes[0] | (countBytes[1] << 8) | (countBytes[2] << 16) |
                                (std::uint64_t(countBytes[3]) << 24);
    // A count beyond what the file holds means a damaged file: read nothing.
    if (count > (size - kHeaderBytes) / kFacetBytes) return false;
    // The check above bounds this allocation by the real file size: 184 bytes hold two records, so
    // a count of 3 is refused.
    resizeLarge(*corners, count * 9);
    // Records are read in blocks and their 36 corner bytes copied out
    // (little-endian floats; assembled byte by byte on other hosts).
    constexpr std::uint64_t kBlockFacets = 8192;
    std::vector<unsigned char> block(kBlockFacets * kFacetBytes);
    float* out = corners->data();
    for (std::uint64_t done = 0; done < count;) {
        const std::uint64_t facets = std::min(kBlockFacets, count - done);
        // A short read discards the blocks already copied, so the caller gets all facets or none.
        if (std::fread(block.data(), kFacetBytes, facets, file) != facets) {
            corners->clear();
            return false;
        }
        for (std::uint64_t i = 0; i < facets; ++i, out += 9) {
            const unsigned char* record = block.data() + i * kFacetBytes + 12;
            if constexpr (std::endian::native == std::endian::little) {
                // Records are 50 bytes long, so their floats are often not aligned; memcpy copes
                // with that where a float pointer would not.
                std::memcpy(out, record, 36);
            } else {
                for (int k = 0; k < 9; ++k) {
                    const unsigned char* p = record + 4 * k;
                    const std::uint32_t bits = std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) |
                                               (std::uint32_t(p[2]) << 16) |
                                               (std::uint32_t(p[3]) << 24);
                    std::memcpy(out + k, &bits, 4);
                }
            }
        }
        done += facets;
    }
    return true;
}

bool AnyUsableTriangle(const std::vector<float>& corners) {
    for (std::size_t t = 0; t + 9 <= corners.size(); t += 9)
        if (HasThreeDistinctCorners(&corners[t])) return true;
    return false;
}

}  // namespace

// Corners are compared by their bits, so 0.0 and -0.0 count as different.
bool HasThreeDistinctCorners(const float* c) {
    auto same = [](const float* a, const float* b) { return std::memcmp(a, b, 12) == 0; };
    return !same(c, c + 3) && !same(c + 3, c + 6) && !same(c, c + 6);
}

bool StlReader::Read(const std::string& path, ImportedSoup* out) {
    out->Clear();
    FilePtr file(std::fopen(path.c_str(), "rb"));
    if (!file) return false;
    // If the length cannot be found, size stays 0: the text form is tried and the binary reader
    // refuses.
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
        // Reading the count moved the file position, so the text reader has to start again from
        // the beginning.
        std::rewind(file.get());
        ReadAsciiStlVertices(file.get(), size, &vertices);
        const std::size_t triangles = vertices.size() / 9;
        // Drops an incomplete last triangle: 20 values are cut to 18.
        vertices.resize(triangles * 9);
        if (AnyUsableTriangle(vertices)) out->corners = std::move(vertices);
    }
    // This also catches binary files whose length does not match their count, such as those with
    // extra bytes at the end.
    if (out->corners.empty()) {
        std::rewind(file.get());
        if (!ReadBinaryStl(file.get(), size, &out->corners)) out->corners.clear();
    }
    Report(48);
    if (!AnyUsableTriangle(out->corners)) out->Clear();
    return !out->corners.empty();
}

}  // namespace jovmesh::io
