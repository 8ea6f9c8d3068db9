#pragma once
// Laser settings: the power-table row of the chosen resin turned into the
// per-layer exposure and motion parameters of one printer model, per-layer
// overrides, the resin count and the resin-consumption estimate.
// Every per-layer operation runs under the layer generator's write lock.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace JovFormatting {

/// The resin choice shared by the print-file core (which fills it) and the
/// laser setting (which reads it).
struct ResinSelection {
    std::string tableName;
    double layerHeight = 0.0;
    uint32_t qualityPosition = 0;
    int32_t qualityIndex = 0;
    std::vector<int> powerRow;
    int powerRowCount = 0;
};

/// (int)(layerHeight x 1000) mapped 25 -> 25, 50 -> 5, 100 -> 1, 200 -> 2, else 0.
int LayerHeightCode(double layerHeight);
/// Scan passes of a quality index: 2 for fine and ultrafine, 1 for standard.
/// A quality outside the table counts as standard (never a negative count).
int PassesForQuality(int qualityIndex);
/// 0 when count / divisor <= 0, else rounded up to hundredths.
double ResinConsumption(uint64_t count, double divisor);

struct FirstListRecord {
    int r1, r2, r3, r4, r5;
    double r6;
    int r7, r8;
    double r9;
    int r10, r11, r12;
};

struct SecondListRecord {
    int r1, r2, r3, r4, r5, r6, r7, r8, r9, r10, r11;
    double r12;
    int r13, r14, r15, r16;
};

using LsuRecord = std::array<int, 11>;
/// r1 .. r19 as given; the Arvo150 vR keeps all but r15 and r17.
using Av150Values = std::array<int, 19>;

class LaserSettingBase {
  public:
    explicit LaserSettingBase(ResinSelection* resin) : resin(resin) {}
    virtual ~LaserSettingBase() = default;

    virtual bool LoadPowerTable() = 0;
    virtual void SelectLayerParameters(int layer) = 0;
    virtual std::vector<int> GetLayerParameters() = 0;
    virtual std::vector<float> GetMoveDistances() { return {}; }
    virtual int GetPowerValue() = 0;
    virtual void GetPowerValues(int& v1, int& v2, int& v3, int& v4, int& v5) = 0;
    virtual unsigned AddLayerResin(unsigned pixels);
    virtual unsigned GetResinCount() = 0;
    virtual double GetResinConsumption() = 0;
    /// Image rows per layer row for a quality index: its scan passes.
    virtual int RowFactorFor(int qualityIndex) const;
    /// The row factor of the current resin selection.
    int GetRowFactor() const { return RowFactorFor(resin->qualityIndex); }
    virtual void ApplyLayerRecord(unsigned layer) = 0;

    // Per-layer records and direct parameter sets; a kind that does not take
    // one ignores it.
    virtual void AddPrintParameter(const FirstListRecord&) {}
    virtual void AddPrintParameterDLP(const SecondListRecord&) {}
    virtual void AddPrintParameterAV120vR(const SecondListRecord&) {}
    virtual void AddPrintParameterLSU(const LsuRecord&) {}
    virtual void AddPrintParameterAV150vR(const Av150Values&) {}
    virtual void SetPrintParameter(const FirstListRecord&) {}
    virtual void SetPrintParameterDLP(const SecondListRecord&) {}
    virtual void SetPrintParameterLSU(const LsuRecord&) {}

    ResinSelection* resin;
    double layerHeight = 0.0;

  protected:
    /// The resin amount before the per-model count: trunc(height / 0.025 x pixels).
    uint32_t RawResin(unsigned pixels) const;
};

/// Zerin Ultrafine family; the Arvo120 vR shares the layout.
class LaserSettingZUF : public LaserSettingBase {
  public:
    explicit LaserSettingZUF(ResinSelection* resin);

    bool LoadPowerTable() override;
    void SelectLayerParameters(int layer) override;
    std::vector<int> GetLayerParameters() override;
    std::vector<float> GetMoveDistances() override { return {MoveDistance1, MoveDistance2}; }
    int GetPowerValue() override { return PowerValue; }
    void GetPowerValues(int&, int&, int&, int&, int&) override {}
    unsigned AddLayerResin(unsigned pixels) override;
    unsigned GetResinCount() override { return static_cast<uint32_t>(ResinCount); }
    double GetResinConsumption() override;
    int RowFactorFor(int) const override { return 1; }
    void ApplyLayerRecord(unsigned layer) override;

    void AddPrintParameter(const FirstListRecord& r) override;
    void AddPrintParameterDLP(const SecondListRecord& r) override;
    void SetPrintParameter(const FirstListRecord& r) override { ApplyFirst(r); }
    void SetPrintParameterDLP(const SecondListRecord& r) override { ApplySecond(r); }

