/*
 * Reads files back as raw bytes, builds binary STL images in memory and measures the signed volume
 * of triangle soups. The functions share no state, and the two that take corners step through them
 * nine floats at a time, so an incomplete triangle at the end is ignored.
 */
#include "IoTestSupport.h"

#include <stdlib.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <locale>
#include <stdexcept>

#include "platform/Paths.h"

namespace jovmesh::io::testing {

std::string ReadFileBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

std::string BinaryStl(const std::vector<float>& corners, std::uint32_t headerCount,
                      const std::string& trailing) {
    std::string bytes(80, 'h');
    // Low byte first on any host: 12 becomes 0C 00 00 00. The count is the caller's and may
    // disagree with the triangles that follow.
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((headerCount >> (8 * i)) & 0xFF));
    for (std::size_t t = 0; t + 9 <= corners.size(); t += 9) {
        bytes.append(12, '\0');
        for (int k = 0; k < 9; ++k) {
            char raw[4];
            std::memcpy(raw, &corners[t + k], 4);
            bytes.append(raw, 4);
        }
        bytes.append(2, '\0');
    }
    return bytes + trailing;
}

double SoupVolume(const std::vector<float>& c) {
    double sum = 0;
    for (std::size_t t = 0; t + 9 <= c.size(); t += 9) {
        const double ax = c[t], ay = c[t + 1], az = c[t + 2], bx = c[t + 3], by = c[t + 4],
                     bz = c[t + 5], cx = c[t + 6], cy = c[t + 7], cz = c[t + 8];
        // a · (b × c) is six times the signed volume of the tetrahedron from the origin, hence the
        // division below.
        sum += ax * (by * cz - bz * cy) - ay * (bx * cz - bz * cx) + az * (bx * cy - by * cx);
    }
    return sum / 6.0;
}

}  // namespace jovmesh::io::testing
