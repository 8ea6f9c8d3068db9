#include "JovFile/ThreemfProjectScan.h"

#include <QDebug>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <initializer_list>
#include <string_view>

#include "JovFile/ThreemfPackageParts.h"
#include "JovFile/ThreemfXmlScanner.h"

namespace {

using Result = ThreemfProjectScan::Result;
using Tag = ThreemfXmlScanner::Tag;

/// Coordinates the project writer never exceeds (its vertex merge refuses
/// larger ones); lib3mf decides about a file that has them.
constexpr double kMostCoordinate = 1e9;

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

/// Calls take(name, raw value) for every attribute in order; false when the
/// text is malformed or take refuses.
template <typename Take>
bool ForEachAttribute(std::string_view text, Take&& take) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    for (;;) {
        while (i < n && IsSpace(text[i])) ++i;
        if (i >= n) return true;
        const std::size_t nameStart = i;
        while (i < n && !IsSpace(text[i]) && text[i] != '=') ++i;
        const std::string_view name = text.substr(nameStart, i - nameStart);
        while (i < n && IsSpace(text[i])) ++i;
        if (i >= n || text[i] != '=') return false;
        ++i;
        while (i < n && IsSpace(text[i])) ++i;
        if (i >= n || (text[i] != '"' && text[i] != '\'')) return false;
        const char quote = text[i++];
        const std::size_t close = text.find(quote, i);
        if (close == std::string_view::npos) return false;
        if (!take(name, text.substr(i, close - i))) return false;
        i = close + 1;
    }
}

/// A number that is the whole value, with no reference in it.
template <typename Number>
bool ParseWhole(std::string_view value, Number& number) {
    const char* const end = value.data() + value.size();
    const auto [at, error] = std::from_chars(value.data(), end, number);
    return error == std::errc() && at == end;
}

bool ParseCoordinate(std::string_view value, float& out) {
    double number = 0;
    if (!ParseWhole(value, number) || !std::isfinite(number) ||
        std::fabs(number) > kMostCoordinate) {
        return false;
    }
    out = float(number);
    return true;
}

bool ParseId(std::string_view value, int& id) {
    return ParseWhole(value, id) && id > 0;
}

/// Twelve numbers, the first three entries of the four columns in turn.
bool ParseTransform(std::string_view value, ThreemfTransform& transform) {
    int k = 0;
    std::size_t i = 0;
    while (i < value.size()) {
        while (i < value.size() && IsSpace(value[i])) ++i;
        if (i >= value.size()) break;
        std::size_t end = i;
        while (end < value.size() && !IsSpace(value[end])) ++end;
        double number = 0;
        if (k >= 12 || !ParseWhole(value.substr(i, end - i), number) || !std::isfinite(number))
            return false;
        transform.m[k % 3][k / 3] = float(number);
        ++k;
        i = end;
    }
    return k == 12;
}

bool OneOf(std::string_view name, std::initializer_list<std::string_view> names) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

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

/// The writer's layout, element by element; false gives up.
class ModelParser {
  public:
    explicit ModelParser(ThreemfScannedModel& model) : model_(model) {}

    bool OnTag(const Tag& tag) {
        if (tag.isEnd) return Close(tag.localName);
        if (!Open(tag)) return false;
        return !tag.isEmpty || Close(tag.localName);
    }

    /// The model element was closed, with its resources and build.
    bool Complete() const { return ended_ && resourcesSeen_ && buildSeen_; }

  private:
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

    Element Top() const { return stack_.empty() ? Element::kDocument : stack_.back(); }

    bool Open(const Tag& tag) {
        Element element = Element::kDocument;
        if (!ElementOf(tag.localName, element) || !MayHold(Top(), element)) return false;
        stack_.push_back(element);
        switch (element) {
            case Element::kModel:
                return OpenModel(tag.attributes);
            case Element::kResources:
                if (resourcesSeen_ || buildSeen_) return false;
                resourcesSeen_ = true;
                return tag.attributes.empty();
            case Element::kObject:
                return OpenObject(tag.attributes);
            case Element::kMesh:
            case Element::kComponents:
                if (objectBody_ != Element::kDocument) return false;
                objectBody_ = element;
                object_.isComponents = element == Element::kComponents;
                return tag.attributes.empty();
            case Element::kVertices:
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
            case Element::kBuild:
                if (buildSeen_) return false;
                buildSeen_ = true;
                return ForEachAttribute(
                    tag.attributes, [](std::string_view name, auto) { return name == "p:UUID"; });
            case Element::kItem:
                return ReadItem(tag.attributes, true);
            default:
                return false;
        }
    }

    bool Close(std::string_view name) {
        Element element = Element::kDocument;
        if (!ElementOf(name, element) || stack_.empty() || stack_.back() != element) return false;
        stack_.pop_back();
        if (element == Element::kModel) ended_ = true;
        if (element == Element::kMesh && !(verticesSeen_ && trianglesSeen_)) return false;
        if (element == Element::kObject) return CloseObject();
        return true;
    }

    bool OpenModel(std::string_view attributes) {
        return ForEachAttribute(attributes, [](std::string_view name, std::string_view value) {
            if (name == "unit")
                return OneOf(value,
                             {"micron", "millimeter", "centimeter", "inch", "foot", "meter"});
            return name == "xml:lang" || name == "xmlns" || name.substr(0, 6) == "xmlns:";
        });
    }

