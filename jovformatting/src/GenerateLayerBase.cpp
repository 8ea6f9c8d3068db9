#include "GenerateLayerBase.h"

#include <algorithm>
#include <bit>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "LaserSetting.h"
#include "jovcompressor/JovCompressor.h"

namespace JovFormatting {

namespace {

/// Writes byte 0 of each of the row's pixels (PixelBytes bytes each),
/// flipped, to out and returns how many differ from 255 (the exposed
/// pixels). bands gets bit v >> 4 of every exposed value v when wanted.
template <int PixelBytes>
int ScanRow(const unsigned char* in, int width, unsigned char flip, unsigned char* out,
            bool wantBands, unsigned& bands) {
    int exposed = 0;
    int x = 0;
#ifdef __SSE2__
    // Sixteen pixels at a time; a run of background costs no branch per pixel.
    const __m128i low = _mm_set1_epi32(0xFF);
    const __m128i flips = _mm_set1_epi8(static_cast<char>(flip));
    const __m128i white = _mm_set1_epi8(static_cast<char>(0xFF));
    for (; x + 16 <= width; x += 16) {
        __m128i v;
        if constexpr (PixelBytes == 1) {
            v = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x)), flips);
        } else {
            const auto* p = reinterpret_cast<const __m128i*>(in + std::size_t(x) * 4);
            const __m128i a = _mm_and_si128(_mm_loadu_si128(p), low);
            const __m128i b = _mm_and_si128(_mm_loadu_si128(p + 1), low);
            const __m128i c = _mm_and_si128(_mm_loadu_si128(p + 2), low);
            const __m128i d = _mm_and_si128(_mm_loadu_si128(p + 3), low);
            v = _mm_xor_si128(_mm_packus_epi16(_mm_packs_epi32(a, b), _mm_packs_epi32(c, d)),
                              flips);
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), v);
        const unsigned background = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, white)));
        if (background == 0xFFFF) continue;
        exposed += 16 - std::popcount(background);
        if (!wantBands) continue;
        const __m128i first = _mm_set1_epi8(static_cast<char>(out[x]));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(v, first)) == 0xFFFF) {
            bands |= 1u << (out[x] >> 4);  // sixteen of one exposed value
            continue;
        }
        for (int k = 0; k < 16; ++k) {
            if (!(background & (1u << k))) bands |= 1u << (out[x + k] >> 4);
        }
    }
#endif
    for (; x < width; ++x) {
        const unsigned char v = in[std::size_t(x) * PixelBytes] ^ flip;
        out[x] = v;
        if (v != 255) {
            bands |= 1u << (v >> 4);
            ++exposed;
        }
    }
    return exposed;
}

/// True when a pixel of the row (PixelBytes bytes each) is not background.
template <int PixelBytes>
bool RowHasContent(const unsigned char* in, int width, unsigned char flip) {
    const unsigned char background = 255 ^ flip;
    int x = 0;
#ifdef __SSE2__
    if constexpr (PixelBytes == 1) {
        const __m128i all = _mm_set1_epi8(static_cast<char>(background));
        for (; x + 64 <= width; x += 64) {
            const auto* p = reinterpret_cast<const __m128i*>(in + x);
            const __m128i a = _mm_and_si128(_mm_cmpeq_epi8(_mm_loadu_si128(p), all),
                                            _mm_cmpeq_epi8(_mm_loadu_si128(p + 1), all));
            const __m128i b = _mm_and_si128(_mm_cmpeq_epi8(_mm_loadu_si128(p + 2), all),
                                            _mm_cmpeq_epi8(_mm_loadu_si128(p + 3), all));
            if (_mm_movemask_epi8(_mm_and_si128(a, b)) != 0xFFFF) return true;
        }
    }
#endif
    if constexpr (PixelBytes == 1) {
        uint64_t all;
        std::memset(&all, background, sizeof all);
        for (; x + 8 <= width; x += 8) {
            uint64_t word;
            std::memcpy(&word, in + x, sizeof word);
            if (word != all) return true;
        }
    }
    for (; x < width; ++x) {
        if (in[std::size_t(x) * PixelBytes] != background) return true;
    }
    return false;
}

