/*
 * Turns a layer into the container call of its printer family and keeps the sums behind the print
 * time estimate. WriteLayerData selects the layer's parameters on the laser setting, books its
 * resin, adds to the time sums and hands parameters and data to the container, whose result 0
 * becomes true. GetPrintTime reads what has been summed so far, so it belongs after the last
 * layer. The sums live in the laser setting and the generator without a lock, so layers have to be
 * written one at a time.
 */
#include "LayerGenerators.h"

#include <cmath>
#include <cstdlib>

#include "ModelNames.h"
#include "jovcompressor/JovCompressor.h"

namespace JovFormatting {
namespace {

// The name alone picks the encoder. Among the names passed below only Zerin 1.0A leads to
// encode_jbig.
unsigned char* Compress(const std::string& name, const unsigned char* image, unsigned* size) {
    return UsesJbig85(name) ? encode_jbig85(image, size) : encode_jbig(image, size);
}

// The order of the positions is the order of the output bytes. Only the low 8 bits survive: 300
// becomes 44. Positions are not checked, so p must reach past the largest one.
std::vector<unsigned char> ByteList(const std::vector<int>& p, std::initializer_list<int> at) {
    std::vector<unsigned char> out;
    out.reserve(at.size());
    for (int i : at) out.push_back(static_cast<unsigned char>(p[i] & 0xFF));
    return out;
}

// The same with 16 bits: 70000 becomes 4464.
std::vector<uint16_t> ShortList(const std::vector<int>& p, std::initializer_list<int> at) {
    std::vector<uint16_t> out;
    out.reserve(at.size());
    for (int i : at) out.push_back(static_cast<uint16_t>(p[i] & 0xFFFF));
    return out;
}

}  // namespace

double MotionSpeed(int code) {
    static constexpr double kSpeeds[12] = {0.25, 0.5, 0.75, 1.0,    1.5,   2.0,
                                           3.0,  5.0, 10.0, 0.0625, 0.125, 0.1875};
    // Codes count from 1, and the table does not ascend: code 4 gives 1.0, code 10 gives 0.0625.
    // Callers test for 0 before they divide.
    return code >= 1 && code <= 12 ? kSpeeds[code - 1] : 0.0;
}

double GapTime(unsigned u) {
    // 70 gives 1.0 by the first branch; 1000 gives 600 / 600 + 3.915354 = 4.915354 by the second.
    return u <= 450 ? u / 70.0 : (u - 400) / 600.0 + 3.915354;
}

double MoveTime(int a, int b, int c, int d) {
    // A long, fast stroke counts its first 800 as a fixed 0.82: a = 1800 at c = 500 gives 1000 /
    // 500 + 0.82 = 2.82, while 400 at 200 is plainly 2.0. The division has no check, so c must not
    // be 0.
    const double first =
        unsigned(a) > 800 && unsigned(c) > 400 ? (a - 800) / double(c) + 0.82 : double(a) / c;
    double second = 0.0;
    if (b > 0 && d > 0) {
        second = b > 800 && d > 400 ? (b - 800) / double(d) + 0.82 : double(b) / d;
    }
    return second + first;
}

// ---- Zerin Ultrafine family and Arvo120 vR -------------------------------------

std::string GenerateLayerZUF::GetQualityWord(int quality) {
    // Any quality other than 0 and 2, so also 1, yields an empty word.
    return quality == 0 ? "normal" : quality == 2 ? "ultrafine" : "";
}

double GenerateLayerZUF::GetPrintTime() {
    if (!laserSetting) return 0.0;
    // The correction is stored back, so this is meant to run once per job: each call shifts
    // ElapsedMs by 4.6 - P[6] again. With 10000 and P[6] = 104.6 it becomes 9900, and the result
    // is 9.9 + 71 = 80.9.
    laserSetting->ElapsedMs = laserSetting->ElapsedMs - laserSetting->P[6] + 4.6;
    return laserSetting->ElapsedMs / 1000 + 70 + 1;
}

bool GenerateLayerZUF::WriteLayerData(const LayerRowInfo& info, int layerIndex,
                                      const unsigned char* data, unsigned size,
                                      ProgressCallback callback) {
    LaserSettingZUF& l = *laserSetting;
    // The selection goes first because the reads of P, the distances and GetLayerParameters below
    // depend on the layer.
    l.SelectLayerParameters(layerIndex);
    const double k = TimeFactor();
    // A code without a speed adds nothing instead of dividing by zero. A distance of 5 with code 6
    // (speed 2.0) and factor 100 gives 250.
    auto move = [k](double distance, int code) {
        const double speed = MotionSpeed(code);
        return speed == 0.0 ? 0.0 : distance / speed * k;
    };
    const double m1 = move(l.MoveDistance1, l.P[1]);
    const double m2 = move(l.MoveDistance2, l.P[12]);
    const double m3 = move(l.ReturnDistance, l.P[4]);
    // Adds this layer to the sum of the earlier ones, so writing a layer twice counts it twice.
    l.ElapsedMs = l.P[0] + m1 + l.P[3] + m2 + l.P[14] + l.P[11] + m3 + l.P[6] + 80 + l.ElapsedMs;
    const std::vector<int> p = l.GetLayerParameters();
    const unsigned resin = l.AddLayerResin(static_cast<unsigned>(info.exposedPixels));
    // Positions 0 to 14 each go out once: 8 and 7 as arguments, the three positions used as motion
    // codes above as bytes, the other ten as 16-bit values.
    return WriteToContainer(layerIndex, size, info, p[8], p[7], static_cast<int>(resin), data,
                            ByteList(p, {1, 4, 12}),
                            ShortList(p, {0, 2, 3, 5, 6, 9, 10, 11, 13, 14}), callback) == 0;
}

int GenerateLayerZUF::WriteToContainer(int layerIndex, unsigned size, const LayerRowInfo& info,
                                       int p8, int p7, int resin, const unsigned char* data,
                                       const std::vector<unsigned char>& bytes,
                                       const std::vector<uint16_t>& shorts,
                                       ProgressCallback callback) {
    // The null pointer stands where the Arvo120 vR override passes its move distances.
    return container_.WriteLayer(layerIndex, size, info.firstRow, info.lastRow, p8, p7, resin, data,
                                 bytes, shorts, nullptr, callback);
}

unsigned char* GenerateLayerZUF::CompressImage(const unsigned char* image, unsigned* size) {
    // Arvo120 vR inherits this; its own name would select the same encoder.
    return Compress(std::string(kZerinUltrafine), image, size);
}

int GenerateLayerArvo120vR::WriteToContainer(int layerIndex, unsigned size,
                                             const LayerRowInfo& info, int p8, int p7, int resin,
                                             const unsigned char* data,
                                             const std::vector<unsigned char>& bytes,
                                             const std::vector<uint16_t>& shorts,
                                             ProgressCallback callback) {
    // A local vector: the pointer handed over is good only until WriteLayer returns.
    const std::vector<float> moves = laserSetting->GetMoveDistances();
    return container_.WriteLayer(layerIndex, size, info.firstRow, info.lastRow, p8, p7, resin, data,
                                 bytes, shorts, &moves, callback);
}

// ---- Zerin 1.0A -------------------------------------------------------------------

std::string GenerateLayerZ10A::GetQualityWord(int quality) {
    return quality == 0 ? "600" : quality == 1 || quality == 2 ? "1200" : "";
}

bool GenerateLayerZ10A::WriteLayerData(const LayerRowInfo& info, int layerIndex,
                                       const unsigned char* data, unsigned size,
                                       ProgressCallback callback) {
    LaserSettingZ10A& l = *laserSetting;
    // Both ends count, so rows 10 to 19 add 10. A layer whose lastRow lies before firstRow adds
    // nothing, which keeps the unsigned sum from wrapping.
    if (info.lastRow >= info.firstRow) spannedRows += info.lastRow - info.firstRow + 1;
    contentRows += static_cast<uint32_t>(info.contentRowCount);
    greyBands += info.greyBandSum;
    l.SelectLayerParameters(layerIndex);
    const unsigned resin = l.AddLayerResin(static_cast<unsigned>(info.exposedPixels));
    // With P[1] = 400 a row costs 0.0025 + 0.0025, so 1000 content rows add 5.
    l.ElapsedMs = (1.0 / l.P[1] + 0.0025) * info.contentRowCount + l.ElapsedMs;
    // Only power value 13 with much resin pays this surcharge: 446400 adds 2 * 0.7 + 5 = 6.4.
    if (l.GetPowerValue() == 13 && resin >= 223200) l.ElapsedMs += resin / 223200.0 * 0.7 + 5;
    l.AddParameterSum();
    l.P6Sum += l.P[6];
    l.P7LowSum += l.P[7] & 15;
    l.RowTimeSum += 40.0 / l.P[1];
    lastParameters = l.GetLayerParameters();
    lastResin = resin;
    const std::vector<int>& p = lastParameters;
    // Parameters 3 and 4 travel as arguments and are left out of the bytes; 12 comes before 11 in
    // the output.
    return container_.WriteLayer(
               layerIndex, size, info.firstRow, info.lastRow, p[3], p[4], static_cast<int>(resin),
               data, ByteList(p, {0, 1, 2, 5, 6, 7, 8, 9, 10, 12, 11}), {}, nullptr, callback) == 0;
}

double GenerateLayerZ10A::GetPrintTime() {
    if (!laserSetting) return 0.0;
    const LaserSettingZ10A& l = *laserSetting;
    const double s = stlValue3;
    const double n = layerCount;
    const double passes = PassesForQuality(l.resin->qualityIndex);
    double t = l.P[5] == 0 ? 0.0 : l.P6Sum * 0.71875 / n * 0.0016 * contentRows + greyBands / 1000;
    t += 77.360556;
    // Spanned rows without content cost a second 0.00125: 3000 spanned and 2000 with content give
    // 1.25 + 3.75 = 5 besides ElapsedMs. The difference is unsigned, so contentRows must not
    // exceed spannedRows.
    t += (uint32_t(spannedRows - contentRows) * 0.00125 + l.ElapsedMs + spannedRows * 0.00125) /
         passes;
    t += n * (s >= 5 ? 6.547618999999999 : 8.839286);
    t += l.ParameterSum;
    // The share of s added here is taken off again with the 63.080556 term, so apart from rounding
    // s matters only through the threshold of 5 above.
    t += (l.P7LowSum + s) * 0.813;
    // Replaces one share of 40 / FirstLayerP1 in the sum by 200 / FirstLayerP1: for 20 that is 10
    // instead of 2.
    t += 200.0 / l.FirstLayerP1 + l.RowTimeSum - 40.0 / l.FirstLayerP1;
    t += 11;
    t += 63.080556 - s * 0.813;
    t += 1.964286;
    return t <= 0 ? 0.0 : std::ceil(t);
}

unsigned char* GenerateLayerZ10A::CompressImage(const unsigned char* image, unsigned* size) {
    return Compress(std::string(kZerin10A), image, size);
}

// ---- Arvo150 vR ---------------------------------------------------------------------

bool GenerateLayerArvo150vR::WriteLayerData(const LayerRowInfo& info, int layerIndex,
                                            const unsigned char* data, unsigned size,
                                            ProgressCallback callback) {
    LaserSettingArvo150vR& l = *laserSetting;
    // The check protects only the two row vectors, which GetPrintTime later reads by layer index.
    if (layerIndex >= 0 && layerIndex < layerCount) {
        firstRows[std::size_t(layerIndex)] = info.firstRow;
        lastRows[std::size_t(layerIndex)] = info.lastRow;
    }
    l.SelectLayerParameters(layerIndex);
    const unsigned resin = l.AddLayerResin(static_cast<unsigned>(info.exposedPixels));
    AddScanTime(info.contentRowCount, info.rowGaps);
    lastParameters = l.GetLayerParameters();
    lastResin = resin;
    const std::vector<int>& p = lastParameters;
    // Unlike for Zerin 1.0A, parameters 3 and 4 go out twice, as arguments and among the seventeen
    // bytes.
    return container_.WriteLayer(
               layerIndex, size, info.firstRow, info.lastRow, p[3], p[4], static_cast<int>(resin),
               data, ByteList(p, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}), {},
               nullptr, callback) == 0;
}

