/*
 * Measures how far a merged vertex strays from the facets around its two originals, in position
 * and in up to three attribute channels at once. facetQuadric writes the squared plane distance
 * into the 23 coefficients, then solves a linear function per channel with attributeGradients and
 * adds it through addAttributeTerms. buildVertexQuadric sums these over a vertex's live facets,
 * and edgeCost adds two such sums and evaluates them at the midpoint. The index layout of
 * Quadric::q is shared by the writing functions and evaluateQuadric, so they must change together.
 */
#include "QuadricError.h"

#include <cmath>
#include <limits>

namespace jovmesh {

namespace {

double Det3(double a, double b, double c, double d, double e, double f, double g, double h,
            double i) {
    return a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
}

/// Determinant of a 4 x 4 matrix given by rows: cofactors along the first
/// row, each term formed as (sign * m[0][col]) * minor and summed from col 0.
double Det4(const double m[4][4]) {
    // Rows 1 to 3 supply the minors; the minor for column col leaves that column out of all three.
    const double* a = m[1];
    const double* b = m[2];
    const double* c = m[3];
    double det = 0;
    det += (1.0 * m[0][0]) * Det3(a[1], a[2], a[3], b[1], b[2], b[3], c[1], c[2], c[3]);
    det += (-1.0 * m[0][1]) * Det3(a[0], a[2], a[3], b[0], b[2], b[3], c[0], c[2], c[3]);
    det += (1.0 * m[0][2]) * Det3(a[0], a[1], a[3], b[0], b[1], b[3], c[0], c[1], c[3]);
    det += (-1.0 * m[0][3]) * Det3(a[0], a[1], a[2], b[0], b[1], b[2], c[0], c[1], c[2]);
    return det;
}

Vec3d PositionVec(const MeshVertex& v) {
    return {v.x, v.y, v.z};
}

/// The three attribute values of the facet's corners: colours for a facet
/// without material, else texture u and v (attribute 3 is 0).
void CornerAttributes(const MeshModel& mesh, const MeshFacet& f, double s[3][3]) {
    // s is indexed channel first, corner second, so that s[j] can go to attributeGradients as the
    // three corner values of one channel. The rgb array runs corner by corner: channel 1 of corner
    // 2 is rgb[7].
    for (int k = 0; k < 3; ++k) {
        if (f.material < 0) {
            for (int j = 0; j < 3; ++j) s[j][k] = f.rgb[3 * k + j] / 255.0;
        } else {
            const std::int32_t t = f.uv[k];
            const bool valid = t >= 0 && std::size_t(t) < mesh.uvs.size();
            s[0][k] = valid ? mesh.uvs[t].u : 0.0;
            s[1][k] = valid ? mesh.uvs[t].v : 0.0;
            s[2][k] = 0.0;
        }
    }
}

}  // namespace

AttributeGradient attributeGradients(const Vec3d& p0, const Vec3d& p1, const Vec3d& p2,
                                     const Vec3d& n, const double s[3]) {
    AttributeGradient result;
    // Zero gradient and zero offset already solve this case exactly, so five or more determinants
    // are saved.
    if (s[0] == 0 && s[1] == 0 && s[2] == 0) return result;
    // The unknowns are (g.x, g.y, g.z, d). Three corners give only three equations; the last row,
    // g . n = 0, supplies the fourth by keeping the gradient in the facet's plane. With corners
    // (0,0,0), (1,0,0), (0,1,0), n = (0,0,1) and values 2, 5, 2 the result is g = (3,0,0), d = 2.
    const double m[4][4] = {{p0.x, p0.y, p0.z, 1.0},
                            {p1.x, p1.y, p1.z, 1.0},
                            {p2.x, p2.y, p2.z, 1.0},
                            {n.x, n.y, n.z, 0.0}};
    const double det = Det4(m);
    // Only an exact zero is caught, as when n is the zero vector. A NaN determinant passes and
    // spreads into the quadric; edgeCost deals with it at the end.
    if (det == 0) return result;
    const double rhs[4] = {s[0], s[1], s[2], 0.0};
    double solution[4];
    for (int col = 0; col < 4; ++col) {
        double mc[4][4];
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) mc[r][c] = c == col ? rhs[r] : m[r][c];
        solution[col] = Det4(mc) / det;
    }
    result.g = {solution[0], solution[1], solution[2]};
    result.d = solution[3];
    return result;
}

// Adds the expansion of (g . p + d - s)^2 for the three channels: g g^T goes to A, -g to the
// position-attribute products, d g to b, -d to the offsets and d^2 to c.
void addAttributeTerms(Quadric& quadric, const AttributeGradient g[3]) {
    double* q = quadric.q;
    for (int j = 0; j < 3; ++j) {
        const Vec3d& v = g[j].g;
        q[0] += v.x * v.x;
        q[1] += v.x * v.y;
        q[2] += v.x * v.z;
        q[3] += v.y * v.y;
        q[4] += v.y * v.z;
        q[5] += v.z * v.z;
        // The coupling entries are grouped by axis, then channel: 6 to 8 hold x, 9 to 11 y, 12 to
        // 14 z. evaluateQuadric reads them with the same offsets.
        q[6 + j] -= v.x;
        q[9 + j] -= v.y;
        q[12 + j] -= v.z;
        q[16] += g[j].d * v.x;
        q[17] += g[j].d * v.y;
        q[18] += g[j].d * v.z;
        q[19 + j] -= g[j].d;
        q[22] += g[j].d * g[j].d;
    }
    // The s^2 coefficient is 1 in all channels, so one shared weight is raised once per facet,
    // outside the loop. In a sum it counts the facet quadrics added.
    q[15] += 1.0;
}

