/*
 * Formats sliced layers and the mesh itself as SVG text. Both kinds of writer work in blocks:
 * threads fill one string per layer or per run of facets, then the calling thread writes those
 * strings in index order, so the output does not depend on which thread finishes first. Progress
 * is called from the writing loop only, and a false from it travels back as the writer's return
 * value. The function that writes all three files turns that, or a failed stream, into an error
 * message and removes the files.
 */
#include "SvgLayerWriter.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "ParallelFor.h"

namespace layerslicer {
namespace {

constexpr const char* kHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<svg xmlns=\"http://www.w3.org/2000/svg\">\n";
constexpr const char* kTail = "</svg>\n";

template <typename T>
void AppendNumber(std::string& out, T value) {
    // The shortest text of a double takes at most 24 characters, so 40 are enough. to_chars
    // ignores the locale, so the decimal separator stays a point and cannot be confused with the
    // comma between x and y. On an error nothing is appended.
    char buffer[40];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, ec == std::errc() ? end : buffer);
}

// "x,y" of every cut point of a layer, formatted once so that polygons and
// segments carry identical texts.
class PointTexts {
  public:
    explicit PointTexts(const SliceLayer& layer) {
        offsets_.reserve(layer.xs.size() + 1);
        text_.reserve(layer.xs.size() * 20);
        for (std::size_t i = 0; i < layer.xs.size(); ++i) {
            offsets_.push_back(text_.size());
            AppendNumber(text_, layer.xs[i]);
            text_.push_back(',');
            AppendNumber(text_, layer.ys[i]);
        }
        // The closing offset gives the last point an end like the others. Points (1, 2) and (10,
        // 5) make the text "1,210,5" with offsets 0, 3, 7, so point 1 is the 4 characters from 3.
        offsets_.push_back(text_.size());
    }
    void Append(std::string& out, int point) const {
        out.append(text_, offsets_[point], offsets_[point + 1] - offsets_[point]);
    }

  private:
    std::string text_;
    std::vector<std::size_t> offsets_;
};

void LayerPolygons(std::string& out, const SliceLayer& layer, const PointTexts& texts) {
    out += "<g>\n";
    // SVG paints later shapes over earlier ones, so the order of the contours decides what stays
    // visible; it is kept as the layer has it.
    for (const SliceContour& c : layer.contours) {
        out += c.solid ? "<polygon style=\"fill: white\" points=\""
                       : "<polygon style=\"fill: black\" points=\"";
        for (std::size_t i = 0; i < c.points.size(); ++i) {
            if (i) out.push_back(' ');
            texts.Append(out, c.points[i]);
        }
        out += "\"/>\n";
    }
    out += "</g>\n";
}

void LayerSegments(std::string& out, const SliceLayer& layer, const PointTexts& texts) {
    out += "<g>\n";
    for (const SliceContour& c : layer.contours) {
        const std::size_t n = c.points.size();
        for (std::size_t i = 0; i < n; ++i) {
            out += "<segment points=\"";
            texts.Append(out, c.points[i]);
            out.push_back(' ');
            // The remainder closes the contour: with n = 3, the edge at i = 2 runs from point 2
            // back to point 0. The facet number that follows belongs to this same edge.
            texts.Append(out, c.points[(i + 1) % n]);
            out.push_back(' ');
            AppendNumber(out, c.facets[i]);
            out += "\"/>\n";
        }
    }
    out += "</g>\n";
}

// Layers are formatted in parallel a block at a time and written in order;
// progress hears each layer once it is written.
template <typename LayerText>
bool WriteLayers(std::ostream& out, const SliceResult& slices, LayerText layerText,
                 const LayerProgress& progress) {
    out << kHead;
    const long count = static_cast<long>(slices.layers.size());
    // Bounds the text held in memory to 64 layers at a time. 150 layers go out as 0 to 63, 64 to
    // 127 and 128 to 149, and the strings are reused from block to block.
    constexpr long kBlock = 64;
    std::vector<std::string> chunks(static_cast<std::size_t>(std::min(count, kBlock)));
    for (long first = 0; first < count; first += kBlock) {
        const long last = std::min(count, first + kBlock);
        ParallelFor(first, last, [&](long i) {
            const SliceLayer& layer = slices.layers[static_cast<std::size_t>(i)];
            // Each index of the block has a string of its own, so the threads write without a
            // lock.
            std::string& chunk = chunks[static_cast<std::size_t>(i - first)];
            chunk.clear();
            if (layer.contours.empty()) {
                chunk = "<g/>\n";
            } else {
                layerText(chunk, layer, PointTexts(layer));
            }
        });
        for (long i = first; i < last; ++i) {
            const std::string& chunk = chunks[static_cast<std::size_t>(i - first)];
            out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
            // Stopping here leaves the text without its closing tag, so the caller must discard
            // it. With i + 1 the last layer reports exactly 1.
            if (progress && !progress(static_cast<double>(i + 1) / static_cast<double>(count)))
                return false;
        }
    }
    out << kTail;
    return true;
}

// The mesh's facets, a run of them per chunk.
void MeshChunk(std::string& chunk, const std::vector<Facet>& facets, std::size_t from,
               std::size_t to) {
    chunk.clear();
    for (std::size_t i = from; i < to; ++i) {
        chunk += "<g><polygon points=\"";
        for (int k = 0; k < 9; ++k) {
            if (k) chunk.push_back(' ');
            AppendNumber(chunk, facets[i][k]);  // shortest text of the float
        }
        chunk += "\"/></g>\n";
    }
}

}  // namespace

