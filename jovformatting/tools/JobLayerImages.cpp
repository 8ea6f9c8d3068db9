/*
 * Turns the encoded layers of the loaded job into grey PGM images, one file per layer.
 * WriteJobLayers asks the container library for the job's model and quality word, and GridForModel
 * derives the pixel grid from them. Each layer then goes through ReadLayer and DecodeLayer, which
 * checks the header, runs the T.82 or T.85 decoder and unpacks the rows into a full grid. The job
 * is state of the container library and not an argument, so it must be loaded before
 * WriteJobLayers runs.
 */
#include "JobLayerImages.h"

#include <cstdint>
#include <cstdio>
#include <fstream>

#include "LaserSetting.h"
#include "ModelNames.h"
#include "PrinterFileInfo.h"
#include "jovfile/JovFile.h"

// jbigkit's headers declare C functions without extern "C".
extern "C" {
#include <jbig.h>
#include <jbig85.h>
}

namespace JovFormatting {
namespace {

struct Bitmap {
    unsigned long widthBits = 0;
    unsigned long rows = 0;
    std::vector<unsigned char> bits;
};

// The bytes are widened to uint32_t before the shift, as a first byte of 128 or more would
// otherwise be shifted into the sign bit of an int. The bytes 00 00 12 C0 give 4800.
uint32_t BigEndian32(const unsigned char* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// The 20-byte header that starts the data of both encoders, checked before
// a decoder sees it: one plane of one resolution layer, exactly the grid's
// width and the record's rows (a T.85 stream may announce its height
// later) and a stripe height. The decoders size their memory by these
// values, and jbigkit aborts when that fails.
bool HeaderFits(const std::vector<unsigned char>& data, bool t85, unsigned long widthBits,
                unsigned long rows) {
    constexpr std::size_t kHeaderSize = 20;
    constexpr unsigned char kVariableLength = 0x20;
    if (data.size() <= kHeaderSize) return false;
    const unsigned char* h = data.data();
    const unsigned char lowest = h[0], layers = h[1], planes = h[2];
    const uint32_t width = BigEndian32(h + 4), height = BigEndian32(h + 8);
    const uint32_t stripe = BigEndian32(h + 12);
    if (lowest != 0 || layers != 0 || planes != 1 || width != widthBits) return false;
    // With the flag set, a T.85 header for 100 rows may announce 100 or any larger height, but not
    // 99. The true number of rows is then compared after decoding, in DecodeLayer.
    const bool laterHeight = t85 && (h[19] & kVariableLength) != 0;
    if (height != rows && !(laterHeight && height >= rows)) return false;
    return stripe >= 1;
}

bool DecodeT82(const std::vector<unsigned char>& data, Bitmap& out) {
    jbg_dec_state d;
    jbg_dec_init(&d);
    size_t used = 0;
    const int result = jbg_dec_in(&d, const_cast<unsigned char*>(data.data()), data.size(), &used);
    // Only JBG_EOK counts as success, so data that end too early are refused as well.
    const bool ok = result == JBG_EOK && jbg_dec_getplanes(&d) == 1;
    if (ok) {
        out.widthBits = jbg_dec_getwidth(&d);
        out.rows = jbg_dec_getheight(&d);
        // The image belongs to the decoder state, so it has to be copied out before jbg_dec_free.
        const unsigned char* image = jbg_dec_getimage(&d, 0);
        out.bits.assign(image, image + jbg_dec_getsize(&d));
    }
    jbg_dec_free(&d);
    return ok;
}

struct LineSink {
    Bitmap* bitmap;
    unsigned long rowBytes;
    unsigned long maxRows;
    bool overflow = false;
};

// Called by the decoder for each finished row. The limit keeps a stream that announces a huge
// height from growing the bitmap beyond the layer's rows, and the overflow flag lets DecodeT85
// fail whatever code the stopped decoder returns.
int CollectLine(const jbg85_dec_state*, unsigned char* start, size_t len, unsigned long, void* p) {
    auto* sink = static_cast<LineSink*>(p);
    if (sink->bitmap->rows >= sink->maxRows || len != sink->rowBytes) {
        sink->overflow = true;
        return 1;  // stops the decoder
    }
    sink->bitmap->bits.insert(sink->bitmap->bits.end(), start, start + len);
    ++sink->bitmap->rows;
    return 0;
}

// Expects a fresh Bitmap: CollectLine counts up from the rows value it finds and appends to bits.
bool DecodeT85(const std::vector<unsigned char>& data, unsigned long widthBits,
               unsigned long maxRows, Bitmap& out) {
    out.widthBits = widthBits;
    LineSink sink{&out, (widthBits + 7) / 8, maxRows};
    // Working memory of the decoder, three rows long. The decoder keeps pointers to this buffer
    // and to sink, so both must live until decoding ends.
    std::vector<unsigned char> buffer(3 * sink.rowBytes);
    jbg85_dec_state d;
    jbg85_dec_init(&d, buffer.data(), buffer.size(), &CollectLine, &sink);
    size_t used = 0;
    int result = jbg85_dec_in(&d, const_cast<unsigned char*>(data.data()), data.size(), &used);
    // JBG_EAGAIN means that the input ran out while the decoder was ready for more. jbg85_dec_end
    // tells it that nothing follows, so that rows still held back can be delivered.
    if (result == JBG_EAGAIN) result = jbg85_dec_end(&d);
    // The width of the data must be the width the rows were collected at.
    return result == JBG_EOK && !sink.overflow && jbg85_dec_getwidth(&d) == widthBits;
}

// Layer 7 becomes layer-00007.pgm. Five digits are a minimum, so names sort in layer order up to
// 99999.
std::string LayerFileName(const std::string& dir, int layer) {
    char name[32];
    std::snprintf(name, sizeof name, "layer-%05d.pgm", layer);
    return dir + "/" + name;
}

}  // namespace

// Leaves grid untouched when it returns false. With an image height of 1000, a laser job of
// quality word "1200" gets 2000 rows, and any other job gets 1000.
bool GridForModel(const std::string& model, const std::string& qualityWord, bool calibrated,
                  LayerGrid& grid) {
    PrinterFileInfo info;
    info.LoadForModel(model);
    if (!info.HasImageSize()) return false;
    // The laser printers scan fine and ultrafine layers in two passes, one
    // image row each; their jobs say "1200" for those qualities.
    const bool laser = model == kZerin10A || model == kArvo150vR;
    const int passes = laser && qualityWord == "1200" ? 2 : 1;
    grid.width = info.imageWidth;
    grid.rows = info.imageHeight * passes;
    grid.stride = info.imageWidth + info.imageMode;
    grid.t85 = UsesJbig85(model);
    grid.calibrated = calibrated;
    return true;
}

std::vector<unsigned char> DecodeLayer(const LayerGrid& grid,
                                       const std::vector<unsigned char>& data, int firstRow,
                                       int lastRow) {
    // Starts with no light everywhere, so rows outside firstRow..lastRow stay 0 and a layer
    // without data becomes a dark image, not the empty vector that reports damage.
    std::vector<unsigned char> pixels(std::size_t(grid.width) * std::size_t(grid.rows), 0);
    if (data.empty()) return pixels;
    // Both ends are inclusive, so 10..12 is three rows. The check comes before the conversion to
    // unsigned, where a negative count would turn into a huge one.
    if (firstRow < 0 || lastRow < firstRow || lastRow >= grid.rows) return {};
    // The encoders see a one-bit image, and each byte of a row counts as eight of its pixels: a
    // stride of 1000 bytes is a width of 8000 bits.
    const unsigned long widthBits = static_cast<unsigned long>(grid.stride) * 8;
    const unsigned long rows = static_cast<unsigned long>(lastRow - firstRow + 1);
    if (!HeaderFits(data, grid.t85, widthBits, rows)) return {};
    Bitmap b;
    const bool decoded = grid.t85 ? DecodeT85(data, widthBits, rows, b) : DecodeT82(data, b);
    // The copy loop reads through raw pointers and relies on exactly rows times stride bytes being
    // present.
    if (!decoded || b.widthBits != widthBits || b.rows != rows ||
        b.bits.size() != std::size_t(rows) * std::size_t(grid.stride)) {
        return {};
    }
    // Each encoded row holds one byte per pixel (255 background), then the
    // row's extra bytes. A calibrated job holds the corrected light itself.
    for (unsigned long r = 0; r < rows; ++r) {
        const unsigned char* in = b.bits.data() + r * std::size_t(grid.stride);
        unsigned char* out = pixels.data() + (firstRow + r) * std::size_t(grid.width);
        // An uncalibrated byte of 255 becomes 0 and one of 55 becomes 200. The loop stops at width
        // while the input advances by stride, which skips the extra bytes.
        for (int x = 0; x < grid.width; ++x) out[x] = grid.calibrated ? in[x] : 255 - in[x];
    }
    return pixels;
}

// Stops at the first failure and leaves the files written so far in place. The codes are 3 for a
// model without a grid, 5 for a layer that cannot be read or decoded and 4 for a file that cannot
// be written.
int WriteJobLayers(const std::string& dir, std::string& error) {
    int n = 0, quality = 0, calibrated = 0;
    float height = 0, time = 0, resin = 0;
    std::string model, tank, hwid, word;
    GetPrintInfo2(n, model, tank, hwid, height, quality, word, time, resin, calibrated);
    LayerGrid grid;
    if (!GridForModel(model, word, calibrated == 1, grid)) {
        error = "no layer images for the model \"" + model + "\"";
        return 3;
    }
    const int layers = GetLayerCount();
    for (int i = 0; i < layers; ++i) {
        std::vector<unsigned char> data, small;
        std::vector<uint16_t> shorts;
        std::vector<float> floats;
        int first = 0, last = 0, v5, v6, amount, table;
        const int r = ReadLayer(i, data, first, last, v5, v6, amount, small, shorts, floats, table);
        if (r != 0) {
            error =
                "layer " + std::to_string(i) + " cannot be read (code " + std::to_string(r) + ")";
            return 5;
        }
        const std::vector<unsigned char> pixels = DecodeLayer(grid, data, first, last);
        if (pixels.empty()) {
            error = "layer " + std::to_string(i) +
                    " is damaged: its image does not decode to the printer's grid";
            return 5;
        }
        const std::string path = LayerFileName(dir, i);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << "P5\n" << grid.width << ' ' << grid.rows << "\n255\n";
        out.write(reinterpret_cast<const char*>(pixels.data()), std::streamsize(pixels.size()));
        // Closing before the test matters: buffered bytes may reach the disk only now, and a full
        // disk shows up as a failed stream.
        out.close();
        if (!out) {
            error = "cannot write " + path;
            return 4;
        }
    }
    return 0;
}

}  // namespace JovFormatting
