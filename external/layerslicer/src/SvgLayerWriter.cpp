#include "SvgLayerWriter.h"

#include <charconv>
#include <fstream>
#include <system_error>

namespace layerslicer {
namespace {

constexpr const char* kHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<svg xmlns=\"http://www.w3.org/2000/svg\">\n";
constexpr const char* kTail = "</svg>\n";

void AppendNumber(std::string& out, double value) {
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
        for (std::size_t i = 0; i < layer.xs.size(); ++i) {
            offsets_.push_back(text_.size());
            AppendNumber(text_, layer.xs[i]);
            text_.push_back(',');
            AppendNumber(text_, layer.ys[i]);
        }
        offsets_.push_back(text_.size());
    }
    void Append(std::string& out, int point) const {
        out.append(text_, offsets_[point], offsets_[point + 1] - offsets_[point]);
    }

  private:
    std::string text_;
    std::vector<std::size_t> offsets_;
};

bool WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    return !out.fail();
}

}  // namespace

std::string FormatNumber(double value) {
    std::string out;
    AppendNumber(out, value);
    return out;
}

std::vector<std::string> LayerFileNames(const std::string& stem) {
    return {stem + "_polygons.svg", stem + "_mesh.svg", stem + "_segments.svg"};
}

std::string PolygonsSvg(const SliceResult& slices) {
    std::string out = kHead;
    for (const SliceLayer& layer : slices.layers) {
        if (layer.contours.empty()) {
            out += "<g/>\n";
            continue;
        }
        const PointTexts texts(layer);
        out += "<g>\n";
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
    out += kTail;
    return out;
}

std::string MeshSvg(const std::vector<Facet>& facets) {
    std::string out = kHead;
    out.reserve(out.size() + facets.size() * 200);
    for (const Facet& f : facets) {
        out += "<g><polygon points=\"";
        for (int k = 0; k < 9; ++k) {
            if (k) out.push_back(' ');
            // The float's exact value, so a reader gets the corner bit for bit.
            AppendNumber(out, static_cast<double>(f[k]));
        }
        out += "\"/></g>\n";
    }
    out += kTail;
    return out;
}

std::string SegmentsSvg(const SliceResult& slices) {
    std::string out = kHead;
    for (const SliceLayer& layer : slices.layers) {
        if (layer.contours.empty()) {
            out += "<g/>\n";
            continue;
        }
        const PointTexts texts(layer);
        out += "<g>\n";
        for (const SliceContour& c : layer.contours) {
            const std::size_t n = c.points.size();
            for (std::size_t i = 0; i < n; ++i) {
                out += "<segment points=\"";
                texts.Append(out, c.points[i]);
                out.push_back(' ');
                texts.Append(out, c.points[(i + 1) % n]);
                out.push_back(' ');
                out += std::to_string(c.facets[i]);
                out += "\"/>\n";
            }
        }
        out += "</g>\n";
    }
    out += kTail;
    return out;
}

bool WriteLayerFiles(const std::string& stem, const std::vector<Facet>& facets,
                     const SliceResult& slices, std::string& error) {
    const std::vector<std::string> names = LayerFileNames(stem);
    const std::string texts[3] = {PolygonsSvg(slices), MeshSvg(facets), SegmentsSvg(slices)};
    for (int i = 0; i < 3; ++i) {
        if (!WriteFile(names[i], texts[i])) {
            error = "cannot write " + names[i];
            std::error_code ec;
            for (const std::string& name : names) std::filesystem::remove(name, ec);
            return false;
        }
    }
    return true;
}

}  // namespace layerslicer
