/*
 * Each class fills the hooks of GenerateLayerBase for one printer family. GenerateLayerZUF fixes
 * the steps of writing a layer and leaves TimeFactor and WriteToContainer to be replaced, which is
 * how Arvo120 vR varies it. The other two build on GenerateLayerStaged and gather row data in
 * WriteLayerData that their GetPrintTime uses. Laser settings are held by plain pointer and not
 * deleted by these classes, so they must outlive the generator's use of them.
 */
#pragma once
// The per-printer layer generators: quality words, cropping, encoder,
// container call and print-time estimate of each family.
#include <vector>

#include "GenerateLayerBase.h"
#include "LaserSetting.h"

namespace JovFormatting {

/// Speed in mm/s of a motion code 1 .. 12; 0 for any other code.
double MotionSpeed(int code);
// Grows by 1/70 per unit up to 450 and by 1/600 per unit beyond.
double GapTime(unsigned u);
// Sum of two strokes, a at speed c and b at speed d. The second drops out unless b and d are both
// positive.
double MoveTime(int a, int b, int c, int d);

/// Zerin Ultrafine family; the Arvo120 vR differs in the time factor, the
/// quality words, cropping and the container call.
class GenerateLayerZUF : public GenerateLayerBase {
  public:
    GenerateLayerZUF(IJobContainer& container, LaserSettingZUF* laser)
        : GenerateLayerBase(container), laserSetting(laser) {}

    std::string GetQualityWord(int quality) override;
    // Arvo120 vR keeps this flag, although its quality word is the plain number.
    uint16_t GetQualityFlag(int quality) override { return quality == 2 ? 1 : 0; }
    double GetPrintTime() override;
    bool WriteLayerData(const LayerRowInfo& info, int layerIndex, const unsigned char* data,
                        unsigned size, ProgressCallback callback) override;
    unsigned char* CompressImage(const unsigned char* image, unsigned* size) override;

    // GetPrintTime returns 0 while this is null; WriteLayerData needs it set.
    LaserSettingZUF* laserSetting;

  protected:
    // Scales distance over speed, so the same move weighs ten times as much on the Arvo120 vR.
    virtual double TimeFactor() const { return 100; }
    virtual int WriteToContainer(int layerIndex, unsigned size, const LayerRowInfo& info, int p8,
                                 int p7, int resin, const unsigned char* data,
                                 const std::vector<unsigned char>& bytes,
                                 const std::vector<uint16_t>& shorts, ProgressCallback callback);
};

class GenerateLayerArvo120vR : public GenerateLayerZUF {
  public:
    using GenerateLayerZUF::GenerateLayerZUF;
    std::string GetQualityWord(int quality) override { return std::to_string(quality); }
    bool CropToContentRows() override { return false; }

  protected:
    double TimeFactor() const override { return 1000; }
    int WriteToContainer(int layerIndex, unsigned size, const LayerRowInfo& info, int p8, int p7,
                         int resin, const unsigned char* data,
                         const std::vector<unsigned char>& bytes,
                         const std::vector<uint16_t>& shorts, ProgressCallback callback) override;
};

/// What the Zerin 1.0A and Arvo150 vR generators share: their laser
/// setting, the job's layer count and the last layer written.
template <class Laser>
class GenerateLayerStaged : public GenerateLayerBase {
  public:
    GenerateLayerStaged(IJobContainer& container, Laser* laser, int layerCount)
        : GenerateLayerBase(container), laserSetting(laser), layerCount(layerCount) {}

    // Set before the container is called, so these two also describe a layer that the container
    // then refuses.
    std::vector<int> lastParameters;
    unsigned lastResin = 0;
    Laser* laserSetting;
    int layerCount;
};

// The three counters start at 0 and are only added to by this class, so one object serves one job.
class GenerateLayerZ10A : public GenerateLayerStaged<LaserSettingZ10A> {
  public:
    using GenerateLayerStaged::GenerateLayerStaged;

    std::string GetQualityWord(int quality) override;
    uint16_t GetQualityFlag(int) override { return 0; }
    double GetPrintTime() override;
    bool WriteLayerData(const LayerRowInfo& info, int layerIndex, const unsigned char* data,
                        unsigned size, ProgressCallback callback) override;
    unsigned char* CompressImage(const unsigned char* image, unsigned* size) override;

    // Rows from the first to the last of each layer, blank ones between included; contentRows
    // leaves those out.
    uint32_t spannedRows = 0;
    uint32_t contentRows = 0;
    int greyBands = 0;
};

class GenerateLayerArvo150vR : public GenerateLayerStaged<LaserSettingArvo150vR> {
  public:
    // A negative layer count gives empty vectors rather than a huge size.
    GenerateLayerArvo150vR(IJobContainer& container, LaserSettingArvo150vR* laser, int layerCount)
        : GenerateLayerStaged(container, laser, layerCount),
          firstRows(std::size_t(layerCount > 0 ? layerCount : 0), 0),
          lastRows(std::size_t(layerCount > 0 ? layerCount : 0), 0) {}

    std::string GetQualityWord(int quality) override { return quality == 0 ? "600" : "1200"; }
    // Qualities 1 and 2 share the word 1200; this flag tells them apart.
    uint16_t GetQualityFlag(int quality) override { return quality == 0 || quality == 1 ? 0 : 1; }
    double GetPrintTime() override;
    bool WriteLayerData(const LayerRowInfo& info, int layerIndex, const unsigned char* data,
                        unsigned size, ProgressCallback callback) override;
    unsigned char* CompressImage(const unsigned char* image, unsigned* size) override;

    // Indexed by layer, 0 until that layer is written; the estimate compares neighbouring layers.
    std::vector<int> firstRows, lastRows;

  private:
    // Runs once per layer and after its parameters are selected, since it reads P and adds to the
    // job's sums.
    void AddScanTime(int contentRowCount, std::vector<int> rowGaps);
};

}  // namespace JovFormatting