void GenerateLayerArvo150vR::AddScanTime(int contentRowCount, std::vector<int> rowGaps) {
    LaserSettingArvo150vR& l = *laserSetting;
    l.AddParameterSum();
    // A positive P[5] replaces P[1] as the source of the period: 256 gives 1000 / 1.2 = 833.33.
    const double period =
        l.P[5] <= 0 ? double(l.P[1]) : 1000 / (double(256.0f / float(l.P[5])) * 1.2);
    const int passes = PassesForQuality(l.resin->qualityIndex);
    // 1000 rows in 2 passes with P[2] = 10 and a period of 833.33 take 500 / 833.33 = 0.6.
    const double scan = double(contentRowCount) / passes / (l.P[2] / 10.0 * period);
    double gaps = 0.0;
    // The division drops the remainder before the time is looked up: a gap of 141 in 2 passes
    // counts as 70, which is 1.0.
    for (int g : rowGaps) gaps += GapTime(static_cast<unsigned>(g / passes));
    l.ScanTimeSum = scan + gaps + l.ScanTimeSum;
}

double GenerateLayerArvo150vR::GetPrintTime() {
    // The layer count check also guards firstRows[0] and lastRows[n - 1] below.
    if (!laserSetting || layerCount <= 0) return 0.0;
    LaserSettingArvo150vR& l = *laserSetting;
    const int n = layerCount;
    const int passes = PassesForQuality(l.resin->qualityIndex);
    const int h = static_cast<int>(l.layerHeight * l.HeightFactor);
    const double head = GapTime(static_cast<unsigned>(firstRows[0] / passes));
    const double g = MoveTime(l.TravelA, l.TravelB, l.SpeedA1, l.SpeedA2);
    // The second pair of strokes is shorter by h, one layer height in travel units, than the pair
    // timed in g.
    const double lift = MoveTime(l.TravelA - h, l.TravelB - h, l.SpeedB1, l.SpeedB2) + g;
    double m = 0.0;
    uint32_t c = 0;
    // Between two layers the longer of two times counts: the lift, or the way from the first row
    // of one layer to the last row of the next. The latter is cut to whole units before the
    // comparison.
    for (int i = 0; i + 1 < n; ++i) {
        const int gap = std::abs(firstRows[std::size_t(i)] - lastRows[std::size_t(i) + 1]);
        const auto t = static_cast<uint32_t>(GapTime(static_cast<unsigned>(gap / passes)));
        if (t > lift) {
            m += t;
            ++c;
        }
    }
    // Transitions not counted in c cost one lift each: 10 layers with c = 3 give 6 lifts plus m
    // and g. The value is assigned, not added, so a repeated call gives the same estimate.
    l.TravelTime = uint32_t(n - c - 1) * lift + m + g;
    const double tail = GapTime(static_cast<unsigned>(lastRows[std::size_t(n) - 1] / passes + 100));
    const auto e = static_cast<uint32_t>(90000 - static_cast<int64_t>(stlValue3 * l.HeightFactor));
    double a = 0.0;
    // The same rule for long and short strokes as in MoveTime; no distance or no speed leaves the
    // term at 0.
    if (e != 0 && l.SpeedB1 != 0) {
        a = e > 800 && l.SpeedB1 > 400 ? (e - 800.0) / l.SpeedB1 + 0.82 : double(e) / l.SpeedB1;
    }
    return head + 112.5 + (n - 1) * 0.7142857142857143 + l.ScanTimeSum + l.TravelTime +
           double(l.ParameterSum / 10) + tail + a + 50;
}

unsigned char* GenerateLayerArvo150vR::CompressImage(const unsigned char* image, unsigned* size) {
    return Compress(std::string(kArvo150vR), image, size);
}

}  // namespace JovFormatting
