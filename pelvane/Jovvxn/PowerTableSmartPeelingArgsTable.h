#pragma once
// Coefficients of the smart-peeling area formulas per printer and quality.
#include <QList>

struct SmartPeelingArea {
    /// Largest change of the layer time between consecutive normal layers (s).
    double timeStep = 0;
    double largestAreaLimit = 0;
    double totalAreaLimit = 0;
    /// Down-wait lines (ms = area x slope - offset) of levels 3, 2, 1.
    double largestSlope3 = 0, largestOffset3 = 0;
    double largestSlope2 = 0, largestOffset2 = 0;
    double largestSlope1 = 0, largestOffset1 = 0;
    double totalSlope3 = 0, totalOffset3 = 0;
    double totalSlope2 = 0, totalOffset2 = 0;
    double totalSlope1 = 0, totalOffset1 = 0;
};

class PowerTableSmartPeelingArgsTable {
  public:
    struct Entry {
        int printerType;
        int qualityIndex;
        SmartPeelingArea area;
    };

    /// Replaces the entries with the built-in rows.
    void Build();
    /// The area of the first entry of both keys; all zero (with a warning)
    /// when there is none.
    SmartPeelingArea GetSmartPeelingArea(int printerType, int qualityIndex) const;

  private:
    QList<Entry> entries_;
};
