/*
 * Writes the benchmark job through the container calls, and gives the stream size and simulator
 * settings that go with it, so a benchmark can turn its timings into throughput.
 */
#include "SendJob.h"

#include <cstdint>
#include <vector>

#include "jovfile/JovFile.h"

namespace jov::bench {

bool MakeSendJob(const std::string& path, int layers, std::size_t layerBytes) {
    bool ok = Create("1.0", "NA", "NA", "0.1", 1, layers, 0, 0, 0, 1, "Zerin 1.0", 0, 0.05f, 1,
                     "600", 0) == 0;
    ok = ok && SetFile(std::u16string(path.begin(), path.end())) == 0;
    std::vector<unsigned char> layer(layerBytes);
    // Xorshift needs a nonzero seed, since zero would stay zero. The state runs on from layer to
    // layer, so the layers differ while each run writes the same file.
    std::uint32_t state = 2463534242u;
    for (int i = 0; ok && i < layers; ++i) {
        for (unsigned char& b : layer) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            b = static_cast<unsigned char>(state);
        }
        ok = WriteLayer(i, static_cast<unsigned>(layer.size()), 0, 1, 0, 0, 0, layer.data(), {}, {},
                        nullptr) == 0;
    }
    ok = ok && GenerateFile(3600.0, 10.0, 0) == 0;
    Close();
    return ok;
}

std::size_t SendJobStreamBytes(int layers, std::size_t layerBytes) {
    // With the defaults: 1000 * (102,400 + 4) + 4 = 102,404,004 bytes.
    return static_cast<std::size_t>(layers) * (layerBytes + 4) + 4;
}

jov::testing::PrinterSimulator::Options SendJobSimulatorOptions() {
    jov::testing::PrinterSimulator::Options options;
    options.credits = {1024 * 1024};
    options.keepFrames = false;
    return options;
}

}  // namespace jov::bench
