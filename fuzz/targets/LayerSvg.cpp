// The support library's readers of the slicer's SVG layer files on
// arbitrary text, with what the point search builds from each record next.
// The first byte picks the file: polygons, mesh or segments.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "../FuzzSupport.h"
#include "autopoints/LayerSvgReaders.h"
#include "platform/WideChar.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::u16string path =
        jov::Utf8ToUtf16(jov::fuzz::WriteInput("layer.svg", data + 1, size - 1));
    switch (data[0] % 3) {
        case 0: {
            JovSupport::PolygonLayers record;
            if (!JovSupport::ReadPolygonsSvg(record, path)) return 0;
            for (const JovSupport::PolygonLayer& layer : record.layers) {
                if (layer.polygons.size() != layer.kinds.size()) std::abort();
            }
            record.BuildPaths(-1.5, 2.25);
            if (record.paths.size() != record.layers.size()) std::abort();
            for (std::size_t i = 0; i < record.paths.size(); ++i) {
                if (record.paths[i].size() != record.layers[i].polygons.size()) std::abort();
            }
            break;
        }
        case 1: {
            JovSupport::SliceMesh record;
            if (!JovSupport::ReadMeshSvg(record, path)) return 0;
            record.ComputeNormals();
            if (record.normals.size() != record.facets.size()) std::abort();
            const int facets = int(record.facets.size());
            for (int i : {-1, 0, facets - 1, facets}) (void)record.NormalOf(i);
            break;
        }
        default: {
            JovSupport::SegmentLayers record;
            if (!JovSupport::ReadSegmentsSvg(record, path)) return 0;
            // Normals for the first few facets only, so that some segments
            // name a facet outside the list.
            record.BuildEdgeFacets({{0, 0, -1}, {0, 0, 1}, {std::nan(""), 0, 0}});
            for (std::size_t l = 0; l < record.layers.size(); ++l) {
                for (const JovSupport::SliceSegment& s : record.layers[l]) {
                    (void)record.EdgeFacet(int(l), {s.x1, s.y1, s.x2, s.y2});
                }
            }
            (void)record.EdgeFacet(-1, {0, 0, 0, 0});
            (void)record.EdgeFacet(int(record.layers.size()), {0, 0, 0, 0});
            break;
        }
    }
    return 0;
}
