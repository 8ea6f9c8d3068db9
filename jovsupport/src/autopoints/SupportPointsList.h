#pragma once
// The automatic support-point run: the model is cut into 0.1 mm layers by
// layerslicer (in memory, or through a temporary STL file and the slicer's
// layer files for a slicer without the call in memory), and the layers are
// walked bottom up to find every place that needs a support point.
//
// Plane coordinates of the search are Clipper integers in 0.0001 mm units
// (10000 per mm), areas square units; heights stay millimetres. Layer k of
// the slicer's files lies at height (k + 0.5) * 0.1 mm.
#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <polyclipping/clipper.hpp>

#include "autopoints/IntPointSet.h"
#include "autopoints/PolygonOperations.h"
#include "autopoints/SliceRecords.h"
#include "core/SupportMeshsBase.h"
#include "core/SupportSymbol.h"

namespace jov::platform {
class BackgroundWork;
}

namespace JovSupport {

using BackgroundWork = jov::platform::BackgroundWork;
class ContourGrids;
class ContourProximity;
class WorkTeam;

/// One found point: radius, position x, y, z, direction x, y, z.
using PointRecord = std::array<double, 7>;

/// The minimum x and y of a model's facet corners.
using PlaneMinima = std::pair<double, double>;

/// Writes a binary STL image to path as a new file (mode 0600, never through
/// a link); false, with nothing left behind, when the image is shorter than
/// its facet count says or the file cannot be written whole. minima receives
/// the smallest corner x and y (1.7976931348623157e308 without facets).
bool WriteModelStlFile(const std::vector<std::uint8_t>& image, const std::string& path,
                       PlaneMinima& minima);

class SupportPointsList : public SupportMeshsBase {
  public:
    SupportPointsList();
    ~SupportPointsList() override;

    void Generate() override {}
    void GenMesh(const SupportDataPtr& record) override;

    // ---- The run ----

    /// One automatic run over the model image, sliced in memory when the
    /// slicer can (SliceInMemory), else through files (GetSliceInfo): the
    /// same points either way. The temporary files live in a private folder
    /// made for this run inside workDirectory (the per-user temporary folder
    /// when it is empty) and are removed on every path.
    /// slicerLibraryPath must name a library in the application folder by
    /// absolute path. progress may be null. The density text and thirdPath
    /// are not used. Empty when the files cannot be written, the slicer
    /// cannot be loaded, the run is cancelled or nothing needs support.
    std::vector<SupportPoint> GenerateAuto(const std::u16string& density, double radius,
                                           const std::vector<int>& thresholds,
                                           const std::vector<std::uint8_t>& modelImage,
                                           const std::u16string& workDirectory,
                                           const std::u16string& slicerLibraryPath,
                                           const std::u16string& thirdPath,
                                           SupportProgressCallback progress);

    /// How SliceInMemory ended.
    enum class SliceRoute { kSliced, kFailed, kNoMemoryEntry };

    /// Loads layerslicer and, when it offers fnLayerslicerMemory, slices the
    /// model image in memory into the slice records, exactly as GetSliceInfo
    /// reads them from the files; the generator's callback hears the slicing
    /// as there. kNoMemoryEntry when the library lacks the call, kFailed
    /// when it is refused or cannot be loaded, the image is shorter than its
    /// facet count, or the run was stopped.
    SliceRoute SliceInMemory(const std::vector<std::uint8_t>& modelImage,
                             const std::u16string& slicerLibraryPath);

    /// Loads layerslicer, slices stlPath, unloads it and reads the three
    /// layer files into the slice records (files that do not read leave
    /// their record empty). The generator's callback hears the slicing (5 to
    /// 19 percent, when the slicer offers fnLayerslicerProgress) and after
    /// each file read (19), and may stop the run there. False when the
    /// library is refused, cannot be loaded, lacks fnLayerslicer, or the run
    /// was stopped.
    bool GetSliceInfo(const std::u16string& stlPath, const std::u16string& slicerLibraryPath,
                      PlaneMinima minima);

    /// The search over the slice records, with contact radius r (mm). Fills
    /// result (one record per point, in creation order) and _items2 (one
    /// kind-2 record per point) only when it runs to its end; a cancel
    /// leaves both as they were.
    void FindNecessarySupportPointsNew(double r, std::vector<PointRecord>& result);

