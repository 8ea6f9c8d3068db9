/*
 * Reads a scene file into a tree of nodes and flattens it into a triangle soup. ImportSceneFile
 * drives the work: it parses, collects the shapes, has BuildGeometry store triangles in each
 * geometry node, lets ApplyTransform move those stored triangles, and finally copies corners,
 * colours and texture data out. The nodes themselves are the shared state between these steps, so
 * geometry must be built before transforms run, and transforms must finish before the copy. The
 * limit on triangles is tested before and after each shape is built.
 */
#include "SceneImport.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "TextNumbers.h"
#include "VrmlParser.h"
#include "X3dReader.h"

namespace jovmesh::io {
namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr float kPi = 3.1415927f;

// Corners are stored flat: three values per corner and nine per triangle. The code that counts or
// moves triangles relies on this layout.
void AppendCorner(VrmlNode* node, double x, double y, double z) {
    node->triangles.push_back(x);
    node->triangles.push_back(y);
    node->triangles.push_back(z);
}

struct RimPoint {
    double x, y, z;
};

/// The point at angle step i on radius r and height y.
RimPoint Rim(int i, double r, double y) {
    // Sixty steps of 6 degrees make a full turn that starts on the +z axis and passes +x at step
    // 15. The angle is computed in float and only then widened for sine and cosine.
    const double theta = static_cast<double>(static_cast<float>(i) * kTwoPi / 60.0f);
    return {r * std::sin(theta), y, r * std::cos(theta)};
}

void AppendTriangle(VrmlNode* node, const RimPoint& a, const RimPoint& b, const RimPoint& c) {
    AppendCorner(node, a.x, a.y, a.z);
    AppendCorner(node, b.x, b.y, b.z);
    AppendCorner(node, c.x, c.y, c.z);
}

// A fan of 60 triangles around the centre. The corner order makes the disc face down, towards -y,
// which is outward for the bottom of a cone or cylinder.
void AppendBase(VrmlNode* node, double r, double y) {
    for (int i = 0; i < 60; ++i) AppendTriangle(node, Rim(i, r, y), {0, y, 0}, Rim(i + 1, r, y));
}

/// The triangles that BuildGeometry will add to node (beyond those it holds).
std::size_t PlannedTriangles(const VrmlNode* node) {
    // These counts have to follow the builders below. A cone is a base of 60 plus a side of 60; a
    // cylinder is two discs of 60 plus 60 side quads of two triangles. A sphere has two caps of 64
    // and 61 bands of 128, so 7936, and adds its indices to those already in the node.
    if (node->HasName("Box")) return 12;
    if (node->HasName("Cone")) return 120;
    if (node->HasName("Cylinder")) return 240;
    if (node->HasName("Sphere")) return (node->coordIndex.size() + 3 * 7936) / 3;
    if (node->HasName("IndexedLineSet") || node->HasName("IndexedFaceSet"))
        return node->coordIndex.size() / 3;
    return 0;
}

// The sign is tested first, so the conversion to unsigned only sees values that it keeps intact.
bool InRange(long long index, std::size_t size) {
    return index >= 0 && static_cast<unsigned long long>(index) < size;
}

}  // namespace

// The root itself is not tested. Shapes directly under one node keep their order, but deeper
// branches are popped last first: if a top-level child holds groups A and B, the shapes of B come
// before those of A. This order decides the texture ordinals given out by ImportSceneFile.
std::size_t CollectShapes(VrmlNode* root, std::vector<VrmlNode*>* list) {
    const std::size_t before = list->size();
    for (VrmlNode* child : root->children) {
        if (child->HasName("Shape")) {
            list->push_back(child);
            continue;
        }
        // An explicit stack replaces recursion, so nesting depth costs heap memory and not call
        // stack.
        std::vector<VrmlNode*> stack{child};
        while (!stack.empty()) {
            VrmlNode* node = stack.back();
            stack.pop_back();
            for (VrmlNode* inner : node->children) {
                if (inner->HasName("Shape"))
                    list->push_back(inner);
                else
                    stack.push_back(inner);
            }
        }
    }
    return list->size() - before;
}

