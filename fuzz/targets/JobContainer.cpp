// The print-job container on arbitrary bytes: Load and every query of the
// loaded job with every layer read, then LoadHeader and the queries it
// serves, then Close.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "../FuzzSupport.h"
#include "jovfile/JovFile.h"
#include "platform/WideChar.h"

namespace {

// Writes the bytes to a file and runs the container's functions on it; they take no handle, so the
// open job is state they share. Query runs after a successful full load, after a successful header
// load, and once more after the last Close. Its flag says whether the whole job is loaded, which
// decides what ReadL103 and ReadLayer may return.
void Query(bool full) {
    (void)GetMachineID();
    {
        int layers = 0, time = 0, quality = 0, modelValue = 0, compressed = 0;
        float resin = 0, height = 0;
        std::string resinId, formatVersion, fileVersion;
        GetFileArguments(layers, time, resinId, resin, height, quality, modelValue, compressed,
                         formatVersion, fileVersion);
    }
    {
        int layers = 0, quality = 0, calibrated = 0;
        std::string model, tank, hardware, word;
        float height = 0, time = 0, resin = 0;
        GetPrintInfo2(layers, model, tank, hardware, height, quality, word, time, resin,
                      calibrated);
    }
    {
        int layers = 0, quality = 0, v3 = 0, v5 = 0, v6 = 0, v7 = 0;
        std::string resin, model, tool, word;
        float height = 0, time = 0, amount = 0;
        GetPrintInfo3(layers, resin, model, tool, height, quality, word, time, amount, v3, v5, v6,
                      v7);
    }
    std::vector<unsigned char> bytes;
    ReadSTL(bytes);
    ReadPreImg(bytes);
    (void)GetMaterialID();
    (void)GetProjectID();
    ReadL101(bytes);
    ReadL102(bytes);
    if (ReadL103(bytes) == 0 && !full) std::abort();
    (void)GetVersionTexts();
    const int tables = GetPowerTableCount();
    // Tries one index beyond each end: with 2 tables, 0 and 1 must return 0, while -1 and 2 must
    // not.
    for (int t = -1; t <= tables; ++t) {
        std::string name, value, word;
        int p1 = 0, p2 = 0, p3 = 0, p4 = 0, p5 = 0;
        float height = 0;
        std::uint16_t flag = 0;
        bool arvo = false;
        const int result =
            GetPowerTable(t, name, value, p1, p2, p3, p4, p5, height, word, flag, arvo);
        if ((result == 0) != (t >= 0 && t < tables)) std::abort();
    }
    const int layers = GetLayerCount();
    if (layers < 0) std::abort();
    // Every layer of a small job; the first and last ones of a large one.
    for (int i = -1; i <= layers; ++i) {
        // With 1000 layers, i runs from -1 to 64, then 65 jumps to 999, and 1000 is the last call.
        if (i > 64 && i < layers - 1) i = layers - 1;
        std::vector<unsigned char> data, layerBytes;
        std::vector<std::uint16_t> shorts;
        std::vector<float> floats;
        int first = 0, last = 0, v5 = 0, v6 = 0, resin = 0, table = 0;
        const int result =
            ReadLayer(i, data, first, last, v5, v6, resin, layerBytes, shorts, floats, table);
        // For a layer in range of a full load, only the result 1 aborts; other codes pass.
        if (full && i >= 0 && i < layers && result == 1) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::u16string path = jov::Utf8ToUtf16(jov::fuzz::WriteInput("input.vxn", data, size));
    if (Load(path) == JOVFILE_OK) Query(true);
    // Query(false) aborts if ReadL103 still returns 0, so the full job has to be closed first,
    // even when Load failed.
    Close();
    if (LoadHeader(path) == JOVFILE_OK) Query(false);
    Close();
    Query(false);
    return 0;
}