bool RowHasContent(const unsigned char* in, int width, unsigned char flip, int pixelBytes) {
    return pixelBytes == 1 ? RowHasContent<1>(in, width, flip) : RowHasContent<4>(in, width, flip);
}

}  // namespace

namespace {

// What the scan of one row found.
struct RowScan {
    int exposed = 0;
    unsigned bands = 0;
};

// The scan of both forms: into the raster's own buffer, or (inPlace, one
// byte a pixel) into the pixels' buffer over the pixels.
LayerRowInfo ScanRows(unsigned char* pixels, int width, int rows, int extraBytes, bool invert,
                      LayerRaster& raster, int pixelBytes, bool contentRowsOnly, int firstDrawnRow,
                      int lastDrawnRow, bool inPlace) {
    const int stride = width + extraBytes;
    const unsigned char flip = invert ? 255 : 0;
    const std::size_t rowBytes = std::size_t(width) * std::size_t(pixelBytes);
    // The rows scanned: all, or the first to the last content row. The empty
    // rows outside them add nothing to the figures.
    int top = 0, bottom = rows - 1;
    if (contentRowsOnly && !invert) {
        // White is background only when not inverted.
        top = std::clamp(firstDrawnRow, 0, rows);
        bottom = std::clamp(lastDrawnRow, -1, rows - 1);
        if (bottom < top) top = rows;
    }
    if (contentRowsOnly) {
        while (top <= bottom && !RowHasContent(pixels + top * rowBytes, width, flip, pixelBytes))
            ++top;
        if (top > bottom) {
            top = rows;
            bottom = rows - 1;
        }
        while (bottom > top && !RowHasContent(pixels + bottom * rowBytes, width, flip, pixelBytes))
            --bottom;
    }
    raster.stride = stride;
    raster.firstKept = contentRowsOnly ? top : 0;
    const std::size_t keptRows = std::size_t(std::max(bottom - top + 1, 0));
    if (inPlace) {
        // The raster's first row where that row's pixels are, so that the
        // pages it writes are mostly the ones the draw wrote.
        const std::size_t at = std::size_t(top) * rowBytes;
        raster.data = pixels + (at >= kHeaderRoom ? at - kHeaderRoom : 0);
    } else {
        // Every byte of every kept row is written below.
        raster.buffer.resize(kHeaderRoom + keptRows * stride);
        raster.data = raster.buffer.data();
    }
    std::vector<RowScan> scans(keptRows);
    const auto scanRow = [&](int r, const unsigned char* in) {
        unsigned char* out = raster.Row(r);
        RowScan& s = scans[std::size_t(r - top)];
        s.exposed = pixelBytes == 1 ? ScanRow<1>(in, width, flip, out, extraBytes > 0, s.bands)
                                    : ScanRow<4>(in, width, flip, out, extraBytes > 0, s.bands);
        if (extraBytes > 0) std::memset(out + width, 255, std::size_t(extraBytes));
    };
    if (!inPlace) {
        for (int r = top; r <= bottom; ++r) scanRow(r, pixels + std::size_t(r) * rowBytes);
    } else {
        // A row's raster begins extraBytes further past its pixels than the
        // row's above: the rows whose raster begins before their pixels go
        // first to last, each over its own pixels and the ones before; the
        // rest go last to first from a copy of the row, over the pixels of
        // the rows below, which are done by then.
        int split = top;
        while (split <= bottom && raster.Row(split) < pixels + std::size_t(split) * rowBytes)
            ++split;
        std::vector<unsigned char> copy(split <= bottom ? rowBytes : 0);
        for (int r = bottom; r >= split; --r) {
            std::memcpy(copy.data(), pixels + std::size_t(r) * rowBytes, rowBytes);
            scanRow(r, copy.data());
        }
        for (int r = top; r < split; ++r) scanRow(r, pixels + std::size_t(r) * rowBytes);
    }
    // The room in front stays 255.
    std::memset(raster.data, 255, kHeaderRoom);
    LayerRowInfo info;
    info.firstRow = rows;
    int emptyRows = 0;
    for (int r = top; r <= bottom; ++r) {
        const RowScan& s = scans[std::size_t(r - top)];
        if (s.exposed > 0) {
            info.exposedPixels += s.exposed;
            info.rowGaps.push_back(emptyRows);
            emptyRows = 0;
            info.lastRow = std::max(info.lastRow, r);
            info.firstRow = std::min(info.firstRow, r);
            ++info.contentRowCount;
            if (extraBytes > 0) {
                const int k = std::popcount(s.bands);
                info.greyBandSum += k == 1 ? 1 : k - 1;
                raster.Row(r)[width] = 1;  // content mark
            }
        } else if (info.firstRow < rows) {
            ++emptyRows;
        }
    }
    if (extraBytes >= 2 && rows > 0 && (!contentRowsOnly || info.firstRow < rows)) {
        // Each row from the first content row on carries the distance to the
        // next content row below it; the last content row carries 0.
        unsigned char* last = raster.Row(info.lastRow);
        last[width] = 0;
        last[width + 1] = 0;
        int d = 1;
        for (int r = info.lastRow - 1; r >= info.firstRow; --r) {
            unsigned char* row = raster.Row(r);
            const unsigned char old = row[width];
            row[width] = static_cast<unsigned char>(d & 0xFF);
            row[width + 1] = static_cast<unsigned char>((d >> 8) & 0xFF);
            d = old == 1 ? 1 : d + 1;
        }
    }
    return info;
}

}  // namespace

