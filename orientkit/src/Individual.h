#pragma once
// One member of a genetic population: a bit string of three angle groups.
#include <string>
#include <vector>

#include "OrientModel.h"

namespace jov::orient {

struct Individual {
    double fitness = 0;  // lower is better
    std::string mode;
    std::vector<int> bits;
    int widths[3] = {0, 0, 0};
    int length = 0;
    double offsetsDeg[3] = {0, 0, 0};
    double stepsDeg[3] = {0, 0, 0};
    double angles[3] = {0, 0, 0};   // radians about x, y, z
    double extents[3] = {0, 0, 0};  // extents at those angles

    /// The template of a mode: "AutoPosition" 5, 5, 6 bits from 30, 30, 0
    /// degrees over 30, 30, 90; "AutoOrientation" 6, 6, 6 bits from 0 over 90.
    /// Other texts leave no bits.
    void SetLayout(const std::string& modeText);
    /// Angles from the bits, least significant bit first within each group.
    void Decode();
};

/// Fitness of the angles: box volume ("AutoOrientation", rotation = angles),
/// footprint with spacing ("AutoPosition", rotation = angles x base), else 1.
/// extents receives the extents measured.
double ComputeFitness(const std::string& mode, const Points& points, const Mat3& baseRotation,
                      const double angles[3], double extents[3]);

}  // namespace jov::orient
