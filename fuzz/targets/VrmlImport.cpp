// The Vrml reader on arbitrary bytes.
#include "MeshReaderTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return jov::fuzz::ReadMeshInput("input.wrl", data, size);
}