LayerRowInfo GenerateLayerBase::ScanLayerRows(const unsigned char* pixels, int width, int rows,
                                              int extraBytes, bool invert, LayerRaster& raster,
                                              int pixelBytes, bool contentRowsOnly,
                                              int firstDrawnRow, int lastDrawnRow) {
    // Only read: the raster is the raster's own.
    return ScanRows(const_cast<unsigned char*>(pixels), width, rows, extraBytes, invert, raster,
                    pixelBytes, contentRowsOnly, firstDrawnRow, lastDrawnRow, false);
}

LayerRowInfo GenerateLayerBase::ScanLayerRowsInPlace(unsigned char* pixels, int width, int rows,
                                                     int extraBytes, bool invert,
                                                     LayerRaster& raster, bool contentRowsOnly,
                                                     int firstDrawnRow, int lastDrawnRow) {
    return ScanRows(pixels, width, rows, extraBytes, invert, raster, 1, contentRowsOnly,
                    firstDrawnRow, lastDrawnRow, true);
}

std::string GenerateLayerBase::MakeImageHeader(int rowBytes, int rowCount) {
    std::string h = "P4." + std::to_string(rowBytes * 8) + " " + std::to_string(rowCount) + ".";
    h[2] = '\n';
    return h;
}

unsigned char* GenerateLayerBase::BuildLayerImage(LayerRaster& raster, int firstRow, int lastRow,
                                                  std::size_t& imageSize, std::size_t& headerSize) {
    const int n = lastRow - firstRow + 1 > 0 ? lastRow - firstRow + 1 : 0;
    const std::string header = MakeImageHeader(raster.stride, n);
    // The rows above firstRow are not part of the image, so the header may
    // take their place.
    unsigned char* start =
        (n > 0 ? raster.Row(firstRow) : raster.Row(raster.firstKept)) - header.size();
    std::memcpy(start, header.data(), header.size());
    headerSize = header.size();
    imageSize = header.size() + std::size_t(n) * raster.stride;
    return start;
}

