#pragma once
// The print settings of one job, passed by value between the settings
// dialogs, printer control, open-mode profiles and print-job production.
#include <QString>

/// Quality value of a power-table row.
enum PrintQuality : int { QUALITY_STANDARD = 0, QUALITY_FINE = 1, QUALITY_ULTRAFINE = 2 };

/// Resin number of L_PROFESSIONAL, the open-mode resin.
constexpr int kProfessionalResin = 10;

struct ResinData {
    /// Resin number of the program's enumeration (10 is L_PROFESSIONAL, the
    /// open-mode resin).
    int resin = 2;
    /// Position of the resin in the printer's resin list.
    int resinIndex = 0;
    /// Material code number (0 A1 .. 35 TEMPA2).
    int materialCode = 14;
    int materialCodeIndex = 0;
    /// Fifth key of a power-table row; 0 for an ordinary job.
    int rowLevel = 0;
    double layerHeight = 0.01;
    int layerHeightIndex = 0;
    int quality = QUALITY_STANDARD;
    int qualityIndex = 0;
    /// Carried along for the callers; the power tables do not read it.
    int reserved = 3;
    /// Open-mode profile file; empty when none.
    QString profilePath;
    int tankType = 2;
};

/// The code text of a material code number (A1 .. TEMPA2); empty for any
/// other number.
QString MaterialCodeToText(int materialCode);

/// Motion speed in mm/s of a power-table speed code (1..12); 0 for any other
/// code.
double SpeedCodeToMmPerSecond(int code);
