#pragma once
// The print-job writer of the Arvo120 vR (type 5): each layer's parameters
// at the slicer's level of the layer.
#include "Jovvxn/SvgFileParser.h"
#include "Jovvxn/VexanFile.h"

class VexanFile_AV120 : public VexanFile {
  public:
    /// layers (the parser's, not owned) must outlive the writer.
    VexanFile_AV120(VexanFileSettings settings, LayerImageController* imageController,
                    PowerTableController* powerTable, const QList<SvgLayer>* layers);

  protected:
    void AddPrintParameter(PowerTableController* table, int layer) override;

  private:
    const QList<SvgLayer>* layers;
};
