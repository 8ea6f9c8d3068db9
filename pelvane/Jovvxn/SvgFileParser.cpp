#include "Jovvxn/SvgFileParser.h"

#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <limits>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <polyclipping/clipper.hpp>

#include "Jovvxn/PolygonsToPixelConvertor.h"

namespace {

// One coordinate as QString::toDouble reads it (0 when it is no number).
// Plain decimals are read directly; anything else goes through QString.
double ReadCoordinate(const char* begin, const char* end) {
    bool plain = begin < end;
    for (const char* c = begin; c < end && plain; ++c)
        plain = (*c >= '0' && *c <= '9') || *c == '.' || *c == '-' || *c == 'e' || *c == 'E';
    if (plain && *begin != 'e' && *begin != 'E') {
        double value = 0.0;
        const auto [stop, error] = std::from_chars(begin, end, value);
        if (error == std::errc() && stop == end) return value;
    }
    return QString::fromLatin1(begin, int(end - begin)).toDouble();
}

// The points of a "points" text ("x,y x,y ..." in mm) shifted by the origin;
// a part without an x,y pair (an empty part, a lone number) is no point.
QVector<QPointF> ReadPoints(const char* begin, const char* end, double originX, double originY) {
    QVector<QPointF> points;
    points.reserve(int(std::count(begin, end, ' ')) + 1);
    for (const char* part = begin;; ++part) {
        const char* partEnd = std::find(part, end, ' ');
        const char* comma = std::find(part, partEnd, ',');
        if (comma != partEnd) {
            const char* yEnd = std::find(comma + 1, partEnd, ',');
            points.append(QPointF(ReadCoordinate(part, comma) + originX,
                                  ReadCoordinate(comma + 1, yEnd) + originY));
        }
        if (partEnd == end) break;
        part = partEnd;
    }
    return points;
}

QVector<QPointF> ParsePoints(const QString& text, double originX, double originY) {
    const QByteArray bytes = text.toUtf8();
    return ReadPoints(bytes.constData(), bytes.constData() + bytes.size(), originX, originY);
}

ClipperLib::Path ToClipperPath(const QVector<QPointF>& points) {
    ClipperLib::Path path;
    path.reserve(std::size_t(points.size()));
    for (const QPointF& p : points) {
        path.emplace_back(ClipperLib::cInt(std::trunc(p.x())), ClipperLib::cInt(std::trunc(p.y())));
    }
    return path;
}

// True when the outline passes threshold row k.
bool PassesThreshold(const ClipperLib::Path& path, double area, float totalArea,
                     const PeelingThreshold& row) {
    if (row.maxSingleArea > 0 && area > double(row.maxSingleArea)) return false;
    if (row.maxTotalArea > 0 && totalArea > float(row.maxTotalArea)) return false;
    ClipperLib::ClipperOffset offset(2.0, 0.25);
    offset.AddPath(path, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
    ClipperLib::Paths shrunk;
    offset.Execute(shrunk, -double(row.maxWidth / 2));
    return !(row.maxWidth > 0 && !shrunk.empty());
}

// Whether the start of a file up to its "svg" start tag reads as the
// document reader reads it, with its groups in UTF-8: well-formed, and any
// encoding it declares UTF-8. Groups are read apart from the head, so a
// head that the document reader refuses, or that would have it decode the
// groups otherwise, leaves the file to it.
bool IsPlainHead(const QByteArray& head) {
    QXmlStreamReader reader(head);
    if (reader.readNext() == QXmlStreamReader::StartDocument &&
        !reader.documentEncoding().isEmpty() &&
        reader.documentEncoding().compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) != 0)
        return false;
    QDomDocument document;
    return document.setContent(head + "</svg>");
}

// The byte ranges of the layer groups of a file that is only an "svg"
// element around a sequence of flat "g" elements (an XML declaration and
// white space aside); false for anything else: nested groups, comments,
// declarations, other elements or text. A file read in pieces is split a
// piece at a time: head tells whether text begins the file, and a piece
// that does not end it gives in rest where its last whole group ends (what
// follows is the start of the next piece).
bool SplitFlatGroups(const QByteArray& text, std::vector<std::pair<int, int>>& groups,
                     bool head = true, int* rest = nullptr) {
    const char* const data = text.constData();
    const int n = text.size();
    auto skipSpace = [&](int i) {
        while (i < n && (data[i] == ' ' || data[i] == '\n' || data[i] == '\r' || data[i] == '\t'))
            ++i;
        return i;
    };
    auto startsWith = [&](int i, const char* word) {
        const int k = int(std::strlen(word));
        return i + k <= n && std::memcmp(data + i, word, std::size_t(k)) == 0;
    };
    auto find = [&](int from, const char* word) {
        const int at = text.indexOf(word, from);
        return at < 0 ? n : at;
    };
    // Whether word occurs in [from, to).
    auto contains = [&](int from, int to, const char* word) {
        const std::size_t k = std::strlen(word);
        return to - from >= int(k) &&
               memmem(data + from, std::size_t(to - from), word, k) != nullptr;
    };
    int i = skipSpace(0);
    if (head) {
        if (startsWith(i, "<?xml")) {
            i = find(i, "?>");
            if (i >= n) return false;
            i = skipSpace(i + 2);
        }
        if (!startsWith(i, "<svg") || i + 4 >= n || (data[i + 4] != ' ' && data[i + 4] != '>'))
            return false;
        i = find(i, ">");
        if (i >= n || data[i - 1] == '/') return false;
        if (!IsPlainHead(text.left(i + 1))) return false;
        i = skipSpace(i + 1);
    }
    while (startsWith(i, "<g ") || startsWith(i, "<g>")) {
        const int end = find(i, "</g>");
        if (end >= n) break;
        // A group holds no group, comment or declaration of its own.
        if (contains(i + 2, end, "<g") || contains(i, end, "<!")) return false;
        groups.emplace_back(i, end + 4 - i);
        i = skipSpace(end + 4);
    }
    if (rest != nullptr) {
        *rest = i;
        return true;
    }
    if (!startsWith(i, "</svg>")) return false;
    return skipSpace(i + 6) == n;
}

// One group element into a layer (what ParseFile reads from each group).
SvgLayer LayerOfGroup(const QDomElement& element, double originX, double originY) {
    SvgLayer layer;
    layer.id = element.attribute(QStringLiteral("id"));
    layer.id.remove(QStringLiteral("layer"));
    layer.peelClass = element.attribute(QStringLiteral("FP")).toInt();
    layer.totalArea = element.attribute(QStringLiteral("TotalArea")).toFloat();
    layer.largestArea = element.attribute(QStringLiteral("LargestArea")).toFloat();
    for (QDomElement child = element.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        SvgPolygon polygon;
        polygon.fill = child.attribute(QStringLiteral("style")) == QLatin1String("fill: white")
                           ? QStringLiteral("white")
                           : QStringLiteral("black");
        polygon.points = ParsePoints(child.attribute(QStringLiteral("points")), originX, originY);
        layer.polygons.append(std::move(polygon));
    }
    return layer;
}

// The attributes of one start tag, read from just after its name; false for
// anything the plain form of the slicer's files does not hold (entities,
// white space other than blanks inside a value, a repeated name), which
// then goes to the document reader. end is just past the tag; closed tells
// whether it is an empty-element tag.
struct Attribute {
    const char* name;
    int nameLength;
    const char* value;
    const char* valueEnd;
};
bool ReadAttributes(const char*& at, const char* limit, std::vector<Attribute>& attributes,
                    bool& closed) {
    attributes.clear();
    auto isSpace = [](char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; };
    auto isNameChar = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '-' || c == '.' || c == ':';
    };
    for (;;) {
        const char* start = at;
        while (at < limit && isSpace(*at)) ++at;
        if (at >= limit) return false;
        if (*at == '>') {
            closed = false;
            ++at;
            return true;
        }
        if (*at == '/') {
            if (at + 1 >= limit || at[1] != '>') return false;
            closed = true;
            at += 2;
            return true;
        }
        if (at == start) return false;  // attributes are apart
        const char* name = at;
        // A name begins with a letter or "_" (the document reader refuses
        // "2a"; others it may take are its to judge).
        if (!((*at >= 'a' && *at <= 'z') || (*at >= 'A' && *at <= 'Z') || *at == '_')) return false;
        while (at < limit && isNameChar(*at)) ++at;
        if (at >= limit || *at != '=') return false;
        const int nameLength = int(at - name);
        ++at;
        if (at >= limit || (*at != '"' && *at != '\'')) return false;
        const char quote = *at++;
        const char* value = at;
        while (at < limit && *at != quote) {
            if (*at == '&' || *at == '<' || *at == '\n' || *at == '\r' || *at == '\t') return false;
            ++at;
        }
        if (at >= limit) return false;
        for (const Attribute& a : attributes)
            if (a.nameLength == nameLength &&
                std::memcmp(a.name, name, std::size_t(nameLength)) == 0)
                return false;
        attributes.push_back({name, nameLength, value, at});
        ++at;
    }
}

