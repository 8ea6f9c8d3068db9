/*
 * Builds a small job through the exported writer calls and gives the tests their byte and file
 * helpers. BuildJob creates the job, fills in its texts and first power table, then writes the
 * layers in the caller's order. The job stays open, so the caller still has to set the file,
 * generate and close.
 */
#include "JobFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "jovfile/JovFile.h"

namespace jovfile_test {

std::u16string Wide(const std::string& utf8) {
    // Each byte becomes one UTF-16 unit without decoding, which suits ASCII paths.
    return std::u16string(utf8.begin(), utf8.end());
}

std::vector<unsigned char> LayerBytes(int i) {
    // Length and start value both depend on i, so swapped layers show: layer 2 has 12 bytes
    // starting at 62.
    std::vector<unsigned char> v(static_cast<std::size_t>(10 + i % 7));
    for (std::size_t k = 0; k < v.size(); ++k) v[k] = static_cast<unsigned char>(i * 31 + k);
    return v;
}

void BuildJob(const std::string& model, int layerCount, const std::vector<LayerSpec>& layers,
              int switchAt) {
    // The header gets the model's defaults, as the formatting library gives
    // them; the power table the job's own layer height and quality.
    ASSERT_EQ(0, Create("1.6.3.1", "NA", "NA", "0.2.0.5", 1, layerCount, 11, 12, 3, 1, model, 7,
                        0.1f, 0, "600", model == "Arvo120 vR" ? 24 : 0));
    const std::string stl(84, '\0');
    ASSERT_EQ(0, SetSTL(stl.data(), static_cast<unsigned>(stl.size()), 1, 2, 3, 4, 5, 6, 7, 8, 9));
    const std::string png = "\x89PNG preview";
    ASSERT_EQ(0, SetPreImg(png.data(), static_cast<unsigned>(png.size())));
    ASSERT_EQ(0, SetPowerTable("L_CLEAR A1", "13", 1, 2, 3, 4, 5, 0.05f, "1200", 1, false));
    ASSERT_EQ(0, SetFileVersion("2.0"));
    ASSERT_EQ(0, SetModulesVersion("m0", "m1", "m2", "m3", "m4", "m5", "m6", "m7", "m9", "m8",
                                   "m10", "m11"));
    ASSERT_EQ(0, SetHWID("A1B2C3"));
    for (const LayerSpec& l : layers) {
        // The new table counts for this layer and those written after it, whatever their index.
        if (l.index == switchAt) {
            ASSERT_EQ(0, SetPowerTable("L_CLEAR A1", "14", 6, 7, 8, 9, 10, 0.1f, "600", 0, false));
        }
        const std::vector<unsigned char> rowBytes = {1, 2, 3};
        const std::vector<uint16_t> shorts = {1000, 2000};
        const std::vector<float> floats = {5.0f, 6.5f};
        ASSERT_EQ(
            0, WriteLayer2(l.index, static_cast<unsigned>(l.data.size()), l.index, l.index + 9, 4,
                           5, 100 + l.index, l.data.empty() ? nullptr : l.data.data(), rowBytes,
                           shorts, floats, nullptr));
    }
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::string& path, const std::string& bytes) {
    // The temporary stream closes at the end of the statement, so the bytes are in the file on
    // return.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace jovfile_test
