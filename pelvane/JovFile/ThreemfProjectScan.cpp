/*
 * Reads the one model part of a 3MF package into a ThreemfScannedModel, accepting a single narrow
 * layout and answering kNotProjectLayout for packages outside it. Read streams the part's bytes
 * through a PartScan, whose scanner turns them into tags and hands them to ModelParser; that keeps
 * a stack of open elements and fills the model. A failed check gives up the whole part instead of
 * skipping the piece. Objects enter the model when they close, so components and build items can
 * refer only to objects finished before them. The result counts only once Complete has confirmed
 * the end of the part.
 */
#include "JovFile/ThreemfProjectScan.h"

#include <QDebug>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <limits>
#include <string_view>
#include <unordered_set>

#include "JovFile/ThreemfPackageParts.h"
#include "JovFile/ThreemfXmlScanner.h"

namespace {

using Result = ThreemfProjectScan::Result;
using Tag = ThreemfXmlScanner::Tag;

constexpr std::string_view kCoreNamespace =
    "http://schemas.microsoft.com/3dmanufacturing/core/2015/02";
constexpr std::string_view kProductionNamespace =
    "http://schemas.microsoft.com/3dmanufacturing/production/2015/06";

/// Coordinates the project writer never exceeds (its vertex merge refuses
/// larger ones), and lib3mf's own limit.
constexpr float kMostCoordinate = 1e9f;

/// A number that is the whole value, with no reference in it.
template <typename Number>
bool ParseWhole(std::string_view value, Number& number) {
    // from_chars skips no spaces and takes no plus sign, and it must stop exactly at end, so "12 "
    // and "+12" are both refused. A number outside the type's range comes back as an error.
    const char* const end = value.data() + value.size();
    const auto [at, error] = std::from_chars(value.data(), end, number);
    return error == std::errc() && at == end;
}

/// lib3mf reads a coordinate straight into a float.
bool ParseCoordinate(std::string_view value, float& out) {
    // from_chars also accepts "inf" and "nan" for a float, hence the finiteness test.
    return ParseWhole(value, out) && std::isfinite(out) && std::fabs(out) <= kMostCoordinate;
}

// Ids are positive: "0" and "-3" fail the comparison, while "3000000000" already fails in
// ParseWhole because it overflows a 32-bit int.
bool ParseId(std::string_view value, int& id) {
    return ParseWhole(value, id) && id > 0;
}

/// Twelve numbers parted by spaces, the first three entries of the four
/// columns in turn; lib3mf reads each as a double, then takes its float.
bool ParseTransform(std::string_view value, ThreemfTransform& transform) {
    int k = 0;
    std::size_t i = 0;
    while (i < value.size()) {
        while (i < value.size() && value[i] == ' ') ++i;
        // Trailing spaces end the loop here instead of being taken for an empty number.
        if (i >= value.size()) break;
        std::size_t end = i;
        while (end < value.size() && value[end] != ' ') ++end;
        double number = 0;
        // k is tested before the store below, so a thirteenth number can't write past the matrix.
        // The range test keeps the cast from double to float defined.
        if (k >= 12 || !ParseWhole(value.substr(i, end - i), number) || !std::isfinite(number) ||
            std::fabs(number) > std::numeric_limits<float>::max())
            return false;
        // k runs down one column after another: k = 3 goes to m[0][1], and the last three numbers
        // of "1 0 0 0 1 0 0 0 1 5 6 7" go to m[0][3], m[1][3] and m[2][3], the translation.
        transform.m[k % 3][k / 3] = float(number);
        ++k;
        i = end;
    }
    // Too few numbers, or an empty value, fail here.
    return k == 12;
}

/// Text whose references lib3mf can decode.
bool IsReadableText(std::string_view value) {
    // Only a value with an ampersand can hold a reference, so the others are spared the decoding.
    return value.find('&') == std::string_view::npos ||
           ThreemfXmlScanner::DecodeStrict(value).has_value();
}

// Both letter cases give the same digit, so two UUIDs that differ only in case compare equal and
// count as duplicates.
bool HexDigit(char c, std::uint64_t& digit) {
    if (c >= '0' && c <= '9') {
        digit = std::uint64_t(c - '0');
    } else if (c >= 'a' && c <= 'f') {
        digit = std::uint64_t(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
        digit = std::uint64_t(c - 'A' + 10);
    } else {
        return false;
    }
    return true;
}

struct Uuid {
    std::uint64_t high = 0;
    std::uint64_t low = 0;
    bool operator==(const Uuid& other) const = default;
};

// low is multiplied before the xor so that a UUID with two equal halves doesn't simply cancel out
// to 0.
struct UuidHash {
    std::size_t operator()(const Uuid& uuid) const {
        return std::hash<std::uint64_t>()(uuid.high ^ (uuid.low * 0x9E3779B97F4A7C15ull));
    }
};

/// A UUID in the form the writer writes (8-4-4-4-12 hexadecimal digits).
bool ParseUuid(std::string_view value, Uuid& uuid) {
    if (value.size() != 36) return false;
    int digits = 0;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (value[i] != '-') return false;
            continue;
        }
        std::uint64_t digit = 0;
        if (!HexDigit(value[i], digit)) return false;
        // The first 16 digits fill high, the rest low. Each digit moves its half up four bits:
        // "1a" gives 1, then 1 * 16 + 10 = 26. The 36 characters less four dashes leave 32 digits,
        // so neither half overflows.
        std::uint64_t& half = digits < 16 ? uuid.high : uuid.low;
        half = (half << 4) | digit;
        ++digits;
    }
    return true;
}

