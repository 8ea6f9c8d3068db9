#pragma once
// The object behind every export: checks arguments, keeps the job state that
// is not the core's, and forwards to the core, the container and the pool.
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "GenerateLayerBase.h"
#include "JobContainer.h"
#include "JovFmt.h"
#include "LayerThreadPool.h"
#include "PrinterFileInfo.h"
#include "jovformatting/IFormattingFramework.h"

namespace JovFormatting {

/// value rounded up to `decimals` places (0 for values of 0 or less).
float RoundUp(float value, int decimals);

class FormattingFramework : public IFormattingFramework, public ILowResoSwitch {
  public:
    /// Draws layer into the image buffer (pixels, byteCount) and sets the
    /// first and last row it drew; 0 on success.
    using LayerDraw = int (*)(void* context, int layer, void* pixels, int byteCount,
                              int* drawnRows);

    explicit FormattingFramework(IJobContainer& container = DefaultJobContainer());
    ~FormattingFramework() override;

    int SetFile(std::u16string path) override;
    int Initial(std::string modelName, int layerCount, int jobValue3, bool calibration,
                int jobValue5, int jobValue6, int jobValue7) override;
    int SetSTL2(const void* bytes, unsigned count, float v1, float v2, float v3, float v4, float v5,
                float v6, float v7, float v8, float v9) override;
    int SetSTL(const void* bytes, unsigned count, float v1, float v2, float v3, float v4, float v5,
               float v6) override;
    int SetTempDirectory(std::u16string path) override;
    int SetPreviewImageData(const void* bytes, unsigned count) override;
    int SetPreviewImageFile(std::u16string path) override;
    int SetResin2(std::string tableName, float layerHeight) override;
    int SetResin(std::string tableName, std::string materialCode, int resinPosition,
                 float layerHeight, int qualityPosition) override;
    void SetLowResoResin(bool enable, int layerCount) override;
    int SetProjectKey(const std::string& projectId, const std::string& projectKey) override;
    void SetModulesVersion(std::string v0, std::string v1, std::string v2, std::string v3,
                           std::string v4, std::string v5, std::string v6, std::string v7,
                           std::string v8, std::string v9, std::string v10,
                           std::string v11) override;
    void SetFileVersion(std::string version) override;
    std::string GetModuleVersion() override;
    void SetHWID(std::string hardwareId) override;
    int SetPrintParameter(int r1, int r2, int r3, int r4, int r5, double r6, int r7, int r8,
                          double r9, int r10, int r11, int r12) override;
    int SetPrintParameterDLP(int r1, int r2, int r3, int r4, int r5, int r6, int r7, int r8, int r9,
                             int r10, int r11, double r12, int r13, int r14, int r15,
                             int r16) override;
    int SetPrintParameterLSU(int r1, int r2, int r3, int r4, int r5, int r6, int r7, int r8, int r9,
                             int r10, int r11) override;
    int GenerateLayerData2(int layerIndex, std::u16string pngPath,
                           FormattingProgress progress) override;
    int GenerateLayerData(int layerIndex, const void* pixels, int byteCount,
                          FormattingProgress progress) override;
    double GetResinConsumption() override;
    double GetPrintTime() override;
    int GeneratePrintFile() override;
    void SetDCFTable(const unsigned char* table, unsigned width, unsigned height) override;
    int AddPrintParameter(int r1, int r2, int r3, int r4, int r5, double r6, int r7, int r8,
                          double r9, int r10, int r11, int r12) override;
    int AddPrintParameterDLP(int r1, int r2, int r3, int r4, int r5, int r6, int r7, int r8, int r9,
                             int r10, int r11, double r12, int r13, int r14, int r15,
                             int r16) override;
    int AddPrintParameterAV120vR(int r1, int r2, int r3, int r4, int r5, int r6, int r7, int r8,
                                 int r9, int r10, int r11, double r12, int r13, int r14, int r15,
                                 int r16) override;
    int AddPrintParameterLSU(int r1, int r2, int r3, int r4, int r5, int r6, int r7, int r8, int r9,
                             int r10, int r11) override;
    int AddPrintParameterAV150vR(int r1, int r2, int r3, int r4, int r5, int r6, int r7, int r8,
                                 int r9, int r10, int r11, int r12, int r13, int r14, int r15,
                                 int r16, int r17, int r18, int r19) override;
    int GenerateLayerDataThread(int layerIndex, const void* pixels, int byteCount,
                                FormattingProgress progress) override;
    int WaitAllThreads() override;
    void SetThreadNumber(int count) override;
    int GenerateLayerDataThread3(int layerIndex, int imageIndex, const void* pixels, int byteCount,
                                 FormattingProgress progress) override;
    /// Not in the interface's slots: the export of the same name.
    int GenerateLayerDataThread4(int layerIndex, int imageIndex, void* pixels, int byteCount,
                                 LayerDraw draw, void* context, FormattingProgress progress);
    /// Bytes per pixel of the layer images queued from now on with the two
    /// image-index calls: 4 (the first byte of each pixel is read) or 1 (the
    /// grey value itself); 1 for any other value, which changes nothing.
    /// Initial sets 4.
    int SetLayerPixelBytes(int bytes);
    int GetAvailableImageIndex(int timeoutMs) override;
    int WaitAllThreads2(int timeoutMs) override;
    int Close() override;

