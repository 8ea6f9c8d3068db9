#pragma once
// Small rules every print job applies: low-resolution layers and their
// height limit, and hardware ids without colons.
#include <QString>

#include <string>

/// True for the laser families (types 1 and 2) at 0.05 or 0.025 mm (within
/// 0.001), for material codes other than 4 (C1) and 14 (F1), when the
/// configuration flag IsUseLowResolToPrintForZ10A is set.
bool UseLowResolution(int printerType, double layerHeight, int materialCode);
/// The same with the configuration flag given (tests, and callers that read it once).
bool UseLowResolution(int printerType, double layerHeight, int materialCode, bool flag);
/// Tenths of a millimetre: 50 for the Arvo150 vR's family, 100 for the Zerin
/// 1.0A's, else 0.
int GetLowResolutionLimit(int printerType);

QString StripColons(const QString& text);
std::string StripColons(const std::string& text);