// The box is centred on the origin, so a size of 2 gives corners at -1 and +1. The corner order in
// the table makes the faces point outward for positive sizes; swapping two corners of a row would
// flip that triangle.
void BuildBox(VrmlNode* node) {
    const double X = node->size[0] / 2.0f, Y = node->size[1] / 2.0f, Z = node->size[2] / 2.0f;
    // Signs of (X, Y, Z) for the three corners of each of the 12 triangles.
    static constexpr signed char kCorners[12][3][3] = {
        {{+1, +1, +1}, {-1, +1, +1}, {-1, -1, +1}}, {{+1, +1, +1}, {-1, -1, +1}, {+1, -1, +1}},
        {{-1, -1, -1}, {-1, +1, -1}, {+1, +1, -1}}, {{+1, -1, -1}, {-1, -1, -1}, {+1, +1, -1}},
        {{+1, +1, +1}, {+1, +1, -1}, {-1, +1, -1}}, {{+1, +1, +1}, {-1, +1, -1}, {-1, +1, +1}},
        {{+1, -1, +1}, {-1, -1, +1}, {-1, -1, -1}}, {{+1, -1, +1}, {-1, -1, -1}, {+1, -1, -1}},
        {{+1, +1, +1}, {+1, -1, +1}, {+1, -1, -1}}, {{+1, +1, +1}, {+1, -1, -1}, {+1, +1, -1}},
        {{-1, +1, +1}, {-1, +1, -1}, {-1, -1, -1}}, {{-1, +1, +1}, {-1, -1, -1}, {-1, -1, +1}}};
    for (const auto& triangle : kCorners)
        for (const auto& s : triangle) AppendCorner(node, s[0] * X, s[1] * Y, s[2] * Z);
}

void BuildCone(VrmlNode* node) {
    const double r = node->bottomRadius;
    const double half = node->height / 2.0f;
    AppendBase(node, r, -half);
    // The order here is the reverse of AppendBase, so that the side faces outward while the base
    // faces down.
    for (int i = 0; i < 60; ++i)
        AppendTriangle(node, Rim(i + 1, r, -half), {0, half, 0}, Rim(i, r, -half));
}

void BuildCylinder(VrmlNode* node) {
    const double r = node->radius;
    const double half = node->height / 2.0f;
    AppendBase(node, r, -half);
    for (int i = 0; i < 60; ++i)
        AppendTriangle(node, Rim(i + 1, r, half), {0, half, 0}, Rim(i, r, half));
    // Each side quad is split along the diagonal from the lower corner at step i + 1 to the upper
    // corner at step i. Both triangles must use the same diagonal to leave no gap or overlap.
    for (int i = 0; i < 60; ++i) {
        AppendTriangle(node, Rim(i + 1, r, -half), Rim(i, r, half), Rim(i, r, -half));
        AppendTriangle(node, Rim(i + 1, r, -half), Rim(i + 1, r, half), Rim(i, r, half));
    }
}

