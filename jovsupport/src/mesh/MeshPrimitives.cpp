#include "mesh/MeshPrimitives.h"

#include <cmath>
#include <cstdio>

#include "core/DebugLog.h"

namespace JovSupport {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;

TopoVertex Corner(TopoModel& mesh, const RHVector3& p) {
    const TopoVertex v = mesh.AddVertex(p, mesh.VertexCount());
    mesh.boundingBox.Add(p);
    return v;
}

bool SameVertex(const TopoVertex& a, const TopoVertex& b) {
    return a.index == b.index && a.position == b.position;
}

void Triangle(TopoModel& mesh, const TopoVertex& a, const TopoVertex& b, const TopoVertex& c) {
    if (SameVertex(a, b) || SameVertex(b, c) || SameVertex(c, a)) return;
    mesh.AddTriangle(TopoTriangle(a, b, c));
}

RHVector3 RingPoint(double cx, double cy, double z, double phi, double rho) {
    return {cx + std::cos(phi) * rho, cy + std::sin(phi) * rho, z};
}

// The angle of step j of n accumulated steps: the last one closes the ring
// on its first corner exactly, so the seam welds (n additions of 2 pi / n
// fall short of 2 pi by a few ulps, enough to land in another weld cell).
double StepAngle(int j, int n, double previous, double step) {
    return j == n ? 0.0 : previous + step;
}

// A fan of n triangles around a centre to a horizontal ring at the centre's
// height; facing up it runs (centre, previous, next), facing down (centre,
// next, previous).
void CapFan(TopoModel& mesh, int n, double step, const RHVector3& c, double r, bool up) {
    double prev = 0.0;
    for (int j = 1; j <= n; ++j) {
        const double phi = StepAngle(j, n, prev, step);
        const TopoVertex c0 = Corner(mesh, c);
        if (up) {
            const TopoVertex rp = Corner(mesh, RingPoint(c.x, c.y, c.z, prev, r));
            const TopoVertex rj = Corner(mesh, RingPoint(c.x, c.y, c.z, phi, r));
            Triangle(mesh, c0, rp, rj);
        } else {
            const TopoVertex rj = Corner(mesh, RingPoint(c.x, c.y, c.z, phi, r));
            const TopoVertex rp = Corner(mesh, RingPoint(c.x, c.y, c.z, prev, r));
            Triangle(mesh, c0, rj, rp);
        }
        prev = phi;
    }
}

// The side between a top ring around t and a bottom ring around b, two
// triangles per step; each triangle adds its own corners.
void SideStrip(TopoModel& mesh, int n, double step, const RHVector3& t, double rT,
               const RHVector3& b, double rB) {
    double prev = 0.0;
    for (int j = 1; j <= n; ++j) {
        const double phi = StepAngle(j, n, prev, step);
        const TopoVertex tp = Corner(mesh, RingPoint(t.x, t.y, t.z, prev, rT));
        const TopoVertex bp = Corner(mesh, RingPoint(b.x, b.y, b.z, prev, rB));
        const TopoVertex tj = Corner(mesh, RingPoint(t.x, t.y, t.z, phi, rT));
        Triangle(mesh, tp, bp, tj);
        const TopoVertex tj2 = Corner(mesh, RingPoint(t.x, t.y, t.z, phi, rT));
        const TopoVertex bp2 = Corner(mesh, RingPoint(b.x, b.y, b.z, prev, rB));
        const TopoVertex bj = Corner(mesh, RingPoint(b.x, b.y, b.z, phi, rB));
        Triangle(mesh, tj2, bp2, bj);
        prev = phi;
    }
}

// Rings 1..lastRing of a whole sphere (ring 0 is the top pole), accumulated
// from the pole; steps are emitted for the rings with i - 1 >= firstEmitted.
void SphereRings(TopoModel& mesh, int stacks, int slices, const RHVector3& c, double r,
                 int firstEmitted, int lastRing) {
    const double dTheta = kPi / stacks;
    const double dPhi = slices >= 1 ? kTwoPi / slices : 0.0;
    double thetaPrev = 0.0;
    double hPrev = r * std::cos(0.0), rhoPrev = r * std::sin(0.0);
    for (int i = 1; i <= lastRing; ++i) {
        const double theta = thetaPrev + dTheta;
        double h = r * std::cos(theta), rho = r * std::sin(theta);
        // The equator and the bottom pole exactly: accumulated angles miss
        // them by a few ulps, and a rim at z = -1e-17 would not weld to a
        // ring at z = 0, nor the pole's corners into one.
        if (2 * i == stacks) {
            h = 0.0;
            rho = r;
        } else if (i == stacks) {
            h = -r;
            rho = 0.0;
        }
        if (i - 1 >= firstEmitted && slices >= 1) {
            double phiPrev = 0.0;
            for (int j = 1; j <= slices; ++j) {
                const double phi = StepAngle(j, slices, phiPrev, dPhi);
                const TopoVertex p1 =
                    Corner(mesh, RingPoint(c.x, c.y, c.z + hPrev, phiPrev, rhoPrev));
                const TopoVertex p2 = Corner(mesh, RingPoint(c.x, c.y, c.z + h, phiPrev, rho));
                const TopoVertex p3 = Corner(mesh, RingPoint(c.x, c.y, c.z + h, phi, rho));
                Triangle(mesh, p1, p2, p3);
                const TopoVertex p4 = Corner(mesh, RingPoint(c.x, c.y, c.z + hPrev, phi, rhoPrev));
                Triangle(mesh, p1, p3, p4);
                phiPrev = phi;
            }
        }
        thetaPrev = theta;
        hPrev = h;
        rhoPrev = rho;
    }
}

}  // namespace

