#pragma once
// Writes the print-job file of one job through the formatting library: job
// set-up, then per layer the print parameters, a recycled image buffer, the
// layer's queued generation, then wait, generate and close. The file is
// built as "temp.vxn" in the temporary folder and moved to the target only
// when everything succeeded. Runs on the pipeline's worker thread; each
// layer is drawn, compressed and written on the library's thread that takes
// it (written in layer order), so the layer image controller draws on
// several threads at once.
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

#include <functional>

#include "Jovvxn/LayerImageController.h"
#include "Jovvxn/VexanFileSettings.h"

class LayerImageController;
class PowerTableController;

class VexanFile {
  public:
    /// Percent 0..100; false cancels.
    using ProgressCallback = std::function<bool(int percent)>;

    /// Neither controller is owned; both outlive the writer.
    VexanFile(VexanFileSettings settings, LayerImageController* imageController,
              PowerTableController* powerTable);
    virtual ~VexanFile();
    VexanFile(const VexanFile&) = delete;
    VexanFile& operator=(const VexanFile&) = delete;

    /// Image buffers and library worker threads.
    void SetThreadNumber(int count) { threadNumber = count; }
    /// Draws the layers in grey, one byte a pixel, where the library takes
    /// them so (default); false draws them in 32 bits. The job is the same.
    void SetGreyLayers(bool grey) { greyLayers = grey; }
    /// True when the file was written, or when the callback cancelled and
    /// nothing failed; GetErrorCode then tells the failure.
    bool Save(const QString& targetPath, const ProgressCallback& progress);
    int GetErrorCode() const { return errorCode; }
    /// Seconds of the last Save's steps: the layers (queued, drawn, encoded
    /// and written, to the last one done) and the file generated from them
    /// and moved to the target.
    double LayersSeconds() const { return layersSeconds; }
    double PackSeconds() const { return packSeconds; }

    /// Where the job is built before the move (default "temp.vxn" in the
    /// temporary folder).
    void SetTemporaryPath(const QString& path) { temporaryPath = path; }
    /// Lets the model still be written while the layers are built: Save then
    /// calls waitForModel after the layers (before the file is generated)
    /// and embeds the project file once it returns true; false fails the
    /// job. Without it the model is embedded before the layers.
    void SetModelWait(std::function<bool()> waitForModel) { modelWait = std::move(waitForModel); }
    /// How long Save lets the library look for a free buffer and finish.
    void SetTimeouts(int imageIndexMs, int waitMs) {
        imageIndexTimeoutMs = imageIndexMs;
        waitTimeoutMs = waitMs;
    }

  protected:
    /// Adds one layer's print parameters to the open job: the projector list.
    virtual void AddPrintParameter(PowerTableController* table, int layer);
    /// True where the library reads only the rows a draw gives back (it
    /// crops its layer images to them): the image buffers are then written
    /// only where the draws need them, and rows no layer reaches are never
    /// resident.
    virtual bool LibraryReadsDrawnRowsOnly() const { return false; }

    const VexanFileSettings& Settings() const { return settings; }

  private:
    int SetJobFields();
    int SetModelData();
    bool AllocateImageBuffers(int width, int height, int count, QImage::Format format);
    void ReleaseImageBuffers();
    int RunLayers(int layerCount, const ProgressCallback& progress, bool& cancelled);
    /// outOfSpace: the target's disk had no room for a copy.
    bool MoveToTarget(const QString& targetPath, bool& outOfSpace);

    int imageIndexTimeoutMs = 60000;
    int waitTimeoutMs = 200000;
    LayerImageController* imageController;
    PowerTableController* powerTable;
    int threadNumber = 1;
    bool greyLayers = true;
    QList<QImage*> imageBuffers;
    QByteArray modelData;
    QByteArray previewData;
    int errorCode = 0;
    double layersSeconds = 0, packSeconds = 0;
    VexanFileSettings settings;
    QString temporaryPath;
    std::function<bool()> modelWait;
    // One per image buffer: what the library's thread draws that buffer's
    // layer with.
    struct DrawSlot {
        LayerImageController* controller = nullptr;
        QImage* image = nullptr;
        DrawnRows rows;         // what the last draw left in image
        std::size_t bytes = 0;  // the buffer's, with room past the image
        /// Where the library may build a layer over the buffer's pixels:
        /// each draw then starts from a buffer of unknown bytes.
        bool reusedByLibrary = false;
    };
    QList<DrawSlot> drawSlots;
    static int DrawLayerInto(void* slot, int layer, void* bits, int byteCount, int* drawnRows);
};

/// Zerin 1.0A (type 1).
class VexanFile_LSU : public VexanFile {
  public:
    using VexanFile::VexanFile;

  protected:
    void AddPrintParameter(PowerTableController* table, int layer) override;
    bool LibraryReadsDrawnRowsOnly() const override { return true; }
};

/// Arvo150 vR (type 2).
class VexanFile_LSU_AV150 : public VexanFile {
  public:
    using VexanFile::VexanFile;

  protected:
    void AddPrintParameter(PowerTableController* table, int layer) override;
    bool LibraryReadsDrawnRowsOnly() const override { return true; }
};