const Attribute* FindAttribute(const std::vector<Attribute>& attributes, const char* name) {
    const std::size_t length = std::strlen(name);
    for (const Attribute& a : attributes)
        if (std::size_t(a.nameLength) == length && std::memcmp(a.name, name, length) == 0)
            return &a;
    return nullptr;
}

QString AttributeText(const std::vector<Attribute>& attributes, const char* name) {
    const Attribute* a = FindAttribute(attributes, name);
    return a ? QString::fromUtf8(a->value, int(a->valueEnd - a->value)) : QString();
}

// One group of the plain form, "<g ...>" children "</g>" where each child
// is an empty-element tag or a start tag closed right after by its end tag,
// read as LayerOfGroup reads it; false for anything else.
bool ReadPlainGroup(const char* begin, const char* end, double originX, double originY,
                    SvgLayer& layer, QString& id, QString& z) {
    std::vector<Attribute> attributes;
    const char* at = begin + 2;  // past "<g"
    bool closed = false;
    if (!ReadAttributes(at, end, attributes, closed) || closed) return false;
    id = AttributeText(attributes, "id");
    z = AttributeText(attributes, "z");
    layer.id = id;
    layer.id.remove(QStringLiteral("layer"));
    layer.peelClass = AttributeText(attributes, "FP").toInt();
    layer.totalArea = AttributeText(attributes, "TotalArea").toFloat();
    layer.largestArea = AttributeText(attributes, "LargestArea").toFloat();
    const char* const close = end - 4;  // "</g>"
    for (;;) {
        // Text between children is no child (an entity in it, though, is
        // the document reader's to judge).
        while (at < close && *at != '<')
            if (*at++ == '&') return false;
        if (at == close) return true;
        const char* name = ++at;
        while (at < close && ((*at >= 'a' && *at <= 'z') || (*at >= 'A' && *at <= 'Z'))) ++at;
        if (at == name) return false;  // "</", "<?", "<!" or an odd name
        const std::string tag(name, std::size_t(at - name));
        if (!ReadAttributes(at, close, attributes, closed)) return false;
        if (!closed) {
            const std::string endTag = "</" + tag + ">";
            const char* text = at;
            while (at < close && *at != '<') ++at;
            if (std::memchr(text, '&', std::size_t(at - text)) != nullptr) return false;
            if (std::size_t(close - at) < endTag.size() ||
                std::memcmp(at, endTag.data(), endTag.size()) != 0)
                return false;
            at += endTag.size();
        }
        SvgPolygon polygon;
        const Attribute* style = FindAttribute(attributes, "style");
        polygon.fill =
            style && std::string_view(style->value, std::size_t(style->valueEnd - style->value)) ==
                         "fill: white"
                ? QStringLiteral("white")
                : QStringLiteral("black");
        if (const Attribute* points = FindAttribute(attributes, "points"))
            polygon.points = ReadPoints(points->value, points->valueEnd, originX, originY);
        layer.polygons.append(std::move(polygon));
    }
}