// Point 0 is the top pole, ring i takes 64 points from 1 + 64 * i, and point 3969 is the bottom
// pole. The indices count from the start of the node's point list, so that list must not begin
// with other points.
bool BuildSphere(VrmlNode* node) {
    const float r = node->radius;
    std::vector<float>& p = node->point;
    p.insert(p.end(), {0.0f, r, 0.0f});
    for (int i = 0; i < 62; ++i) {
        // Rings use steps 1 to 62 of 63 between the poles; steps 0 and 63 would collapse onto the
        // pole points.
        const float phi = static_cast<float>(i + 1) * kPi / 63.0f;
        const float y = r * std::cos(phi);
        const float rho = r * std::sin(phi);
        // Odd rings are turned by half a step, which places each point midway between two points
        // of the next ring.
        const float e = (i % 2 == 1) ? 0.5f : 0.0f;
        for (int j = 0; j < 64; ++j) {
            const float theta = (static_cast<float>(j) + e) * kTwoPi / 64.0f;
            p.insert(p.end(), {rho * std::sin(theta), y, rho * std::cos(theta)});
        }
    }
    p.insert(p.end(), {0.0f, -r, 0.0f});

    std::vector<int> indices;
    indices.reserve(7936 * 3);
    auto triple = [&](int a, int b, int c) { indices.insert(indices.end(), {a, b, c}); };
    for (int j = 0; j < 64; ++j) triple(0, 1 + (j + 1) % 64, 1 + j % 64);
    for (int b = 0; b < 61; ++b) {
        // O(k) is point k on the upper ring of band b and wraps after 64, so O(64) equals O(0).
        // N(k) is the point with the same number one ring further down.
        auto O = [b](int k) { return 1 + 64 * b + k % 64; };
        auto N = [&O](int k) { return O(k) + 64; };
        for (int k = 0; k < 64; ++k) {
            // The half-step turn decides which lower point lies between O(k) and O(k + 1). It is
            // N(k) when the lower ring is the turned one (even b) and N(k + 1) when the upper ring
            // is.
            if (b % 2 == 0) {
                triple(O(k), O(k + 1), N(k));
                triple(O(k + 1), N(k + 1), N(k));
            } else {
                triple(O(k), O(k + 1), N(k + 1));
                triple(O(k + 1), N(k + 2), N(k + 1));
            }
        }
    }
    for (int j = 0; j < 64; ++j) triple(3969, 3905 + j % 64, 3905 + (j + 1) % 64);
    // The triples above are wound inward. Reversing the whole list flips every triple to face
    // outward and also reverses the order of the triangles.
    std::reverse(indices.begin(), indices.end());
    node->coordIndex.insert(node->coordIndex.end(), indices.begin(), indices.end());
    return ExpandIndexedSet(node);
}

bool ExpandIndexedSet(VrmlNode* node) {
    // Indices are taken as plain triples, so -1 is no separator here: with points present it fails
    // the range check. The arrays are sized by m but only 3 * T corners are filled; with 7
    // indices, two triangles are made and the seventh corner stays zero and is not counted as a
    // triangle.
    const std::size_t m = node->coordIndex.size();
    const std::size_t T = m / 3;

    // A Coordinate node takes precedence over the node's own points, which is where BuildSphere
    // puts its grid. With neither, triangles is left as it was.
    const VrmlNode* coordinates = FindNodeByName(node, "Coordinate");
    const std::vector<float>* points = nullptr;
    if (coordinates)
        points = &coordinates->point;
    else if (!node->coordIndex.empty() && !node->point.empty())
        points = &node->point;
    if (points) {
        node->triangles.assign(3 * m, 0.0);
        for (std::size_t q = 0; q < 3 * T; ++q) {
            // The wider type keeps 3 * index from overflowing an int. Index 2 reads values 6, 7
            // and 8.
            const long long index = node->coordIndex[q];
            if (!InRange(index, points->size() / 3)) return false;
            for (int k = 0; k < 3; ++k) node->triangles[3 * q + k] = (*points)[3 * index + k];
        }
    }

    const VrmlNode* texture = FindNodeByName(node, "TextureCoordinate");
    if (texture) {
        // Without texture indices the coordinate indices serve for both. A list that is too short
        // is padded with 0, so the remaining corners take the first texture coordinate.
        std::vector<int>& tci = node->texCoordIndex;
        if (tci.empty()) tci = node->coordIndex;
        if (tci.size() < 3 * T) tci.resize(3 * T, 0);
        node->cornerTexCoords.assign(2 * m, 0.0f);
        for (std::size_t q = 0; q < 3 * T; ++q)
            for (int u = 0; u < 2; ++u) {
                // Unlike a bad point index, a bad texture index does not fail the shape: each
                // component that is out of range reads as 1.
                const long long x = u + 2LL * tci[q];
                node->cornerTexCoords[2 * q + u] =
                    InRange(x, texture->point.size()) ? texture->point[x] : 1.0f;
            }
    } else {
        // An empty list is how ImportSceneFile later recognises a shape that cannot be textured.
        node->cornerTexCoords.clear();
    }

    const VrmlNode* colours = FindNodeByName(node, "Color");
    if (colours) {
        // The cases below bring colorIndex to one entry per corner. Without indices, corners
        // follow coordIndex, or each triangle takes the colour of its own number. Per-face indices
        // are spread over three corners, so 4, 7 becomes 4, 4, 4, 7, 7, 7. Per-vertex indices are
        // used as they are.
        std::vector<int>& ci = node->colorIndex;
        if (!colours->color.empty()) {
            if (ci.empty()) {
                if (node->colorPerVertex) {
                    ci = node->coordIndex;
                } else {
                    ci.assign(m, -1);
                    for (std::size_t t = 0; t < T; ++t)
                        ci[3 * t] = ci[3 * t + 1] = ci[3 * t + 2] = static_cast<int>(t);
                }
            } else if (!node->colorPerVertex) {
                std::vector<int> perCorner(m, -1);
                for (std::size_t t = 0; t < T && t < ci.size(); ++t)
                    perCorner[3 * t] = perCorner[3 * t + 1] = perCorner[3 * t + 2] = ci[t];
                ci.swap(perCorner);
            }
        }
        // Everything starts white, and corners with a missing or invalid index stay so. An entry
        // of -1 gives positions -3 to -1, which the range check rejects.
        node->color.assign(3 * m, 1.0f);
        for (std::size_t q = 0; q < 3 * T && q < ci.size(); ++q)
            for (int k = 0; k < 3; ++k) {
                const long long x = k + 3LL * ci[q];
                if (InRange(x, colours->color.size())) node->color[3 * q + k] = colours->color[x];
            }
    }
    return true;
}

