/*
 * Runs the grid-based support generation: it brings the model into world coordinates, divides the
 * space above the plate into cubes of edge 2, marks cubes taken by cones and cubes reachable from
 * the plate, then starts the support construction and the optional base. Generate2 drives a run,
 * and its steps build on each other in that order. PrepareGrid can do the grid part ahead of time;
 * the result waits in prepared_, and the next Generate2 takes it if trans matches and discards it
 * otherwise. Finished records gather in _items2.
 */
#include "core/SupportMeshsCylinder.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <utility>

#include "base/SupportMeshsBed.h"
#include "core/DebugLog.h"
#include "core/FirstTouch.h"
#include "core/Stopwatch.h"
#include "jovsupport/JovSupport.h"

namespace JovSupport {

namespace {

// floor() of a grid coordinate as an int; out of range gives -1 (outside).
int FloorIndex(double v) {
    const double f = std::floor(v);
    // The negated test also turns NaN into -1, and the upper limit keeps the cast within the range
    // of int.
    if (!(f >= -1.0 && f < 2.0e9)) return -1;
    return static_cast<int>(f);
}

}  // namespace

SupportMeshsCylinder::SupportMeshsCylinder(int editMode_, std::uint8_t innerSupport_,
                                           float newBaseZScale_, std::uint8_t enableEasyReleaseTab_,
                                           int baseType_, int haveBrim_, float plateWidth_,
                                           float plateDepth_)
    : innerSupport(innerSupport_),
      newBaseZScale(newBaseZScale_),
      enableEasyReleaseTab(enableEasyReleaseTab_),
      baseType(baseType_),
      haveBrim(haveBrim_) {
    editMode = editMode_;
    plateWidth = plateWidth_;
    plateDepth = plateDepth_;
}

SupportMeshsCylinder::~SupportMeshsCylinder() {
    symbols.clear();
}

void SupportMeshsCylinder::Generate2() {
    Stopwatch watch;
    watch.Start();
    DebugLog("JovSupport::SupportMeshsCylinder::Generate2[IN]");
    DebugLog(
        "JovSupport::SupportMeshsCylinder::Generate2===> Symbols.size: %d (Manual touch points)",
        static_cast<int>(Symbols.size()));
    DebugLog("JovSupport::SupportMeshsCylinder::Generate2===> symbols.size: %d (Cone number)",
             static_cast<int>(symbols.size()));

    // A run replaces the records of an earlier run instead of adding to them.
    _items2.clear();
    // Only trans is compared. A changed model goes unnoticed here, so DropPreparedGrid or a new
    // PrepareGrid has to follow any edit of the model.
    if (prepared_ && prepared_->trans == trans)
        PutGrid(std::move(*prepared_));
    else
        BuildGrid();
    // The contents were moved out or no longer fit trans, so a later run must not find them.
    prepared_.reset();
    const std::string box = "minPoint: " + model.boundingBox.minPoint.ToString() +
                            " maxPoint: " + model.boundingBox.maxPoint.ToString();
    DebugLog("JovSupport::SupportMeshsCylinder::Generate2===> Cubedata2.Model.boundingBox: %s",
             box.c_str());
    DebugLog("JovSupport::SupportMeshsCylinder::Generate2===> CubeMatrix cubeSpaceforNewsup: %s",
             cubeSpaceforNewsup.ToString().c_str());
    // Cone columns have to lose isFree before reachability spreads, or cubes inside a cone would
    // count as reachable from the plate.
    ReserveConeSymbols();
    MarkReachableCubes();

    genSupFromList(symbols);

    if (newBaseZScale > 0.0f) SupportMeshsBed::GenerateBed(*this);

    DebugLog("JovSupport::SupportMeshsCylinder::Generate2===> Generate2() time: %ld (ms)",
             static_cast<long>(watch.Stop()));
    DebugLog("JovSupport::SupportMeshsCylinder::Generate2[OUT]");
}

// The tight box goes into model.boundingBox before BuildCubeSpace widens modelBox. Without
// vertices modelBox is unset, and model.boundingBox is reset instead of keeping its corners.
void SupportMeshsCylinder::BuildGrid() {
    modelBox.Reset();
    for (const TopoVertex& v : model.vertices) modelBox.Add(trans.Apply(v.position));
    model.boundingBox.SetCorners(modelBox.minPoint, modelBox.maxPoint);
    if (!modelBox.IsSet()) model.boundingBox.Reset();
    BuildCubeSpace();
    CentreCubes();
}

// Moves the arrays out and copies the boxes and the matrix; the generator has no usable grid until
// PutGrid or BuildGrid fills it again.
SupportMeshsCylinder::Grid SupportMeshsCylinder::TakeGrid() {
    Grid grid;
    grid.cubes = std::move(cubeSpaceforNewsup);
    grid.vertices = std::move(worldVertices);
    grid.normals = std::move(worldNormals);
    grid.box = modelBox;
    grid.modelBounds = model.boundingBox;
    grid.triangles = std::move(worldTriangles_);
    grid.trans = worldTrans_;
    return grid;
}

void SupportMeshsCylinder::PutGrid(Grid&& grid) {
    cubeSpaceforNewsup = std::move(grid.cubes);
    worldVertices = std::move(grid.vertices);
    worldNormals = std::move(grid.normals);
    modelBox = grid.box;
    model.boundingBox = grid.modelBounds;
    worldTriangles_ = std::move(grid.triangles);
    worldTrans_ = grid.trans;
}

// Uses the generator's own members as workspace: the present grid is set aside, BuildGrid fills
// the members, the result moves to prepared_ and the old grid returns. The inner catch lets the
// old grid return even when the build throws; the outer one is needed because an exception leaving
// a noexcept function ends the program.
void SupportMeshsCylinder::PrepareGrid() noexcept {
    prepared_.reset();
    try {
        Grid kept = TakeGrid();
        try {
            BuildGrid();
            prepared_ = std::make_unique<Grid>(TakeGrid());
        } catch (...) {
            prepared_.reset();
        }
        PutGrid(std::move(kept));
    } catch (...) {
        prepared_.reset();
    }
}

void SupportMeshsCylinder::BuildWorldMesh() {
    worldTriangles_ = WorldTriangles(model, trans.m.data());
    worldTrans_ = trans;
    worldVertices.clear();
    ReserveTouched(worldVertices, model.vertices.size());
    worldVertices.resize(model.vertices.size());
    ReserveTouched(worldNormals, model.triangles.size());
    worldNormals.resize(model.triangles.size());
    const long count = static_cast<long>(model.triangles.size());
    const long vertexCount = static_cast<long>(worldVertices.size());
    // A vertex keeps the position of its last corner in triangle order: the
    // highest corner number (3 * triangle + slot) that names it.
    const std::unique_ptr<std::atomic<long>[]> last(new std::atomic<long>[worldVertices.size()]);
    const bool team = count >= 16384;
#pragma omp parallel if (team)
    {
#pragma omp for schedule(static)
        // -1 means that no triangle names the vertex, as 0 is already a valid corner. Each omp for
        // ends in a barrier, so the next loop sees all values written here.
        for (long v = 0; v < vertexCount; ++v) last[v].store(-1, std::memory_order_relaxed);
#pragma omp for schedule(static, 4096)
        for (long i = 0; i < count; ++i) {
            const std::size_t at = static_cast<std::size_t>(i);
            worldNormals[at] = worldTriangles_[at].normal;
            for (long k = 0; k < 3; ++k) {
                const int vi = model.triangles[at].corners[static_cast<std::size_t>(k)].index;
                if (vi < 0 || vi >= vertexCount) continue;
                const long corner = 3 * i + k;
                // Raises last[vi] to the highest corner. A failed exchange reloads seen, and the
                // loop stops once a higher corner is stored, so the result does not depend on
                // thread timing.
                long seen = last[vi].load(std::memory_order_relaxed);
                while (seen < corner &&
                       !last[vi].compare_exchange_weak(seen, corner, std::memory_order_relaxed)) {
                }
            }
        }
#pragma omp for schedule(static)
        for (long v = 0; v < vertexCount; ++v) {
            // Takes the corner number apart again: 17 is triangle 5, slot 2. A vertex left at -1
            // keeps the value resize gave it.
            const long corner = last[v].load(std::memory_order_relaxed);
            if (corner >= 0)
                worldVertices[static_cast<std::size_t>(v)] =
                    worldTriangles_[static_cast<std::size_t>(corner / 3)]
                        .corners[static_cast<std::size_t>(corner % 3)]
                        .position;
        }
    }
}

TriangleBlock SupportMeshsCylinder::TakeWorldTriangles() {
    TriangleBlock world = std::move(worldTriangles_);
    if (world.size() != model.triangles.size() || !(worldTrans_ == trans))
        world = WorldTriangles(model, trans.m.data());
    return world;
}

void SupportMeshsCylinder::BuildCubeSpace() {
    BuildWorldMesh();
    cubeSpaceforNewsup = CubeMatrix();
    // The widened box stays set even when the model had no vertex: the base
    // receives it as it is.
    const RHVector3 lo(modelBox.minPoint.x - 2.0, modelBox.minPoint.y - 2.0, modelBox.minPoint.z);
    // The margin of 2 is one cube per side: for a model starting at x = 10 the grid starts at 8,
    // and the model's first cube has index (10 - 8) * 0.5 = 1.
    const RHVector3 hi(modelBox.maxPoint.x + 2.0, modelBox.maxPoint.y + 2.0, modelBox.maxPoint.z);
    modelBox.SetCorners(lo, hi);
    // Starting at z = 0 instead of the model's lowest point puts layer 0 on the plate even under a
    // raised model.
    cubeSpaceforNewsup = CubeMatrix(RHVector3(lo.x, lo.y, 0.0), hi, 2.0);
    cubeSpaceforNewsup.AssignTriangles(model, worldVertices);
    cubeSpaceforNewsup.MarkModelCubes(model, trans.m.data());
}

void SupportMeshsCylinder::CentreCubes() {
    // 1.0 is half the cube edge set in BuildCubeSpace; the two have to change together, as does
    // the factor 0.5 in ReserveConeSymbols.
    for (Cube& c : cubeSpaceforNewsup.cubes) c.centre = c.corner + RHVector3(1.0, 1.0, 1.0);
}

void SupportMeshsCylinder::ReserveConeSymbols() {
    CubeMatrix& grid = cubeSpaceforNewsup;
    auto clear = [&grid](int x, int y, int z) {
        if (Cube* c = grid.Find(x, y, z)) c->isFree = false;
    };
    for (const SupportSymbolPtr& s : symbols) {
        if (!s) continue;
        const double r = s->GetParamB();
        const RHVector3 p = s->GetPosition();
        const int ix = FloorIndex((p.x - grid.minPoint.x) * 0.5);
        const int iy = FloorIndex((p.y - grid.minPoint.y) * 0.5);
        // A contact point above the grid is cut to the top layer; one below z = 0 gives -1, so the
        // z loops do not run and nothing is blocked.
        const int iz = std::min(FloorIndex((p.z - grid.minPoint.z) * 0.5), grid.nz - 1);
        // n counts the middle cube plus the rings around it, chosen so that 2n - 1 is at least the
        // foot radius. Radius 3 gives ceil(1) + 1 = 2, a block of 3 by 3 columns; radius 1 gives
        // the middle column alone. NaN also ends at 1.
        const double rings = std::ceil((r - 1.0) * 0.5) + 1.0;
        const int n = rings > 1.0 ? static_cast<int>(std::min(rings, 1.0e4)) : 1;
        for (int z = iz; z >= 0; --z) clear(ix, iy, z);
        for (int d = 1; d <= n - 1; ++d) {
            // Walks the four sides of ring d together, 2 * d cubes each, every side leaving its
            // last corner to another: ring 1 clears 8 columns without repeats.
            for (int k = 0; k <= 2 * d - 1; ++k) {
                for (int z = iz; z >= 0; --z) {
                    clear(ix - d + k, iy + d, z);
                    clear(ix + d - k, iy - d, z);
                    clear(ix + d, iy + d - k, z);
                    clear(ix - d, iy - d + k, z);
                }
            }
        }
    }
}

void SupportMeshsCylinder::MarkReachableCubes() {
    CubeMatrix& g = cubeSpaceforNewsup;
    // A plate cube qualifies only when it and its eight neighbours are free. The outermost cubes
    // lack neighbours, so the loops leave them out and At stays inside the grid.
    for (int ix = 1; ix <= g.nx - 2; ++ix) {
        for (int iy = 1; iy <= g.ny - 2; ++iy) {
            bool allFree = true;
            for (int dx = -1; dx <= 1 && allFree; ++dx)
                for (int dy = -1; dy <= 1 && allFree; ++dy)
                    allFree = g.At(ix + dx, iy + dy, 0).isFree;
            if (allFree) {
                Cube& c = g.At(ix, iy, 0);
                c.plateReachable = true;
                c.footBlocked = false;
            }
        }
    }
    for (int ix = 0; ix < g.nx; ++ix) {
        for (int iy = 0; iy < g.ny; ++iy) {
            // Reachability climbs until the first cube that is not free, so free space above an
            // obstacle is not marked from below.
            for (int iz = 0; iz <= g.nz - 2; ++iz) {
                const Cube& c = g.At(ix, iy, iz);
                if (!c.isFree) break;
                Cube& up = g.At(ix, iy, iz + 1);
                if (c.plateReachable && up.isFree) up.plateReachable = true;
            }
            // Unlike reachability, a cleared footBlocked also passes occupied cubes. Each step
            // reads what the previous one wrote, so the loop has to run upwards for layer 0 to
            // clear the whole column.
            for (int iz = 0; iz <= g.nz - 2; ++iz)
                if (!g.At(ix, iy, iz).footBlocked) g.At(ix, iy, iz + 1).footBlocked = false;
        }
    }
}

void SupportMeshsCylinder::removeBaseAnchors() {
    _items2.erase(std::remove_if(_items2.begin(), _items2.end(),
                                 [](const SupportDataPtr& r) {
                                     return r && r->type == JOVSUPPORT_KIND_BASE_ANCHOR;
                                 }),
                  _items2.end());
}

}  // namespace JovSupport
