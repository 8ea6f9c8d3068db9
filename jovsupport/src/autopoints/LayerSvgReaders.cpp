#include "autopoints/LayerSvgReaders.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "core/DebugLog.h"
#include "platform/WideChar.h"

namespace JovSupport {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool Named(const pugi::xml_node& node, const char* name) {
    return node.type() == pugi::node_element && std::strcmp(node.name(), name) == 0;
}

pugi::xml_node SvgRoot(const pugi::xml_document& doc) {
    for (pugi::xml_node child : doc.children())
        if (Named(child, "svg")) return child;
    return {};
}

bool Load(pugi::xml_document& doc, pugi::xml_node& root, const std::u16string& path,
          const char* reader) {
    const std::string file = jov::Utf16ToUtf8(path);
    const pugi::xml_parse_result loaded = doc.load_file(file.c_str());
    if (loaded) root = SvgRoot(doc);
    if (!loaded || !root) {
        DebugLog("JovSupport::%s===> Error: cannot read %s (%s)", reader, file.c_str(),
                 loaded ? "no svg root" : loaded.description());
        return false;
    }
    return true;
}

}  // namespace

bool ReadNumber(std::string_view piece, double& value) {
    const char* p = piece.data();
    const char* end = p + piece.size();
    while (p < end && IsBlank(*p)) ++p;
    if (p < end && *p == '+') ++p;
    double v = 0;
    const auto [stop, ec] = std::from_chars(p, end, v, std::chars_format::general);
    if (ec != std::errc() || stop == p || !std::isfinite(v)) return false;
    value = v;
    return true;
}

bool ReadInteger(std::string_view piece, int& value) {
    const char* p = piece.data();
    const char* end = p + piece.size();
    while (p < end && IsBlank(*p)) ++p;
    if (p < end && *p == '+') ++p;
    int v = 0;
    const auto [stop, ec] = std::from_chars(p, end, v, 10);
    if (ec != std::errc() || stop == p) return false;
    value = v;
    return true;
}

namespace {

// The pieces SplitString would give, one at a time, as views into the text.
class Pieces {
  public:
    Pieces(std::string_view text, char separator) : rest_(text), separator_(separator) {}
    bool Next(std::string_view& piece) {
        while (!rest_.empty()) {
            const std::size_t at = rest_.find(separator_);
            piece = rest_.substr(0, at);
            rest_ = at == std::string_view::npos ? std::string_view() : rest_.substr(at + 1);
            if (!piece.empty()) return true;
        }
        return false;
    }

  private:
    std::string_view rest_;
    char separator_;
};

bool ReadPair(std::string_view token, double& x, double& y) {
    Pieces pieces(token, ',');
    std::string_view a, b;
    return pieces.Next(a) && pieces.Next(b) && ReadNumber(a, x) && ReadNumber(b, y);
}

}  // namespace

bool ParsePolygonPoints(std::string_view text, std::vector<Point2d>& points) {
    points.clear();
    Pieces tokens(text, ' ');
    for (std::string_view token; tokens.Next(token);) {
        Point2d p;
        if (!ReadPair(token, p.x, p.y)) return false;
        points.push_back(p);
    }
    return true;
}

bool ParseFacetPoints(std::string_view text, std::vector<Point3d>& corners) {
    corners.clear();
    corners.reserve(3);
    Pieces tokens(text, ' ');
    std::string_view group[3];
    int filled = 0;
    for (std::string_view token; tokens.Next(token);) {
        group[filled++] = token;
        if (filled < 3) continue;
        filled = 0;
        double v[3];
        for (int k = 0; k < 3; ++k) {
            Pieces pieces(group[k], ',');
            std::string_view first;
            if (!pieces.Next(first) || !ReadNumber(first, v[k])) return false;
        }
        corners.push_back({v[0], v[1], v[2]});
    }
    return true;  // an incomplete last group is dropped
}

bool ParseSegmentPoints(std::string_view text, SliceSegment& segment) {
    Pieces tokens(text, ' ');
    std::string_view a, b, f;
    SliceSegment s;
    if (!tokens.Next(a) || !tokens.Next(b) || !tokens.Next(f) || !ReadPair(a, s.x1, s.y1) ||
        !ReadPair(b, s.x2, s.y2) || !ReadInteger(f, s.facet))
        return false;
    segment = s;
    return true;
}