// Runs item(k) for every k below count, on up to threads threads that take
// the items in turn. A helper that cannot be made leaves its share to the
// others; what an item throws (memory that ran out) ends the items and is
// thrown again here, once every thread is joined.
template <class Item>
void OnThreads(int threads, std::size_t count, Item item) {
    std::atomic<std::size_t> next{0};
    std::mutex failedMutex;
    std::exception_ptr failed;
    auto work = [&] {
        try {
            for (std::size_t k; (k = next++) < count;) item(k);
        } catch (...) {
            std::lock_guard<std::mutex> lock(failedMutex);
            if (!failed) failed = std::current_exception();
            next = count;
        }
    };
    std::vector<std::thread> helpers;
    const std::size_t team = std::min(std::size_t(std::max(threads, 1)), count);
    helpers.reserve(team);
    for (std::size_t t = 1; t < team; ++t) {
        try {
            helpers.emplace_back(work);
        } catch (const std::system_error&) {
            break;
        }
    }
    work();
    for (std::thread& t : helpers) t.join();
    if (failed) std::rethrow_exception(failed);
}

// A further model's outlines after those of the models before it, noting
// where they begin (a model's holes are its own).
void AppendModelOutlines(QList<SvgPolygon>& polygons, QVector<int>& modelStarts,
                         const QList<SvgPolygon>& more) {
    if (!polygons.isEmpty() && !more.isEmpty()) modelStarts.append(int(polygons.size()));
    polygons.append(more);
}

