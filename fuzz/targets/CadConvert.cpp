// The converter's exports on small STEP or IGES texts: the first byte picks
// the format, the rest is the file. Each conversion runs in a child process
// with a short time-out, as the library does for the program.
#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "../FuzzSupport.h"
#include "jovmeshconverter/JovMeshConverter.h"

namespace {
const bool kShortTimeOut = [] { return setenv("JOV_MESHCONVERTER_TIMEOUT", "10", 1) == 0; }();
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 || !kShortTimeOut) return 0;
    const bool step = data[0] & 1;
    const std::string path =
        jov::fuzz::WriteInput(step ? "part.step" : "part.igs", data + 1, size - 1);
    float* soup = nullptr;
    unsigned triangles = 0;
    (step ? jovmeshcvtImportStepFile : jovmeshcvtImportIgesFile)(path.c_str(), &soup, &triangles);
    if ((triangles == 0) != (soup == nullptr)) std::abort();
    volatile float sum = 0;
    for (std::size_t i = 0; i < 9 * static_cast<std::size_t>(triangles); ++i) sum = sum + soup[i];
    jovmeshcvtFreeAllArray();
    return 0;
}