    double ElapsedMs = 0.0;
    uint64_t ResinCount = 0;
    bool RecordApplied = false;
    int PowerValue = 0;
    int InitialLayerCount = 0;
    std::array<int, 12> InitialSet{}, RegularSet{};
    double InitialReturnDistance = 0.0, RegularReturnDistance = 0.0;
    std::array<int, 2> InitialPair{}, RegularPair{};
    std::array<int, 15> P{};  // current parameters P0 .. P14 (P7 unused)
    float MoveDistance1 = 0.0f, MoveDistance2 = 0.0f;
    double ReturnDistance = 0.0;
    std::vector<FirstListRecord> FirstList;
    std::vector<SecondListRecord> SecondList;

  protected:
    void ApplyFirst(const FirstListRecord& r);
    void ApplySecond(const SecondListRecord& r);
    virtual double ScaledReturnDistance(const SecondListRecord& r) const;
};

class LaserSettingArvo120vR : public LaserSettingZUF {
  public:
    using LaserSettingZUF::LaserSettingZUF;
    double GetResinConsumption() override;
    void AddPrintParameter(const FirstListRecord&) override {}
    void AddPrintParameterDLP(const SecondListRecord&) override {}
    void AddPrintParameterAV120vR(const SecondListRecord& r) override;

  protected:
    double ScaledReturnDistance(const SecondListRecord& r) const override;
};

/// The layout of the Zerin 1.0A and the Arvo150 vR: initial and regular
/// values indexed by parameter number, N current parameters and the P1 of
/// the first layer.
template <std::size_t N>
class LaserSettingStaged : public LaserSettingBase {
  public:
    using LaserSettingBase::LaserSettingBase;

    int GetPowerValue() override { return PowerValue; }
    void GetPowerValues(int& v1, int& v2, int& v3, int& v4, int& v5) override;
    unsigned AddLayerResin(unsigned pixels) override;
    unsigned GetResinCount() override { return static_cast<uint32_t>(ResinCount); }

    uint64_t ResinCount = 0;
    int PowerValue = 0;
    int InitialLayerCount = 0;
    std::array<int, N> Initial{}, Regular{};
    std::array<int, N> P{};
    uint32_t ParameterSum = 0;
    int FirstLayerP1 = 0;
    bool RecordApplied = false;
    bool FirstLayerLatched = false;

    /// Adds P0 and P8 .. P12 of the current layer to ParameterSum.
    void AddParameterSum();

  protected:
    /// Reads the power value, the initial layer count and the values of row
    /// positions 3 .. 12; false when the row has fewer than minimum entries.
    bool LoadSharedRow(std::size_t minimum);
    /// The initial values before InitialLayerCount layers, the regular after.
    const std::array<int, N>& ValuesFor(int layer) const {
        return layer >= InitialLayerCount ? Regular : Initial;
    }
    /// Latches P1 on layer 0 or when nothing is latched yet.
    void LatchLayerP1(int layer);
    /// Latches p1 when nothing is latched yet and marks a record applied.
    void MarkRecordApplied(int p1);
};

extern template class LaserSettingStaged<13>;
extern template class LaserSettingStaged<17>;

/// Zerin 1.0A; P4 is the layer-height code.
class LaserSettingZ10A : public LaserSettingStaged<13> {
  public:
    explicit LaserSettingZ10A(ResinSelection* resin);

    bool LoadPowerTable() override;
    void SelectLayerParameters(int layer) override;
    std::vector<int> GetLayerParameters() override;
    double GetResinConsumption() override;
    void ApplyLayerRecord(unsigned layer) override;
    void AddPrintParameterLSU(const LsuRecord& r) override { Records.push_back(r); }
    void SetPrintParameterLSU(const LsuRecord& r) override { Apply(r); }

    double ElapsedMs = 0.0;
    uint32_t P6Sum = 0, P7LowSum = 0;
    double RowTimeSum = 0.0;
    std::vector<LsuRecord> Records;

  private:
    void Apply(const LsuRecord& r);
};

/// Arvo150 vR; P4 is the layer-height code and P13 always 0.
class LaserSettingArvo150vR : public LaserSettingStaged<17> {
  public:
    explicit LaserSettingArvo150vR(ResinSelection* resin);

    bool LoadPowerTable() override;
    void SelectLayerParameters(int layer) override;
    std::vector<int> GetLayerParameters() override;
    double GetResinConsumption() override;
    void ApplyLayerRecord(unsigned layer) override;
    void AddPrintParameterAV150vR(const Av150Values& v) override;

    /// The speeds of the two hexadecimal digits of a record value.
    static void SpeedsFromCode(int value, int& first, int& second);

    double ScanTimeSum = 0.0, TravelTime = 0.0;
    int SpeedA1 = 0, SpeedA2 = 0;
    int HeightFactor = 400;
    int TravelA = 0, TravelB = 0;
    int SpeedB1 = 0, SpeedB2 = 0;
    // r1 .. r14, r16, r18, r19.
    std::vector<std::array<int, 17>> Records;
};

}  // namespace JovFormatting
