/*
 * Turns the bytes of a binary STL into facets of nine floats, skipping the first 12 and the last 2
 * bytes of each record. The file reader checks the path, loads the whole file into one buffer and
 * hands that to the memory parser, so both entry points share the same length checks. Both clear
 * the facets first, so a refused input leaves none behind.
 */
#include "StlFacets.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <system_error>

#include "platform/HugePages.h"

namespace layerslicer {
namespace {

constexpr std::size_t kHeaderBytes = 84;
constexpr std::size_t kFacetBytes = 50;

// Shifts make the result independent of the machine's byte order and of p's alignment: bytes 1, 2,
// 0, 0 give 1 + 2 * 256 = 513.
std::uint32_t ReadU32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

float ReadFloat(const unsigned char* p) {
    const std::uint32_t bits = ReadU32(p);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

}  // namespace

bool ParseBinaryStl(const unsigned char* data, std::size_t size, std::vector<Facet>& facets,
                    std::string& error) {
    facets.clear();
    if (size < kHeaderBytes) {
        error = "binary STL shorter than its 84-byte header";
        return false;
    }
    const std::uint64_t count = ReadU32(data + 80);
    // Dividing the room instead of multiplying the count cannot overflow, and the check above
    // keeps the subtraction from wrapping. With 184 bytes there is room for (184 - 84) / 50 = 2
    // facets, so a count of 3 is refused.
    if (count > (size - kHeaderBytes) / kFacetBytes) {
        error = "binary STL truncated: " + std::to_string(count) + " facets announced, room for " +
                std::to_string((size - kHeaderBytes) / kFacetBytes);
        return false;
    }
    jov::platform::ReserveOnHugePages(facets, count);
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned char* facet = data + kHeaderBytes + i * kFacetBytes;
        Facet& f = facets.emplace_back();
        // The last float starts at 12 + 4 * 8 = 44 and ends at 48, inside the 50-byte record.
        for (int k = 0; k < 9; ++k) f[k] = ReadFloat(facet + 12 + 4 * k);
    }
    return true;
}

bool ReadBinaryStl(const std::filesystem::path& path, std::vector<Facet>& facets,
                   std::string& error) {
    facets.clear();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        error = "not a regular file: " + path.string();
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path.string();
        return false;
    }
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) {
        error = "cannot read " + path.string();
        return false;
    }
    // Not zero-filled first: the read fills it, or the file is refused.
    const std::unique_ptr<unsigned char[]> bytes(new unsigned char[size]);
    jov::platform::AdviseHugePages(bytes.get(), size);
    in.read(reinterpret_cast<char*>(bytes.get()), static_cast<std::streamsize>(size));
    if (static_cast<std::uintmax_t>(in.gcount()) != size) {
        error = "cannot read " + path.string();
        return false;
    }
    return ParseBinaryStl(bytes.get(), size, facets, error);
}

}  // namespace layerslicer
