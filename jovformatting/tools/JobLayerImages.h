#pragma once
// The layers of a print-job file as grey images in the printer's pixel grid:
// one byte per pixel, 0 no light, 255 full light, rows in the order the
// printer receives them. Reads the job through the container library; the
// caller holds the container's lock across Open .. the last Layer.
#include <string>
#include <vector>

namespace JovFormatting {

struct LayerGrid {
    int width = 0;
    int rows = 0;      // image height x passes
    int stride = 0;    // bytes per encoded row: width + the row's extra bytes
    bool t85 = false;  // the T.85 encoder
    bool calibrated = false;
};

/// The grid of a job's model, from its name and the quality word of its
/// first power table ("1200" doubles the rows of the laser printers); false
/// for a model without layer images.
bool GridForModel(const std::string& model, const std::string& qualityWord, bool calibrated,
                  LayerGrid& grid);

/// Layer pixels from one encoded layer (rows firstRow..lastRow of the grid,
/// no data for a layer without light). Empty when the data do not decode to
/// exactly those rows of the grid's width.
std::vector<unsigned char> DecodeLayer(const LayerGrid& grid,
                                       const std::vector<unsigned char>& data, int firstRow,
                                       int lastRow);

/// Writes every layer of the loaded job as dir/layer-NNNNN.pgm (binary PGM,
/// maxval 255). Returns 0, or a non-zero code with a message in error.
int WriteJobLayers(const std::string& dir, std::string& error);

}  // namespace JovFormatting