void addQuadric(Quadric& quadric, const Quadric& other) {
    for (int i = 0; i < 23; ++i) quadric.q[i] += other.q[i];
}

double evaluateQuadric(const Quadric& quadric, const double p[6], int mode) {
    int attributes;
    if (mode == 1) {
        attributes = 3;
    } else if (mode == 2) {
        attributes = 2;
    } else {
        return 0.0;
    }
    const double* q = quadric.q;
    const double x = p[0], y = p[1], z = p[2];
    // A is symmetric and only its upper triangle is stored, hence the factor 2 on the mixed
    // products.
    double value = q[0] * x * x + 2 * q[1] * x * y + 2 * q[2] * x * z + q[3] * y * y +
                   2 * q[4] * y * z + q[5] * z * z;
    double squares = 0, offsets = 0;
    for (int j = 0; j < attributes; ++j) {
        const double s = p[3 + j];
        value += 2 * (x * q[6 + j] + y * q[9 + j] + z * q[12 + j]) * s;
        squares += s * s;
        offsets += q[19 + j] * s;  // stored as -d_j
    }
    value += q[15] * squares;
    value += 2 * (q[16] * x + q[17] * y + q[18] * z + offsets);
    value += q[22];
    return value;
}

Quadric facetQuadric(const MeshModel& mesh, std::int32_t facet) {
    const MeshFacet& f = mesh.facets[facet];
    const MeshVertex& a = mesh.vertices[f.v[0]];
    const MeshVertex& b = mesh.vertices[f.v[1]];
    const MeshVertex& c = mesh.vertices[f.v[2]];
    const Vec3d n = facetNormal(a, b, c);
    const Vec3d p0 = PositionVec(a), p1 = PositionVec(b), p2 = PositionVec(c);
    // Chosen so that n . p + d is 0 at p0. For n = (0,0,1) and p0.z = 1, d is -1; with all
    // attributes 0, a point at z = 3 then evaluates to 9 - 6 + 1 = 4, the squared distance.
    const double d = -Dot(n, p0);
    Quadric q;
    q.q[0] = n.x * n.x;
    q.q[1] = n.x * n.y;
    q.q[2] = n.x * n.z;
    q.q[3] = n.y * n.y;
    q.q[4] = n.y * n.z;
    q.q[5] = n.z * n.z;
    q.q[16] = d * n.x;
    q.q[17] = d * n.y;
    q.q[18] = d * n.z;
    q.q[22] = d * d;
    double s[3][3];
    CornerAttributes(mesh, f, s);
    AttributeGradient g[3];
    for (int j = 0; j < 3; ++j) g[j] = attributeGradients(p0, p1, p2, n, s[j]);
    addAttributeTerms(q, g);
    return q;
}

Quadric buildVertexQuadric(const MeshModel& mesh, std::int32_t vertex) {
    // Starts from all zeros, so a vertex without live facets keeps a zero quadric and adds nothing
    // to a cost.
    Quadric result;
    for (const FacetCorner& inc : mesh.vertices[vertex].incidence) {
        if (mesh.facets[inc.facet].deleted) continue;
        addQuadric(result, facetQuadric(mesh, inc.facet));
    }
    return result;
}

double edgeCost(const MeshModel& mesh, const std::vector<Quadric>& quadrics, std::int32_t first,
                std::int32_t second) {
    const MeshVertex& a = mesh.vertices[first];
    const MeshVertex& b = mesh.vertices[second];
    double point[6] = {
        (double(a.x) + b.x) / 2, (double(a.y) + b.y) / 2, (double(a.z) + b.z) / 2, 0, 0, 0};
    // If either vertex has no incidence entry, mode 1 stays and the attributes remain 0.
    int mode = 1;
    if (!a.incidence.empty() && !b.incidence.empty()) {
        const FacetCorner ea = a.incidence.front();
        const FacetCorner eb = b.incidence.front();
        const MeshFacet& fa = mesh.facets[ea.facet];
        const MeshFacet& fb = mesh.facets[eb.facet];
        // The first incidence entry of each vertex supplies its attributes, but the facet of first
        // alone picks the mode. Swapping the arguments can therefore change the cost when a
        // coloured facet meets a textured one.
        if (fa.material < 0) {
            for (int j = 0; j < 3; ++j)
                point[3 + j] =
                    (fa.rgb[3 * ea.corner + j] / 255.0 + fb.rgb[3 * eb.corner + j] / 255.0) / 2;
        } else {
            mode = 2;
            const auto uvOf = [&](const MeshFacet& f, int corner, int axis) {
                const std::int32_t t = f.uv[corner];
                if (f.material < 0 || t < 0 || std::size_t(t) >= mesh.uvs.size()) return 0.0;
                return axis == 0 ? mesh.uvs[t].u : mesh.uvs[t].v;
            };
            point[3] = (uvOf(fa, ea.corner, 0) + uvOf(fb, eb.corner, 0)) / 2;
            point[4] = (uvOf(fa, ea.corner, 1) + uvOf(fb, eb.corner, 1)) / 2;
        }
    }
    Quadric sum = quadrics[first];
    addQuadric(sum, quadrics[second]);
    const double cost = evaluateQuadric(sum, point, mode);
    // Keeps the candidate order a strict weak order for meshes with NaN corners.
    return std::isnan(cost) ? std::numeric_limits<double>::infinity() : cost;
}

}  // namespace jovmesh
