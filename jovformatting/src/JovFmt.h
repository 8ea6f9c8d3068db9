#pragma once
// The print-file core: picks the laser setting and layer generator of the
// model, keeps the resin selection, fetches power tables from the resin
// settings library and passes the job to the container.
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "GenerateLayerBase.h"
#include "JobContainer.h"
#include "LaserSetting.h"

namespace JovFormatting {

class JovFmt {
  public:
    explicit JovFmt(IJobContainer& container);
    ~JovFmt();

    bool Initial(const std::string& model, int headerFlag, int dcfOff, int layerCount,
                 int jobValue3, int jobValue5, int jobValue6, int jobValue7,
                 const std::string& materialCode, int modelValue, float heightValue,
                 int infoQuality, const std::string& toolVersion, const std::string& infoText,
                 const std::string& versionText);
    void SetFile(const std::u16string& path);
    void SetTempDir(const std::u16string& folder);
    bool SetSTL(const void* bytes, unsigned count, const float (&values)[9]);
    int SetProjectKey(const std::string& id, const std::string& key);
    bool SetResinByIndex(const std::string& tableName, const std::string& lookupName,
                         int resinPosition, float layerHeight, int qualityPosition, bool arvoFlag);
    /// The quality index SetResinByIndex would select with these arguments;
    /// none when it would find no row and keep the current selection.
    /// Selects nothing, but refills the resin settings library's shared row
    /// as the write steps' table switches do: not alongside one of them.
    static std::optional<int> TableQuality(const std::string& lookupName, int resinPosition,
                                           float layerHeight, int qualityPosition);
    bool SetResinByName(const std::string& tableName, const std::string& materialType,
                        const std::string& resinKey, float layerHeight, int qualityPosition,
                        bool arvoFlag);
    void SetDCFTable(const unsigned char* table, unsigned width, unsigned height);

    int AddPrintParameter(const FirstListRecord& r);
    int AddPrintParameterDLP(const SecondListRecord& r);
    int AddPrintParameterLSU(const LsuRecord& r);
    int AddPrintParameterAV120vR(const SecondListRecord& r);
    int AddPrintParameterAV150vR(const Av150Values& v);
    int SetPrintParameter(const FirstListRecord& r);
    int SetPrintParameterDLP(const SecondListRecord& r);
    int SetPrintParameterLSU(const LsuRecord& r);

    bool GenerateLayerData(int layer, int width, int height, const void* data, unsigned byteCount,
                           int extraBytes, bool invert, ProgressCallback callback);
    /// One layer off the caller's thread: rowFactor is the layer's own (the
    /// selection may change under the write lock while the layer is scanned).
    /// With dataWritable, the layer may be built in data's buffer (see
    /// GenerateLayerBase::GenerateLayerImage).
    bool GenerateLayer(int layer, int width, int height, const void* data, unsigned byteCount,
                       int extraBytes, bool invert, ProgressCallback callback,
                       ILowResoSwitch* framework, int rowFactor, WriteTurns* turns = nullptr,
                       uint64_t ticket = 0, std::atomic<int>* writeFailures = nullptr,
                       int pixelBytes = 4, int firstDrawnRow = 0,
                       int lastDrawnRow = std::numeric_limits<int>::max(),
                       bool dataWritable = false);

    double GetPrintTime();
    double GetResinConsumption();
    int GenerateFile();
    int Close();

    IJobContainer& Container() { return container_; }
    GenerateLayerBase* Generator() { return generator_.get(); }
    LaserSettingBase* Laser() { return laser_.get(); }
    /// The row factor of the job's laser setting for a quality index.
    int RowFactorFor(int qualityIndex) const {
        return laser_ ? laser_->RowFactorFor(qualityIndex) : 1;
    }
    const ResinSelection& Resin() const { return resin_; }

  private:
    bool LookUp(const std::string& tableName, const int* row, int count, float layerHeight,
                int qualityPosition, int qualityIndex);
    bool SendPowerTable(const std::string& tableName, bool arvoFlag);
    template <typename F>
    int WithRecordLock(F&& f);

    IJobContainer& container_;
    std::unique_ptr<GenerateLayerBase> generator_;
    ResinSelection resin_;
    std::unique_ptr<LaserSettingBase> laser_;
    float lastLayerHeight_ = 0.0f;
    bool dcfEnabled_ = false;
};

}  // namespace JovFormatting
