#pragma once
// The working record of one model: its point matrices, rotations, extents and
// the per-model lists of positioning. Every stage of the library works on it.
#include <Eigen/Dense>
#include <string>
#include <unordered_map>
#include <vector>

namespace jov::orient {

using Vec3 = Eigen::Vector3d;
using Mat3 = Eigen::Matrix3d;
using Points = Eigen::Matrix3Xd;  // one column per point

/// Three corners, nine doubles.
struct Triangle {
    Vec3 c[3];
};

struct OrientModel {
    OrientModel() {
        for (Vec3* v : {&tempPoint, &facetNormal, &extents, &segmentDirection, &scratchVector,
                        &offset, &corners[0], &corners[1], &corners[2]})
            v->setZero();
        for (Mat3* m : {&baseRotation, &resultRotation, &covariance, &angleRotation, &bestRotation})
            m->setZero();
    }
    explicit OrientModel(const Vec3& point) : OrientModel() { tempPoint = point; }
    explicit OrientModel(const Points& matrix) : OrientModel() { scratch = matrix; }

    std::vector<Vec3> edgeSamples;
    std::vector<Vec3> medianSamples;
    std::vector<Vec3> pointList;        // scratch list of points
    std::vector<Vec3> perModelOffsets;  // positioning
    std::vector<Vec3> perModelExtents;  // positioning
    Vec3 tempPoint;
    Vec3 facetNormal;
    Vec3 extents;           // box of the rotated points and the origin, multiples of 0.001
    Vec3 segmentDirection;  // z always 0
    Vec3 scratchVector;
    Vec3 offset;  // fourth row of the result matrix
    Mat3 baseRotation;
    Mat3 resultRotation;
    Mat3 covariance;
    Vec3 corners[3];  // triangle being classified, or start, end, apex of a segment
    Mat3 angleRotation;
    Mat3 bestRotation;
    Points points;        // the points that are oriented
    Points samples;       // principal-axes samples
    Points hullCorners;   // every hull corner in hull order
    Points uniquePoints;  // unique hull corners, later outline points
    Points normals;       // one unit normal per hull triangle or per candidate
    Points localPoints;   // a facet's outline points in facet coordinates
    Points scratch;       // rotated points of MeasureExtents
    std::vector<Points> perModelPoints;
    std::vector<Triangle> triangles;
    std::vector<Triangle> localTriangles;
    std::vector<Mat3> perModelBaseRotations;
    std::vector<Mat3> perModelResultRotations;
    // Per candidate key. Hashed for speed; whoever walks them in key order
    // sorts the keys (plain byte-wise order).
    std::unordered_map<std::string, std::vector<Vec3>> cornerLists;
    std::unordered_map<std::string, Points> cornerMatrices;
    int dimension = 3;
};

/// Empties a container and frees its storage (assigning {} keeps a vector's
/// capacity).
template <class Container>
void ReleaseStorage(Container& c) {
    Container().swap(c);
}

/// A 3 x n matrix of the listed points, columns in list order.
inline Points ListToMatrix(const std::vector<Vec3>& list) {
    Points m(3, static_cast<Eigen::Index>(list.size()));
    for (std::size_t i = 0; i < list.size(); ++i) m.col(static_cast<Eigen::Index>(i)) = list[i];
    return m;
}

}  // namespace jov::orient
