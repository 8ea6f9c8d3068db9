#pragma once
// One layer image of a job turned into one compressed layer of the
// container: scan, crop, calibrate and compress in parallel, then write one
// layer at a time under the generator's write lock.
#include <atomic>
#include <cstdint>
#include <limits>
#include <mutex>
#include <string>
#include <vector>

#include "JobContainer.h"
#include "LayerThreadPool.h"

namespace JovFormatting {

class LaserSettingBase;

/// The framework's per-layer low-resolution power-table switch, run inside
/// the write step.
class ILowResoSwitch {
  public:
    virtual ~ILowResoSwitch() = default;
    virtual void SwitchLowResoTable(int layerIndex) = 0;
};

/// The measurement of one layer.
struct LayerRowInfo {
    int firstRow = 0;
    int lastRow = 0;
    int contentRowCount = 0;
    std::vector<int> rowGaps;
    int exposedPixels = 0;
    int greyBandSum = 0;
};

/// The calibration table: width x height factors, one per image row byte.
/// The bytes belong to the caller and are not copied.
struct DcfTable {
    const unsigned char* values = nullptr;
    int width = 0;
    int height = 0;
    bool enabled = false;
};

/// Bytes reserved in front of the raster for the image header, which is
/// written in place just before the first kept row.
constexpr std::size_t kHeaderRoom = 32;

/// The raster of one layer with room for its header in front: every row,
/// or the rows firstKept on that the scan kept.
struct LayerRaster {
    std::vector<unsigned char> buffer;  // its own storage, unless built in the layer's pixels
    unsigned char* data = nullptr;      // kHeaderRoom + kept rows x stride
    int stride = 0;
    int firstKept = 0;
    unsigned char* Row(int r) { return data + kHeaderRoom + std::size_t(r - firstKept) * stride; }
};

/// The bytes a buffer of one-byte pixels needs for the raster of its rows
/// to be built in it, over its own pixels.
constexpr std::size_t InPlaceRasterBytes(int width, int rows, int extraBytes) {
    return kHeaderRoom + std::size_t(rows) * std::size_t(width + extraBytes);
}

class GenerateLayerBase {
  public:
    explicit GenerateLayerBase(IJobContainer& container) : container_(container) {}
    virtual ~GenerateLayerBase() = default;
    GenerateLayerBase(const GenerateLayerBase&) = delete;
    GenerateLayerBase& operator=(const GenerateLayerBase&) = delete;

    virtual std::string GetQualityWord(int quality) = 0;
    virtual uint16_t GetQualityFlag(int quality) { return static_cast<uint16_t>(quality); }
    virtual double GetPrintTime() = 0;
    virtual bool CropToContentRows() { return true; }
    /// False when the container refused the layer.
    virtual bool WriteLayerData(const LayerRowInfo& info, int layerIndex, const unsigned char* data,
                                unsigned size, ProgressCallback callback) = 0;
    virtual unsigned char* CompressImage(const unsigned char* image, unsigned* size) = 0;

    /// Generates and writes one layer from pixels of pixelBytes bytes each (4:
    /// the first byte is read; 1: the grey value). False for a null or short
    /// pixel buffer (byteCount below width x rows x pixelBytes), a bad size or
    /// pixel size, a failed
    /// compression or a layer the container refused; nothing is written then.
    /// With turns, the write step is handed to turns under the ticket once
    /// the layer is compressed, and true means handed over (a refused write
    /// then counts in writeFailures); after false the caller still commits
    /// the ticket. The pixels are no longer read once this returns. With
    /// writable one-byte pixels in a buffer of InPlaceRasterBytes or more,
    /// the raster is built in that buffer and its pixels are lost.
    bool GenerateLayerImage(int width, int rows, int layerIndex, const unsigned char* pixels,
                            unsigned byteCount, int extraBytes, bool invert,
                            ProgressCallback callback, LaserSettingBase* laserSetting,
                            ILowResoSwitch* framework, WriteTurns* turns = nullptr,
                            uint64_t ticket = 0, std::atomic<int>* writeFailures = nullptr,
                            int pixelBytes = 4, int firstDrawnRow = 0,
                            int lastDrawnRow = std::numeric_limits<int>::max(),
                            bool pixelsWritable = false);

    void SetDcfTable(const unsigned char* values, int width, int height);
    void ResetDcfTable();
    /// The write lock; the core also takes it to append per-layer records.
    std::mutex& WriteMutex() { return writeMutex_; }

    // The steps, exposed for tests.
    /// With contentRowsOnly the raster keeps only the rows from the first to
    /// the last content row (none for an empty layer), all a cropped image
    /// needs; the rows outside firstDrawnRow to lastDrawnRow are then taken
    /// as white, and not read.
    static LayerRowInfo ScanLayerRows(const unsigned char* pixels, int width, int rows,
                                      int extraBytes, bool invert, LayerRaster& raster,
                                      int pixelBytes = 4, bool contentRowsOnly = false,
                                      int firstDrawnRow = 0,
                                      int lastDrawnRow = std::numeric_limits<int>::max());
    /// The same over one-byte pixels in a buffer of at least
    /// InPlaceRasterBytes: the raster is built in it (raster.data is the
    /// buffer), over the pixels.
    static LayerRowInfo ScanLayerRowsInPlace(unsigned char* pixels, int width, int rows,
                                             int extraBytes, bool invert, LayerRaster& raster,
                                             bool contentRowsOnly = false, int firstDrawnRow = 0,
                                             int lastDrawnRow = std::numeric_limits<int>::max());
    static std::string MakeImageHeader(int rowBytes, int rowCount);
    /// Writes the header before row firstRow; returns the image start and size.
    static unsigned char* BuildLayerImage(LayerRaster& raster, int firstRow, int lastRow,
                                          std::size_t& imageSize, std::size_t& headerSize);
    /// Corrects the row bytes that the image and the table share.
    static void ApplyDcf(unsigned char* rowBytes, std::size_t count, const DcfTable& table);

    double stlValue3 = 0.0;
    uint32_t compressedTotal = 0;

  protected:
    IJobContainer& container_;

  private:
    std::mutex writeMutex_;
    DcfTable dcfTable_;
};

}  // namespace JovFormatting
