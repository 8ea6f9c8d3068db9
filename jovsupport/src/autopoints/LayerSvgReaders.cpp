#include "autopoints/LayerSvgReaders.h"

#include <fcntl.h>
#include <omp.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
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

namespace {

// ---- The slicer's own form, read without a document tree ----
//
// The slicer writes its files in one fixed form: its head, one line per item
// and per group mark, its tail. A file in exactly that form is read straight
// from its bytes, in parallel by runs of groups; what the tree readers above
// make of it is the same, since no attribute text holds an entity or a
// white-space character that the XML parser would change. Any other file,
// however valid, goes through the document tree.

constexpr std::string_view kHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<svg xmlns=\"http://www.w3.org/2000/svg\">\n";
constexpr std::string_view kTail = "</svg>\n";

// A file's bytes, mapped read-only; empty when it cannot be mapped.
class MappedFile {
  public:
    explicit MappedFile(const std::string& path) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return;
        struct stat info;
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
            void* at = ::mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ,
                              MAP_PRIVATE | MAP_POPULATE, fd, 0);
            if (at != MAP_FAILED) {
                data_ = static_cast<const char*>(at);
                size_ = static_cast<std::size_t>(info.st_size);
            }
        }
        ::close(fd);
    }
    ~MappedFile() {
        if (data_) ::munmap(const_cast<char*>(data_), size_);
    }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    std::string_view Text() const { return {data_, size_}; }

  private:
    const char* data_ = nullptr;
    std::size_t size_ = 0;
};

// A cursor over one run of groups; every step checks the form.
class Cursor {
  public:
    explicit Cursor(std::string_view text) : rest_(text) {}
    bool AtEnd() const { return rest_.empty(); }
    bool Take(std::string_view literal) {
        if (rest_.substr(0, literal.size()) != literal) return false;
        rest_.remove_prefix(literal.size());
        return true;
    }
    /// An attribute's text up to its closing quote, which is passed; false
    /// when the text holds anything the XML parser would read otherwise.
    bool Value(std::string_view& value) {
        const std::size_t end = rest_.find('"');
        if (end == std::string_view::npos) return false;
        value = rest_.substr(0, end);
        for (const char c : value)
            if (c == '&' || c == '<' || c == '\n' || c == '\r' || c == '\t' || c == '\0')
                return false;
        rest_.remove_prefix(end + 1);
        return true;
    }

  private:
    std::string_view rest_;
};

// One polygons group: "<g/>", or "<g>", its polygon lines and "</g>".
bool FastPolygonLayer(Cursor& in, PolygonLayer& layer) {
    if (in.Take("<g/>\n")) return true;
    if (!in.Take("<g>\n")) return false;
    while (!in.Take("</g>\n")) {
        if (!in.Take("<polygon style=\"fill: ")) return false;
        const char* kind = in.Take("white\"") ? "W" : in.Take("black\"") ? "B" : nullptr;
        std::string_view points;
        if (!kind || !in.Take(" points=\"") || !in.Value(points) || !in.Take("/>\n")) return false;
        std::vector<Point2d> polygon;
        if (!ParsePolygonPoints(points, polygon)) continue;
        layer.polygons.push_back(std::move(polygon));
        layer.kinds.emplace_back(kind);
    }
    return true;
}

// One mesh group: "<g><polygon points="..."/></g>" on its line.
bool FastFacet(Cursor& in, std::vector<Point3d>& facet) {
    if (in.Take("<g/>\n")) return true;
    std::string_view points;
    if (!in.Take("<g><polygon points=\"") || !in.Value(points) || !in.Take("/></g>\n"))
        return false;
    if (!ParseFacetPoints(points, facet)) facet.clear();
    return true;
}

// One segments group: "<g/>", or "<g>", its segment lines and "</g>".
bool FastSegmentLayer(Cursor& in, std::vector<SliceSegment>& layer) {
    if (in.Take("<g/>\n")) return true;
    if (!in.Take("<g>\n")) return false;
    while (!in.Take("</g>\n")) {
        std::string_view points;
        if (!in.Take("<segment points=\"") || !in.Value(points) || !in.Take("/>\n")) return false;
        SliceSegment s;
        if (ParseSegmentPoints(points, s)) layer.push_back(s);
    }
    return true;
}

