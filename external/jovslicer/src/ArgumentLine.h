#pragma once
// Reads the slicer's argument line (format in jovslicer/JovSlicer.h).
#include <string>
#include <vector>

namespace jovslicer {

/// One row of the peeling thresholds, in whole mm and mm².
struct PeelThreshold {
    int maxWidth = 0;
    int maxSingleArea = 0;
    int maxTotalArea = 0;
};

struct SliceOptions {
    double layerHeight = 0;       ///< mm; 0 when missing or not a number
    double firstLayerHeight = 0;  ///< mm; the layer height when missing
    std::string outputPath;       ///< empty when missing
    std::vector<PeelThreshold> thresholds;
};

/// Splits a line into tokens; a quoted token keeps a flag so that it is never
/// taken for an option.
struct Token {
    std::string text;
    bool quoted = false;
};
std::vector<Token> Tokenize(const std::string& line);

/// Reads the options of a line. Never fails: what is missing stays at its
/// default, and the caller checks the values it needs.
SliceOptions ParseArguments(const std::string& line);

}  // namespace jovslicer