std::string FormatNumber(double value) {
    std::string out;
    AppendNumber(out, value);
    return out;
}

std::vector<std::string> LayerFileNames(const std::string& stem) {
    // The order matters: WriteLayerFiles picks the writer for each name by its index.
    return {stem + "_polygons.svg", stem + "_mesh.svg", stem + "_segments.svg"};
}

bool WritePolygonsSvg(std::ostream& out, const SliceResult& slices, const LayerProgress& progress) {
    return WriteLayers(out, slices, LayerPolygons, progress);
}

bool WriteSegmentsSvg(std::ostream& out, const SliceResult& slices, const LayerProgress& progress) {
    return WriteLayers(out, slices, LayerSegments, progress);
}

bool WriteMeshSvg(std::ostream& out, const std::vector<Facet>& facets,
                  const LayerProgress& progress) {
    out << kHead;
    constexpr std::size_t kFacetsPerChunk = 2048;
    const std::size_t total = facets.size();
    // Rounds up so that a partial run gets its own chunk: 5000 facets make 7047 / 2048 = 3 chunks,
    // the last with 904. No facets make no chunk, and only head and tail are written.
    const std::size_t chunkCount = (total + kFacetsPerChunk - 1) / kFacetsPerChunk;
    constexpr std::size_t kBlock = 64;
    std::vector<std::string> chunks(std::min(chunkCount, kBlock));
    for (std::size_t first = 0; first < chunkCount; first += kBlock) {
        const std::size_t last = std::min(chunkCount, first + kBlock);
        ParallelFor(static_cast<long>(first), static_cast<long>(last), [&](long c) {
            const std::size_t at = static_cast<std::size_t>(c);
            MeshChunk(chunks[at - first], facets, at * kFacetsPerChunk,
                      std::min(total, (at + 1) * kFacetsPerChunk));
        });
        for (std::size_t c = first; c < last; ++c) {
            const std::string& chunk = chunks[c - first];
            out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
            // Capped because the last chunk may be partial: for 5000 facets, 3 * 2048 = 6144
            // becomes 5000 and the share ends at 1.
            const std::size_t done = std::min(total, (c + 1) * kFacetsPerChunk);
            if (progress && !progress(static_cast<double>(done) / static_cast<double>(total)))
                return false;
        }
    }
    out << kTail;
    return true;
}

bool WriteLayerFiles(const std::string& stem, const std::vector<Facet>& facets,
                     const SliceResult& slices, std::string& error, const LayerProgress& progress) {
    const std::vector<std::string> names = LayerFileNames(stem);
    for (int i = 0; i < 3; ++i) {
        // Each file is a third of the work.
        LayerProgress part;
        // Half of the second file gives (1 + 0.5) / 3 = 0.5. The lambda holds i and progress by
        // reference, so it must not outlive this pass of the loop.
        if (progress) part = [&](double share) { return progress((i + share) / 3.0); };
        std::ofstream out(names[i], std::ios::binary | std::ios::trunc);
        bool whole = true;
        if (out) {
            if (i == 0) whole = WritePolygonsSvg(out, slices, part);
            if (i == 1) whole = WriteMeshSvg(out, facets, part);
            if (i == 2) whole = WriteSegmentsSvg(out, slices, part);
            // Closing before the check flushes the buffer, so a write that fails only then still
            // shows in the stream's state. A file that did not open skips the writing and fails
            // the same check.
            out.close();
        }
        if (!out || !whole) {
            error = whole ? "cannot write " + names[i] : "stopped";
            std::error_code ec;
            // Files finished in earlier passes go too, so no partial set remains. The error code
            // overload keeps a failed removal from throwing, and the message set above stays.
            for (const std::string& name : names) std::filesystem::remove(name, ec);
            return false;
        }
    }
    return true;
}

}  // namespace layerslicer
