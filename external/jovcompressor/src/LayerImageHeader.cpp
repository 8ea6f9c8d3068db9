/*
 * Turns the text in front of a layer image into width, row count and the offset of the pixels.
 * EncoderInput clears the caller's size, then ParseLayerImageHeader walks one position through the
 * text, with Number reading both figures. A deviation ends the parse with an empty result.
 */
#include "LayerImageHeader.h"

namespace jovcompressor {
namespace {

constexpr std::size_t kMaxHeader = 64;
constexpr unsigned long kMaxDimension = 1ul << 20;

bool IsSpace(unsigned char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// Reads a decimal number at pos; false without a digit or beyond the limit.
bool Number(const unsigned char* p, std::size_t& pos, unsigned long& value) {
    value = 0;
    const std::size_t start = pos;
    while (pos < kMaxHeader && p[pos] >= '0' && p[pos] <= '9') {
        value = value * 10 + (p[pos] - '0');
        // Tested after each digit, so value stays below 11 million and cannot wrap, however many
        // digits follow.
        if (value > kMaxDimension) return false;
        ++pos;
    }
    return pos > start;
}

}  // namespace

std::optional<LayerImageHeader> ParseLayerImageHeader(const unsigned char* p) {
    if (p == nullptr || p[0] != 'P' || p[1] != '4' || !IsSpace(p[2])) return std::nullopt;
    std::size_t pos = 3;
    LayerImageHeader h;
    if (!Number(p, pos, h.widthBits)) return std::nullopt;
    if (pos >= kMaxHeader || !IsSpace(p[pos])) return std::nullopt;
    while (pos < kMaxHeader && IsSpace(p[pos])) ++pos;
    if (!Number(p, pos, h.rows)) return std::nullopt;
    if (pos >= kMaxHeader || !(p[pos] == '.' || IsSpace(p[pos]))) return std::nullopt;
    // Exactly one terminator is skipped, because the first pixel byte may itself look like a
    // space. For "P4", newline, "1024 600." the dot is at 11 and the rows start at 12.
    h.headerBytes = pos + 1;
    if (h.widthBits == 0 || h.widthBits % 8 != 0 || h.rows == 0) return std::nullopt;
    return h;
}

std::optional<LayerImageHeader> EncoderInput(const unsigned char* image, unsigned int* size) {
    if (size == nullptr) return std::nullopt;
    *size = 0;
    return ParseLayerImageHeader(image);
}

}  // namespace jovcompressor