void AddUpperHemisphere(TopoModel& mesh, int stacks, int slices, const RHVector3& centre,
                        double radius) {
    const int m = stacks / 2;
    if (m < 1) return;
    SphereRings(mesh, stacks, slices, centre, radius, 0, m);
}

void AddLowerHemisphere(TopoModel& mesh, int stacks, int slices, const RHVector3& centre,
                        double radius) {
    if (stacks < 1) return;
    SphereRings(mesh, stacks, slices, centre, radius, stacks / 2, stacks);
}

void AddFrustum(TopoModel& mesh, int n, const RHVector3& c, double rT, double rB,
                unsigned char cap) {
    if (n < 1) return;
    const double dPhi = kTwoPi / n;
    if (cap == 1) CapFan(mesh, n, dPhi, RHVector3(c.x, c.y, 0.0), rB, false);
    double prev = 0.0;
    for (int j = 1; j <= n; ++j) {
        const double phi = StepAngle(j, n, prev, dPhi);
        const TopoVertex tp = Corner(mesh, RingPoint(c.x, c.y, c.z, prev, rT));
        const TopoVertex tj = Corner(mesh, RingPoint(c.x, c.y, c.z, phi, rT));
        const TopoVertex bp = Corner(mesh, RingPoint(c.x, c.y, 0.0, prev, rB));
        const TopoVertex bj = Corner(mesh, RingPoint(c.x, c.y, 0.0, phi, rB));
        Triangle(mesh, tp, bp, tj);
        Triangle(mesh, tj, bp, bj);
        prev = phi;
    }
}

void AddDiscAndSide(TopoModel& mesh, int n, const RHVector3& top, double rT,
                    const RHVector3& bottom, double rB) {
    if (n < 1) return;
    const double step = kTwoPi / n;
    CapFan(mesh, n, step, bottom, rB, false);
    SideStrip(mesh, n, step, top, rT, bottom, rB);
}

void AddMarkFrustum(TopoModel& mesh, int kind, const RHVector3& c, double rT, double rB) {
    const double bx = kind == 11 ? c.x : 0.0;
    const double by = kind == 11 ? c.y : 0.0;
    AddDiscAndSide(mesh, 12, c, rT, RHVector3(bx, by, 0.0), rB);
}

void AddCylinder(int n, const RHVector3& p, const RHVector3& q, double rT, double rB,
                 TopoModel& mesh) {
    if (n < 1) return;
    const double dPhi = kTwoPi / n;
    CapFan(mesh, n, dPhi, q, rT, true);
    CapFan(mesh, n, dPhi, p, rB, false);
    SideStrip(mesh, n, dPhi, q, rT, p, rB);
}

void AddBrim(TopoModel& mesh, double w, double d, const RHVector3& o, float plateWidth,
             float plateDepth, double lowestZ) {
    const double m = lowestZ > 0.0 ? 2.5 : 8.0;
    const double W = static_cast<double>(plateWidth), D = static_cast<double>(plateDepth);
    double x0 = o.x - m, x1 = o.x + w + m;
    if (x1 - x0 > W) {
        x0 = o.x;
        x1 = o.x + W;
    }
    double y0 = o.y - m, y1 = o.y + d + m;
    if (y1 - y0 > D) {
        y0 = o.y;
        y1 = o.y + D;
    }
    const RHVector3 pts[8] = {{x0, y0, 0.0}, {x0, y1, 0.0}, {x1, y0, 0.0}, {x1, y1, 0.0},
                              {x0, y0, 0.5}, {x0, y1, 0.5}, {x1, y0, 0.5}, {x1, y1, 0.5}};
    TopoVertex v[8];
    for (int i = 0; i < 8; ++i) v[i] = Corner(mesh, pts[i]);
    static const int faces[12][3] = {{0, 1, 2}, {1, 3, 2}, {4, 6, 5}, {5, 6, 7},
                                     {0, 2, 4}, {2, 6, 4}, {2, 3, 6}, {3, 7, 6},
                                     {3, 1, 7}, {1, 5, 7}, {1, 0, 5}, {0, 4, 5}};
    for (const auto& f : faces) Triangle(mesh, v[f[0]], v[f[1]], v[f[2]]);
}

std::string MatrixRowToString(float a, float b, float c, float d) {
    char text[256];
    std::snprintf(text, sizeof text, "%f %f %f %f", static_cast<double>(a), static_cast<double>(b),
                  static_cast<double>(c), static_cast<double>(d));
    return text;
}

void LogMatrixRows(const float* m, const char* name) {
    for (int r = 0; r < 4; ++r) {
        const std::string row = MatrixRowToString(m[r], m[r + 4], m[r + 8], m[r + 12]);
        DebugLog("===> %s.Row%d(): %s", name, r, row.c_str());
    }
}

}  // namespace JovSupport
