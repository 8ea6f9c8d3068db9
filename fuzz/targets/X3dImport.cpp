// The X3d reader on arbitrary bytes.
#include "MeshReaderTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return jov::fuzz::ReadMeshInput("input.x3d", data, size);
}
