/*
 * Writes one layer's Arvo120 vR parameters into the print job: they are computed from the power
 * table, the parsed layers and the configured layer height, then handed to the print library.
 */
#include "Jovvxn/VexanFile_AV120.h"

#include "Common/Formatting.h"
#include "Jovvxn/Arvo120PrintParameters.h"

VexanFile_AV120::VexanFile_AV120(VexanFileSettings settings, LayerImageController* imageController,
                                 PowerTableController* powerTable, const QList<SvgLayer>* layers)
    : VexanFile(std::move(settings), imageController, powerTable), layers(layers) {}

void VexanFile_AV120::AddPrintParameter(PowerTableController* table, int layer) {
    // Keep the result in a named local, because the call below takes raw pointers into its first
    // and last members.
    const Arvo120PrintParameters p =
        Arvo120PrintParameters::Of(*table, layers, layer, Settings().layerHeight);
    // The library's answer is not examined: a missing export gives -1 and
    // the job goes on.
    Formatting::Instance().API_AddPrintParameterAV120vR(p.first.data(), p.downDistance,
                                                        p.last.data());
}
