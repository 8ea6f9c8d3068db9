// Orientation and positioning of a small soup taken from the input: the
// first byte picks the platform, the number of genetic generations and
// whether the soup is also positioned (top three bits 001, as positioning
// orients it in full, twice, and costs several times an orientation); the
// rest are the floats of the soup, at most 16 triangles. The genetic search
// costs the same for any soup, so an input asks for at most three
// generations and one positioning round: small work keeps the runs many.
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "orientkit/Orientkit.h"

namespace {

// The library unloads the hull library after each call; libFuzzer's coverage
// counters of an unloaded library would vanish under it, so it stays loaded.
const bool kHullKept = [] {
    const auto folder = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    return dlopen((folder / "libhullwrap.so").c_str(), RTLD_NOW | RTLD_NODELETE) != nullptr;
}();

void ExpectMatrix(const float* m) {
    if (!m) std::abort();
    volatile float sum = 0;
    for (int k = 0; k < 16; ++k) sum = sum + m[k];  // readable
    (void)sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 || !kHullKept) return 0;
    const unsigned choice = data[0];
    const std::size_t floats = std::min<std::size_t>((size - 1) / sizeof(float), 9 * 16);
    std::vector<float> soup(floats);
    if (floats) std::memcpy(soup.data(), data + 1, floats * sizeof(float));
    const double platforms[4][3] = {{64, 40, 120}, {1, 1, 1}, {1e6, 1e6, 1e6}, {0, 0, 0}};
    const double* plate = platforms[choice & 3];
    const int floatCount = static_cast<int>(floats);

    const int t = Auto_Orientation(soup.data(), floatCount, plate);
    for (int i = 0; i < t; ++i) ConvexForNet(i);
    InitializeForNet();
    if (!IsPCA()) {
        const int generations = static_cast<int>((choice >> 2) & 3);
        for (int g = 0; g < generations; ++g) GAForNet(g);
        InitializeOfGAForNet();
    }
    MakeOrientationForNet();
    for (int s = 1; !OutSideTest(s); ++s) {
    }
    const float* results[4];
    for (int i = 0; i < 4; ++i) results[i] = Orientation(i);
    Free();
    for (const float* m : results) ExpectMatrix(m);
    if ((choice & 0xE0) != 0x20) return 0;

    const float* meshes[2] = {soup.data(), soup.data()};
    const int counts[2] = {floatCount, floatCount / 2};
    InputModel(meshes[0], counts[0]);
    InputModel(meshes[1], counts[1]);
    Auto_PositionForNet(plate);
    OccupyAreaInitialize(0);
    OccupyAreaInitialize(1);
    IsOccupyAreaOutside();
    if (OccupyAreaIsContinue()) {
        for (int rank = 0; rank < 2; ++rank) OccupyAreaAdjustAngle(rank, 1);
        OccupyAreaResetTempTotalArea();
    }
    Position();
    Execution(0);
    Execution(1);
    MakeMatrix4s();
    ExpectMatrix(Output(0));
    ExpectMatrix(Output(1));
    PositionFree();
    return 0;
}