// A type name not listed here adds no triangles and still counts as success. Only the sphere and
// the indexed sets can fail.
bool BuildGeometry(VrmlNode* node) {
    if (node->HasName("Cone"))
        BuildCone(node);
    else if (node->HasName("Box"))
        BuildBox(node);
    else if (node->HasName("Cylinder"))
        BuildCylinder(node);
    else if (node->HasName("Sphere"))
        return BuildSphere(node);
    else if (node->HasName("IndexedLineSet") || node->HasName("IndexedFaceSet"))
        return ExpandIndexedSet(node);
    return true;
}

void ApplyTransform(VrmlNode* transform) {
    std::vector<VrmlNode*> below;
    CollectDescendants(transform, &below);
    const double* m = transform->matrix;
    for (VrmlNode* node : below) {
        std::vector<double>& t = node->triangles;
        for (std::size_t i = 0; i + 2 < t.size(); i += 3) {
            const double x = t[i], y = t[i + 1], z = t[i + 2];
            // The matrix is stored by columns, with its offset in elements 12 to 14. Scale and
            // then translation are applied after it: with an identity matrix, scale 2 and
            // translation 1, x = 3 becomes 7.
            const double qx = m[0] * x + m[4] * y + m[8] * z + m[12];
            const double qy = m[1] * x + m[5] * y + m[9] * z + m[13];
            const double qz = m[2] * x + m[6] * y + m[10] * z + m[14];
            t[i] = transform->scale[0] * qx + transform->translation[0];
            t[i + 1] = transform->scale[1] * qy + transform->translation[1];
            t[i + 2] = transform->scale[2] * qz + transform->translation[2];
        }
    }
}

