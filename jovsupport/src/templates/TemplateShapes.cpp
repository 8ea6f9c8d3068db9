#include "templates/TemplateShapes.h"

#include <array>
#include <cmath>
#include <cstring>

namespace JovSupport {

namespace {

constexpr double kPi = 3.141592653589793;

struct P3 {
    double x, y, z;
};

P3 Sub(const P3& a, const P3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

// Facets collected in order, written as one image; each facet carries its
// own unit normal.
class FacetList {
  public:
    void Add(const P3& a, const P3& b, const P3& c) { facets_.push_back({a, b, c}); }
    void Quad(const P3& a, const P3& b, const P3& c, const P3& d) {
        Add(a, b, c);
        Add(a, c, d);
    }
    std::vector<std::uint8_t> Image() const {
        std::vector<std::uint8_t> out(84 + 50 * facets_.size(), 0);
        const std::uint32_t n = static_cast<std::uint32_t>(facets_.size());
        for (int i = 0; i < 4; ++i)
            out[80 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(n >> (8 * i));
        std::uint8_t* p = out.data() + 84;
        for (const auto& f : facets_) {
            const P3 u = Sub(f[1], f[0]), v = Sub(f[2], f[1]);
            P3 nrm{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
            const double len = std::sqrt(nrm.x * nrm.x + nrm.y * nrm.y + nrm.z * nrm.z);
            if (len > 0.0) nrm = {nrm.x / len, nrm.y / len, nrm.z / len};
            const P3 all[4] = {nrm, f[0], f[1], f[2]};
            for (int k = 0; k < 4; ++k) {
                const float xyz[3] = {static_cast<float>(all[k].x), static_cast<float>(all[k].y),
                                      static_cast<float>(all[k].z)};
                std::memcpy(p + 12 * k, xyz, 12);
            }
            p += 50;
        }
        return out;
    }

  private:
    std::vector<std::array<P3, 3>> facets_;
};

// A ring of a surface of revolution: height, radius and segment count.
struct Ring {
    double z, r;
    int n;
};

P3 RingPoint(const Ring& ring, int j) {
    const double phi = 2.0 * kPi * (j % ring.n) / ring.n;
    return {ring.r * std::cos(phi), ring.r * std::sin(phi), ring.z};
}

// Band between an upper and a lower ring of any segment counts, walked by
// angle: upper.n + lower.n triangles, facing outward.
void Band(FacetList& f, const Ring& up, const Ring& lo) {
    int i = 0, j = 0;
    while (i < up.n || j < lo.n) {
        const double nextUp = static_cast<double>(i + 1) / up.n;
        const double nextLo = static_cast<double>(j + 1) / lo.n;
        if (j < lo.n && (i >= up.n || nextLo <= nextUp)) {
            f.Add(RingPoint(up, i), RingPoint(lo, j), RingPoint(lo, j + 1));
            ++j;
        } else {
            f.Add(RingPoint(up, i), RingPoint(lo, j), RingPoint(up, i + 1));
            ++i;
        }
    }
}

// A closed surface of revolution from a top apex through the rings to a
// bottom apex: twice the sum of the ring segment counts in facets.
std::vector<std::uint8_t> Revolution(double topZ, const std::vector<Ring>& rings, double bottomZ) {
    FacetList f;
    const P3 top{0, 0, topZ}, bottom{0, 0, bottomZ};
    for (int j = 0; j < rings.front().n; ++j)
        f.Add(top, RingPoint(rings.front(), j), RingPoint(rings.front(), j + 1));
    for (std::size_t k = 0; k + 1 < rings.size(); ++k) Band(f, rings[k], rings[k + 1]);
    const Ring& last = rings.back();
    for (int j = 0; j < last.n; ++j) f.Add(bottom, RingPoint(last, j + 1), RingPoint(last, j));
    return f.Image();
}

// Rings of the head ball of radius 5: four down to the equator, three more
// down to z = -2 where the shaft begins.
std::vector<Ring> BallRings() {
    std::vector<Ring> rings;
    const double thetaEnd = std::acos(-2.0 / 5.0);
    for (int k = 1; k <= 4; ++k) {
        const double t = kPi / 2 * k / 4;
        rings.push_back({5.0 * std::cos(t), 5.0 * std::sin(t), 20});
    }
    for (int k = 1; k <= 3; ++k) {
        const double t = kPi / 2 + (thetaEnd - kPi / 2) * k / 3;
        rings.push_back({5.0 * std::cos(t), 5.0 * std::sin(t), 20});
    }
    return rings;
}

// Ring of the rounded tip: a sphere of radius rTip centred at z = -15.
Ring TipRing(double z, double rTip, int n) {
    const double d = (z + 15.0) / rTip;
    return {z, rTip * std::sqrt(std::max(0.0, 1.0 - d * d)), n};
}

// Hexagon corner k of circumradius r, corners on the y axis.
P3 Hex(double r, int k, double z) {
    const double a = kPi / 2 + kPi / 3 * (k % 6);
    return {r * std::cos(a), r * std::sin(a), z};
}

P3 Lerp(const P3& a, const P3& b, double t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

}  // namespace

std::vector<std::uint8_t> MakePinImage(int size) {
    std::vector<Ring> rings = BallRings();
    const double neck = rings.back().r;
    if (size == 0) {
        // Shaft from the neck down to radius 2.5 at z = -15, tip to z = -17.5.
        for (double z : {-6.0, -10.0, -15.0})
            rings.push_back({z, neck + (2.5 - neck) * (z + 2.0) / -13.0, 20});
        for (double z : {-16.0, -16.8, -17.2}) rings.push_back(TipRing(z, 2.5, 20));
        return Revolution(5.0, rings, -17.5);
    }
    if (size == 1) {
        // Radius 2.3 at z = -13.5 and 2.0 at z = -15, tip to z = -17.
        rings.push_back({-6.0, neck + (2.3 - neck) * 4.0 / 11.5, 20});
        rings.push_back({-10.0, neck + (2.3 - neck) * 8.0 / 11.5, 20});
        rings.push_back({-13.5, 2.3, 20});
        rings.push_back({-15.0, 2.0, 20});
        rings.push_back(TipRing(-16.5, 2.0, 13));
        return Revolution(5.0, rings, -17.0);
    }
    // Radius 2.3 at z = -10.5 and 1.1 at z = -15, tip to z = -16.1.
    rings.push_back({-6.0, neck + (2.3 - neck) * 4.0 / 8.5, 20});
    rings.push_back({-10.5, 2.3, 20});
    rings.push_back({-15.0, 1.1, 20});
    rings.push_back(TipRing(-15.5, 1.1, 20));
    rings.push_back(TipRing(-15.9, 1.1, 16));
    return Revolution(5.0, rings, -16.1);
}

std::vector<std::uint8_t> MakeDiscImage() {
    FacetList f;
    const int n = 16;
    auto at = [](int j, double z) {
        const double a = 2.0 * kPi * (j % 16) / 16;
        return P3{5.0 * std::cos(a), 5.0 * std::sin(a), z};
    };
    for (int j = 1; j + 1 < n; ++j) f.Add(at(0, 0.0), at(j, 0.0), at(j + 1, 0.0));
    for (int j = 1; j + 1 < n; ++j) f.Add(at(0, -1.0), at(j + 1, -1.0), at(j, -1.0));
    for (int j = 0; j < n; ++j) f.Quad(at(j, 0.0), at(j, -1.0), at(j + 1, -1.0), at(j + 1, 0.0));
    return f.Image();
}

std::vector<std::uint8_t> MakeBallImage() {
    std::vector<Ring> rings;
    for (int k = 1; k < 8; ++k) {
        const double t = kPi * k / 8;
        rings.push_back({5.0 * std::cos(t), 5.0 * std::sin(t), 16});
    }
    return Revolution(5.0, rings, -5.0);
}

std::vector<std::uint8_t> MakeHexRingImage(double inner) {
    FacetList f;
    const double outer = 2.0, h = 2.5;
    for (int k = 0; k < 6; ++k) {
        f.Quad(Hex(outer, k, 0), Hex(outer, k + 1, 0), Hex(outer, k + 1, h), Hex(outer, k, h));
        f.Quad(Hex(inner, k + 1, 0), Hex(inner, k, 0), Hex(inner, k, h), Hex(inner, k + 1, h));
        f.Quad(Hex(outer, k, h), Hex(outer, k + 1, h), Hex(inner, k + 1, h), Hex(inner, k, h));
        f.Quad(Hex(inner, k, 0), Hex(inner, k + 1, 0), Hex(outer, k + 1, 0), Hex(outer, k, 0));
    }
    return f.Image();
}

std::vector<std::uint8_t> MakeHexCellClosedImage() {
    // A closed hexagonal cell over a hexagonal cavity with a pyramid roof.
    // Every wall has an opening at its bottom rim: a rectangular one on four
    // walls, a pointed one on the two walls between them.
    FacetList f;
    const double outer = 2.0, inner = 1.44, h = 2.5, cavityTop = 1.524, apexZ = 2.012;
    const double openHalf = 0.2, openTop = 0.5;
    for (int k = 0; k < 6; ++k) {
        const bool pointed = (k == 2 || k == 5);
        const P3 o0 = Hex(outer, k, 0), o1 = Hex(outer, k + 1, 0);
        const P3 i0 = Hex(inner, k, 0), i1 = Hex(inner, k + 1, 0);
        const P3 ot0 = Hex(outer, k, h), ot1 = Hex(outer, k + 1, h);
        const P3 it0 = Hex(inner, k, cavityTop), it1 = Hex(inner, k + 1, cavityTop);
        // Opening corners on the outer and the inner wall, bottom and top.
        const double a = 0.5 - openHalf / 1.0, b = 0.5 + openHalf / 1.0;
        const P3 oa = Lerp(o0, o1, a), ob = Lerp(o0, o1, b);
        const P3 ia = Lerp(i0, i1, a), ib = Lerp(i0, i1, b);
        auto up = [](P3 p, double z) { return P3{p.x, p.y, z}; };
        if (pointed) {
            const P3 oApex = up(Lerp(o0, o1, 0.5), openTop), iApex = up(Lerp(i0, i1, 0.5), openTop);
            // Outer wall (seen from outside: o0 left of o1 going up).
            f.Add(o0, oa, ot0);
            f.Add(oa, oApex, ot0);
            f.Add(ot0, oApex, ot1);
            f.Add(oApex, ob, ot1);
            f.Add(ob, o1, ot1);
            // Inner wall, facing into the cavity.
            f.Add(ia, i0, it0);
            f.Add(iApex, ia, it0);
            f.Add(iApex, it0, it1);
            f.Add(ib, iApex, it1);
            f.Add(i1, ib, it1);
            // Opening sides.
            f.Quad(oa, ia, iApex, oApex);
            f.Quad(ob, oApex, iApex, ib);
        } else {
            const P3 oat = up(oa, openTop), obt = up(ob, openTop);
            const P3 iat = up(ia, openTop), ibt = up(ib, openTop);
            f.Add(o0, oa, oat);
            f.Add(o0, oat, ot0);
            f.Add(ot0, oat, obt);
            f.Add(ot0, obt, ot1);
            f.Add(ot1, obt, ob);
            f.Add(ot1, ob, o1);
            f.Add(ia, i0, iat);
            f.Add(iat, i0, it0);
            f.Add(iat, it0, ibt);
            f.Add(ibt, it0, it1);
            f.Add(ib, ibt, it1);
            f.Add(i1, ib, it1);
            f.Quad(oa, ia, iat, oat);
            f.Quad(oat, iat, ibt, obt);
            f.Quad(ob, obt, ibt, ib);
        }
        // Bottom rim on both sides of the opening, facing down.
        f.Quad(o0, i0, ia, oa);
        f.Quad(ob, ib, i1, o1);
        // Cavity roof.
        f.Add(it1, it0, P3{0, 0, apexZ});
    }
    // Top.
    for (int k = 1; k < 5; ++k) f.Add(Hex(outer, 0, h), Hex(outer, k, h), Hex(outer, k + 1, h));
    return f.Image();
}

std::vector<std::uint8_t> MakePostImage() {
    // Two blocks stacked at half height, each closed.
    FacetList f;
    const double hx = 0.5, hy = 0.655;
    for (const auto& [z0, z1] :
         {std::pair<double, double>{0.0, 1.25}, std::pair<double, double>{1.25, 2.5}}) {
        const P3 b[4] = {{-hx, -hy, z0}, {hx, -hy, z0}, {hx, hy, z0}, {-hx, hy, z0}};
        const P3 t[4] = {{-hx, -hy, z1}, {hx, -hy, z1}, {hx, hy, z1}, {-hx, hy, z1}};
        f.Quad(b[0], b[3], b[2], b[1]);
        f.Quad(t[0], t[1], t[2], t[3]);
        for (int k = 0; k < 4; ++k) f.Quad(b[k], b[(k + 1) % 4], t[(k + 1) % 4], t[k]);
    }
    return f.Image();
}

std::vector<std::uint8_t> MakeTabImage() {
    // The outline at the three heights: its point at negative y leans outward
    // as it rises; the far end narrows with 30 degree flanks.
    const double zs[3] = {0.0, 1.4, 2.5};
    const double tipY[3] = {-2.093, -4.893, -5.793};
    const double sideY[3] = {-0.25, -3.06, -3.96};
    auto outline = [&](int level) {
        const double z = zs[level];
        return std::vector<P3>{{0, tipY[level], z},  {2, sideY[level], z}, {2, 0.9, z},
                               {2, 4.06, z},         {1, 5.793, z},        {0, 5.793, z},
                               {-1, 5.793, z},       {-2, 4.06, z},        {-2, 0.9, z},
                               {-2, sideY[level], z}};
    };
    FacetList f;
    const std::vector<P3> bottom = outline(0), top = outline(2);
    const std::size_t n = bottom.size();
    for (int level = 0; level < 2; ++level) {
        const std::vector<P3> lo = outline(level), hi = outline(level + 1);
        for (std::size_t j = 0; j < n; ++j) {
            const std::size_t k = (j + 1) % n;
            // The outline runs counter-clockwise seen from above.
            f.Quad(lo[j], lo[k], hi[k], hi[j]);
        }
    }
    for (std::size_t j = 1; j + 1 < n; ++j) f.Add(bottom[0], bottom[j + 1], bottom[j]);
    // The top is a fan around its centre; the middle of one flank is a corner
    // of the fan too.
    std::vector<P3> ring = top;
    ring.insert(ring.begin() + 4, Lerp(top[3], top[4], 0.5));
    const P3 centre{0, 0.9, zs[2]};
    for (std::size_t j = 0; j < ring.size(); ++j)
        f.Add(centre, ring[j], ring[(j + 1) % ring.size()]);
    return f.Image();
}

}  // namespace JovSupport