// Layer j of the next model into the layers merged so far: the areas
// summed, the largest kept, the model's outlines after those before it.
void MergeLayer(QList<SvgLayer>& layers, int j, const SvgLayer& layer) {
    if (j >= layers.size()) {
        layers.append(layer);
        return;
    }
    SvgLayer& merged = layers[j];
    merged.totalArea += layer.totalArea;
    if (layer.largestArea > merged.largestArea) merged.largestArea = layer.largestArea;
    AppendModelOutlines(merged.polygons, merged.modelStarts, layer.polygons);
}

}  // namespace

bool SvgFileParser::IsSkippedLayer(const QDomElement& element, int& referenceHeight) const {
    return IsSkippedLayer(element.attribute(QStringLiteral("id")),
                          element.attribute(QStringLiteral("z")), referenceHeight);
}

bool SvgFileParser::IsSkippedLayer(const QString& id, const QString& zText,
                                   int& referenceHeight) const {
    const float z = std::floor(zText.toFloat() * 10000.0f);
    // A height beyond an int is held at its end, a NaN one is 0.
    int height = 0;
    if (z >= 2147483648.0f)
        height = std::numeric_limits<int>::max();
    else if (z < -2147483648.0f)
        height = std::numeric_limits<int>::min();
    else if (z == z)
        height = int(z);
    if (id == QLatin1String("layer0")) {
        referenceHeight = height;
        return false;
    }
    const std::int64_t d = std::int64_t(height) - referenceHeight;
    return d < std::int64_t(lowResolutionLimit) * 1000 && d % 1000 != 0;
}

bool SvgFileParser::ParseFile(const QString& path, double originX, double originY,
                              bool isLowResolution, QList<SvgLayer>& output) const {
    output.clear();
    if (!QFileInfo(path).isFile()) return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray text = file.readAll();
    file.close();
    if (threadCount > 1 && ParseGroups(text, originX, originY, isLowResolution, output))
        return true;
    output.clear();
    QDomDocument document;
    if (!document.setContent(text)) return false;
    int referenceHeight = 0;
    const QDomNodeList groups = document.elementsByTagName(QStringLiteral("g"));
    for (int g = 0; g < groups.size(); ++g) {
        const QDomElement element = groups.at(g).toElement();
        if (isLowResolution && IsSkippedLayer(element, referenceHeight)) continue;
        output.append(LayerOfGroup(element, originX, originY));
    }
    return true;
}

bool SvgFileParser::ParseGroups(const QByteArray& text, double originX, double originY,
                                bool isLowResolution, QList<SvgLayer>& output) const {
    std::vector<std::pair<int, int>> ranges;
    int referenceHeight = 0;
    return SplitFlatGroups(text, ranges) &&
           ReadGroups(text, ranges, originX, originY, isLowResolution, referenceHeight, output);
}