bool OneOf(std::string_view name, std::initializer_list<std::string_view> names) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// An unknown text leaves type as it was and returns false, which gives up the part.
bool TypeFromText(std::string_view text, int& type) {
    static constexpr std::pair<std::string_view, int> kTypes[] = {
        {"model", THREEMF_MODEL},
        {"support", THREEMF_SUPPORT},
        {"other", THREEMF_OTHER},
        {"solidsupport", THREEMF_SOLIDSUPPORT}};
    for (const auto& [name, value] : kTypes) {
        if (text == name) {
            type = value;
            return true;
        }
    }
    return false;
}

/// The writer's layout, element by element, in the core namespace; false
/// gives up.
class ModelParser {
  public:
    ModelParser(ThreemfScannedModel& model, const ThreemfXmlScanner& scanner)
        : model_(model), scanner_(scanner) {}

    // An empty element such as a vertex gets no end tag of its own, so it is closed right after it
    // is opened. The stack and the checks in Close thus work the same for both forms.
    bool OnTag(const Tag& tag) {
        if (tag.namespaceUri != kCoreNamespace) return false;
        if (tag.isEnd) return Close(tag.localName);
        if (!Open(tag)) return false;
        return !tag.isEmpty || Close(tag.localName);
    }

    /// The model element was closed, with its resources and build.
    bool Complete() const { return ended_ && resourcesSeen_ && buildSeen_; }

  private:
    // kDocument has no entry in kNames, so it never gets onto the stack. It stands for "outside
    // the root" in Top and for "no body yet" in objectBody_.
    enum class Element {
        kDocument,
        kModel,
        kResources,
        kObject,
        kMesh,
        kVertices,
        kVertex,
        kTriangles,
        kTriangle,
        kComponents,
        kComponent,
        kBuild,
        kItem
    };

    static constexpr std::pair<std::string_view, Element> kNames[] = {
        {"model", Element::kModel},           {"resources", Element::kResources},
        {"object", Element::kObject},         {"mesh", Element::kMesh},
        {"vertices", Element::kVertices},     {"vertex", Element::kVertex},
        {"triangles", Element::kTriangles},   {"triangle", Element::kTriangle},
        {"components", Element::kComponents}, {"component", Element::kComponent},
        {"build", Element::kBuild},           {"item", Element::kItem}};

    static bool ElementOf(std::string_view name, Element& element) {
        for (const auto& [text, value] : kNames) {
            if (text == name) {
                element = value;
                return true;
            }
        }
        return false;
    }

    // Elements that hold no others, such as vertex and item, fall to the default. Together with
    // the stack this fixes the nesting, so the readers below needn't ask where they are.
    static bool MayHold(Element parent, Element child) {
        switch (parent) {
            case Element::kDocument:
                return child == Element::kModel;
            case Element::kModel:
                return child == Element::kResources || child == Element::kBuild;
            case Element::kResources:
                return child == Element::kObject;
            case Element::kObject:
                return child == Element::kMesh || child == Element::kComponents;
            case Element::kMesh:
                return child == Element::kVertices || child == Element::kTriangles;
            case Element::kVertices:
                return child == Element::kVertex;
            case Element::kTriangles:
                return child == Element::kTriangle;
            case Element::kComponents:
                return child == Element::kComponent;
            case Element::kBuild:
                return child == Element::kItem;
            default:
                return false;
        }
    }

    /// Whether name is the production extension's UUID attribute, by
    /// whatever prefix the root declares for it.
    bool IsUuidName(std::string_view name) const {
        // A plain "UUID" has no colon and is refused. For "p:UUID" the scanner is asked which
        // namespace "p" stands for, so the prefix itself doesn't matter.
        const std::size_t colon = name.find(':');
        if (colon == std::string_view::npos || name.substr(colon + 1) != "UUID") return false;
        return scanner_.NamespaceOf(name.substr(0, colon)) == kProductionNamespace;
    }

