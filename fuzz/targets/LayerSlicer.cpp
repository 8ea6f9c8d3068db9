// The layer slicer on the bytes of a binary STL file: the facets read from
// the image, sliced into the program's 0.1 mm layers and written as the
// three SVG layer texts (to a stream that keeps nothing).
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "LayerSweep.h"
#include "StlFacets.h"
#include "SvgLayerWriter.h"

namespace {

class Discard final : public std::streambuf {
  protected:
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<layerslicer::Facet> facets;
    std::string error;
    if (!layerslicer::ParseBinaryStl(data, size, facets, error)) return 0;
    if (84 + 50 * facets.size() > size) std::abort();
    layerslicer::SliceResult slices;
    if (!layerslicer::SliceFacets(facets, 0.1, slices, error)) return 0;
    for (const layerslicer::SliceLayer& layer : slices.layers) {
        if (layer.xs.size() != layer.ys.size()) std::abort();
        for (const layerslicer::SliceContour& contour : layer.contours) {
            if (contour.points.size() != contour.facets.size()) std::abort();
            for (std::size_t i = 0; i < contour.points.size(); ++i) {
                if (contour.points[i] < 0 || std::size_t(contour.points[i]) >= layer.xs.size())
                    std::abort();
                if (contour.facets[i] < 0 || std::size_t(contour.facets[i]) >= facets.size())
                    std::abort();
            }
        }
    }
    Discard discard;
    std::ostream out(&discard);
    layerslicer::WritePolygonsSvg(out, slices);
    layerslicer::WriteMeshSvg(out, facets);
    layerslicer::WriteSegmentsSvg(out, slices);
    return 0;
}
