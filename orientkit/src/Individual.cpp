/*
 * Turns bits into angles and angles into a fitness. SetLayout must come first, because Decode
 * takes the group widths, steps and offsets from it; ComputeFitness then measures the points under
 * the decoded angles.
 */
#include "Individual.h"

#include <numbers>

#include "RotationOps.h"

namespace jov::orient {

void Individual::SetLayout(const std::string& modeText) {
    mode = modeText;
    double ranges[3];
    if (modeText == "AutoPosition") {
        const int w[3] = {5, 5, 6};
        const double o[3] = {30, 30, 0}, r[3] = {30, 30, 90};
        for (int i = 0; i < 3; ++i) widths[i] = w[i], offsetsDeg[i] = o[i], ranges[i] = r[i];
    } else if (modeText == "AutoOrientation") {
        for (int i = 0; i < 3; ++i) widths[i] = 6, offsetsDeg[i] = 0, ranges[i] = 90;
    } else {
        return;
    }
    length = widths[0] + widths[1] + widths[2];
    bits.assign(static_cast<std::size_t>(length), 0);
    // A group with all bits set reaches the end of its range: 5 bits over 30 degrees have 31
    // levels above zero, a step of about 0.968 degrees.
    for (int i = 0; i < 3; ++i) {
        double levels = 0;
        for (int k = 0; k < widths[i]; ++k) levels += static_cast<double>(1 << k);
        stepsDeg[i] = ranges[i] / levels;
    }
}

void Individual::Decode() {
    std::size_t index = 0;
    for (int g = 0; g < 3; ++g) {
        double value = 0;
        for (int k = 0; k < widths[g] && index < bits.size(); ++k, ++index)
            if (bits[index] == 1) value += static_cast<double>(1 << k);
        angles[g] = (value * stepsDeg[g] + offsetsDeg[g]) * std::numbers::pi / 180.0;
    }
}

double ComputeFitness(const std::string& mode, const Points& points, const Mat3& baseRotation,
                      const double angles[3], double extents[3]) {
    OrientModel scratch, copy;
    RotateByAngles(scratch, copy, angles);
    Vec3 e;
    double fitness = 1;
    if (mode == "AutoOrientation") {
        e = RotatedExtents(copy.angleRotation, points, nullptr);
        fitness = e.x() * e.y() * e.z();
    } else if (mode == "AutoPosition") {
        const Mat3 rotation = copy.angleRotation * baseRotation;
        e = RotatedExtents(rotation, points, nullptr);
        fitness = (e.x() + 10) * (e.y() + 10);
    } else {
        return 1;
    }
    for (int i = 0; i < 3; ++i) extents[i] = e[i];
    return fitness;
}

}  // namespace jov::orient