    bool OpenObject(std::string_view attributes) {
        object_ = ThreemfScannedObject();
        objectId_ = 0;
        objectBody_ = Element::kDocument;
        verticesSeen_ = trianglesSeen_ = false;
        bool hasPartNumber = false;
        const bool known =
            ForEachAttribute(attributes, [&](std::string_view name, std::string_view value) {
                if (name == "id") return ParseId(value, objectId_);
                if (name == "type") return TypeFromText(value, object_.type);
                if (name == "partnumber") return hasPartNumber = true;
                return name == "name" || name == "p:UUID";
            });
        if (!known || objectId_ == 0 || model_.objects.count(objectId_) > 0) return false;
        if (hasPartNumber) {
            const auto text = ThreemfXmlScanner::Attribute(attributes, "partnumber");
            if (!text) return false;
            object_.partNumber = *text;
        }
        return true;
    }

    bool CloseObject() {
        if (objectBody_ == Element::kDocument) return false;
        model_.objects.emplace(objectId_, std::move(object_));
        object_ = ThreemfScannedObject();
        return true;
    }

    bool ReadVertex(std::string_view attributes) {
        float xyz[3];
        int seen = 0;
        const bool read =
            ForEachAttribute(attributes, [&](std::string_view name, std::string_view value) {
                if (name.size() != 1 || name[0] < 'x' || name[0] > 'z') return false;
                const int axis = name[0] - 'x';
                if (seen & (1 << axis)) return false;
                seen |= 1 << axis;
                return ParseCoordinate(value, xyz[axis]);
            });
        if (!read || seen != 7) return false;
        object_.vertices.insert(object_.vertices.end(), xyz, xyz + 3);
        return true;
    }

    bool ReadTriangle(std::string_view attributes) {
        std::uint32_t corners[3];
        int seen = 0;
        const std::uint32_t vertexCount = std::uint32_t(object_.vertices.size() / 3);
        const bool read =
            ForEachAttribute(attributes, [&](std::string_view name, std::string_view value) {
                if (name.size() != 2 || name[0] != 'v' || name[1] < '1' || name[1] > '3')
                    return false;
                const int corner = name[1] - '1';
                if (seen & (1 << corner)) return false;
                seen |= 1 << corner;
                return ParseWhole(value, corners[corner]) && corners[corner] < vertexCount;
            });
        if (!read || seen != 7 || corners[0] == corners[1] || corners[1] == corners[2] ||
            corners[0] == corners[2]) {
            return false;
        }
        object_.triangles.insert(object_.triangles.end(), corners, corners + 3);
        return true;
    }

    /// A component of the current object, or a build item.
    bool ReadItem(std::string_view attributes, bool buildItem) {
        ThreemfItemEntry entry;
        const bool read =
            ForEachAttribute(attributes, [&](std::string_view name, std::string_view value) {
                if (name == "objectid") return ParseId(value, entry.objectId);
                if (name == "transform") return ParseTransform(value, entry.transform);
                return name == "p:UUID" || (buildItem && name == "partnumber");
            });
        // The object must be defined before it is referred to.
        const auto child = model_.objects.find(entry.objectId);
        if (!read || child == model_.objects.end()) return false;
        if (buildItem) {
            if (child->second.type == THREEMF_OTHER) return false;
            model_.build.push_back(entry);
        } else {
            object_.components.push_back(entry);
        }
        return true;
    }

    ThreemfScannedModel& model_;
    std::vector<Element> stack_;
    ThreemfScannedObject object_;
    int objectId_ = 0;
    /// The object's mesh or components element, once seen.
    Element objectBody_ = Element::kDocument;
    bool verticesSeen_ = false;
    bool trianglesSeen_ = false;
    bool resourcesSeen_ = false;
    bool buildSeen_ = false;
    bool ended_ = false;
};

}  // namespace

ThreemfProjectScan::Result ThreemfProjectScan::ReadModelText(
    const std::vector<std::string_view>& pieces, ThreemfScannedModel& model) {
    model = ThreemfScannedModel();
    ModelParser parser(model);
    ThreemfXmlScanner scanner([&parser](const Tag& tag) { return parser.OnTag(tag); });
    for (const std::string_view piece : pieces) {
        if (!scanner.Feed(piece.data(), piece.size())) return Result::kNotProjectLayout;
    }
    return scanner.Finish() && parser.Complete() ? Result::kRead : Result::kNotProjectLayout;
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
    if (root < 0 || parts.size() != 1 ||
        zip_name_locate(archive.get(), "[Content_Types].xml", ZIP_FL_NOCASE) < 0 ||
        !Parts::EntrySize(archive.get(), zip_uint64_t(root), size)) {
        return Result::kNotProjectLayout;
    }
    ModelParser parser(model);
    ThreemfXmlScanner scanner([&parser](const Tag& tag) { return parser.OnTag(tag); });
    std::uint64_t done = 0;
    int last = -1;
    bool cancelled = false;
    const Parts::Streamed streamed = Parts::Stream(
        archive.get(), zip_uint64_t(root), size,
        [&](const char* data, std::size_t bytes) {
            if (!scanner.Feed(data, bytes)) return false;
            done += bytes;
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
    if (cancelled || streamed == Parts::Streamed::kCancelled) {
        model = ThreemfScannedModel();
        return Result::kCancelled;
    }
    if (streamed != Parts::Streamed::kWhole || !scanner.Finish() || !parser.Complete()) {
        qInfo() << "Project package outside the writer's layout: read by lib3mf.";
        model = ThreemfScannedModel();
        return Result::kNotProjectLayout;
    }
    return Result::kRead;
}