// The groups of a file in the slicer's form, appended to list; false, list
// unchanged, when the file is in any other form. The body is cut into runs
// at lines that open a group ("\n<g" opens a line nowhere else in the form),
// each run read by one thread.
template <typename Entry, typename Group>
bool FastGroups(std::string_view text, std::vector<Entry>& list, Group group) {
    if (text.size() < kHead.size() + kTail.size() || text.substr(0, kHead.size()) != kHead ||
        text.substr(text.size() - kTail.size()) != kTail)
        return false;
    const std::string_view body =
        text.substr(kHead.size(), text.size() - kHead.size() - kTail.size());
    constexpr std::size_t kRunBytes = 1 << 20;
    const std::size_t wanted = std::max<std::size_t>(
        1, std::min<std::size_t>(body.size() / kRunBytes + 1,
                                 8 * static_cast<std::size_t>(omp_get_max_threads())));
    std::vector<std::size_t> cuts{0};
    for (std::size_t k = 1; k < wanted; ++k) {
        const std::size_t from = std::max(cuts.back(), body.size() * k / wanted);
        const std::size_t at = body.find("\n<g", from);
        if (at == std::string_view::npos) break;
        if (at + 1 > cuts.back()) cuts.push_back(at + 1);
    }
    cuts.push_back(body.size());
    const long runs = static_cast<long>(cuts.size() - 1);
    std::vector<std::vector<Entry>> parts(static_cast<std::size_t>(runs));
    std::atomic<bool> fits{true};
#pragma omp parallel for schedule(dynamic, 1) if (runs > 1)
    for (long r = 0; r < runs; ++r) {
        const std::size_t from = cuts[static_cast<std::size_t>(r)];
        Cursor in(body.substr(from, cuts[static_cast<std::size_t>(r) + 1] - from));
        std::vector<Entry>& part = parts[static_cast<std::size_t>(r)];
        while (!in.AtEnd() && fits.load(std::memory_order_relaxed))
            if (!group(in, part.emplace_back())) fits.store(false, std::memory_order_relaxed);
    }
    if (!fits.load()) return false;
    std::size_t total = list.size();
    for (const std::vector<Entry>& part : parts) total += part.size();
    list.reserve(total);
    for (std::vector<Entry>& part : parts)
        for (Entry& entry : part) list.push_back(std::move(entry));
    return true;
}

}  // namespace

bool ParsePolygonsText(std::string_view text, PolygonLayers& record) {
    return FastGroups(text, record.layers, FastPolygonLayer);
}

bool ParseMeshText(std::string_view text, SliceMesh& record) {
    return FastGroups(text, record.facets, FastFacet);
}

bool ParseSegmentsText(std::string_view text, SegmentLayers& record) {
    return FastGroups(text, record.layers, FastSegmentLayer);
}

namespace {

// A reader: the slicer's form straight from the bytes, else the tree.
template <typename Fast, typename Tree>
bool ReadFile(const std::u16string& path, const char* reader, Fast fast, Tree tree) {
    const std::string file = jov::Utf16ToUtf8(path);
    {
        const MappedFile mapped(file);
        if (fast(mapped.Text())) return true;
    }
    pugi::xml_document doc;
    pugi::xml_node root;
    if (!Load(doc, root, path, reader)) return false;
    tree(root);
    return true;
}

}  // namespace

bool ReadPolygonsSvg(PolygonLayers& record, const std::u16string& path) {
    return ReadFile(
        path, "ReadPolygonsSvg",
        [&](std::string_view text) { return ParsePolygonsText(text, record); },
        [&](const pugi::xml_node& root) { ParsePolygonsSvg(record, root); });
}

bool ReadMeshSvg(SliceMesh& record, const std::u16string& path) {
    return ReadFile(
        path, "ReadMeshSvg", [&](std::string_view text) { return ParseMeshText(text, record); },
        [&](const pugi::xml_node& root) { ParseMeshSvg(record, root); });
}

bool ReadSegmentsSvg(SegmentLayers& record, const std::u16string& path) {
    return ReadFile(
        path, "ReadSegmentsSvg",
        [&](std::string_view text) { return ParseSegmentsText(text, record); },
        [&](const pugi::xml_node& root) { ParseSegmentsSvg(record, root); });
}

bool ReadLayerFiles(PolygonLayers& polygons, SliceMesh& mesh, SegmentLayers& segments,
                    const std::u16string& stem) {
    // One file after the other, each read in parallel.
    const bool read[3] = {ReadPolygonsSvg(polygons, stem + u"_polygons.svg"),
                          ReadMeshSvg(mesh, stem + u"_mesh.svg"),
                          ReadSegmentsSvg(segments, stem + u"_segments.svg")};
    return read[0] && read[1] && read[2];
}

}  // namespace JovSupport