    /// A UUID, unique in the part as lib3mf requires.
    bool TakeUuid(std::string_view value) {
        Uuid uuid;
        return ParseUuid(value, uuid) && uuids_.insert(uuid).second;
    }

    /// True the first time bit is set in seen: an attribute given twice
    /// gives up.
    static bool Once(unsigned& seen, unsigned bit) {
        if (seen & bit) return false;
        seen |= bit;
        return true;
    }

    Element Top() const { return stack_.empty() ? Element::kDocument : stack_.back(); }

    // Tests the element against its parent before pushing it, then lets its case check the
    // attributes. The element stays on the stack until Close pops it.
    bool Open(const Tag& tag) {
        Element element = Element::kDocument;
        if (!ElementOf(tag.localName, element) || !MayHold(Top(), element)) return false;
        stack_.push_back(element);
        switch (element) {
            case Element::kModel:
                return OpenModel(tag.attributes);
            case Element::kResources:
                // Resources come once and before the build, so that build items find their objects
                // already in the model.
                if (resourcesSeen_ || buildSeen_) return false;
                resourcesSeen_ = true;
                return tag.attributes.empty();
            case Element::kObject:
                return OpenObject(tag.attributes);
            case Element::kMesh:
            case Element::kComponents:
                // An object has one body, either a mesh or components; a second one of either kind
                // gives up.
                if (objectBody_ != Element::kDocument) return false;
                objectBody_ = element;
                object_.isComponents = element == Element::kComponents;
                return tag.attributes.empty();
            case Element::kVertices:
                // Vertices come once and before the triangles. ReadTriangle relies on this: its
                // vertex count must be final when corners are checked against it.
                if (verticesSeen_ || trianglesSeen_) return false;
                verticesSeen_ = true;
                return tag.attributes.empty();
            case Element::kTriangles:
                if (trianglesSeen_) return false;
                trianglesSeen_ = true;
                return tag.attributes.empty();
            case Element::kVertex:
                return ReadVertex(tag.attributes);
            case Element::kTriangle:
                return ReadTriangle(tag.attributes);
            case Element::kComponent:
                return ReadItem(tag.attributes, false);
            case Element::kBuild: {
                if (buildSeen_) return false;
                buildSeen_ = true;
                unsigned seen = 0;
                return ThreemfXmlScanner::ForEachAttribute(
                    tag.attributes, [&](std::string_view name, std::string_view value) {
                        return IsUuidName(name) && Once(seen, 1) && TakeUuid(value);
                    });
            }
            case Element::kItem:
                return ReadItem(tag.attributes, true);
            default:
                return false;
        }
    }

    // The end tag must match the innermost open element; anything else is broken nesting.
    bool Close(std::string_view name) {
        Element element = Element::kDocument;
        if (!ElementOf(name, element) || stack_.empty() || stack_.back() != element) return false;
        stack_.pop_back();
        if (element == Element::kModel) ended_ = true;
        // Triangles without vertices before them pass Open and are caught here. Both elements must
        // be present, though either may be empty.
        if (element == Element::kMesh && !(verticesSeen_ && trianglesSeen_)) return false;
        if (element == Element::kObject) return CloseObject();
        return true;
    }

    // The attributes are only checked here, none is stored. A name other than unit, xml:lang or a
    // namespace declaration gives up.
    bool OpenModel(std::string_view attributes) {
        // The scanner has read the namespace declarations.
        unsigned seen = 0;
        return ThreemfXmlScanner::ForEachAttribute(
            attributes, [&](std::string_view name, std::string_view value) {
                if (name == "unit")
                    return Once(seen, 1) && OneOf(value, {"micron", "millimeter", "centimeter",
                                                          "inch", "foot", "meter"});
                if (name == "xml:lang") return Once(seen, 2) && IsReadableText(value);
                return name == "xmlns" || name.substr(0, 6) == "xmlns:";
            });
    }

