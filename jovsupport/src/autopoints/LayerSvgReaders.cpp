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

const char* SkipBlanks(const std::string& piece) {
    const char* p = piece.c_str();
    while (*p && IsBlank(*p)) ++p;
    return p;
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

bool ReadNumber(const std::string& piece, double& value) {
    const char* p = SkipBlanks(piece);
    const char* end = piece.c_str() + piece.size();
    if (*p == '+') ++p;
    double v = 0;
    const auto [stop, ec] = std::from_chars(p, end, v, std::chars_format::general);
    if (ec != std::errc() || stop == p || !std::isfinite(v)) return false;
    value = v;
    return true;
}

bool ReadInteger(const std::string& piece, int& value) {
    const char* p = SkipBlanks(piece);
    const char* end = piece.c_str() + piece.size();
    if (*p == '+') ++p;
    int v = 0;
    const auto [stop, ec] = std::from_chars(p, end, v, 10);
    if (ec != std::errc() || stop == p) return false;
    value = v;
    return true;
}

bool ParsePolygonPoints(const std::string& text, std::vector<Point2d>& points) {
    points.clear();
    for (const std::string& token : SplitString(text, " ")) {
        const std::vector<std::string> xy = SplitString(token, ",");
        Point2d p;
        if (xy.size() < 2 || !ReadNumber(xy[0], p.x) || !ReadNumber(xy[1], p.y)) return false;
        points.push_back(p);
    }
    return true;
}

bool ParseFacetPoints(const std::string& text, std::vector<Point3d>& corners) {
    corners.clear();
    const std::vector<std::string> tokens = SplitString(text, " ");
    for (std::size_t i = 0; i + 3 <= tokens.size(); i += 3) {
        double v[3];
        for (int k = 0; k < 3; ++k) {
            const std::vector<std::string> pieces = SplitString(tokens[i + k], ",");
            if (pieces.empty() || !ReadNumber(pieces[0], v[k])) return false;
        }
        corners.push_back({v[0], v[1], v[2]});
    }
    return true;
}

bool ParseSegmentPoints(const std::string& text, SliceSegment& segment) {
    const std::vector<std::string> tokens = SplitString(text, " ");
    if (tokens.size() < 3) return false;
    const std::vector<std::string> a = SplitString(tokens[0], ",");
    const std::vector<std::string> b = SplitString(tokens[1], ",");
    SliceSegment s;
    if (a.size() < 2 || b.size() < 2 || !ReadNumber(a[0], s.x1) || !ReadNumber(a[1], s.y1) ||
        !ReadNumber(b[0], s.x2) || !ReadNumber(b[1], s.y2) || !ReadInteger(tokens[2], s.facet))
        return false;
    segment = s;
    return true;
}

void ParsePolygonsSvg(PolygonLayers& record, const pugi::xml_node& root) {
    for (pugi::xml_node g : root.children()) {
        if (!Named(g, "g")) continue;
        PolygonLayer& layer = record.layers.emplace_back();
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
}

void ParseMeshSvg(SliceMesh& record, const pugi::xml_node& root) {
    for (pugi::xml_node g : root.children()) {
        if (!Named(g, "g")) continue;
        std::vector<Point3d>& facet = record.facets.emplace_back();
        for (pugi::xml_node item : g.children()) {
            if (!Named(item, "polygon")) continue;
            // The last polygon counts; a bad one leaves the facet without corners.
            if (!ParseFacetPoints(item.attribute("points").value(), facet)) facet.clear();
        }
    }
}

void ParseSegmentsSvg(SegmentLayers& record, const pugi::xml_node& root) {
    for (pugi::xml_node g : root.children()) {
        if (!Named(g, "g")) continue;
        std::vector<SliceSegment>& layer = record.layers.emplace_back();
        for (pugi::xml_node item : g.children()) {
            if (!Named(item, "segment")) continue;
            SliceSegment s;
            if (ParseSegmentPoints(item.attribute("points").value(), s)) layer.push_back(s);
        }
    }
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

}  // namespace JovSupport