    void SwitchLowResoTable(int layerIndex) override;

    /// PNG file to the 32-bit pixels of the other layer calls: 0, 5 or 6.
    int LoadLayerPng(const std::u16string& path, std::vector<unsigned char>& pixels);

    const PrinterFileInfo& FileInfo() const { return *fileInfo_; }
    JovFmt& Core() { return *core_; }
    LayerThreadPool& Pool() { return *threadPool_; }
    /// Layers queued or started asynchronously whose generation or write failed.
    int FailedLayers() const { return failedLayers_.load(); }

  private:
    /// The power table a layer's switch loads, if any.
    enum class TableSwitch { None, LowReso, Job };

    bool LayerIndexInRange(int layerIndex) const;
    /// What the switch before layerIndex does while the low-resolution table
    /// is (or is not) the current one.
    TableSwitch SwitchBefore(int layerIndex, bool lowResoActive) const;
    /// The row factor of a layer queued now: the one its write step's switch
    /// will leave, as the serial calls would see it. Called in the order the
    /// layers are queued, which is the order they are written in.
    int PlanRowFactor(int layerIndex);
    /// The plan takes the table and quality the caller's own thread left.
    void SyncRowFactorPlan();
    bool ArvoFlag() const;
    void DrainLayers();
    /// Queues one layer of the two image-index calls: drawn first when draw
    /// is set, then generated and written in its turn.
    void SubmitLayer(int layerIndex, int imageIndex, const void* pixels, int byteCount,
                     LayerDraw draw, void* context, FormattingProgress progress);

    std::unique_ptr<JovFmt> core_;
    std::unique_ptr<PrinterFileInfo> fileInfo_;
    std::string modelName_;
    std::string resinTableName_;
    float layerHeight_ = 0.0f;
    std::string materialCode_;
    int resinPosition_ = 0;
    std::string resinKey_;
    int qualityPosition_ = 0;
    bool lowResoEnabled_ = false;
    bool lowResoActive_ = false;
    // The quality index and table that the write steps of the layers queued
    // so far leave behind; the caller's thread alone uses them.
    int plannedQuality_ = 0;
    bool plannedLowReso_ = false;
    int lowResoLayerCount_ = 0;
    int layerCount_ = 0;
    int layerPixelBytes_ = 4;
    std::vector<unsigned char> previewBytes_;
    std::vector<std::thread> layerThreads_;
    std::unique_ptr<LayerThreadPool> threadPool_;
    std::atomic<int> failedLayers_{0};
    WriteTurns writeTurns_;
};

}  // namespace JovFormatting
