/*
 * Holds the fixed value lists and converts single profile values to power-table integers and back.
 * Speeds go through two parallel tables, and power levels are sums of process-wide weights that
 * can be changed at run time, so a level only has meaning under the weights in force when it was
 * made.
 */
#include "Controller/Printer/OpenModeValueLists.h"

#include <atomic>

namespace {

const char* const kSpeeds[9] = {"0.0625", "0.1250", "0.1875", "0.2500", "0.5000",
                                "0.7500", "1.0000", "1.5000", "2.0000"};
// Parallel to kSpeeds: entry i is the code of speed i. CodeToSpeed repeats this mapping as
// arithmetic, so a change here must be made there too.
const int kSpeedCodes[9] = {10, 11, 12, 1, 2, 3, 4, 5, 6};

struct Weights {
    std::atomic<int> b{15};
    std::atomic<int> r{33};
    std::atomic<int> g{52};
};

// Built on first use, which C++ makes thread-safe for a local static.
Weights& PowerWeights() {
    static Weights weights;
    return weights;
}

}  // namespace

QStringList GetSpeedList() {
    QStringList list;
    for (const char* speed : kSpeeds) list.append(QString::fromLatin1(speed));
    return list;
}

QStringList GetMagnificationList() {
    QStringList list;
    // Dividing a whole counter avoids the drift that adding 0.1 repeatedly would bring.
    for (int k = 0; k <= 255; ++k) list.append(QString::number(k / 10.0, 'f', 1));
    return list;
}

// Compares text, so 0.06249 rounds to "0.0625" and gives 10, while 0.3 gives 0.
int SpeedToCode(double speed) {
    const QString text = QString::number(speed, 'f', 4);
    for (int i = 0; i < 9; ++i) {
        if (text == QLatin1String(kSpeeds[i])) return kSpeedCodes[i];
    }
    return 0;
}

double CodeToSpeed(int code) {
    // Index 0 serves code 10 and every unknown code alike. Code 3 becomes index 5, which is 0.75;
    // code 12 becomes index 2, which is 0.1875.
    int index = 0;
    if (code >= 1 && code <= 6) {
        index = code + 2;
    } else if (code == 11 || code == 12) {
        index = code - 10;
    }
    return QString::fromLatin1(kSpeeds[index]).toDouble();
}

void SetPowerLevelWeights(int weightB, int weightR, int weightG) {
    Weights& w = PowerWeights();
    w.b = weightB;
    w.r = weightR;
    w.g = weightG;
}

QStringList GetPowerLevelList() {
    const Weights& w = PowerWeights();
    const int b = w.b, r = w.r, g = w.g;
    QStringList list;
    // With the starting weights this yields 15, 33, 48, 52, 67, 85 and 100.
    for (int n = 1; n <= 7; ++n) {
        list.append(QString::number(((n & 1) ? b : 0) + ((n & 2) ? r : 0) + ((n & 4) ? g : 0)));
    }
    return list;
}

int PowerLevelFromFlags(bool r, bool g, bool b) {
    const Weights& w = PowerWeights();
    return (b ? w.b.load() : 0) + (r ? w.r.load() : 0) + (g ? w.g.load() : 0);
}

void FlagsFromPowerLevel(int level, bool& r, bool& g, bool& b) {
    // The position plus one is the flag set: 67 is at index 4, so p is 5 and B and G are on. If
    // two sets have equal sums, the first one wins.
    const int index = GetPowerLevelList().indexOf(QString::number(level));
    const int p = index < 0 ? 0 : index + 1;
    b = (p & 1) != 0;
    r = (p & 2) != 0;
    g = (p & 4) != 0;
}

// The bit order differs from the power levels, where B is bit 0; the two numbers cannot be
// exchanged.
int PackLightFlags(bool r, bool g, bool b) {
    return (r ? 1 : 0) | (g ? 2 : 0) | (b ? 4 : 0);
}

void UnpackLightFlags(int word, bool& r, bool& g, bool& b) {
    r = (word & 1) != 0;
    g = (word & 2) != 0;
    b = (word & 4) != 0;
}

// DecodeZUpDistance can only undo this for distances from 0 to 15, since 16 itself sets the bit
// that marks the order as off.
int EncodeZUpDistance(bool movingOrder, int distance) {
    return movingOrder ? distance : distance + 16;
}

void DecodeZUpDistance(int word, bool& movingOrder, int& distance) {
    movingOrder = (word & 16) == 0;
    distance = movingOrder ? word : word - 16;
}

int ToTenths(float value) {
    return static_cast<int>(value * 10.0f);
}

float FromTenths(int value) {
    return static_cast<float>(value) / 10.0f;
}

double FromTenThousandths(int value) {
    return value / 10000.0;
}
