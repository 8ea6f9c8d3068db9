#pragma once
// The library's triangle mesh, welded on input: corners in the same 10^-5 cube
// become one vertex. Also the in-memory binary STL image ("StlImage": 80-byte
// header, facet count, 50 bytes per facet) and the operations on it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/BoundingBox.h"
#include "core/Matrix4.h"
#include "core/RHVector3.h"

namespace JovSupport {

struct TopoVertex {
    RHVector3 position;
    std::int32_t index = 0;
};

struct TopoTriangle {
    std::array<TopoVertex, 3> corners{};
    std::int32_t tag = 0;
    RHVector3 normal;

    TopoTriangle() = default;
    /// Corners as given; normal = normalised (c1 - c0) x (c2 - c1), (0, 0, 0)
    /// for a degenerate triangle.
    TopoTriangle(const TopoVertex& c0, const TopoVertex& c1, const TopoVertex& c2);
    /// Corners with unwelded indices 0, 1 and 2 and the computed normal.
    static TopoTriangle FromPoints(const RHVector3& p0, const RHVector3& p1, const RHVector3& p2);
};

/// Exact corner indices of a triangle; the key of the triangle map.
struct TriangleKey {
    std::int32_t i0, i1, i2;
    bool operator==(const TriangleKey& o) const { return i0 == o.i0 && i1 == o.i1 && i2 == o.i2; }
};
struct TriangleKeyHash {
    std::size_t operator()(const TriangleKey& k) const;
};

class TopoModel {
  public:
    std::vector<TopoVertex> vertices;
    std::vector<TopoTriangle> triangles;
    BoundingBox boundingBox;
    std::array<std::uint8_t, 3> properties{};

    /// The welded vertex for a position: the first vertex stored in the same
    /// 10^-5 cube, or a new one at proposedIndex (callers pass VertexCount()).
    /// Non-finite positions are never welded.
    TopoVertex AddVertex(const RHVector3& position, std::int32_t proposedIndex);
    std::int32_t VertexCount() const { return vertexCount_; }

    /// Appends the triangle unless one with the same corner indices, in the
    /// same order, was added through this call before.
    void AddTriangle(const TopoTriangle& t);

    /// Appends every facet of an image, welded, skipping degenerate and
    /// repeated triangles (templates). size is the readable length.
    void AddStlImage(const std::uint8_t* image, std::size_t size);

    /// Writes the triangles as an image into buffer (sized ImageSize()).
    /// 0, or -1 when there is no triangle (buffer untouched).
    int ToStlImage(std::uint8_t* buffer) const;
    std::size_t ImageSize() const { return 84 + 50 * triangles.size(); }
    /// The image as a byte vector; empty when there is no triangle.
    std::vector<std::uint8_t> ToStlBytes() const;

    /// Copies other's vertex list, triangles and box corners.
    void CopyFrom(const TopoModel& other);

    void Clear();

  private:
    void AddCorner(const std::uint8_t* corner, TopoVertex& out);
    void RebuildVertexMap();

    std::unordered_map<QuantisedKey, std::int32_t, QuantisedKeyHash> vertexMap_;
    std::unordered_map<TriangleKey, std::int32_t, TriangleKeyHash> triangleMap_;
    std::int32_t vertexCount_ = 0;
    bool vertexMapStale_ = false;  ///< vertices set without the map

    friend void StlImageToTopoModel(const std::uint8_t* image, std::size_t size, TopoModel& model);
};

/// Facet count of an image (bytes 80 to 83); the count is clamped to the
/// facets that fit in size. 0 for a null image or one shorter than 84 bytes.
std::uint32_t StlFacetCount(const std::uint8_t* image, std::size_t size);
/// Readable length of an image whose size the caller does not know: 84 + 50n.
std::size_t StlImageLength(const std::uint8_t* image);

/// Replaces the model's triangles by all facets of the image (welded corners,
/// no degenerate or repeat test). Vertices, triangle map and box are kept.
/// A null image changes nothing.
void StlImageToTopoModel(const std::uint8_t* image, std::size_t size, TopoModel& model);

/// A copy of the image with its corners transformed in float; header and
/// attributes zero, normals copied. -2 for a null image, else 0.
int TransformStlImage(const std::uint8_t* image, std::size_t size, const float* matrix,
                      std::vector<std::uint8_t>& out);

/// Triangle triIdx of a mesh in world coordinates (corner indices 0, 1, 2);
/// a bad index logs an error and gives the all-zero triangle.
TopoTriangle getTriWorByMesh(int triIdx, const TopoModel& mesh, const float* matrix);

/// A fixed list of triangles in one block whose elements are written once,
/// on the threads, without a pass that clears them first (on a fresh block
/// of many megabytes that pass, one thread faulting every page in, costs
/// more than the triangles). Moves, never copies.
class TriangleBlock {
  public:
    TriangleBlock() = default;
    TriangleBlock(TriangleBlock&& other) noexcept
        : data_(std::move(other.data_)), size_(std::exchange(other.size_, 0)) {}
    TriangleBlock& operator=(TriangleBlock&& other) noexcept {
        data_ = std::move(other.data_);
        size_ = std::exchange(other.size_, 0);
        return *this;
    }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const TopoTriangle& operator[](std::size_t i) const { return data_.get()[i]; }
    const TopoTriangle* begin() const { return data_.get(); }
    const TopoTriangle* end() const { return data_.get() + size_; }

  private:
    struct Free {
        void operator()(TopoTriangle* p) const { std::free(p); }
    };
    std::unique_ptr<TopoTriangle, Free> data_;
    std::size_t size_ = 0;
    friend TriangleBlock WorldTriangles(const TopoModel& mesh, const float* matrix);
};

/// getTriWorByMesh of every triangle, in order; made on the threads.
TriangleBlock WorldTriangles(const TopoModel& mesh, const float* matrix);

}  // namespace JovSupport
