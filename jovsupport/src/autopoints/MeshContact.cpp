// Moving a chosen rim point onto the model: the facet under it (a flat
// downward facet at this height, or the facet that made the nearest layer
// edge), a step toward that facet's centre, and the facet's normal as the
// support's direction.
#include <cmath>
#include <limits>

#include "autopoints/SupportPointsList.h"

namespace JovSupport {
namespace {

// Halves round away from zero. FindFlatFacet relies on this to turn tiny cross products into zero.
double RoundCentis(double v) {
    return std::round(v * 100) / 100;
}

// Twice the signed area of the triangle spanned by a and b, positive when b lies counterclockwise
// from a.
double Cross2(double ax, double ay, double bx, double by) {
    return ax * by - ay * bx;
}

}  // namespace

// Returns a copy, so FindFlatFacet can append to the list without changing the table.
std::vector<int> SupportPointsList::FlatFacetsAt(double height) const {
    const auto found = flatFacetsByHeight_.find(height);
    return found == flatFacetsByHeight_.end() ? std::vector<int>{} : found->second;
}

// A flat facet takes precedence and also supplies the contact height, from its first corner.
// Otherwise the facet comes from the edges of layers k and k - 1 and the height stays z. The
// returned direction comes back even when AddMeshPoint stores no point.
RHVector3 SupportPointsList::ContactOnMesh(const ClipperLib::IntPoint& c, bool small, int k, int j,
                                           double r, double z) {
    int facet = 0;
    double zc = z;
    if (FindFlatFacet(c, z, facet))
        zc = sliceMesh.facets[facet][0].z;
    else
        facet = FindEdgeFacet(c, k);
    const RHVector3 q = MoveTowardFacet(c, zc, facet, r);
    return AddMeshPoint(q, small, facet, r, j);
}

// The first candidate that contains the point wins at once; failing that, the facet with the
// nearest corner is taken if it is less than 0.3 mm away. facet is written only when the result is
// true.
bool SupportPointsList::FindFlatFacet(const ClipperLib::IntPoint& c, double z, int& facet) const {
    // Facets recorded at z, then those recorded at z - 0.1 (exactly as the
    // subtraction comes out), each in index order.
    std::vector<int> candidates = FlatFacetsAt(z);
    const std::vector<int> lower = FlatFacetsAt(z - 0.1);
    candidates.insert(candidates.end(), lower.begin(), lower.end());
    if (candidates.empty()) return false;
    const double px = static_cast<double>(c.X) / kClipperUnitsPerMm;
    const double py = static_cast<double>(c.Y) / kClipperUnitsPerMm;
    double nearest = std::numeric_limits<double>::infinity();
    int owner = -1;
    for (int f : candidates) {
        const std::vector<Point3d>& v = sliceMesh.facets[f];
        const double ax = v[0].x - px, ay = v[0].y - py;
        const double bx = v[1].x - px, by = v[1].y - py;
        const double cx = v[2].x - px, cy = v[2].y - py;
        // The point is inside when the three rounded areas do not differ in sign, whichever way
        // the facet winds. For corners (0,0), (4,0), (0,4), point (1,1) gives 4, 8, 4 and is
        // inside; point (5,1) gives 4, -8, 20 and is not. All three pairs are tested because a
        // zero would hide a mismatch between the other two.
        const double u = RoundCentis(Cross2(ax, ay, bx, by));
        const double w0 = RoundCentis(Cross2(bx, by, cx, cy));
        const double w = RoundCentis(Cross2(cx, cy, ax, ay));
        if (w * u >= 0 && w0 * u >= 0 && w * w0 >= 0) {
            facet = f;
            return true;
        }
        for (const Point3d& corner : v) {
            const double d = std::hypot(corner.x - px, corner.y - py);
            if (d < nearest) {
                nearest = d;
                owner = f;
            }
        }
    }
    if (owner >= 0 && nearest < 0.3) {
        facet = owner;
        return true;
    }
    return false;
}

// Looks for an edge that c lies on exactly, first in layer k and then in k - 1, and stops at the
// first hit. Without a hit the nearest edge measured in either layer is used, the earlier one on a
// tie. If no edge was usable the result is facet 0.
int SupportPointsList::FindEdgeFacet(const ClipperLib::IntPoint& c, int k) const {
    struct Edge {
        int layer = -1, polygon = -1, start = -1;
    };
    // The lookup uses the file polygon's own coordinates, not the integer path points, which is
    // why path and polygon must agree index for index.
    const auto facetOf = [&](const Edge& e) {
        const std::vector<Point2d>& poly = polygonLayers.layers[e.layer].polygons[e.polygon];
        const Point2d& a = poly[e.start];
        const Point2d& b = poly[(e.start + 1) % poly.size()];
        return segmentLayers.EdgeFacet(e.layer, {a.x, a.y, b.x, b.y});
    };
    const auto normalZ = [&](const Edge& e) { return sliceMesh.NormalOf(facetOf(e)).z; };

    double best = std::numeric_limits<double>::infinity();
    Edge bestEdge, hit;
    for (const int layer : {k, k - 1}) {
        if (layer < 0 || static_cast<std::size_t>(layer) >= polygonLayers.paths.size() ||
            static_cast<std::size_t>(layer) >= polygonLayers.layers.size())
            continue;
        const ClipperLib::Paths& paths = polygonLayers.paths[layer];
        for (std::size_t pi = 0; pi < paths.size() && hit.layer < 0; ++pi) {
            const ClipperLib::Path& path = paths[pi];
            const int n = static_cast<int>(path.size());
            // The path and its file polygon must match point for point.
            if (n < 2 || pi >= polygonLayers.layers[layer].polygons.size() ||
                polygonLayers.layers[layer].polygons[pi].size() != path.size())
                continue;
            const int p = static_cast<int>(pi);
            for (int e = 0; e + 1 < n; ++e) {
                const ClipperLib::IntPoint& A = path[e];
                const ClipperLib::IntPoint& B = path[e + 1];
                // Only the first point can match here, since any later A was already tested as the
                // B of the previous edge. The arriving edge is therefore the closing one, n - 1.
                // Of the two edges, the one whose facet normal has the lower z is taken.
                if (c == A) {
                    const Edge arriving{layer, p, n - 1}, leaving{layer, p, 0};
                    hit = normalZ(leaving) < normalZ(arriving) ? leaving : arriving;
                    break;
                }
                if (c == B) {
                    const Edge arriving{layer, p, e}, leaving{layer, p, (e + 1) % n};
                    hit = normalZ(arriving) < normalZ(leaving) ? arriving : leaving;
                    break;
                }
                // A zero-length edge has no direction and would make the division by L2 below a
                // division by zero.
                if (A == B) continue;
                const double cax = static_cast<double>(c.X - A.X),
                             cay = static_cast<double>(c.Y - A.Y);
                const double cbx = static_cast<double>(c.X - B.X),
                             cby = static_cast<double>(c.Y - B.Y);
                const double abx = static_cast<double>(B.X - A.X),
                             aby = static_cast<double>(B.Y - A.Y);
                const double I2 = cax * cax + cay * cay, K2 = cbx * cbx + cby * cby;
                const double L2 = abx * abx + aby * aby;
                const double cross = Cross2(cax, cay, abx, aby);
                double distance;
                // Squared lengths show whether the nearest spot is an end of the edge. With A
                // (0,0) and B (10,0), point (-3,4) has 185 >= 25 + 100, so its distance is 5, to
                // A. Point (3,4) passes both tests and gets 40 / 10 = 4 from the line.
                if (K2 >= I2 + L2)
                    distance = std::sqrt(I2);
                else if (I2 >= L2 + K2)
                    distance = std::sqrt(K2);
                else
                    distance = std::fabs(cross) / std::sqrt(L2);
                if (distance < best) {
                    best = distance;
                    bestEdge = {layer, p, e};
                }
                // Exactly on the line and strictly between the ends; the ends themselves were
                // handled above.
                if (cross == 0 && cax * abx + cay * aby > 0 && I2 < L2) {
                    hit = {layer, p, e};
                    break;
                }
            }
        }
        if (hit.layer >= 0) break;
    }
    const Edge taken = hit.layer >= 0 ? hit : bestEdge;
    return taken.layer >= 0 ? facetOf(taken) : 0;
}

// Steps r + 0.1 mm from c toward the facet's centroid, and z moves by the same fraction. With r =
// 0.4 and a centroid 2 mm away, t is about 0.25. A facet index out of range, or a facet with fewer
// than three corners, leaves the point where it is.
RHVector3 SupportPointsList::MoveTowardFacet(const ClipperLib::IntPoint& c, double zc, int facet,
                                             double r) const {
    const RHVector3 from(static_cast<double>(c.X), static_cast<double>(c.Y), zc);
    if (facet < 0 || static_cast<std::size_t>(facet) >= sliceMesh.facets.size() ||
        sliceMesh.facets[facet].size() < 3)
        return from;
    const std::vector<Point3d>& v = sliceMesh.facets[facet];
    const double gx = (v[0].x + v[1].x + v[2].x) / 3 * kClipperUnitsPerMm;
    const double gy = (v[0].y + v[1].y + v[2].y) / 3 * kClipperUnitsPerMm;
    const double gz = (v[0].z + v[1].z + v[2].z) / 3;
    // x and y in units, z in mm: in effect the horizontal distance.
    const RHVector3 D(gx - from.x, gy - from.y, gz - zc);
    const double L = D.Length();
    const double m = (r + 0.1) * kClipperUnitsPerMm;
    // Stops at the centroid instead of passing it, and also keeps a zero L out of the division
    // when r is not negative.
    if (m >= L) return {gx, gy, gz};
    const double t = static_cast<float>(m / L);
    return {from.x + t * D.x, from.y + t * D.y, zc + t * D.z};
}

RHVector3 SupportPointsList::AddMeshPoint(const RHVector3& q, bool small, int facet, double r,
                                          int /*j*/) {
    const Point3d n = sliceMesh.NormalOf(facet);
    RHVector3 d(n.x, n.y, n.z);
    // A vertical wall has no downward part, so its direction is tilted slightly down: (1, 0, 0)
    // becomes about (0.995, 0, -0.0995).
    if (n.z == 0) {
        d = RHVector3(n.x, n.y, -0.1);
        d.Normalize();
    } else if (!(n.z < 0)) {
        return d;  // facing up, or no facet: no point here
    }
    // q has x and y in Clipper units but z already in mm, so only x and y are scaled.
    foundPoints.emplace_back(RHVector3(q.x * 0.0001, q.y * 0.0001, q.z), d, r);
    const ClipperLib::IntPoint p{static_cast<ClipperLib::cInt>(std::trunc(q.x)),
                                 static_cast<ClipperLib::cInt>(std::trunc(q.y))};
    // A position that Insert turns down gets no second hexagon, though its point is already in
    // foundPoints.
    if (layerPointSet.Insert(p)) layerHexagons.push_back(CoverageHexagon(p, d, small));
    return d;
}

}  // namespace JovSupport