bool SvgFileParser::ReadGroups(const QByteArray& text,
                               const std::vector<std::pair<int, int>>& ranges, double originX,
                               double originY, bool isLowResolution, int& referenceHeight,
                               QList<SvgLayer>& output, std::vector<std::pair<int, int>>* kept,
                               std::vector<int>* outlineCounts) const {
    // Each group is read on its own; the threads take groups in turn.
    struct Read {
        SvgLayer layer;
        QString id, z;
        int outlines = 0;
        bool ok = false;
    };
    std::vector<Read> reads(ranges.size());
    OnThreads(threadCount, ranges.size(), [&](std::size_t k) {
        const char* begin = text.constData() + ranges[k].first;
        if (ReadPlainGroup(begin, begin + ranges[k].second, originX, originY, reads[k].layer,
                           reads[k].id, reads[k].z)) {
            reads[k].ok = true;
            reads[k].outlines = int(reads[k].layer.polygons.size());
            // Left in the file: read again when asked.
            if (kept != nullptr) reads[k].layer.polygons = {};
            return;
        }
        reads[k].layer = SvgLayer();
        // Only the plain form is read again from its place.
        if (kept != nullptr) return;
        QDomDocument group;
        if (!group.setContent(text.mid(ranges[k].first, ranges[k].second))) return;
        const QDomElement element = group.documentElement();
        reads[k].id = element.attribute(QStringLiteral("id"));
        reads[k].z = element.attribute(QStringLiteral("z"));
        reads[k].layer = LayerOfGroup(element, originX, originY);
        reads[k].ok = true;
    });
    // A group that does not read alone leaves the whole file to the
    // document reader, which decides.
    for (const Read& r : reads)
        if (!r.ok) return false;
    for (std::size_t k = 0; k < reads.size(); ++k) {
        Read& r = reads[k];
        if (isLowResolution && IsSkippedLayer(r.id, r.z, referenceHeight)) continue;
        output.append(std::move(r.layer));
        if (kept != nullptr) kept->push_back(ranges[k]);
        if (outlineCounts != nullptr) outlineCounts->push_back(r.outlines);
    }
    return true;
}

SvgFileParser::~SvgFileParser() {
    CloseFiles();
}

void SvgFileParser::CloseFiles() {
    for (const OpenFile& f : files)
        if (f.descriptor >= 0) ::close(f.descriptor);
    files.clear();
    places.clear();
    layerHasOutlines.clear();
}

