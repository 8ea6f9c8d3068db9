#include "BieEncoder.h"

#include <algorithm>
#include <cstring>

#include "ArithEncoder.h"
#include "ByteSink.h"
#include "LineCoder.h"

namespace jovcompressor {
namespace {

constexpr unsigned long kStripeLines = 128;
constexpr unsigned kTypicalContext = 0x0e5;  // TPBON's pseudo pixel, three-line template
constexpr unsigned char kMarkerEscape = 0xff;
constexpr unsigned char kMarkerStripeEnd = 0x02;  // SDNORM
constexpr unsigned char kOptionTpbon = 0x08;

void PutUint32(ByteSink& out, unsigned long v) {
    out.Put(static_cast<unsigned char>(v >> 24));
    out.Put(static_cast<unsigned char>(v >> 16));
    out.Put(static_cast<unsigned char>(v >> 8));
    out.Put(static_cast<unsigned char>(v));
}

// The BIH: DL 0, D 0, one plane, XD, YD, L0, MX 0, MY 0, order 0, TPBON.
void PutHeader(ByteSink& out, const LayerImageHeader& h) {
    out.Put(0);
    out.Put(0);
    out.Put(1);
    out.Put(0);
    PutUint32(out, h.widthBits);
    PutUint32(out, h.rows);
    PutUint32(out, kStripeLines);
    out.Put(0);
    out.Put(0);
    out.Put(0);
    out.Put(kOptionTpbon);
}

bool AllZero(const unsigned char* line, std::size_t bytes) {
    for (std::size_t i = 0; i < bytes; ++i) {
        if (line[i] != 0) return false;
    }
    return true;
}

// T.82's PSCD carries no trailing 0x00 (a decoder reads them as padding);
// a 0x00 that stuffs an 0xFF stays.
void DropTrailingZeros(ByteSink& out, std::size_t pscdStart) {
    std::size_t end = out.Size();
    while (end > pscdStart && out.Back() == 0) out.Truncate(--end);
    if (end > pscdStart && out.Back() == kMarkerEscape) out.Put(0x00);
}

}  // namespace

unsigned char* EncodeBie(const LayerImageHeader& header, const unsigned char* rows,
                         BieProfile profile, unsigned int* size) {
    const std::size_t bytes = header.RowBytes();
    // A layer compresses to a few per cent; the buffer grows past that.
    ByteSink out(std::min<std::size_t>(20 + header.rows * bytes / 32, std::size_t(1) << 20));
    PutHeader(out, header);
    ArithEncoder coder(out);
    LineCoder lines(bytes);
    bool typicalBefore = false;
    std::size_t pscdStart = 0;
    for (unsigned long y = 0; y < header.rows; ++y) {
        if (y % kStripeLines == 0) {
            coder.Start();
            pscdStart = out.Size();
        }
        const unsigned char* line = rows + y * bytes;
        const unsigned char* above = y >= 1 ? line - bytes : nullptr;
        const bool typical = above ? std::memcmp(line, above, bytes) == 0 : AllZero(line, bytes);
        coder.Encode(kTypicalContext, typical == typicalBefore);
        typicalBefore = typical;
        if (typical) {
            lines.Repeat();
        } else {
            lines.Code(coder, line);
        }
        if ((y + 1) % kStripeLines == 0 || y + 1 == header.rows) {
            coder.Flush();
            if (profile == BieProfile::T82) DropTrailingZeros(out, pscdStart);
            out.Put(kMarkerEscape);
            out.Put(kMarkerStripeEnd);
        }
    }
    return out.Release(size);
}

}  // namespace jovcompressor