// The result is cleared first and filled only after the last check that can reject the file, so a
// failed import leaves no partial data. An unknown format leaves root null and fails too.
bool ImportSceneFile(const std::string& path, int format, SceneImportResult* out) {
    out->Clear();
    VrmlNodePool pool;
    VrmlNode* root = nullptr;
    std::vector<VrmlNode*> allNodes;
    if (format == kSceneVrml) {
        const std::string text = SpaceOutVrmlText(ReadWholeFile(path));
        VrmlParser parser(pool);
        parser.Parse(text);
        if (parser.Failed()) return false;
        root = parser.Root();
    } else if (format == kSceneX3d) {
        root = ReadX3dScene(pool, path);
        if (pool.Exhausted()) return false;
    }
    if (!root) return false;
    if (SubtreeDepth(root) > SceneLimits::kMaxDepth) return false;
    CollectDescendants(root, &allNodes);

    std::vector<VrmlNode*> shapes;
    CollectShapes(root, &shapes);
    std::vector<VrmlShapeEntry> entries;
    std::size_t triangles = 0;
    static constexpr const char* kGeometryNames[] = {
        "Cone", "Box", "Cylinder", "Sphere", "IndexedLineSet", "IndexedFaceSet"};
    for (VrmlNode* shape : shapes) {
        VrmlShapeEntry entry;
        entry.material = FindNodeByName(shape, "Material");
        // The names are tried in this order and the first hit wins, so a shape holding both a cone
        // and a box is built as a cone.
        for (const char* name : kGeometryNames)
            if ((entry.geometry = FindNodeByName(shape, name))) break;
        if (entry.geometry) {
            // Bound the memory before the geometry is built, not after.
            if (PlannedTriangles(entry.geometry) > SceneLimits::kMaxTriangles - triangles)
                return false;
            if (!BuildGeometry(entry.geometry)) return false;
            // The running total stays within the limit because of the check below, which keeps the
            // subtraction in the test above from wrapping on the next shape.
            triangles += entry.geometry->triangles.size() / 9;
            if (triangles > SceneLimits::kMaxTriangles) return false;
        }
        entry.texture = FindNodeByName(shape, "ImageTexture");
        entries.push_back(entry);
    }
    // Walking the list backwards applies a Transform listed after its parent before that parent,
    // so nested shapes move by the inner transform first.
    for (auto it = allNodes.rbegin(); it != allNodes.rend(); ++it)
        if ((*it)->HasName("Transform")) ApplyTransform(*it);

    out->corners.reserve(9 * triangles);
    out->colors.reserve(9 * triangles);
    out->texcoords.reserve(6 * triangles);
    out->materials.reserve(triangles);
    int ordinal = -1;
    for (const VrmlShapeEntry& entry : entries) {
        const VrmlNode* g = entry.geometry;
        if (!g) continue;
        // A shape counts as textured only with an image name and corner texture coordinates. The
        // colour then falls back in order: white for textured shapes, then corner colours, then
        // the material's diffuse colour, then white.
        const bool textured =
            entry.texture && !entry.texture->url.empty() && !g->cornerTexCoords.empty();
        const bool cornerColours = !textured && !g->color.empty();
        const bool materialColour = !textured && !cornerColours && entry.material;
        // The ordinal counts textured shapes, not distinct images: two shapes with the same image
        // get different numbers. The first one gets 0.
        if (textured) ++ordinal;
        const std::size_t count = g->triangles.size() / 9;
        for (std::size_t t = 0; t < count; ++t) {
            for (int c = 0; c < 3; ++c) {
                for (int k = 0; k < 3; ++k) {
                    out->corners.push_back(NarrowToFloat(g->triangles[9 * t + 3 * c + k]));
                    float colour = 1.0f;
                    const std::size_t at = 9 * t + 3 * c + k;
                    // An X3D USE can give a geometry element the colour list of
                    // a Color node; corners it does not reach read as white.
                    if (cornerColours)
                        colour = at < g->color.size() ? g->color[at] : 1.0f;
                    else if (materialColour)
                        colour = entry.material->diffuseColor[k];
                    out->colors.push_back(colour);
                }
                for (int u = 0; u < 2; ++u)
                    out->texcoords.push_back(textured ? g->cornerTexCoords[6 * t + 2 * c + u]
                                                      : 0.0f);
            }
            out->materials.push_back(textured ? ordinal : -1);
        }
    }
    if (out->corners.empty()) {
        out->Clear();
        return false;
    }
    return true;
}

}  // namespace jovmesh::io