bool SvgFileParser::ParseLeavingOutlines(const QStringList& paths, bool isLowResolution) {
    // Read in pieces of whole groups: only a piece's text is held at once.
    constexpr qint64 kPiece = qint64(4) << 20;
    for (int i = 0; i < paths.size(); ++i) {
        const QVector3D& origin = modelOrigins[i];
        OpenFile file{-1, double(origin.x()), double(origin.y())};
        // Only a regular file is opened (a pipe would block the open).
        if (!QFileInfo(paths[i]).isFile()) break;
        file.descriptor =
            ::open(QFile::encodeName(paths[i]).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (file.descriptor < 0) break;
        files.push_back(file);
        struct stat status {};
        QFile reader;
        if (::fstat(file.descriptor, &status) != 0 || !S_ISREG(status.st_mode) ||
            !reader.open(file.descriptor, QIODevice::ReadOnly))
            break;
        QList<SvgLayer> scratch;
        std::vector<std::pair<int, int>> kept;
        std::vector<std::pair<qint64, int>> keptPlaces;
        std::vector<int> counts;
        QByteArray text;
        qint64 start = 0;  // where text begins in the file
        int referenceHeight = 0;
        bool ok = true;
        for (bool head = true;; head = false) {
            const QByteArray piece = reader.read(kPiece);
            const bool last = piece.size() < kPiece;
            text += piece;
            std::vector<std::pair<int, int>> ranges;
            int rest = 0;
            kept.clear();
            if (!SplitFlatGroups(text, ranges, head, last ? nullptr : &rest) ||
                !ReadGroups(text, ranges, file.originX, file.originY, isLowResolution,
                            referenceHeight, scratch, &kept, &counts)) {
                ok = false;
                break;
            }
            for (const auto& k : kept) keptPlaces.emplace_back(start + k.first, k.second);
            if (last) break;
            if (reader.error() != QFileDevice::NoError) {
                ok = false;
                break;
            }
            text.remove(0, rest);
            start += rest;
        }
        reader.close();
        if (!ok) break;
        for (int j = 0; j < scratch.size(); ++j) {
            if (j >= layers.size()) {
                places.emplace_back();
                layerHasOutlines.push_back(false);
            }
            MergeLayer(layers, j, scratch[j]);
            const auto& place = keptPlaces[std::size_t(j)];
            places[std::size_t(j)].push_back({i, place.first, place.second});
            if (counts[std::size_t(j)] > 0) layerHasOutlines[std::size_t(j)] = true;
        }
        if (i + 1 == paths.size()) return true;
    }
    layers.clear();
    CloseFiles();
    return false;
}

bool SvgFileParser::HasOutlines() const {
    if (OutlinesInFiles())
        return std::find(layerHasOutlines.begin(), layerHasOutlines.end(), true) !=
               layerHasOutlines.end();
    return std::any_of(layers.cbegin(), layers.cend(),
                       [](const SvgLayer& l) { return !l.polygons.isEmpty(); });
}

bool SvgFileParser::OutlinesOf(int layer, QList<SvgPolygon>& polygons,
                               QVector<int>& modelStarts) const {
    polygons.clear();
    modelStarts.clear();
    if (!HasLayer(layer)) return true;
    if (!OutlinesInFiles()) {
        polygons = layers[layer].polygons;
        modelStarts = layers[layer].modelStarts;
        return true;
    }
    std::vector<char> text;
    for (const GroupPlace& place : places[std::size_t(layer)]) {
        const OpenFile& file = files[std::size_t(place.file)];
        text.resize(std::size_t(place.length));
        std::size_t done = 0;
        while (done < text.size()) {
            const ssize_t n = ::pread(file.descriptor, text.data() + done, text.size() - done,
                                      off_t(place.offset) + off_t(done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += std::size_t(n);
        }
        SvgLayer read;
        QString id, z;
        // The group must read as it did: whole, in the plain form.
        if (done != text.size() || text.size() < 6 || std::memcmp(text.data(), "<g", 2) != 0 ||
            !ReadPlainGroup(text.data(), text.data() + text.size(), file.originX, file.originY,
                            read, id, z)) {
            readFailed.store(true, std::memory_order_relaxed);
            polygons.clear();
            modelStarts.clear();
            return false;
        }
        AppendModelOutlines(polygons, modelStarts, read.polygons);
    }
    return true;
}

bool SvgFileParser::Parse(const QStringList& paths, bool isLowResolution) {
    layers.clear();
    CloseFiles();
    readFailed = false;
    // Every file needs its origin; one without is refused, not guessed.
    if (leaveOutlines && paths.size() <= modelOrigins.size() && !paths.isEmpty() &&
        ParseLeavingOutlines(paths, isLowResolution))
        return true;
    for (int i = 0; i < paths.size(); ++i) {
        // Every file needs its origin; one without is refused, not guessed.
        if (i >= modelOrigins.size()) return false;
        QList<SvgLayer> scratch;
        const QVector3D& origin = modelOrigins[i];
        if (!ParseFile(paths[i], double(origin.x()), double(origin.y()), isLowResolution, scratch))
            return false;
        for (int j = 0; j < scratch.size(); ++j) MergeLayer(layers, j, scratch[j]);
    }
    return true;
}

void SvgFileParser::ClassifyPeeling(const QList<PeelingThreshold>& thresholds) {
    const int n = int(thresholds.size());
    auto classify = [&](SvgLayer& layer, const QList<SvgPolygon>& polygons) {
        int a = n - 1;
        for (const SvgPolygon& polygon : polygons) {
            const ClipperLib::Path path = ToClipperPath(polygon.points);
            const double area = ClipperLib::Area(path);
            for (int k = n - 1; k >= 0; --k) {
                if (!PassesThreshold(path, area, layer.totalArea, thresholds[k])) --a;
            }
        }
        layer.peelClass = a < 0 ? 0 : a;
    };
    if (!OutlinesInFiles()) {
        for (SvgLayer& layer : layers) classify(layer, layer.polygons);
        return;
    }
    // Each layer's outlines are read from their files again, on the
    // parser's threads in turn; a layer whose file fails keeps its class.
    layers.detach();
    OnThreads(threadCount, std::size_t(layers.size()), [&](std::size_t j) {
        QList<SvgPolygon> polygons;
        QVector<int> starts;
        if (OutlinesOf(int(j), polygons, starts)) classify(layers[int(j)], polygons);
    });
}

int SvgFileParser::GetPeelClass(int layer) const {
    return HasLayer(layer) ? layers[layer].peelClass : 0;
}

float SvgFileParser::GetLargestArea(int layer) const {
    return HasLayer(layer) ? layers[layer].largestArea : 0.0f;
}

float SvgFileParser::GetTotalArea(int layer) const {
    return HasLayer(layer) ? layers[layer].totalArea : 0.0f;
}

QList<SvgPolygon> SvgFileParser::GetLayerPolygons(int layer,
                                                  PolygonsToPixelConvertor* convertor) const {
    QList<SvgPolygon> copy;
    QVector<int> starts;
    if (!OutlinesOf(layer, copy, starts)) return {};
    if (convertor != nullptr) convertor->Convert(copy);
    return copy;
}