    bool OpenObject(std::string_view attributes) {
        // Clears all that belonged to the previous object. Id 0 can't pass the test at the end, so
        // an object without an id is refused.
        object_ = ThreemfScannedObject();
        objectId_ = 0;
        objectBody_ = Element::kDocument;
        verticesSeen_ = trianglesSeen_ = false;
        unsigned seen = 0;
        const bool known = ThreemfXmlScanner::ForEachAttribute(
            attributes, [&](std::string_view name, std::string_view value) {
                if (name == "id") return Once(seen, 1) && ParseId(value, objectId_);
                if (name == "type") return Once(seen, 2) && TypeFromText(value, object_.type);
                if (name == "partnumber") {
                    if (!Once(seen, 4)) return false;
                    auto text = ThreemfXmlScanner::DecodeStrict(value);
                    // lib3mf ends the text at a zero byte.
                    if (!text || text->find('\0') != std::string::npos) return false;
                    object_.partNumber = std::move(*text);
                    return true;
                }
                if (name == "name") return Once(seen, 8) && IsReadableText(value);
                return IsUuidName(name) && Once(seen, 16) && TakeUuid(value);
            });
        // lib3mf numbers the objects 1, 2, 3... in file order, as the
        // writer does: other ids would not be the ones it gives.
        return known && objectId_ == int(model_.objects.size()) + 1;
    }

    bool CloseObject() {
        // Some body is required, but an empty components element is enough.
        if (objectBody_ == Element::kDocument) return false;
        // Until this point the object can't be found in the model, so its own components can't
        // refer to it. Since they can't refer to later objects either, the references never form a
        // cycle.
        model_.objects.emplace(objectId_, std::move(object_));
        object_ = ThreemfScannedObject();
        return true;
    }

    // The axes set bits 1, 2 and 4, so seen is 7 exactly when x, y and z have all been met, in
    // whatever order.
    bool ReadVertex(std::string_view attributes) {
        float xyz[3];
        unsigned seen = 0;
        const bool read = ThreemfXmlScanner::ForEachAttribute(
            attributes, [&](std::string_view name, std::string_view value) {
                if (name.size() != 1 || name[0] < 'x' || name[0] > 'z') return false;
                const int axis = name[0] - 'x';
                return Once(seen, 1u << axis) && ParseCoordinate(value, xyz[axis]);
            });
        if (!read || seen != 7) return false;
        object_.vertices.insert(object_.vertices.end(), xyz, xyz + 3);
        return true;
    }

    bool ReadTriangle(std::string_view attributes) {
        std::uint32_t corners[3];
        unsigned seen = 0;
        // Corners count from 0: with 24 floats there are 8 vertices, and 7 is the last valid
        // corner.
        const std::uint32_t vertexCount = std::uint32_t(object_.vertices.size() / 3);
        const bool read = ThreemfXmlScanner::ForEachAttribute(
            attributes, [&](std::string_view name, std::string_view value) {
                if (name.size() != 2 || name[0] != 'v' || name[1] < '1' || name[1] > '3')
                    return false;
                const int corner = name[1] - '1';
                return Once(seen, 1u << corner) && ParseWhole(value, corners[corner]) &&
                       corners[corner] < vertexCount;
            });
        // The test of seen stands before the comparisons because corners is filled only by the
        // attributes met. Triangles with a repeated corner give up.
        if (!read || seen != 7 || corners[0] == corners[1] || corners[1] == corners[2] ||
            corners[0] == corners[2]) {
            return false;
        }
        // Corners are stored flat, three to a triangle, so triangle i starts at 3 * i; vertices
        // use the same scheme.
        object_.triangles.insert(object_.triangles.end(), corners, corners + 3);
        return true;
    }

    /// A component of the current object, or a build item.
    bool ReadItem(std::string_view attributes, bool buildItem) {
        ThreemfItemEntry entry;
        unsigned seen = 0;
        const bool read = ThreemfXmlScanner::ForEachAttribute(
            attributes, [&](std::string_view name, std::string_view value) {
                if (name == "objectid") return Once(seen, 1) && ParseId(value, entry.objectId);
                if (name == "transform")
                    return Once(seen, 2) && ParseTransform(value, entry.transform);
                // Allowed on build items only, and checked without being stored.
                if (buildItem && name == "partnumber")
                    return Once(seen, 4) && IsReadableText(value);
                return IsUuidName(name) && Once(seen, 8) && TakeUuid(value);
            });
        // The object must be defined before it is referred to.
        const auto child = model_.objects.find(entry.objectId);
        if (!read || child == model_.objects.end()) return false;
        if (buildItem) {
            // An object of this type may serve as a component but not be built by itself.
            if (child->second.type == THREEMF_OTHER) return false;
            model_.build.push_back(entry);
        } else {
            object_.components.push_back(entry);
        }
        return true;
    }