    // ---- Layer regions and overlaps ----
    void ReadLayerRegions(ClipperLib::Paths& outers, std::vector<ClipperLib::Paths>& groups,
                          int layer) const;
    void MergeLayerRegions(ClipperLib::Paths& outers, std::vector<ClipperLib::Paths>& groups) const;
    std::vector<ClipperLib::Paths> AssignHoles(ClipperLib::Paths& outers,
                                               const std::vector<ClipperLib::Paths>& groups) const;
    double RegionNetArea(int j) const;
    /// For each region (outers[j] with holes[j]), the regions below that it
    /// overlaps, in their order.
    static std::vector<std::vector<int>> FindOverlaps(
        const ClipperLib::Paths& belowOuters, const std::vector<ClipperLib::Paths>& belowHoles,
        const ClipperLib::Paths& outers, const std::vector<ClipperLib::Paths>& holes);
    /// A layer's regions and the regions of the layer below each overlaps.
    struct PreparedLayer {
        ClipperLib::Paths outers;
        std::vector<ClipperLib::Paths> holes;
        std::vector<std::vector<int>> overlaps;
    };
    /// Layers first to last - 1 prepared in parallel into out from index 1
    /// on; out[0] is the layer below the first, the one the walk holds
    /// (prevOuters, prevHoles), without overlaps. alongside, when given,
    /// runs on one of the threads meanwhile; what it throws is thrown here
    /// once the layers are made. made, when given, is called with each
    /// index from 1 on, on any of the threads, once its layer is whole; it
    /// must not throw.
    void PrepareLayers(int first, int last, std::vector<PreparedLayer>& out,
                       const std::function<void()>& alongside = {},
                       const std::function<void(std::size_t)>& made = {}) const;
    ClipperLib::Paths PreviousRegionPaths(const std::vector<int>& indices) const;