void GenerateLayerBase::ApplyDcf(unsigned char* rowBytes, std::size_t count,
                                 const DcfTable& table) {
    if (!table.enabled || table.values == nullptr || table.width <= 0 || table.height <= 0) return;
    const std::size_t n = std::min(count, std::size_t(table.width) * std::size_t(table.height));
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned p = rowBytes[i];
        rowBytes[i] = p == 255 ? 0 : static_cast<unsigned char>((256 - p) * table.values[i] / 256);
    }
}

bool GenerateLayerBase::GenerateLayerImage(
    int width, int rows, int layerIndex, const unsigned char* pixels, unsigned byteCount,
    int extraBytes, bool invert, ProgressCallback callback, LaserSettingBase* laserSetting,
    ILowResoSwitch* framework, WriteTurns* turns, uint64_t ticket, std::atomic<int>* writeFailures,
    int pixelBytes, int firstDrawnRow, int lastDrawnRow, bool pixelsWritable) {
    if (pixels == nullptr || width <= 0 || rows <= 0 || extraBytes < 0) return false;
    if (pixelBytes != 1 && pixelBytes != 4) return false;
    if (uint64_t(byteCount) < uint64_t(width) * uint64_t(rows) * uint64_t(pixelBytes)) return false;

    // The raster is built over the pixels where their buffer has the room;
    // otherwise in one raster per thread, reused for every layer it
    // generates: no buffer of the image's size is allocated and freed per
    // layer.
    thread_local LayerRaster own;
    LayerRaster inPlace;
    const bool overPixels = pixelsWritable && pixelBytes == 1 &&
                            byteCount >= InPlaceRasterBytes(width, rows, extraBytes);
    LayerRaster& raster = overPixels ? inPlace : own;
    LayerRowInfo info;
    if (overPixels) {
        info =
            ScanLayerRowsInPlace(const_cast<unsigned char*>(pixels), width, rows, extraBytes,
                                 invert, raster, CropToContentRows(), firstDrawnRow, lastDrawnRow);
    } else {
        // Room for every row from the start: the kept rows grow from layer
        // to layer, and a buffer that grew step by step would leave each
        // smaller one behind in the thread's heap. Pages past the rows kept
        // are never touched.
        raster.buffer.reserve(kHeaderRoom + std::size_t(rows) * std::size_t(width + extraBytes));
        info = ScanLayerRows(pixels, width, rows, extraBytes, invert, raster, pixelBytes,
                             CropToContentRows(), firstDrawnRow, lastDrawnRow);
    }
    if (!CropToContentRows()) {
        info.firstRow = 0;
        info.lastRow = rows - 1;
    }
    std::size_t imageSize = 0, headerSize = 0;
    unsigned char* image =
        BuildLayerImage(raster, info.firstRow, info.lastRow, imageSize, headerSize);
    ApplyDcf(image + headerSize, imageSize - headerSize, dcfTable_);

    unsigned size = 0;
    unsigned char* compressed = nullptr;
    if (info.lastRow >= info.firstRow) {
        compressed = CompressImage(image, &size);
        // A layer the encoder could not encode is reported, never written empty.
        if (compressed == nullptr) return false;
    }

    auto write = [this, info = std::move(info), layerIndex, compressed, size, callback,
                  laserSetting, framework]() {
        std::lock_guard<std::mutex> lock(writeMutex_);
        if (framework) framework->SwitchLowResoTable(layerIndex);
        if (laserSetting) laserSetting->ApplyLayerRecord(static_cast<unsigned>(layerIndex));
        const bool result = WriteLayerData(info, layerIndex, compressed, size, callback);
        free_memory(compressed);
        compressedTotal += size;
        return result;
    };
    if (turns == nullptr) return write();
    turns->Commit(ticket, [write = std::move(write), writeFailures]() mutable {
        if (!write() && writeFailures) ++*writeFailures;
    });
    return true;
}

void GenerateLayerBase::SetDcfTable(const unsigned char* values, int width, int height) {
    dcfTable_ = DcfTable{values, width, height, true};
}

void GenerateLayerBase::ResetDcfTable() {
    dcfTable_ = DcfTable{};
}

}  // namespace JovFormatting
