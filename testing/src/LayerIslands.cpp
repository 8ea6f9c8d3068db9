/*
 * Slices triangle soups into layers and reports the parts of a layer that have nothing under them
 * in the layer before. FindIslands cuts each body at the middle of each layer, Fill turns the cuts
 * into lit pixels on one grid common to all bodies, and runs of lit pixels are joined into
 * connected parts with a union-find. Two pixel buffers carry the state from layer to layer: the
 * one just filled becomes the support for the next, so layers must go from the bottom up.
 */
#include "testing/LayerIslands.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <utility>

namespace jov::testing {
namespace {

// Starts inside out, so the first point sets all six limits; with no points z1 stays at minus
// infinity, which FindIslands relies on to turn away empty input.
struct Bounds {
    double x0 = std::numeric_limits<double>::infinity(), y0 = x0, z0 = x0;
    double x1 = -std::numeric_limits<double>::infinity(), y1 = x1, z1 = x1;
    void Add(double x, double y, double z) {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        z0 = std::min(z0, z);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
        z1 = std::max(z1, z);
    }
};

struct Segment {
    double ax, ay, bx, by;  // oriented: the body lies on the left
};

// The cut of one triangle by the plane at height z: a corner counts as below
// when its z is less than z, so that the cuts of a closed soup close up.
bool Cut(const float* t, double z, Segment& out) {
    // The x and y parts of the triangle's normal, from its corner order. Only the sign of a
    // product with them matters later, so the normal isn't scaled to length one.
    const double nx = (static_cast<double>(t[4]) - t[1]) * (static_cast<double>(t[8]) - t[2]) -
                      (static_cast<double>(t[5]) - t[2]) * (static_cast<double>(t[7]) - t[1]);
    const double ny = (static_cast<double>(t[5]) - t[2]) * (static_cast<double>(t[6]) - t[0]) -
                      (static_cast<double>(t[3]) - t[0]) * (static_cast<double>(t[8]) - t[2]);
    double px[2], py[2];
    int found = 0;
    for (int e = 0; e < 3 && found < 2; ++e) {
        const float* a = t + 3 * e;
        const float* b = t + 3 * ((e + 1) % 3);
        const bool aBelow = a[2] < z, bBelow = b[2] < z;
        // An edge with both ends on the same side has no crossing. This also skips edges lying in
        // the plane, so the division below never meets equal heights.
        if (aBelow == bBelow) continue;
        // From the lower corner up: the triangles that share the edge cut it
        // in the same point, to the last bit.
        if (!aBelow) std::swap(a, b);
        const double s = (z - a[2]) / (static_cast<double>(b[2]) - a[2]);
        px[found] = a[0] + s * (static_cast<double>(b[0]) - a[0]);
        py[found] = a[1] + s * (static_cast<double>(b[1]) - a[1]);
        ++found;
    }
    if (found != 2) return false;
    // Along (-ny, nx) the outward normal points to the right.
    if ((px[1] - px[0]) * -ny + (py[1] - py[0]) * nx < 0) {
        std::swap(px[0], px[1]);
        std::swap(py[0], py[1]);
    }
    out = {px[0], py[0], px[1], py[1]};
    return true;
}

struct Grid {
    double x0 = 0, y0 = 0, pixel = 0.05;
    int nx = 0, ny = 0;
};

// Lights the pixels whose centres the segments of one body enclose.
void Fill(const std::vector<Segment>& segments, const Grid& g, std::vector<std::uint8_t>& bits) {
    if (segments.empty()) return;
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    for (const Segment& s : segments) {
        lo = std::min({lo, s.ay, s.by});
        hi = std::max({hi, s.ay, s.by});
    }
    const int r0 = std::max(0, static_cast<int>(std::floor((lo - g.y0) / g.pixel - 0.5)));
    const int r1 = std::min(g.ny - 1, static_cast<int>(std::ceil((hi - g.y0) / g.pixel - 0.5)));
    if (r1 < r0) return;
    std::vector<std::vector<std::pair<double, int>>> rows(static_cast<std::size_t>(r1 - r0 + 1));
    for (const Segment& s : segments) {
        const double ylo = std::min(s.ay, s.by), yhi = std::max(s.ay, s.by);
        // A row more on each side: the test below decides, exactly.
        const int a = std::max(r0, static_cast<int>(std::floor((ylo - g.y0) / g.pixel - 0.5)));
        const int b = std::min(r1, static_cast<int>(std::ceil((yhi - g.y0) / g.pixel - 0.5)));
        for (int r = a; r <= b; ++r) {
            const double yc = g.y0 + (r + 0.5) * g.pixel;
            // The half-open test counts a corner lying exactly on the row's centre line once for
            // the two segments that meet there, and skips level segments, for which the next line
            // would divide by zero.
            if ((s.ay < yc) == (s.by < yc)) continue;
            const double x = s.ax + (yc - s.ay) / (s.by - s.ay) * (s.bx - s.ax);
            // With the body on the left, a segment running down in y has it towards larger x, so
            // the row enters the body there (1); one running up leaves it (-1).
            rows[static_cast<std::size_t>(r - r0)].push_back({x, s.by < s.ay ? 1 : -1});
        }
    }
    for (int r = r0; r <= r1; ++r) {
        auto& crossings = rows[static_cast<std::size_t>(r - r0)];
        std::sort(crossings.begin(), crossings.end());
        int winding = 0;
        for (std::size_t i = 0; i + 1 < crossings.size(); ++i) {
            winding += crossings[i].second;
            // Any winding other than zero is lit: shells of one body that overlap reach 2 and stay
            // filled, while a cavity with reversed triangles brings 1 back to 0 and stays dark.
            if (winding == 0) continue;
            // The first column whose centre is at or past the crossing; c1 uses the same rule as
            // an exclusive end. With pixel 0.05 and crossings 0.12 and 0.26 from the grid's edge,
            // columns 2 to 4 are lit (centres 0.125 to 0.225).
            const int c0 = std::max(
                0, static_cast<int>(std::ceil((crossings[i].first - g.x0) / g.pixel - 0.5)));
            const int c1 = std::min(
                g.nx, static_cast<int>(std::ceil((crossings[i + 1].first - g.x0) / g.pixel - 0.5)));
            std::uint8_t* row = bits.data() + static_cast<std::size_t>(r) * g.nx;
            for (int c = c0; c < c1; ++c) row[c] = 1;
        }
    }
}

// Follows parents to the root, which is its own parent, and shortens the path on the way by
// pointing each visited entry at its grandparent.
int Find(std::vector<int>& parent, int i) {
    while (parent[i] != i) i = parent[i] = parent[parent[i]];
    return i;
}

}  // namespace

// An island of exactly minArea is not counted.
int IslandReport::Count(double minArea) const {
    return static_cast<int>(std::count_if(islands.begin(), islands.end(),
                                          [&](const Island& i) { return i.area > minArea; }));
}

double IslandReport::Largest() const {
    double largest = 0;
    for (const Island& i : islands) largest = std::max(largest, i.area);
    return largest;
}

double IslandReport::TotalArea() const {
    double total = 0;
    for (const Island& i : islands) total += i.area;
    return total;
}

IslandReport FindIslands(const std::vector<const Soup*>& bodies, double pixel, double layer) {
    IslandReport report;
    Bounds all;
    std::vector<Bounds> bounds(bodies.size());
    for (std::size_t b = 0; b < bodies.size(); ++b) {
        const std::vector<float>& c = bodies[b]->corners;
        for (std::size_t i = 0; i + 2 < c.size(); i += 3) {
            bounds[b].Add(c[i], c[i + 1], c[i + 2]);
            all.Add(c[i], c[i + 1], c[i + 2]);
        }
    }
    // Written as negated comparisons so that NaN is turned away too. Bodies that don't reach above
    // z = 0 give an empty report.
    if (!(all.z1 > 0) || !(pixel > 0) || !(layer > 0)) return report;
    Grid g;
    g.pixel = pixel;
    // The origin is a multiple of the pixel size with a dark margin around the bodies: for pixel
    // 0.05 and x from 0.12 to 0.29, x0 becomes 0.05 and nx 5 + 2 = 7.
    g.x0 = std::floor(all.x0 / pixel) * pixel - pixel;
    g.y0 = std::floor(all.y0 / pixel) * pixel - pixel;
    g.nx = static_cast<int>(std::ceil((all.x1 - g.x0) / pixel)) + 2;
    g.ny = static_cast<int>(std::ceil((all.y1 - g.y0) / pixel)) + 2;
    const std::size_t size = static_cast<std::size_t>(g.nx) * g.ny;
    std::vector<std::uint8_t> below(size, 0), here(size, 0);
    // Rounded up, so the last plane may pass over everything: a height of 0.9 with layer 0.4 gives
    // 3 layers at 0.2, 0.6 and 1.0, the last one empty.
    report.layers = static_cast<int>(std::ceil(all.z1 / layer));
    std::vector<Segment> segments;
    for (int k = 0; k < report.layers; ++k) {
        const double z = layer * (k + 0.5);
        std::fill(here.begin(), here.end(), 0);
        for (std::size_t b = 0; b < bodies.size(); ++b) {
            // The same rule for "below" as in Cut: a body is skipped only when all its corners are
            // on one side of the plane and no triangle could be cut.
            if (!(bounds[b].z0 < z && bounds[b].z1 >= z)) continue;
            segments.clear();
            const std::vector<float>& c = bodies[b]->corners;
            Segment s;
            for (std::size_t t = 0; t + 8 < c.size(); t += 9)
                if (Cut(c.data() + t, z, s)) segments.push_back(s);
            // Each body is filled on its own and Fill only ever sets pixels, so bodies that
            // overlap unite and the winding of one can't cancel another's.
            Fill(segments, g, here);
        }
        // The lowest layer has no layer before it to compare with, so it never yields an island.
        if (k > 0) {
            // Runs of lit pixels, joined across rows where they share a column.
            struct Run {
                int row, c0, c1;  // columns c0 to c1 - 1
            };
            std::vector<Run> runs;
            // The runs of row r are those from rowStart[r] up to rowStart[r + 1]; the extra entry
            // closes the last row.
            std::vector<std::size_t> rowStart(static_cast<std::size_t>(g.ny) + 1, 0);
            for (int r = 0; r < g.ny; ++r) {
                rowStart[static_cast<std::size_t>(r)] = runs.size();
                const std::uint8_t* row = here.data() + static_cast<std::size_t>(r) * g.nx;
                for (int c = 0; c < g.nx;) {
                    if (!row[c]) {
                        ++c;
                        continue;
                    }
                    const int start = c;
                    while (c < g.nx && row[c]) ++c;
                    runs.push_back({r, start, c});
                }
            }
            rowStart[static_cast<std::size_t>(g.ny)] = runs.size();
            std::vector<int> parent(runs.size());
            std::iota(parent.begin(), parent.end(), 0);
            for (int r = 1; r < g.ny; ++r) {
                std::size_t a = rowStart[static_cast<std::size_t>(r - 1)];
                const std::size_t aEnd = rowStart[static_cast<std::size_t>(r)];
                std::size_t b = aEnd;
                const std::size_t bEnd = rowStart[static_cast<std::size_t>(r + 1)];
                // Walks two neighbouring rows in step and moves on from the run that ends first,
                // as it can't meet anything further right. Run 2-8 over runs 1-3 and 5-9 is joined
                // with both. Runs that touch only at a corner share no column and stay apart.
                while (a < aEnd && b < bEnd) {
                    if (runs[a].c0 < runs[b].c1 && runs[b].c0 < runs[a].c1) {
                        const int ra = Find(parent, static_cast<int>(a));
                        const int rb = Find(parent, static_cast<int>(b));
                        if (ra != rb) parent[std::max(ra, rb)] = std::min(ra, rb);
                    }
                    if (runs[a].c1 < runs[b].c1)
                        ++a;
                    else
                        ++b;
                }
            }
            struct Part {
                bool supported = false;
                double pixels = 0, sx = 0, sy = 0;
            };
            std::vector<Part> parts(runs.size());
            for (std::size_t i = 0; i < runs.size(); ++i) {
                // Sums gather at the root's index, which is final because all joining is done; one
                // lit pixel under any run supports the whole part.
                Part& p = parts[static_cast<std::size_t>(Find(parent, static_cast<int>(i)))];
                const Run& run = runs[i];
                const std::uint8_t* under = below.data() + static_cast<std::size_t>(run.row) * g.nx;
                if (!p.supported)
                    p.supported = std::any_of(under + run.c0, under + run.c1,
                                              [](std::uint8_t v) { return v != 0; });
                const double n = run.c1 - run.c0;
                p.pixels += n;
                // The mean of the run's column centres times its length: columns 2 to 4 have c0 =
                // 2 and c1 = 5, so the mean is 3.5 pixels.
                p.sx += n * (g.x0 + (0.5 * (run.c0 + run.c1)) * pixel);
                p.sy += n * (g.y0 + (run.row + 0.5) * pixel);
            }
            for (std::size_t i = 0; i < runs.size(); ++i) {
                if (Find(parent, static_cast<int>(i)) != static_cast<int>(i)) continue;
                const Part& p = parts[i];
                if (p.supported) continue;
                report.islands.push_back(
                    {k, z, p.pixels * pixel * pixel, p.sx / p.pixels, p.sy / p.pixels});
            }
        }
        // The old support becomes the next drawing buffer, which is cleared before use.
        std::swap(below, here);
    }
    return report;
}

// Sums the signed volumes of the tetrahedra between the origin and each triangle. The parts
// outside the body cancel only if the soup is closed and consistently oriented; the absolute value
// makes it indifferent to which way all triangles face.
double SoupVolume(const Soup& soup) {
    double v = 0;
    const std::vector<float>& c = soup.corners;
    for (std::size_t t = 0; t + 8 < c.size(); t += 9) {
        const double ax = c[t], ay = c[t + 1], az = c[t + 2];
        const double bx = c[t + 3], by = c[t + 4], bz = c[t + 5];
        const double cx = c[t + 6], cy = c[t + 7], cz = c[t + 8];
        v += ax * (by * cz - bz * cy) - ay * (bx * cz - bz * cx) + az * (bx * cy - by * cx);
    }
    return std::fabs(v) / 6.0;
}

}  // namespace jov::testing
