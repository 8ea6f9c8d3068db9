#pragma once
// The scene graph shared by the VRML parser and the X3D reader.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace jovmesh::io {

enum VrmlNodeKind : int {
    kVrmlNone = 0,
    kVrmlAppearance = 1,
    kVrmlBox = 2,
    kVrmlCone = 3,
    kVrmlCoordinate = 4,
    kVrmlCylinder = 5,
    kVrmlGroup = 6,
    kVrmlIndexedFaceSet = 7,
    kVrmlIndexedLineSet = 8,
    kVrmlMaterial = 9,
    kVrmlShape = 10,
    kVrmlSphere = 11,
    kVrmlTransform = 12,
    kVrmlProto = 13,
    kVrmlColor = 14,
    kVrmlTextureCoordinate = 15,
    kVrmlImageTexture = 16,
    kVrmlX3d = 17,
    kVrmlScene = 18,
    kVrmlColorRgba = 19,  ///< its type name is "Color", so searches for Color find it
};

/// Field names 1 to 42 in their fixed order (the X3D reader uses the same
/// numbers for attribute names); 0 for none.
enum VrmlFieldId : int {
    kFieldNone = 0,
    kFieldRotation = 1,
    kFieldScaleFactor = 2,
    kFieldTranslation = 3,
    kFieldScale = 8,
    kFieldRadius = 9,
    kFieldPoint = 10,
    kFieldColor = 12,
    kFieldColorPerVertex = 17,
    kFieldColorIndex = 22,
    kFieldBottomRadius = 27,
    kFieldTexCoord = 29,
    kFieldTexCoordIndex = 30,
    kFieldUrl = 31,
    kFieldCoordIndex = 34,
    kFieldHeight = 37,
    kFieldSize = 38,
    kFieldDiffuseColor = 42,
    kFieldCount = 42,
};

/// The id of a field name (exact comparison), or kFieldNone.
int VrmlFieldFromName(std::string_view name);

/// The kind of a type name (exact, case-sensitive), or kVrmlNone.
int VrmlKindFromName(std::string_view name);

/// One node. Every node carries the fields of every kind; each kind uses its own.
struct VrmlNode {
    int kind = 0;
    std::vector<VrmlNode*> children;  ///< not owned: the pool owns every node
    std::string typeName;
    float scale[3] = {1, 1, 1};
    float rotation[4] = {0, 0, 0, 0};
    float translation[3] = {0, 0, 0};
    float size[3] = {0, 0, 0};
    float radius = 0;
    float bottomRadius = 0;
    float height = 0;
    double matrix[16] = {};  ///< column-major, element [column * 4 + row]
    std::vector<int> coordIndex;
    std::vector<float> point;
    std::vector<double> triangles;  ///< built geometry: 9 per triangle
    float diffuseColor[3] = {1, 1, 1};
    bool colorPerVertex = true;
    std::vector<int> colorIndex;
    std::vector<float> color;
    std::vector<int> texCoordIndex;
    std::vector<float> cornerTexCoords;
    std::string url;

    bool HasName(std::string_view name) const { return typeName == name; }
    /// Elements in the node's lists, for the copy budget.
    std::size_t ListElements() const;
};

/// Owns every node of one import and bounds what a hostile file can make:
/// the number of nodes and the list elements copied by DEF/USE and PROTO.
class VrmlNodePool {
  public:
    static constexpr std::size_t kMaxNodes = 250000;
    static constexpr std::size_t kMaxCopiedElements = 40000000;

    /// A node of kind 1 to 19 with its kind's defaults, or null for another
    /// kind or when the budget is spent (Exhausted() then turns true).
    VrmlNode* Create(int kind);
    /// A node with the plain defaults (kind 0, no name).
    VrmlNode* CreatePlain();
    /// Charges copied list elements; false once the budget is spent.
    bool ChargeCopy(std::size_t elements);
    bool Exhausted() const { return exhausted_; }
    void MarkExhausted() { exhausted_ = true; }
    std::size_t NodeCount() const { return nodes_.size(); }

  private:
    std::vector<std::unique_ptr<VrmlNode>> nodes_;
    std::size_t copied_ = 0;
    bool exhausted_ = false;
};

/// A node of kind 1 to 19 made in pool, or null (see VrmlNodePool::Create).
inline VrmlNode* CreateVrmlNode(VrmlNodePool& pool, int kind) {
    return pool.Create(kind);
}

/// Copies the kind number and the fields that kind uses; 1 for kinds 1 to 16.
int CopyVrmlFieldValues(VrmlNodePool& pool, VrmlNode* to, const VrmlNode* from, int kind);

/// Appends deep copies of from's children (as they are now) to to's children.
/// False when the pool's budget ran out.
bool CopyVrmlChildren(VrmlNodePool& pool, VrmlNode* to, const VrmlNode* from);

/// start itself when it has the name, else the first match of a search that
/// tests children in order and goes deeper along the last-pushed branch first.
VrmlNode* FindNodeByName(VrmlNode* start, std::string_view name);

/// Appends every descendant of node in pre-order.
void CollectDescendants(VrmlNode* node, std::vector<VrmlNode*>* list);

/// The depth of the deepest node below node (0 without children).
std::size_t SubtreeDepth(const VrmlNode* node);

}  // namespace jovmesh::io