    // ---- Unsupported parts and coverage hexagons ----
    ClipperLib::Path CoverageHexagon(const ClipperLib::IntPoint& p, const RHVector3& d,
                                     bool small) const;
    std::vector<int> HexagonsTouching(int j) const;
    /// The same among the hexagons from index first on.
    std::vector<int> HexagonsTouching(int j, std::size_t first) const;
    /// The same with the region's outer contour given.
    std::vector<int> HexagonsTouching(const ContourProximity& outer, std::size_t first) const;
    /// Carries the hexagons' points on (CarryHexagons) and gives their union.
    ClipperLib::Paths CoverageOfHexagons(const std::vector<int>& hexagons);
    /// Each hexagon's point goes on to the next layer once, with its hexagon.
    void CarryHexagons(const std::vector<int>& hexagons);
    ClipperLib::Paths UnionOfHexagons(const std::vector<int>& hexagons) const;
    /// The same of the hexagons themselves.
    ClipperLib::Paths UnionOfHexagonPaths(ClipperLib::Paths hexagons) const;
    /// What of region j neither the regions below it overlaps nor the
    /// hexagons cover.
    SplitPaths UnsupportedGeometry(int j, const std::vector<int>& hexagons) const;
    /// The same of a region (outer, holes) over the regions below of the
    /// indices overlaps, with the hexagons themselves.
    SplitPaths UnsupportedGeometry(const ClipperLib::Path& outer, const ClipperLib::Paths& holes,
                                   const ClipperLib::Paths& belowOuters,
                                   const std::vector<ClipperLib::Paths>& belowHoles,
                                   const std::vector<int>& overlaps,
                                   const ClipperLib::Paths& hexagons) const;
    void UnsupportedPart(int j, std::vector<int>& hexagons, SplitPaths& result);
    /// A region's hexagons and unsupported part made ahead of the walk, from
    /// the first hexagonsBefore hexagons.
    struct RegionAhead {
        bool ready = false;
        std::size_t hexagonsBefore = 0;
        std::vector<int> hexagons;
        SplitPaths part;
    };
    /// UnsupportedPart from what was made ahead (ready).
    void UnsupportedPart(int j, RegionAhead& ahead, std::vector<int>& hexagons, SplitPaths& result);
    /// Paths ordered point by point, x before y.
    struct PathLess {
        bool operator()(const ClipperLib::Path& a, const ClipperLib::Path& b) const {
            return std::lexicographical_compare(
                a.begin(), a.end(), b.begin(), b.end(),
                [](const ClipperLib::IntPoint& p, const ClipperLib::IntPoint& q) {
                    return p.X < q.X || (p.X == q.X && p.Y < q.Y);
                });
        }
    };
    using HexagonTests = std::map<ClipperLib::Path, std::vector<char>, PathLess>;
    /// The RegionAhead entries of a plan by layer and region, and what the
    /// team needs to make their parts.
    struct PlannedParts;
    /// The walk's look ahead over the layers from first on, as though no
    /// point were added on the way: the hexagons each layer would get from
    /// the one below and the RegionAhead of each region that stands on the
    /// layer below. A layer's entries hold while the walk brings exactly
    /// those hexagons to it.
    struct WalkPlan {
        int first = 0;
        /// The walk's points and hexagons when the plan was made.
        ClipperLib::Path points;
        ClipperLib::Paths hexagons;
        /// By layer: the indices of the hexagons it gets, in order.
        std::vector<std::vector<int>> carried;
        /// The layers' entries (TakePlannedRegions), their parts made by
        /// work on the team beside the walk.
        std::shared_ptr<PlannedParts> parts;
        std::shared_ptr<BackgroundWork> work;
        /// By prepared layer, the hexagon tests made for its regions (1
        /// meets, 0 apart, 2 the test failed), kept from plan to plan.
        std::vector<HexagonTests> tested;
    };
    /// Plans up to count layers from first, the walk's own layer, with the
    /// prepared layers from preparedFrom on (the layer below first among
    /// them) and the grids of their outer contours; both must outlive the
    /// team. The hexagon tests are made on team (on this thread without
    /// one), the parts on it beside the walk. The plan ends before a layer
    /// whose hexagon tests fail: the walk meets the failure there itself.
    void PlanWalk(int first, int count, const std::vector<PreparedLayer>& prepared,
                  int preparedFrom, WalkPlan& plan, const ContourGrids& grids,
                  WorkTeam* team = nullptr) const;
    /// The plan's entries for its layer m, their parts made (here for those
    /// not begun); none past the plan's end.
    static std::vector<RegionAhead> TakePlannedRegions(WalkPlan& plan, std::size_t m);
    /// Whether the plan covers layer k and the walk holds the hexagons it
    /// foresaw there.
    bool PlanHolds(const WalkPlan& plan, int k) const;
    ClipperLib::Path BoundaryCandidates(const ClipperLib::Path& part) const;
    std::vector<double> CandidateScores(const ClipperLib::Path& candidates,
                                        const std::vector<int>& hexagons) const;
    void PlaceOverhangPoint(const ClipperLib::IntPoint& c, const RHVector3& d, int j,
                            const ClipperLib::Path& part, bool small,
                            std::deque<ClipperLib::Path>& queue, std::vector<int>& hexagons,
                            ClipperLib::Paths& holes);

    // ---- Region sampling ----
    ClipperLib::Path SampleRegions(const ClipperLib::Paths& outers,
                                   const std::vector<ClipperLib::Paths>& groups, double z,
                                   double r);
    void SampleRegionWithHoles(const ClipperLib::Path& outer, const ClipperLib::Paths& holes,
                               double z, ClipperLib::Path& candidates, double r) const;
    /// With narrowPointsOnly, a region too narrow for its inset always gets
    /// a point: its edge walk ends only where it added one.
    void SampleRegionWithHoles(const ClipperLib::Path& outer, const ClipperLib::Paths& holes,
                               double z, ClipperLib::Path& candidates, double r,
                               bool narrowPointsOnly) const;
    void SampleRegion(const ClipperLib::Path& outer, double z, ClipperLib::Path& candidates,
                      double r) const;
    void SampleContour(const ClipperLib::Path& path, double z, ClipperLib::Path& candidates) const;
    void AddCandidate(double x, double y, ClipperLib::Path& candidates) const;
    void AcceptCandidates(const ClipperLib::Path& outer, const ClipperLib::Path& candidates,
                          double z, ClipperLib::Path& accepted, double r);
    /// Samples island j; an island that gets no point (too narrow, too low,
    /// or crowded by the points of its neighbours) joins pointlessIslands.
    void SupportIsland(int j, double z, double r);
    /// The check after the walk: every island the walk left without a point
    /// gets points of its own (into islandPoints), sampled so that even a
    /// narrow or low one gets at least one and only its own points crowd it.
    /// They stay out of the walk, which holds every point it finds as
    /// before.
    void SupportPointlessIslands(double r);
    void SupportPart(const ClipperLib::Path& part, const ClipperLib::Paths& holes, int j, double z,
                     double r);

