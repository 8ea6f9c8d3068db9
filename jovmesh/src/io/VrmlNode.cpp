/*
 * Turns type and field names into numbers, hands out scene nodes from a pool with fixed limits,
 * and copies or walks subtrees. Nodes hold their children as plain pointers, so the pool has to
 * outlive any use of the graph. A copy creates a node, charges the source's lists to the pool,
 * copies the fields of its kind and then hangs it under its parent. Once a limit is hit the pool
 * stays exhausted, and that flag, not a returned count, tells failure. The walks use an explicit
 * stack, so a deep scene does not deepen the call stack.
 */
#include "VrmlNode.h"

#include <unordered_map>
#include <utility>

namespace jovmesh::io {
namespace {

// Entry i names kind i + 1, so the order must match VrmlNodeKind: "Box" at index 1 is kVrmlBox, 2.
// A name put in the middle would shift the kinds after it.
constexpr const char* kKindNames[] = {"Appearance",
                                      "Box",
                                      "Cone",
                                      "Coordinate",
                                      "Cylinder",
                                      "Group",
                                      "IndexedFaceSet",
                                      "IndexedLineSet",
                                      "Material",
                                      "Shape",
                                      "Sphere",
                                      "Transform",
                                      "PROTO",
                                      "Color",
                                      "TextureCoordinate",
                                      "ImageTexture",
                                      "X3D",
                                      "Scene",
                                      "ColorRGBA"};

// Entry i has field number i + 1. Names without a VrmlFieldId constant, such as "solid" at 6, must
// hold their place so that the later numbers come out right.
constexpr const char* kFieldNames[] = {"rotation",
                                       "scaleFactor",
                                       "translation",
                                       "set_orientation",
                                       "set_position",
                                       "solid",
                                       "tessellation",
                                       "scale",
                                       "radius",
                                       "point",
                                       "normal",
                                       "color",
                                       "index",
                                       "position",
                                       "scaleOrientation",
                                       "location",
                                       "colorPerVertex",
                                       "center",
                                       "normalPerVertex",
                                       "segments",
                                       "texture",
                                       "colorIndex",
                                       "geometry",
                                       "data",
                                       "string",
                                       "children",
                                       "bottomRadius",
                                       "name",
                                       "texCoord",
                                       "texCoordIndex",
                                       "url",
                                       "coord",
                                       "shaders",
                                       "coordIndex",
                                       "orientation",
                                       "appearance",
                                       "height",
                                       "size",
                                       "bottom",
                                       "side",
                                       "top",
                                       "diffuseColor"};

// These catch a missing or extra name at compile time, but not two names in swapped places.
static_assert(sizeof kKindNames / sizeof kKindNames[0] == 19);
static_assert(sizeof kFieldNames / sizeof kFieldNames[0] == kFieldCount);

/// Name to number, 1-based in table order; every token of a file is looked up.
template <std::size_t N>
std::unordered_map<std::string_view, int> NumberNames(const char* const (&names)[N]) {
    // The keys are views into the tables' string literals, which live as long as the program, so
    // no name is copied.
    std::unordered_map<std::string_view, int> numbers;
    for (std::size_t i = 0; i < N; ++i) numbers.emplace(names[i], static_cast<int>(i) + 1);
    return numbers;
}

int LookUp(const std::unordered_map<std::string_view, int>& numbers, std::string_view name) {
    const auto it = numbers.find(name);
    return it == numbers.end() ? 0 : it->second;
}

}  // namespace

int VrmlFieldFromName(std::string_view name) {
    static const auto numbers = NumberNames(kFieldNames);
    return LookUp(numbers, name);
}

int VrmlKindFromName(std::string_view name) {
    static const auto numbers = NumberNames(kKindNames);
    return LookUp(numbers, name);
}

// Counts url in characters. The built triangles and cornerTexCoords are left out because
// CopyVrmlFieldValues does not copy them.
std::size_t VrmlNode::ListElements() const {
    return coordIndex.size() + point.size() + colorIndex.size() + color.size() +
           texCoordIndex.size() + url.size();
}

VrmlNode* VrmlNodePool::CreatePlain() {
    // The flag latches: after one refusal, here or in ChargeCopy, no further node is made. The
    // 250000th node still succeeds and the next request fails.
    if (exhausted_ || nodes_.size() >= kMaxNodes) {
        exhausted_ = true;
        return nullptr;
    }
    // Each node has its own heap block, so pointers in children lists stay valid when nodes_ grows
    // and moves its elements.
    nodes_.push_back(std::make_unique<VrmlNode>());
    return nodes_.back().get();
}

VrmlNode* VrmlNodePool::Create(int kind) {
    // Tested before the pool is touched: a bad kind neither uses up a node nor sets the exhausted
    // flag, and kind - 1 stays inside the name table.
    if (kind < 1 || kind > 19) return nullptr;
    VrmlNode* node = CreatePlain();
    if (!node) return nullptr;
    node->kind = kind;
    node->typeName = kind == kVrmlColorRgba ? "Color" : kKindNames[kind - 1];
    switch (kind) {
        case kVrmlBox:
            node->size[0] = node->size[1] = node->size[2] = 2;
            break;
        case kVrmlCone:
            node->bottomRadius = 1;
            node->height = 2;
            break;
        case kVrmlCylinder:
            node->radius = 1;
            node->height = 2;
            break;
        case kVrmlSphere:
            node->radius = 1;
            break;
        case kVrmlTransform:
            // Indices 0, 5, 10 and 15 are the diagonal, so the zeroed matrix becomes an identity
            // until a rotation is read.
            for (int i = 0; i < 4; ++i) node->matrix[i * 5] = 1;
            break;
        default:
            break;
    }
    return node;
}

bool VrmlNodePool::ChargeCopy(std::size_t elements) {
    // Subtracting keeps a huge count from wrapping around, and copied_ never passes the limit, so
    // the difference cannot wrap either. With 39999990 charged, 10 more pass and 11 are refused; a
    // refusal leaves copied_ as it was.
    if (exhausted_ || elements > kMaxCopiedElements - copied_) {
        exhausted_ = true;
        return false;
    }
    copied_ += elements;
    return true;
}

int CopyVrmlFieldValues(VrmlNodePool& pool, VrmlNode* to, const VrmlNode* from, int kind) {
    // Set before the charge, so the target has its kind even when the copy is refused. Children
    // and typeName are not touched here; CopyVrmlChildren and Create see to those.
    to->kind = kind;
    if (!pool.ChargeCopy(from->ListElements())) return 0;
    auto copy3 = [](float* a, const float* b) {
        for (int i = 0; i < 3; ++i) a[i] = b[i];
    };
    switch (kind) {
        case kVrmlBox:
            copy3(to->size, from->size);
            break;
        case kVrmlCone:
            to->height = from->height;
            to->bottomRadius = from->bottomRadius;
            break;
        case kVrmlCylinder:
            to->radius = from->radius;
            to->height = from->height;
            break;
        case kVrmlSphere:
            to->radius = from->radius;
            break;
        case kVrmlCoordinate:
        case kVrmlTextureCoordinate:
            to->point = from->point;
            break;
        case kVrmlIndexedFaceSet:
            to->coordIndex = from->coordIndex;
            to->colorIndex = from->colorIndex;
            to->colorPerVertex = from->colorPerVertex;
            to->texCoordIndex = from->texCoordIndex;
            break;
        case kVrmlIndexedLineSet:
            to->coordIndex = from->coordIndex;
            to->colorIndex = from->colorIndex;
            to->colorPerVertex = from->colorPerVertex;
            break;
        case kVrmlMaterial:
            copy3(to->diffuseColor, from->diffuseColor);
            break;
        case kVrmlTransform:
            copy3(to->scale, from->scale);
            for (int i = 0; i < 4; ++i) to->rotation[i] = from->rotation[i];
            copy3(to->translation, from->translation);
            for (int i = 0; i < 16; ++i) to->matrix[i] = from->matrix[i];
            break;
        case kVrmlColor:
            to->color = from->color;
            break;
        case kVrmlImageTexture:
            to->url = from->url;
            break;
        default:
            break;
    }
    // A 0 can mean a refused charge or a kind outside 1 to 16, so CopyVrmlChildren asks
    // Exhausted() instead.
    return kind >= 1 && kind <= 16 ? 1 : 0;
}

bool CopyVrmlChildren(VrmlNodePool& pool, VrmlNode* to, const VrmlNode* from) {
    // Take the source subtree as it stands before anything is appended: the
    // target may lie inside it (an X3D USE inside its own DEF).
    struct Item {
        const VrmlNode* source;
        std::size_t parent;  // index into items, or npos for `to`
    };
    constexpr std::size_t kTop = static_cast<std::size_t>(-1);
    std::vector<Item> items;
    std::vector<Item> stack;
    // Pushed last to first, so that they pop in file order: for children A and B, A and its whole
    // subtree are listed before B.
    for (auto it = from->children.rbegin(); it != from->children.rend(); ++it)
        stack.push_back({*it, kTop});
    while (!stack.empty()) {
        const Item item = stack.back();
        stack.pop_back();
        // The pool could not hold this many copies, so the walk stops before any node is made and
        // the target is left unchanged.
        if (items.size() >= VrmlNodePool::kMaxNodes) {
            pool.MarkExhausted();
            return false;
        }
        items.push_back(item);
        const std::size_t self = items.size() - 1;
        for (auto it = item.source->children.rbegin(); it != item.source->children.rend(); ++it)
            stack.push_back({*it, self});
    }
    std::vector<VrmlNode*> copies(items.size(), nullptr);
    // Parents come before their children in items, so copies[parent] is already filled when a
    // child needs it, and siblings keep their order.
    for (std::size_t i = 0; i < items.size(); ++i) {
        const VrmlNode* source = items[i].source;
        VrmlNode* copy = CreateVrmlNode(pool, source->kind);
        // Create returns null both for kind 0 and for a spent pool. CreatePlain tells them apart:
        // it succeeds for the first and returns null again for the second.
        if (!copy) copy = pool.CreatePlain();  // kind 0 nodes carry no name
        if (!copy) return false;
        CopyVrmlFieldValues(pool, copy, source, source->kind);
        // Copies attached up to this point stay under the target when false is returned.
        if (pool.Exhausted()) return false;
        VrmlNode* parent = items[i].parent == kTop ? to : copies[items[i].parent];
        parent->children.push_back(copy);
        copies[i] = copy;
    }
    return true;
}

VrmlNode* FindNodeByName(VrmlNode* start, std::string_view name) {
    if (!start) return nullptr;
    if (start->HasName(name)) return start;
    std::vector<VrmlNode*> stack{start};
    while (!stack.empty()) {
        VrmlNode* node = stack.back();
        stack.pop_back();
        // If children A and B do not match but each has a match below, the one under B is
        // returned, because B was pushed last.
        for (VrmlNode* child : node->children) {
            if (child->HasName(name)) return child;
            stack.push_back(child);
        }
    }
    return nullptr;
}

void CollectDescendants(VrmlNode* node, std::vector<VrmlNode*>* list) {
    // Children go on in reverse so that the first one is on top. The starting node is not listed,
    // and entries already in list are kept.
    std::vector<VrmlNode*> stack(node->children.rbegin(), node->children.rend());
    while (!stack.empty()) {
        VrmlNode* current = stack.back();
        stack.pop_back();
        list->push_back(current);
        stack.insert(stack.end(), current->children.rbegin(), current->children.rend());
    }
}

std::size_t SubtreeDepth(const VrmlNode* node) {
    std::size_t deepest = 0;
    std::vector<std::pair<const VrmlNode*, std::size_t>> stack{{node, 0}};
    while (!stack.empty()) {
        // Taken by value, because the next line removes the element from the stack.
        const auto [current, depth] = stack.back();
        stack.pop_back();
        if (depth > deepest) deepest = depth;
        for (const VrmlNode* child : current->children) stack.push_back({child, depth + 1});
    }
    return deepest;
}

}  // namespace jovmesh::io
