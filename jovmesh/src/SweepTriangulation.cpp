/*
 * Triangulates a closed ring of corners by sweeping over them from low y to high y. A linked list
 * of front nodes, ordered by x, forms the upper border of the triangles built so far, and each new
 * point is joined to the front segment below it. New triangles are tested against their neighbours
 * and flipped where a circumcircle holds the opposite corner. Ring edges found as triangle sides
 * are then marked constrained, and a final flood fill bounded by those marks gathers the result.
 * Corners, triangles, nodes and edges refer to each other by raw pointer, so everything stays in
 * place until Release.
 */
#include "SweepTriangulation.h"

#include <algorithm>
#include <cmath>

namespace jovmesh {

namespace {

constexpr int kClockwise = 0;
constexpr int kCounterClockwise = 1;
constexpr int kCollinear = 2;
constexpr double kHalfPi = 1.5707963267948966;
constexpr double kThreeQuarterPi = 2.356194490192345;

// Corners are matched by address, not by coordinates, so two corners at the same position remain
// different points.
int IndexOf(const SweepTriangle* t, const PolygonCorner* c) {
    for (int k = 0; k < 3; ++k)
        if (t->corners[k] == c) return k;
    return -1;
}
PolygonCorner* After(const SweepTriangle* t, int k) {
    return t->corners[(k + 1) % 3];
}
PolygonCorner* Before(const SweepTriangle* t, int k) {
    return t->corners[(k + 2) % 3];
}
// Side k lies opposite corner k. The side joining corner k to the one after it is therefore
// opposite corner k + 2: for k = 0 it joins corners 0 and 1 and has index 2.
int AfterSide(int k) {
    return (k + 2) % 3;
}
int BeforeSide(int k) {
    return (k + 1) % 3;
}

// Ties in y go from left to right, the same rule BuildEdges uses to pick an edge's lower end, so
// that end is swept before the upper one.
bool SweepOrder(const PolygonCorner* a, const PolygonCorner* b) {
    return a->y < b->y || (a->y == b->y && a->x < b->x);
}

/// The side of t made of points a and b (either order), or -1.
int SideOf(const SweepTriangle* t, const PolygonCorner* a, const PolygonCorner* b) {
    const int ia = IndexOf(t, a), ib = IndexOf(t, b);
    if (ia < 0 || ib < 0 || ia == ib) return -1;
    // The three indices add up to 3, so the remainder is the corner off the side and hence the
    // side's number: corners 0 and 2 give side 1.
    return 3 - ia - ib;
}

/// Marks t and x as neighbours across their shared side, if they have one.
void MarkNeighbours(SweepTriangle* t, SweepTriangle* x) {
    // Null is accepted because border sides have no neighbour and callers pass such links on
    // unchecked.
    if (t == nullptr || x == nullptr) return;
    PolygonCorner** c = t->corners;
    int side = -1;
    PolygonCorner *a = nullptr, *b = nullptr;
    if (IndexOf(x, c[1]) >= 0 && IndexOf(x, c[2]) >= 0) {
        side = 0, a = c[1], b = c[2];
    } else if (IndexOf(x, c[0]) >= 0 && IndexOf(x, c[2]) >= 0) {
        side = 1, a = c[0], b = c[2];
    } else if (IndexOf(x, c[0]) >= 0 && IndexOf(x, c[1]) >= 0) {
        side = 2, a = c[0], b = c[1];
    }
    if (side < 0) return;
    t->neighbours[side] = x;
    const int other = SideOf(x, a, b);
    if (other >= 0) x->neighbours[other] = t;
}

// Signed angle at o, turning from a to b, in the range -pi to pi; positive means
// counter-clockwise.
double Angle(const PolygonCorner* o, const PolygonCorner* a, const PolygonCorner* b) {
    const double ax = a->x - o->x, ay = a->y - o->y;
    const double bx = b->x - o->x, by = b->y - o->y;
    return std::atan2(ax * by - ay * bx, ax * bx + ay * by);
}

// Tells whether pd lies strictly inside the circle through pa, pb and pc, which must be
// counter-clockwise with pd across the side pb-pc. For (0,0), (1,0), (0,1), the point (0.9,0.9)
// gives a determinant of 0.18 and true, while (1,1) lies on the circle, gives 0 and false. Keeping
// equality out stops two equally good diagonals from being flipped back and forth.
bool InCircle(const PolygonCorner* pa, const PolygonCorner* pb, const PolygonCorner* pc,
              const PolygonCorner* pd) {
    const double adx = pa->x - pd->x, ady = pa->y - pd->y;
    const double bdx = pb->x - pd->x, bdy = pb->y - pd->y;
    const double oabd = adx * bdy - bdx * ady;
    // pd must lie inside the wedge that pa forms with pb and pc. Otherwise the quadrilateral is
    // not convex at one end of the shared side, and swapping the diagonal would turn a triangle
    // inside out.
    if (oabd <= 0) return false;
    const double cdx = pc->x - pd->x, cdy = pc->y - pd->y;
    const double ocad = cdx * ady - adx * cdy;
    if (ocad <= 0) return false;
    const double det = (adx * adx + ady * ady) * (bdx * cdy - cdx * bdy) +
                       (bdx * bdx + bdy * bdy) * ocad + (cdx * cdx + cdy * cdy) * oabd;
    return det > 0;
}

}  // namespace

int Orientation2D(const PolygonCorner& a, const PolygonCorner& b, const PolygonCorner& c) {
    const double d = (a.x - c.x) * (b.y - c.y) - (a.y - c.y) * (b.x - c.x);
    // The tolerance is absolute and applies to twice the triangle's area, so it does not scale
    // with the coordinates.
    if (d > -1e-12 && d < 1e-12) return kCollinear;
    return d > 0 ? kCounterClockwise : kClockwise;
}

std::unique_ptr<SweepTriangulation> SweepTriangulation::Create(
    const std::vector<PolygonCorner*>& ring) {
    return std::unique_ptr<SweepTriangulation>(new SweepTriangulation(ring));
}

SweepTriangulation::SweepTriangulation(const std::vector<PolygonCorner*>& ring)
    : ring_(ring), points_(ring) {
    BuildEdges();
}

// Turns each ring segment, including the one from last to first, into an edge with a lower and an
// upper end. The edge is stored at its upper corner: when the sweep reaches that corner, the lower
// one has already been handled.
void SweepTriangulation::BuildEdges() {
    const std::size_t n = ring_.size();
    for (std::size_t i = 0; i < n; ++i) {
        PolygonCorner* a = ring_[i];
        PolygonCorner* b = ring_[(i + 1) % n];
        SweepEdge e;
        if (a->y > b->y || (a->y == b->y && a->x > b->x)) {
            e = {b, a};
        } else if (a->y == b->y && a->x == b->x) {
            // Two equal successive corners have no order, so a is nudged right and becomes the
            // upper end. This changes the caller's own corner, as the ring holds pointers.
            a->x += 1e-4;
            e = {b, a};
        } else {
            e = {a, b};
        }
        edges_.push_back(e);
        // The corner keeps the address of the stored edge, so the container must not move its
        // elements as it grows. The same holds for triangles_ and nodes_.
        e.upper->edges.push_back(&edges_.back());
    }
}

// Corners must come in counter-clockwise order; After, Before and the circle test depend on it.
// Neighbours are linked separately by the caller.
SweepTriangle* SweepTriangulation::NewTriangle(PolygonCorner* a, PolygonCorner* b,
                                               PolygonCorner* c) {
    triangles_.emplace_back();
    SweepTriangle* t = &triangles_.back();
    t->corners[0] = a;
    t->corners[1] = b;
    t->corners[2] = c;
    return t;
}

SweepTriangulation::FrontNode* SweepTriangulation::NewNode(PolygonCorner* point,
                                                           SweepTriangle* triangle) {
    nodes_.emplace_back();
    FrontNode* n = &nodes_.back();
    n->point = point;
    n->triangle = triangle;
    n->x = point->x;
    return n;
}

void SweepTriangulation::Run() {
    if (points_.empty()) return;
    // Coordinates that are not numbers would break the sweep order: no result.
    for (const PolygonCorner* p : points_)
        if (!std::isfinite(p->x) || !std::isfinite(p->y)) return;
    double xmin = points_[0]->x, xmax = xmin, ymin = points_[0]->y, ymax = ymin;
    for (const PolygonCorner* p : points_) {
        xmin = std::min(xmin, p->x);
        xmax = std::max(xmax, p->x);
        ymin = std::min(ymin, p->y);
        ymax = std::max(ymax, p->y);
    }
    // The two helper points sit 30 percent of the extent outside the box: for x from 0 to 10 and y
    // from 0 to 5 they are (-3,-1.5) and (13,-1.5). The first front thus spans the x range of the
    // input.
    const double dx = 0.3 * (xmax - xmin), dy = 0.3 * (ymax - ymin);
    right_ = std::make_unique<PolygonCorner>();
    right_->x = xmax + dx;
    right_->y = ymin - dy;
    right_->isBoundingPoint = true;
    left_ = std::make_unique<PolygonCorner>();
    left_->x = xmin - dx;
    left_->y = ymin - dy;
    left_->isBoundingPoint = true;
    // Only points_ is reordered; ring_ keeps the outline order.
    std::sort(points_.begin(), points_.end(), SweepOrder);

    SweepTriangle* first = NewTriangle(points_[0], left_.get(), right_.get());
    head_ = NewNode(left_.get(), first);
    FrontNode* middle = NewNode(points_[0], first);
    // A node's triangle is the one under the segment from that node to the next, so the last node
    // has none.
    tail_ = NewNode(right_.get(), nullptr);
    head_->next = middle;
    middle->prev = head_;
    middle->next = tail_;
    tail_->prev = middle;
    search_ = head_;

    for (std::size_t i = 1; i < points_.size(); ++i) {
        PolygonCorner* p = points_[i];
        FrontNode* node = HandlePoint(p);
        if (node == nullptr) continue;
        // Edges are marked only after the point's triangles and hole filling are done, since
        // node->triangle may have been replaced by flips on the way.
        for (SweepEdge* e : p->edges)
            if (!MarkEdgeIfSide(node->triangle, e->lower, e->upper))
                WalkEdge(e->lower, e->upper, node->triangle, e->upper);
    }
    CollectInterior();
}

// Finds the node whose segment covers x, that is node->x <= x < next->x, or null outside the
// front. The walk starts at the last hit, which keeps it short when successive lookups are close
// together.
SweepTriangulation::FrontNode* SweepTriangulation::LocateNode(double x) {
    FrontNode* node = search_;
    if (x < node->x) {
        while ((node = node->prev) != nullptr)
            if (x >= node->x) {
                search_ = node;
                return node;
            }
    } else {
        while ((node = node->next) != nullptr)
            if (x < node->x) {
                search_ = node->prev;
                return node->prev;
            }
    }
    return nullptr;
}

// Finds the front node that carries this very corner. Positions only choose the walking direction,
// and search_ moves only if a node comes out.
SweepTriangulation::FrontNode* SweepTriangulation::LocateCorner(const PolygonCorner* c) {
    FrontNode* node = search_;
    const double x = c->x;
    if (x == node->x) {
        if (node->point != c) {
            if (node->prev && node->prev->point == c) {
                node = node->prev;
            } else if (node->next && node->next->point == c) {
                node = node->next;
            } else {
                node = node->prev;
            }
        }
    } else if (x < node->x) {
        while ((node = node->prev) != nullptr)
            if (node->point == c) break;
    } else {
        while ((node = node->next) != nullptr)
            if (node->point == c) break;
    }
    if (node) search_ = node;
    return node;
}

SweepTriangulation::FrontNode* SweepTriangulation::HandlePoint(PolygonCorner* p) {
    FrontNode* node = LocateNode(p->x);
    if (node == nullptr || node->next == nullptr) return nullptr;  // ran off the front
    SweepTriangle* t = NewTriangle(p, node->point, node->next->point);
    MarkNeighbours(t, node->triangle);
    FrontNode* n = NewNode(p, nullptr);
    // The node has to be in the list before legalizing, because AttachTriangleToFront looks it up
    // there to give it its triangle.
    n->next = node->next;
    n->prev = node;
    node->next->prev = n;
    node->next = n;
    // A true result means that flips took place and the resulting triangles were already attached
    // during the recursion, so t is attached here only when it stayed as built.
    if (!LegalizeTriangle(t)) AttachTriangleToFront(t);
    // When p stands straight above the node, both would share one x on the front. Filling the
    // corner to the left takes the lower node out and keeps the x order that LocateNode needs.
    if (p->x <= node->point->x + 1e-12) FillHole(node);
    FillFrontHoles(n);
    return n;
}

// Closes the notch at n with a triangle over its two front neighbours and unlinks n. The node
// keeps its own prev and next and its storage, which the loops in FillFrontHoles and FillValley
// rely on to step onwards from it. The end nodes are left alone.
void SweepTriangulation::FillHole(FrontNode* n) {
    if (n->prev == nullptr || n->next == nullptr) return;
    SweepTriangle* t = NewTriangle(n->prev->point, n->point, n->next->point);
    MarkNeighbours(t, n->prev->triangle);
    MarkNeighbours(t, n->triangle);
    n->prev->next = n->next;
    n->next->prev = n->prev;
    if (!LegalizeTriangle(t)) AttachTriangleToFront(t);
}

// Decides whether the notch at m is too open to fill; m needs a neighbour on both sides. With m at
// (0,0), next at (2,1) and prev at (-2,1) the angle is about 127 degrees, which counts as large.
// If the node after next is at (3,10), the angle from there to prev is about 80 degrees, so the
// notch is filled after all.
bool SweepTriangulation::IsLargeHole(const FrontNode* m) const {
    const double a = Angle(m->point, m->next->point, m->prev->point);
    if (a >= -kHalfPi && a <= kHalfPi) return false;
    if (m->next->next) {
        const double b = Angle(m->point, m->next->next->point, m->prev->point);
        if (b >= 0 && b <= kHalfPi) return false;
    }
    if (m->prev->prev) {
        const double c = Angle(m->point, m->next->point, m->prev->prev->point);
        if (c >= 0 && c <= kHalfPi) return false;
    }
    return true;
}

// Fills narrow notches to the right and then to the left of the new node, stopping at the first
// large one on each side. After that it looks for a deeper valley on the right and records its
// rims and bottom in valley_ for FillValley.
void SweepTriangulation::FillFrontHoles(FrontNode* n) {
    for (FrontNode* m = n->next; m && m->next; m = m->next) {
        if (IsLargeHole(m)) break;
        FillHole(m);
    }
    for (FrontNode* m = n->prev; m && m->prev; m = m->prev) {
        if (IsLargeHole(m)) break;
        FillHole(m);
    }
    if (n->next && n->next->next) {
        const PolygonCorner* q = n->next->next->point;
        // The angle is taken from q back to n, so a drop steeper than 45 degrees passes: n at
        // (0,5) and q at (2,0) give about 1.95, below 2.36.
        if (std::atan2(n->point->y - q->y, n->point->x - q->x) < kThreeQuarterPi) {
            valley_.left = Orientation2D(*n->point, *n->next->point, *n->next->next->point) ==
                                   kCounterClockwise
                               ? n->next->next
                               : n->next;
            valley_.bottom = valley_.left;
            // Goes downhill, level steps included, to the bottom, then uphill to the right rim. If
            // either walk makes no step there is no valley to fill.
            while (valley_.bottom->next &&
                   valley_.bottom->point->y >= valley_.bottom->next->point->y)
                valley_.bottom = valley_.bottom->next;
            if (valley_.bottom == valley_.left) return;
            valley_.right = valley_.bottom;
            while (valley_.right->next && valley_.right->point->y < valley_.right->next->point->y)
                valley_.right = valley_.right->next;
            if (valley_.right == valley_.bottom) return;
            valley_.width = valley_.right->point->x - valley_.left->point->x;
            valley_.leftHighest = valley_.left->point->y > valley_.right->point->y;
            FillValley(valley_.bottom);
        }
    }
}

void SweepTriangulation::FillValley(FrontNode* m) {
    while (m) {
        const double height =
            (valley_.leftHighest ? valley_.left->point->y : valley_.right->point->y) - m->point->y;
        // Stops once the valley is wider than it is deep, measured from the higher rim. With width
        // 4 and a rim at y = 6, a node at y = 1 has depth 5 and is filled, while one at y = 3 has
        // depth 3 and ends the work.
        if (valley_.width > height) return;
        FillHole(m);
        if (m->prev == valley_.left && m->next == valley_.right) return;
        if (m->prev == valley_.left) {
            if (!m->next || !m->next->next) return;
            // Next to a rim the only way on is along the other slope, and only while it bends
            // upwards there; the right rim below uses the mirrored test.
            if (Orientation2D(*m->point, *m->next->point, *m->next->next->point) == kClockwise)
                return;
            m = m->next;
        } else if (m->next == valley_.right) {
            if (!m->prev || !m->prev->prev) return;
            if (Orientation2D(*m->point, *m->prev->point, *m->prev->prev->point) ==
                kCounterClockwise)
                return;
            m = m->prev;
        } else {
            if (!m->prev || !m->next) return;
            // Takes the lower neighbour first, so the valley fills from the bottom up.
            m = m->prev->point->y < m->next->point->y ? m->prev : m->next;
        }
    }
}

// Tests each side of t against the triangle across it and flips the first one that fails the
// circle test, then repeats for both changed triangles. Returns true if it flipped, in which case
// the front links are already up to date.
bool SweepTriangulation::LegalizeTriangle(SweepTriangle* t) {
    for (int k = 0; k < 3; ++k) {
        if (t->delaunay[k] || t->neighbours[k] == nullptr) continue;
        SweepTriangle* o = t->neighbours[k];
        PolygonCorner* p = t->corners[k];
        // The corner of o opposite t: before_o(before_t(p)).
        const int inO = IndexOf(o, Before(t, k));
        if (inO < 0) continue;
        PolygonCorner* op = Before(o, inO);
        const int oi = IndexOf(o, op);
        // A constrained side must not be flipped, and one flagged delaunay is being dealt with
        // further up the recursion. The constraint is copied because t may be new and not know of
        // it yet.
        if (o->constrained[oi] || o->delaunay[oi]) {
            t->constrained[k] = o->constrained[oi];
            continue;
        }
        if (InCircle(p, After(t, k), Before(t, k), op)) {
            // These flags last only for the recursion and keep the fresh diagonal from being
            // tested again from either side. FlipSharedEdge leaves the diagonal at the same index,
            // k in t and oi in o, so the flags set before the flip still refer to it.
            t->delaunay[k] = true;
            o->delaunay[oi] = true;
            FlipSharedEdge(t, p, o, op);
            if (!LegalizeTriangle(t)) AttachTriangleToFront(t);
            if (!LegalizeTriangle(o)) AttachTriangleToFront(o);
            t->delaunay[k] = false;
            o->delaunay[oi] = false;
            return true;
        }
    }
    return false;
}

// Replaces the diagonal shared by t and o with the one from p to op. With t = (p,a,b) and o =
// (op,b,a), the result is t = (b,p,op) and o = (a,op,p). The sides p-a and op-b change owner,
// while p-b and op-a stay, so flags and neighbours are saved first and put back by corner rather
// than by index.
void SweepTriangulation::FlipSharedEdge(SweepTriangle* t, PolygonCorner* p, SweepTriangle* o,
                                        PolygonCorner* op) {
    const int kp = IndexOf(t, p), kop = IndexOf(o, op);
    SweepTriangle* n1 = t->neighbours[AfterSide(kp)];
    SweepTriangle* n2 = t->neighbours[BeforeSide(kp)];
    SweepTriangle* n3 = o->neighbours[AfterSide(kop)];
    SweepTriangle* n4 = o->neighbours[BeforeSide(kop)];
    const bool ce1 = t->constrained[AfterSide(kp)], ce2 = t->constrained[BeforeSide(kp)];
    const bool ce3 = o->constrained[AfterSide(kop)], ce4 = o->constrained[BeforeSide(kop)];
    const bool de1 = t->delaunay[AfterSide(kp)], de2 = t->delaunay[BeforeSide(kp)];
    const bool de3 = o->delaunay[AfterSide(kop)], de4 = o->delaunay[BeforeSide(kop)];

    // Drops the corner after from and puts to in its place in the turning order, rotating the
    // array so that the new diagonal keeps the old one's side index.
    const auto turn = [](SweepTriangle* x, PolygonCorner* from, PolygonCorner* to) {
        PolygonCorner** c = x->corners;
        if (from == c[0]) {
            c[1] = c[0];
            c[0] = c[2];
            c[2] = to;
        } else if (from == c[1]) {
            c[2] = c[1];
            c[1] = c[0];
            c[0] = to;
        } else if (from == c[2]) {
            c[0] = c[2];
            c[2] = c[1];
            c[1] = to;
        }
    };
    turn(t, p, op);
    turn(o, op, p);

    const auto setAfter = [](SweepTriangle* x, PolygonCorner* c, bool constrained, bool delaunay) {
        const int side = AfterSide(IndexOf(x, c));
        x->constrained[side] = constrained;
        x->delaunay[side] = delaunay;
    };
    const auto setBefore = [](SweepTriangle* x, PolygonCorner* c, bool constrained, bool delaunay) {
        const int side = BeforeSide(IndexOf(x, c));
        x->constrained[side] = constrained;
        x->delaunay[side] = delaunay;
    };
    setAfter(o, p, ce1, de1);
    setBefore(t, p, ce2, de2);
    setAfter(t, op, ce3, de3);
    setBefore(o, op, ce4, de4);

    // Old links are cleared first, as MarkNeighbours only writes the sides it matches and a stale
    // link would survive on a border side.
    for (int k = 0; k < 3; ++k) {
        t->neighbours[k] = nullptr;
        o->neighbours[k] = nullptr;
    }
    MarkNeighbours(o, n1);
    MarkNeighbours(t, n2);
    MarkNeighbours(t, n3);
    MarkNeighbours(o, n4);
    MarkNeighbours(t, o);
}

void SweepTriangulation::AttachTriangleToFront(SweepTriangle* t) {
    for (int k = 0; k < 3; ++k) {
        if (t->neighbours[k]) continue;
        // A side without a neighbour may lie on the front. In counter-clockwise order corner k + 2
        // is its left end there, and that is the node which holds the triangle below the segment.
        FrontNode* n = LocateCorner(t->corners[(k + 2) % 3]);
        if (n) n->triangle = t;
    }
}

bool SweepTriangulation::MarkEdgeIfSide(SweepTriangle* t, PolygonCorner* a, PolygonCorner* b) {
    if (t == nullptr) return false;
    const int side = SideOf(t, a, b);
    if (side < 0) return false;
    t->constrained[side] = true;
    // The flag is set on both triangles, since flips and the flood fill may reach the side from
    // either one.
    if (SweepTriangle* n = t->neighbours[side]) {
        const int other = SideOf(n, a, b);
        if (other >= 0) n->constrained[other] = true;
    }
    return true;
}

// Turns around c, which Run sets to the upper end b, looking for a triangle that has a-b as a
// side.
void SweepTriangulation::WalkEdge(PolygonCorner* a, PolygonCorner* b, SweepTriangle* t,
                                  PolygonCorner* c) {
    // Bounded: the walk turns around c and visits each triangle at most once.
    for (std::size_t steps = 0; t && steps <= triangles_.size(); ++steps) {
        if (MarkEdgeIfSide(t, a, b)) return;
        const int k = IndexOf(t, c);
        if (k < 0) return;
        const int o1 = Orientation2D(*b, *After(t, k), *a);
        if (o1 == kCollinear) return;
        const int o2 = Orientation2D(*b, *Before(t, k), *a);
        if (o2 == kCollinear) return;
        if (o1 != o2) return;
        // Both other corners lie on the same side of the line a-b, so the walk crosses the side of
        // c nearer to it. With b at (0,5) and a at (0,0), a corner at (2,1) counts as clockwise,
        // that is to the right, and the walk moves left over the side to the corner after c.
        t = o1 == kClockwise ? t->neighbours[AfterSide(k)] : t->neighbours[BeforeSide(k)];
    }
}

void SweepTriangulation::CollectInterior() {
    FrontNode* n = head_->next;
    if (n == nullptr) return;
    SweepTriangle* t = n->triangle;
    PolygonCorner* c = n->point;
    if (t == nullptr) return;
    // With a single input point the first triangle stands alone, and there is nothing to collect.
    if (!t->neighbours[0] && !t->neighbours[1] && !t->neighbours[2]) return;
    for (std::size_t steps = 0; t; ++steps) {
        const int k = IndexOf(t, c);
        if (k < 0 || steps > triangles_.size()) return;
        // The walk turns clockwise around c from the front. The first triangle whose entry side is
        // constrained lies just past an outline edge and is the seed for the fill.
        if (t->constrained[BeforeSide(k)]) break;
        t = t->neighbours[AfterSide(k)];
    }
    if (t == nullptr) return;
    std::vector<SweepTriangle*> stack{t};
    while (!stack.empty()) {
        SweepTriangle* x = stack.back();
        stack.pop_back();
        // Border sides push null and a triangle can be pushed from several neighbours; both cases
        // are dropped here, with interior serving as the visited mark.
        if (x == nullptr || x->interior) continue;
        x->interior = true;
        result_.push_back(x);
        for (int k = 0; k < 3; ++k)
            if (!x->constrained[k]) stack.push_back(x->neighbours[k]);
    }
}

// Frees all working storage, so triangles taken from the result become invalid. The corners belong
// to the caller and survive, but the edge pointers stored in them must not be followed afterwards.
// With points_ empty, a later Run returns at once.
void SweepTriangulation::Release() {
    result_.clear();
    triangles_.clear();
    nodes_.clear();
    head_ = tail_ = search_ = nullptr;
    left_.reset();
    right_.reset();
    edges_.clear();
    points_.clear();
    ring_.clear();
}

}  // namespace jovmesh
