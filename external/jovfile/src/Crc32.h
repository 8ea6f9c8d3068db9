#pragma once
// CRC-32 (IEEE 802.3, reflected, polynomial 0xEDB88320) of the container's
// chunks and file header.
#include <cstddef>
#include <cstdint>

namespace jovfile {

/// Continues a CRC: pass 0 to start, the previous result to go on.
uint32_t Crc32(uint32_t crc, const void* data, std::size_t size);
/// Continues a CRC over count zero bytes without reading them (a hole of a
/// sparse file), in time logarithmic in count.
uint32_t Crc32Zeros(uint32_t crc, uint64_t count);

}  // namespace jovfile