    ThreemfScannedModel& model_;
    const ThreemfXmlScanner& scanner_;
    std::vector<Element> stack_;
    // The object being read, moved into the model by CloseObject.
    ThreemfScannedObject object_;
    int objectId_ = 0;
    /// The object's mesh or components element, once seen.
    Element objectBody_ = Element::kDocument;
    // These two describe the current object and are reset by OpenObject; the three after them
    // describe the whole part and are never reset.
    bool verticesSeen_ = false;
    bool trianglesSeen_ = false;
    bool resourcesSeen_ = false;
    bool buildSeen_ = false;
    bool ended_ = false;
    // Shared by objects, components, the build and its items, and kept for the whole part, so a
    // UUID repeated between any of them is found.
    std::unordered_set<Uuid, UuidHash> uuids_;
};

/// The scan of one model part: the strict scanner feeding the parser.
class PartScan {
  public:
    // The callback uses parser_ before that member is constructed, which is fine because it runs
    // only when tags arrive. scanner_ must stay declared first, since parser_ keeps a reference to
    // it.
    explicit PartScan(ThreemfScannedModel& model)
        : scanner_(
              ThreemfXmlScanner::Strict([this](const Tag& tag) { return parser_.OnTag(tag); })),
          parser_(model, scanner_) {}
    // The callback holds this and parser_ refers to scanner_; a copy would still point into the
    // original.
    PartScan(const PartScan&) = delete;
    PartScan& operator=(const PartScan&) = delete;

    bool Feed(const char* data, std::size_t size) { return scanner_.Feed(data, size); }
    // Both must agree: the scanner that the text ended properly, the parser that the model was
    // closed with its resources and build.
    bool Complete() const { return scanner_.Finish() && parser_.Complete(); }

  private:
    ThreemfXmlScanner scanner_;
    ModelParser parser_;
};

}  // namespace

// Scans text already in memory, taking the pieces in order as one part. The model is meaningful
// only with kRead; after a failure it may hold the objects read so far.
ThreemfProjectScan::Result ThreemfProjectScan::ReadModelText(
    const std::vector<std::string_view>& pieces, ThreemfScannedModel& model) {
    model = ThreemfScannedModel();
    PartScan scan(model);
    for (const std::string_view piece : pieces) {
        if (!scan.Feed(piece.data(), piece.size())) return Result::kNotProjectLayout;
    }
    return scan.Complete() ? Result::kRead : Result::kNotProjectLayout;
}

ThreemfProjectScan::Result ThreemfProjectScan::Read(const std::string& pathUtf8,
                                                    ThreemfScannedModel& model,
                                                    const std::function<bool(int)>& progress) {
    namespace Parts = ThreemfPackageParts;
    model = ThreemfScannedModel();
    const Parts::Archive archive = Parts::Open(pathUtf8);
    if (!archive) return Result::kNotProjectLayout;
    zip_int64_t root = -1;
    const std::set<zip_uint64_t> parts = Parts::ModelParts(archive.get(), &root);
    std::uint64_t size = 0;
    // A package with several model parts, without a content types entry or with an unknown part
    // size is turned down before any text is scanned.
    if (root < 0 || parts.size() != 1 ||
        zip_name_locate(archive.get(), "[Content_Types].xml", ZIP_FL_NOCASE) < 0 ||
        !Parts::EntrySize(archive.get(), zip_uint64_t(root), size)) {
        return Result::kNotProjectLayout;
    }
    PartScan scan(model);
    std::uint64_t done = 0;
    // -1 differs from every percentage, so the first chunk is reported even at 0. The cancel query
    // below raises it to 0 when nothing has been reported yet.
    int last = -1;
    bool cancelled = false;
    const Parts::Streamed streamed = Parts::Stream(
        archive.get(), zip_uint64_t(root), size,
        [&](const char* data, std::size_t bytes) {
            if (!scan.Feed(data, bytes)) return false;
            done += bytes;
            // Based on the bytes scanned: 500 of 2000 give 25. progress is called only when the
            // whole percentage changes, not for each chunk.
            const int percent = size == 0 ? 100 : int(done * 100 / size);
            if (progress && percent != last) {
                last = percent;
                if (!progress(percent)) {
                    cancelled = true;
                    return false;
                }
            }
            return true;
        },
        [&] { return !progress || progress(std::max(last, 0)); });
    // Must come before the layout test: a cancel also cuts the stream short and would otherwise be
    // taken for a foreign layout.
    if (cancelled || streamed == Parts::Streamed::kCancelled) {
        model = ThreemfScannedModel();
        return Result::kCancelled;
    }
    if (streamed != Parts::Streamed::kWhole || !scan.Complete()) {
        qInfo() << "Project package outside the writer's layout: read by lib3mf.";
        // Drops the objects read before the failure, so the caller never gets half a model.
        model = ThreemfScannedModel();
        return Result::kNotProjectLayout;
    }
    return Result::kRead;
}
