#pragma once
// Codes the pixels of the lines that typical prediction does not cover, in
// runs: wherever the three lines of the template are each of one colour
// over a stretch, context and pixel stay the same, and the whole stretch is
// one call of the arithmetic coder. Where the template's lines change
// colour is found 64 pixels at a time from each line's edges (pixels that
// differ from their left neighbour).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ArithEncoder.h"

namespace jovcompressor {

class LineCoder {
  public:
    explicit LineCoder(std::size_t rowBytes);

    /// Codes line (rowBytes bytes); the lines above are those given to
    /// earlier calls, or to Repeat, or white above the first two.
    void Code(ArithEncoder& coder, const unsigned char* line);
    /// The next line equals the one before (typical prediction covered it).
    void Repeat();

  private:
    // A line copied between zero bytes (the pixels outside the image are
    // 0), and its edge words: bit 63 - i of word k is set when pixel
    // 64 k + i differs from pixel 64 k + i - 1.
    struct Line {
        std::vector<unsigned char> storage;
        const unsigned char* bits = nullptr;
        std::vector<std::uint64_t> edges;
    };

    void Load(Line& target, const unsigned char* line);
    unsigned Context(long x, unsigned& pixel) const;

    std::size_t bytes_;
    unsigned long width_;
    std::size_t words_;  // 64-pixel words of a line
    Line slots_[3];
    Line white_;
    // The line being coded, the one above and the one above that.
    const Line* current_ = nullptr;
    const Line* above_ = &white_;
    const Line* above2_ = &white_;
};

}  // namespace jovcompressor