    // ---- Contact on the mesh ----
    RHVector3 ContactOnMesh(const ClipperLib::IntPoint& c, bool small, int k, int j, double r,
                            double z);
    bool FindFlatFacet(const ClipperLib::IntPoint& c, double z, int& facet) const;
    int FindEdgeFacet(const ClipperLib::IntPoint& c, int k) const;
    RHVector3 MoveTowardFacet(const ClipperLib::IntPoint& c, double zc, int facet, double r) const;
    RHVector3 AddMeshPoint(const RHVector3& q, bool small, int facet, double r, int j);
    /// Indexes the flat downward facets by height for FindFlatFacet; the
    /// search does it at its start.
    void IndexFlatFacets();

    // ---- State ----

    /// The per-call callback of the run; a no-op unless the run gets one.
    SupportProgressCallback callProgress = NoProgress;
    /// Called once the model is sliced, before the point search: work that
    /// may run beside the search starts here rather than beside the slicer.
    std::function<void()> sliced;

    PolygonLayers polygonLayers;
    SliceMesh sliceMesh;
    SegmentLayers segmentLayers;
    std::vector<int>
        thresholds;  ///< hexagon radius, contour spacing, lattice spacing, small-region shrink
    IntPointSet layerPointSet;

    const int minPartArea = 10000000;
    const double minPartRatio = 0.3;
    const double layerThickness = 0.1;
    const double smallRegionArea = 546000000.0;

    // Working state of one search.
    std::vector<SupportPoint> foundPoints;
    ClipperLib::Paths prevOuters;
    std::vector<ClipperLib::Paths> prevHoles;
    std::vector<bool> prevSmallFlags;
    ClipperLib::Path prevPoints;
    ClipperLib::Paths prevHexagons;
    ClipperLib::Paths curOuters;
    std::vector<ClipperLib::Paths> curHoles;
    std::vector<std::vector<int>> curOverlaps;
    std::vector<bool> curSmallFlags;
    ClipperLib::Paths layerHexagons;

    /// An island, a region over nothing of the layer below, that the walk's
    /// sampling left without a point.
    struct PointlessIsland {
        ClipperLib::Path outer;
        ClipperLib::Paths holes;
        double z = 0;
    };
    std::vector<PointlessIsland> pointlessIslands;
    /// The points SupportPointlessIslands made; the result lists them first.
    std::vector<SupportPoint> islandPoints;

  private:
    /// The points SupportPointlessIslands gives one island.
    std::vector<SupportPoint> IslandPoints(const PointlessIsland& island, double r) const;
    /// The regions of the first layer, f, as the walk holds the layer below.
    void FirstLayerRegions(int f);
    /// Its points, islands and hexagons, from the regions alone.
    void SampleFirstLayer(int f, double z0, double r);
    void TreatRegion(int j, int k, double z, double r, RegionAhead* ahead = nullptr);
    /// The walk from the first layer, f, over the layers up to n - 1; false
    /// when it was cancelled.
    bool Walk(int f, int n, double z0, double r);
    int Threshold(int i) const;
    std::vector<int> FlatFacetsAt(double height) const;

    std::map<double, std::vector<int>> flatFacetsByHeight_;
    // On a team, the grids of the prepared layers' outer contours and the
    // walk's layer among them, for HexagonsTouching.
    const ContourGrids* layerGrids_ = nullptr;
    std::size_t gridLayer_ = 0;

    // The last unions of hexagons made, by their hexagons.
    struct CoverageEntry {
        ClipperLib::Paths hexagons;
        ClipperLib::Paths coverage;
    };
    static constexpr std::size_t kCoverageCacheSize = 8;
    mutable std::mutex coverageMutex_;
    mutable std::vector<CoverageEntry> coverageCache_;
    mutable std::size_t coverageNext_ = 0;
};

/// Ordering by signed area, largest first; equal areas keep their order.
void SortPathsByArea(ClipperLib::Paths& paths);
/// The outer contour followed by its holes.
ClipperLib::Paths RegionPaths(const ClipperLib::Path& outer, const ClipperLib::Paths& holes);
/// Keeps the holes that meet the part (even-odd intersection).
void KeepTouchingHoles(const ClipperLib::Path& part, ClipperLib::Paths& holes);

}  // namespace JovSupport