namespace {

// The "g" children of the root, in order.
std::vector<pugi::xml_node> Groups(const pugi::xml_node& root) {
    std::vector<pugi::xml_node> groups;
    for (pugi::xml_node g : root.children())
        if (Named(g, "g")) groups.push_back(g);
    return groups;
}

void ParsePolygonLayer(const pugi::xml_node& g, PolygonLayer& layer) {
    for (pugi::xml_node item : g.children()) {
        if (!Named(item, "polygon")) continue;
        const char* style = item.attribute("style").value();
        const char* kind = std::strcmp(style, "fill: white") == 0   ? "W"
                           : std::strcmp(style, "fill: black") == 0 ? "B"
                                                                    : nullptr;
        if (!kind) continue;
        std::vector<Point2d> points;
        if (!ParsePolygonPoints(item.attribute("points").value(), points)) continue;
        layer.polygons.push_back(std::move(points));
        layer.kinds.emplace_back(kind);
    }
}

void ParseFacet(const pugi::xml_node& g, std::vector<Point3d>& facet) {
    for (pugi::xml_node item : g.children()) {
        if (!Named(item, "polygon")) continue;
        // The last polygon counts; a bad one leaves the facet without corners.
        if (!ParseFacetPoints(item.attribute("points").value(), facet)) facet.clear();
    }
}

void ParseSegmentLayer(const pugi::xml_node& g, std::vector<SliceSegment>& layer) {
    for (pugi::xml_node item : g.children()) {
        if (!Named(item, "segment")) continue;
        SliceSegment s;
        if (ParseSegmentPoints(item.attribute("points").value(), s)) layer.push_back(s);
    }
}

// Appends one entry per group to list, each parsed on its own (in parallel).
template <typename Entry, typename Parse>
void ParseGroups(std::vector<Entry>& list, const pugi::xml_node& root, Parse parse) {
    const std::vector<pugi::xml_node> groups = Groups(root);
    const std::size_t base = list.size();
    list.resize(base + groups.size());
    const long count = static_cast<long>(groups.size());
#pragma omp parallel for schedule(dynamic, 256)
    for (long i = 0; i < count; ++i)
        parse(groups[static_cast<std::size_t>(i)], list[base + static_cast<std::size_t>(i)]);
}

}  // namespace

void ParsePolygonsSvg(PolygonLayers& record, const pugi::xml_node& root) {
    ParseGroups(record.layers, root, ParsePolygonLayer);
}

void ParseMeshSvg(SliceMesh& record, const pugi::xml_node& root) {
    ParseGroups(record.facets, root, ParseFacet);
}

void ParseSegmentsSvg(SegmentLayers& record, const pugi::xml_node& root) {
    ParseGroups(record.layers, root, ParseSegmentLayer);
}

bool ReadPolygonsSvg(PolygonLayers& record, const std::u16string& path) {
    pugi::xml_document doc;
    pugi::xml_node root;
    if (!Load(doc, root, path, "ReadPolygonsSvg")) return false;
    ParsePolygonsSvg(record, root);
    return true;
}

bool ReadMeshSvg(SliceMesh& record, const std::u16string& path) {
    pugi::xml_document doc;
    pugi::xml_node root;
    if (!Load(doc, root, path, "ReadMeshSvg")) return false;
    ParseMeshSvg(record, root);
    return true;
}

bool ReadSegmentsSvg(SegmentLayers& record, const std::u16string& path) {
    pugi::xml_document doc;
    pugi::xml_node root;
    if (!Load(doc, root, path, "ReadSegmentsSvg")) return false;
    ParseSegmentsSvg(record, root);
    return true;
}

bool ReadLayerFiles(PolygonLayers& polygons, SliceMesh& mesh, SegmentLayers& segments,
                    const std::u16string& stem) {
    // The three files are loaded at once; their entries are then parsed in
    // parallel, one file after the other.
    pugi::xml_document docs[3];
    pugi::xml_node roots[3];
    bool loaded[3] = {};
    const std::u16string paths[3] = {stem + u"_polygons.svg", stem + u"_mesh.svg",
                                     stem + u"_segments.svg"};
    const char* readers[3] = {"ReadPolygonsSvg", "ReadMeshSvg", "ReadSegmentsSvg"};
#pragma omp parallel for schedule(static, 1) num_threads(3)
    for (int i = 0; i < 3; ++i) loaded[i] = Load(docs[i], roots[i], paths[i], readers[i]);
    if (loaded[0]) ParsePolygonsSvg(polygons, roots[0]);
    if (loaded[1]) ParseMeshSvg(mesh, roots[1]);
    if (loaded[2]) ParseSegmentsSvg(segments, roots[2]);
    return loaded[0] && loaded[1] && loaded[2];
}

}  // namespace JovSupport
