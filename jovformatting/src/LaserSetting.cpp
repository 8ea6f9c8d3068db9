/*
 * Turns a resin's power-table row into the numbered parameters P of a layer and keeps the running
 * resin count. Constructors load the row from the shared ResinSelection; SelectLayerParameters
 * then copies the initial or regular values into P, and GetLayerParameters returns a copy with the
 * layer-height code filled in. Per-layer records override the table, either by rewriting the
 * stored sets or by writing P directly and setting RecordApplied, which stops later table
 * selection. For a layer with a record, ApplyLayerRecord therefore has to run before
 * SelectLayerParameters.
 */
#include "LaserSetting.h"

#include <cmath>
#include <cstddef>
#include <cstdio>

namespace JovFormatting {

int LayerHeightCode(double layerHeight) {
    // The product is truncated, not rounded: 0.05 gives 50 and code 5, while 0.0499 gives 49 and
    // falls to 0.
    switch (static_cast<int>(layerHeight * 1000)) {
        case 25:
            return 25;
        case 50:
            return 5;
        case 100:
            return 1;
        case 200:
            return 2;
        default:
            return 0;
    }
}

int PassesForQuality(int qualityIndex) {
    return qualityIndex == 1 || qualityIndex == 2 ? 2 : 1;
}

double ResinConsumption(uint64_t count, double divisor) {
    const double c = static_cast<double>(count) / divisor;
    // Rounding up means a small nonzero count still reports at least 0.01.
    return c <= 0 ? 0.0 : std::ceil(c * 100) / 100;
}

uint32_t LaserSettingBase::RawResin(unsigned pixels) const {
    // At height 0.05, 1000 pixels give 2000. The step through int64_t keeps amounts above the
    // 32-bit range a defined conversion; the low 32 bits are then returned.
    const auto r = static_cast<int64_t>(layerHeight / 0.025 * pixels);
    return static_cast<uint32_t>(r);
}

unsigned LaserSettingBase::AddLayerResin(unsigned pixels) {
    // A two-pass quality has two image rows per layer row, so the pixel total is halved, rounding
    // down. This only computes the amount; the overrides add it to their own ResinCount.
    return RawResin(pixels) / static_cast<uint32_t>(PassesForQuality(resin->qualityIndex));
}

int LaserSettingBase::RowFactorFor(int qualityIndex) const {
    return PassesForQuality(qualityIndex);
}

// ---- Zerin Ultrafine layout ---------------------------------------------------

namespace {
// Current parameter fed by each set position.
constexpr int kSetToParameter[12] = {0, 1, 2, 3, 12, 13, 14, 4, 5, 6, 8, 11};
constexpr double kZufResinDivisor = 13519600;
}  // namespace

LaserSettingZUF::LaserSettingZUF(ResinSelection* resin) : LaserSettingBase(resin) {
    LoadPowerTable();
}

bool LaserSettingZUF::LoadPowerTable() {
    const std::vector<int>& row = resin->powerRow;
    // Both the reported count and the real vector size must cover position 31. On failure nothing
    // is written, so the previous values stay, or the zero defaults during construction.
    if (resin->powerRowCount < 32 || row.size() < 32) return false;
    layerHeight = resin->layerHeight;
    PowerValue = row[1];
    InitialLayerCount = row[2];
    for (int k = 0; k < 12; ++k) {
        InitialSet[k] = row[3 + k];
        RegularSet[k] = row[15 + k];
    }
    // Positions 5 and 8 are also InitialSet[2] and InitialSet[5], and 17 and 20 their regular
    // counterparts. With 60 and 30 at height 0.05 the distance is 60 + 30 - 0.5 = 89.5.
    InitialReturnDistance = row[5] + row[8] - 10 * layerHeight;
    RegularReturnDistance = row[17] + row[20] - 10 * layerHeight;
    InitialPair = {row[28], row[29]};
    RegularPair = {row[30], row[31]};
    return true;
}

void LaserSettingZUF::SelectLayerParameters(int layer) {
    // ApplySecond has already written P directly, and copying the table sets would overwrite it.
    if (RecordApplied) return;
    // Layers count from 0: with InitialLayerCount 5, layers 0 to 4 are initial and layer 5 is the
    // first regular one.
    const bool regular = layer >= InitialLayerCount;
    const std::array<int, 12>& set = regular ? RegularSet : InitialSet;
    // No set position feeds P7, P9 or P10. The pair below fills P9 and P10, and GetLayerParameters
    // supplies slot 7.
    for (int k = 0; k < 12; ++k) P[kSetToParameter[k]] = set[k];
    ReturnDistance = regular ? RegularReturnDistance : InitialReturnDistance;
    const std::array<int, 2>& pair = regular ? RegularPair : InitialPair;
    P[9] = pair[0];
    P[10] = pair[1];
    MoveDistance1 = static_cast<float>(P[2]);
    MoveDistance2 = static_cast<float>(P[13]);
}

std::vector<int> LaserSettingZUF::GetLayerParameters() {
    std::vector<int> out(P.begin(), P.end());
    out[7] = LayerHeightCode(layerHeight);
    return out;
}

unsigned LaserSettingZUF::AddLayerResin(unsigned pixels) {
    // Not divided by the scan passes, in keeping with this family's row factor of 1.
    const uint32_t r = RawResin(pixels);
    ResinCount += r;
    return r;
}

double LaserSettingZUF::GetResinConsumption() {
    return ResinConsumption(ResinCount, kZufResinDivisor);
}

void LaserSettingZUF::ApplyLayerRecord(unsigned layer) {
    // The first list takes precedence. With 3 first and 10 second records, layers 0 to 2 use the
    // first list and 3 to 9 the second; from layer 10 on, the values last applied stay in force.
    if (layer < FirstList.size()) {
        ApplyFirst(FirstList[layer]);
    } else if (layer < SecondList.size()) {
        ApplySecond(SecondList[layer]);
    }
}

void LaserSettingZUF::AddPrintParameter(const FirstListRecord& r) {
    FirstList.push_back(r);
}

void LaserSettingZUF::AddPrintParameterDLP(const SecondListRecord& r) {
    SecondList.push_back(r);
}

// Fills both the initial and the regular set, so the layer number no longer matters. P changes
// only at the next SelectLayerParameters, and RecordApplied is left alone because that call must
// still copy the set.
void LaserSettingZUF::ApplyFirst(const FirstListRecord& r) {
    std::array<int, 12> set{};
    // Keeps the low 16 bits only, so 65537 becomes 1.
    set[0] = static_cast<uint16_t>(r.r1);
    set[1] = r.r5;
    set[2] = static_cast<int>(r.r6 * 10);
    set[3] = r.r7;
    set[4] = r.r8;
    set[5] = static_cast<int>(r.r9 * 10);
    set[6] = r.r10;
    set[7] = r.r11;
    set[9] = r.r12;
    set[10] = r.r2;
    set[11] = r.r4;
    // Uses the already truncated tenths: r6 = 6.0 and r9 = 3.5 at height 0.05 give 60 + 35 - 0.5 =
    // 94.5. ReturnDistance later receives 94.5, while set[8] holds 94.
    const double returnDistance = (set[2] + set[5]) - 10 * layerHeight;
    set[8] = static_cast<int>(returnDistance);
    InitialSet = RegularSet = set;
    InitialPair = RegularPair = {r.r3, r.r3};
    InitialReturnDistance = RegularReturnDistance = returnDistance;
}

double LaserSettingZUF::ScaledReturnDistance(const SecondListRecord& r) const {
    return r.r12;
}

void LaserSettingZUF::ApplySecond(const SecondListRecord& r) {
    P[0] = r.r1;
    P[1] = r.r2;
    P[2] = r.r3;
    P[3] = r.r4;
    P[4] = r.r5;
    P[5] = r.r6;
    P[6] = r.r7;
    P[12] = r.r8;
    P[13] = r.r9;
    P[14] = r.r10;
    P[11] = r.r11;
    // Virtual call: the Arvo120 vR applies the r16 scale here, the base class returns r12 as
    // given.
    ReturnDistance = ScaledReturnDistance(r);
    P[8] = r.r13;
    P[9] = r.r14;
    P[10] = r.r15;
    MoveDistance1 = static_cast<float>(r.r3);
    MoveDistance2 = static_cast<float>(r.r9);
    // r16 is a number of decimal places: r3 = 1234 with r16 = 2 moves 12.34, while P[2] keeps
    // 1234.
    if (r.r16 > 0) {
        const double scale = std::pow(10.0, r.r16);
        MoveDistance1 = static_cast<float>(r.r3 / scale);
        MoveDistance2 = static_cast<float>(r.r9 / scale);
    }
    RecordApplied = true;
}

double LaserSettingArvo120vR::GetResinConsumption() {
    // The factor 1.44 is applied before rounding up, so a count of 135196 gives 0.0144 and reports
    // 0.02.
    return ResinConsumption(ResinCount, kZufResinDivisor) == 0.0
               ? 0.0
               : std::ceil(static_cast<double>(ResinCount) / kZufResinDivisor * 1.44 * 100) / 100;
}

void LaserSettingArvo120vR::AddPrintParameterAV120vR(const SecondListRecord& r) {
    // Shares SecondList with the base class. The first-list and DLP adders are empty for this
    // model, so ApplyLayerRecord finds these records by layer number.
    SecondList.push_back(r);
}

double LaserSettingArvo120vR::ScaledReturnDistance(const SecondListRecord& r) const {
    double d = static_cast<float>(r.r12);
    if (r.r16 > 0) d /= std::pow(10.0, r.r16);
    return d;
}

// ---- Zerin 1.0A and Arvo150 vR layout ------------------------------------------------

template <std::size_t N>
void LaserSettingStaged<N>::GetPowerValues(int& v1, int& v2, int& v3, int& v4, int& v5) {
    v1 = InitialLayerCount;
    v2 = Initial[1];
    v3 = Regular[1];
    v4 = Initial[3];
    v5 = Regular[3];
}

template <std::size_t N>
unsigned LaserSettingStaged<N>::AddLayerResin(unsigned pixels) {
    // The qualified call gets the amount already divided by the scan passes; only this override
    // accumulates it.
    const unsigned r = LaserSettingBase::AddLayerResin(pixels);
    ResinCount += r;
    return r;
}

template <std::size_t N>
void LaserSettingStaged<N>::AddParameterSum() {
    // Reads P as it stands, so the layer's selection or record must already be in place.
    ParameterSum += P[0] + P[8] + P[9] + P[10] + P[11] + P[12];
}

template <std::size_t N>
bool LaserSettingStaged<N>::LoadSharedRow(std::size_t minimum) {
    const std::vector<int>& row = resin->powerRow;
    // Checked before any write, so a short row leaves the earlier values untouched.
    if (resin->powerRowCount < static_cast<int>(minimum) || row.size() < minimum) return false;
    layerHeight = resin->layerHeight;
    PowerValue = row[1];
    InitialLayerCount = row[2];
    Initial[1] = row[3];
    Regular[1] = row[5];
    Initial[3] = row[7];
    Regular[3] = row[8];
    // Has no initial and regular variant, so it goes straight into P; the SelectLayerParameters
    // index lists leave out 5 to preserve it.
    P[5] = row[10];
    Initial[6] = row[11];
    Regular[6] = row[12];
    return true;
}

template <std::size_t N>
void LaserSettingStaged<N>::LatchLayerP1(int layer) {
    // If layer 3 is selected first, its P1 is held until layer 0 comes and replaces it.
    if (!FirstLayerLatched || layer == 0) {
        FirstLayerP1 = P[1];
        FirstLayerLatched = true;
    }
}

template <std::size_t N>
void LaserSettingStaged<N>::MarkRecordApplied(int p1) {
    // Unlike LatchLayerP1, a later record does not replace the latched value, even for layer 0.
    if (!FirstLayerLatched) {
        FirstLayerP1 = p1;
        FirstLayerLatched = true;
    }
    RecordApplied = true;
}

// The member templates are defined in this source file, so another parameter count needs its own
// instantiation here and an extern declaration in the header.
template class LaserSettingStaged<13>;
template class LaserSettingStaged<17>;

LaserSettingZ10A::LaserSettingZ10A(ResinSelection* resin) : LaserSettingStaged(resin) {
    LoadPowerTable();
}

bool LaserSettingZ10A::LoadPowerTable() {
    if (!LoadSharedRow(17)) return false;
    const std::vector<int>& row = resin->powerRow;
    Initial[0] = Regular[0] = 0;
    Initial[7] = Regular[7] = row[15];
    Initial[2] = Regular[2] = row[16];
    return true;
}

void LaserSettingZ10A::SelectLayerParameters(int layer) {
    if (RecordApplied) return;
    const std::array<int, 13>& kind = ValuesFor(layer);
    for (int p : {0, 1, 2, 3, 6, 7}) P[p] = kind[p];
    // The table row has no values for P8 to P12 in this model; only a record sets them.
    for (int p = 8; p <= 12; ++p) P[p] = 0;
    LatchLayerP1(layer);
}

std::vector<int> LaserSettingZ10A::GetLayerParameters() {
    std::vector<int> out(P.begin(), P.end());
    out[4] = LayerHeightCode(layerHeight);
    return out;
}

double LaserSettingZ10A::GetResinConsumption() {
    return ResinConsumption(ResinCount, 22467600);
}

void LaserSettingZ10A::ApplyLayerRecord(unsigned layer) {
    // Past the last record nothing changes, and since RecordApplied is set, the last applied
    // record stays in force.
    if (layer < Records.size()) Apply(Records[layer]);
}

void LaserSettingZ10A::Apply(const LsuRecord& r) {
    // Record order is not parameter order: r[0] is P1 and r[3] is P0. P4 and P5 are not in the
    // record, so P5 keeps its table value.
    P[1] = r[0];
    P[3] = r[1];
    P[6] = r[2];
    P[0] = r[3];
    P[8] = r[4];
    P[9] = r[5];
    P[10] = r[6];
    P[11] = r[7];
    P[12] = r[8];
    P[2] = r[9];
    P[7] = r[10];
    MarkRecordApplied(r[0]);
}

LaserSettingArvo150vR::LaserSettingArvo150vR(ResinSelection* resin) : LaserSettingStaged(resin) {
    LoadPowerTable();
}

bool LaserSettingArvo150vR::LoadPowerTable() {
    if (!LoadSharedRow(37)) return false;
    const std::vector<int>& row = resin->powerRow;
    Initial[9] = Regular[9] = row[13];
    Initial[12] = Regular[12] = row[14];
    Initial[0] = row[15];
    Initial[8] = row[16];
    Initial[10] = row[17];
    Initial[11] = row[18];
    Regular[0] = row[19];
    Regular[8] = row[20];
    Regular[10] = row[21];
    Regular[11] = row[22];
    Initial[15] = row[25];
    Initial[7] = row[26];
    Initial[14] = row[27];
    Initial[16] = row[28];
    Regular[15] = row[31];
    Regular[7] = row[32];
    Regular[14] = row[33];
    Regular[16] = row[34];
    return true;
}

void LaserSettingArvo150vR::SelectLayerParameters(int layer) {
    if (RecordApplied) return;
    const std::array<int, 17>& kind = ValuesFor(layer);
    // Leaves out 4 and 13, which GetLayerParameters fills in, and 5, which LoadSharedRow writes
    // directly.
    for (int p : {0, 1, 2, 3, 6, 7, 8, 9, 10, 11, 12, 14, 15, 16}) P[p] = kind[p];
    LatchLayerP1(layer);
}

std::vector<int> LaserSettingArvo150vR::GetLayerParameters() {
    std::vector<int> out(P.begin(), P.end());
    out[4] = LayerHeightCode(layerHeight);
    out[13] = 0;
    return out;
}

double LaserSettingArvo150vR::GetResinConsumption() {
    return ResinConsumption(ResinCount, 18960000);
}

void LaserSettingArvo150vR::SpeedsFromCode(int value, int& first, int& second) {
    static constexpr int kSpeeds[12] = {100, 200, 300, 400, 600, 800, 1200, 2000, 4000, 25, 50, 75};
    char text[16];
    std::snprintf(text, sizeof(text), "%X", static_cast<unsigned>(value));
    auto speed = [](char c) {
        const int code = c - '0';
        return code >= 1 && code <= 12 ? kSpeeds[code - 1] : 0;
    };
    first = speed(text[0]);
    // Digits are taken from the left: 52 prints as "34" and gives 300 and 400. A one-digit value
    // such as 5 gives 600 and 0, because the terminator maps to 0.
    second = text[0] ? speed(text[1]) : 0;
}

void LaserSettingArvo150vR::AddPrintParameterAV150vR(const Av150Values& v) {
    std::array<int, 17> r{};
    for (int i = 0; i < 14; ++i) r[i] = v[i];
    // From here the index no longer follows the source numbering. The array is as long as P but is
    // ordered by record value, not by parameter number.
    r[14] = v[15];  // r16
    r[15] = v[17];  // r18
    r[16] = v[18];  // r19
    Records.push_back(r);
}

void LaserSettingArvo150vR::ApplyLayerRecord(unsigned layer) {
    if (layer >= Records.size()) return;
    const std::array<int, 17>& r = Records[layer];
    P[1] = r[0];
    P[3] = r[1];
    P[5] = r[2];
    P[6] = r[3];
    P[0] = r[4];
    P[8] = r[5];
    P[9] = r[6];
    P[10] = r[7];
    P[11] = r[8];
    P[12] = r[9];
    P[2] = r[10];
    P[7] = r[13];
    P[14] = r[14];
    P[15] = r[15];
    P[16] = r[16];
    // The speeds come from the same values stored in P7 and P14, and the travels are P15 and P16
    // times 40, so 10 gives 400. SelectLayerParameters does not update any of them.
    SpeedsFromCode(r[13], SpeedA1, SpeedA2);
    SpeedsFromCode(r[14], SpeedB1, SpeedB2);
    TravelA = r[15] * 40;
    TravelB = r[16] * 40;
    MarkRecordApplied(r[0]);
}

}  // namespace JovFormatting
