#pragma once
// The print settings of a job when nobody chose them: the printer's first
// resin and material code, the offered layer height nearest the wanted one,
// and the first quality at that height, as the resin library lists them.
#include <QList>

#include "Jovvxn/ResinData.h"

/// Selects the printer in the resin library. Without the library, or
/// without rows for the printer, the record keeps its defaults and the
/// wanted height.
ResinData DefaultResinData(int printerType, double layerHeightMm);

/// The print settings a job is built with: chosen when the resin library
/// offers chosen's resin, material code and layer height for the printer,
/// else DefaultResinData at the wanted height.
ResinData JobResinData(int printerType, const ResinData& chosen, double layerHeightMm);

/// The layer heights the printer's first resin and material code offer, as
/// DefaultResinData chooses among them; empty without the library or rows.
QList<double> OfferedLayerHeights(int printerType);
