#pragma once
// The support base under the feet of a cylinder run: per cluster of feet a
// honeycomb of cells, cuboid links between the feet and up to four
// easy-release tabs. A temporary generator that the run constructs, fills,
// lets build and destroys; it only ever appends records.
#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/Planar2D.h"
#include "base/TabRecords.h"
#include "core/Cell.h"
#include "core/SupportMeshsBase.h"
#include "templates/SupportTemplates.h"

namespace JovSupport {

class SupportMeshsCylinder;

/// One grid row: its cell centres left to right and their column codes (2j in
/// even rows, 2j + 1 in odd rows).
struct BedCellPtsInfo {
    std::vector<RHVector3> centres;
    int row = 0;
    std::vector<int> columns;
    bool flag = false;
};

/// A link between two support feet (z 0).
struct BedLink {
    RHVector3 start, end;
    double midX = 0.0, midY = 0.0;
    double reserved = 0.0;
    bool skip = false;
};

/// The tab tip that survives the plate and blocking tests for one angle.
struct TabTip {
    double angle = 0.0;
    RHVector3 tip;
};

class SupportMeshsBed : public SupportMeshsBase {
  public:
    /// Record kinds of the base.
    static constexpr int kCellKind = 15;
    static constexpr int kCuboidKind = 16;
    static constexpr int kFootKind = 17;
    static constexpr int kTabKind = 18;
    /// A grid beyond this many cells (a box of about 2.7 by 2.4 m) gets no base.
    static constexpr long long kMaxGridCells = 1000000;

    SupportMeshsBed(float plateWidth, float plateDepth, float newBaseZScale,
                    bool enableEasyReleaseTab);
    ~SupportMeshsBed() override;

    void Generate() override {}
    /// Copies the template of the record's kind: 15 by cellType (entries 6 to
    /// 9), 16 entry 10, 18 entry 11; other kinds are left unchanged.
    void GenMesh(const SupportDataPtr& record) override;

    /// The base step of a cylinder run: builds a base under the run's records
    /// and model box, drops the run's feet (kind 17) and appends the base.
    static void GenerateBed(SupportMeshsCylinder& cylinder);

    /// The driver: every record of the base into _items2.
    void BuildBed();

    // Steps of BuildBed, in order (public for the tests).
    void setSupIntoClusters();
    /// Cell type pitches and the grid over modelBox; false (and logged) when
    /// the box is not finite or the grid would exceed kMaxGridCells.
    bool LayOutGrid();
    void BuildCellRows();
    void BuildLinks();
    void AddCuboidCells();
    void SelectBaseCells();
    /// Appends cell when one of its six neighbours is touched.
    void AddGapCell(const Cell& cell, const std::vector<Cell>& touched);
    void FillNotchCells();
    void AddBaseCells();
    void FindTabSites();
    std::vector<int> GetNeighbourFlags(const Cell& cell) const;
    TabPosResources ChooseTabDirection(const std::vector<int>& flags, const Cell& cell,
                                       bool smallBase) const;
    Triple<double, int, double> CountCellsBehind(double key, const Cell& site) const;
    std::vector<TabTip> PlaceTabTips(const Cell& site, const std::vector<double>& angles) const;
    bool TabEndCrossesCells(const RHVector3& centre, const RHVector3& tip) const;
    bool TabBlockedByCells(const Cell& site, double angle) const;
    void CreateEasyReleaseTabs();
    void SearchTabSet(CandidateScore& candidate, const std::vector<TabDesign>& designs) const;
    /// Sorts by column, renumbers the ids and returns the middle index.
    static int PickMedianDesign(std::vector<TabDesign>& designs);
    void ApplyTabDesigns(const std::vector<TabDesign>& tabs);
    void CreateTabCell(Cell cell, double angle, unsigned tabNumber);

    /// Angle in degrees of a direction key (1.0 ... 6.5); unknown keys give 0.
    double AngleOfKey(double key) const;
    /// Index of the median choice among n equally good records (n >= 1).
    static std::size_t MedianChoice(std::size_t n);
    /// Name of a base cell record: "xCell [column] [row]".
    static std::string CellRecordName(const Cell& cell);

    /// The built-in templates, shared by every generator.
    const SupportTemplates& templates = SharedSupportTemplates();
    bool enableEasyReleaseTab = false;  ///< only logged
    std::vector<BedLink> links;
    std::vector<Cell> cells;  ///< x the column code, y the row, mark the marked flag
    std::vector<BedCellPtsInfo> rows;
    std::vector<Vector2> supPoints;
    std::vector<std::vector<Vector2>> clusters;
    std::vector<Vector2> cluster;
    std::vector<TabPosResources> tabSites;
    int rowCount = 0;
    int columnCount = 0;
    double originX = 0.0;
    double originY = 0.0;
    double baseZ = 0.0;
    int clusterRadius = 0;
    /// Base percentage of the tab reports of the lower levels (the progress
    /// callback of the base class already carries the name `progress`).
    int progressBase = 0;
    int cellType = 1;
    int vNumOfTabDesign = 1;
    float cellWidth = 3.47f;
    float cellHeight = 4.0f;
    float overlapX = 0.7f;
    float overlapY = 1.6f;
    std::vector<SupportDataPtr> inputRecords;
    /// min x, min y, min z, max x, max y, max z.
    std::array<double, 6> modelBox{-1.0, -1.0, -1.0, -1.0, -1.0, -1.0};
    float newBaseZScale = 1.2f;
    bool tabsEnabled = true;
    std::array<std::pair<double, double>, 12> angleTable;
    std::unordered_map<double, double> angleMap;

  private:
    struct Bounds {
        int minRow = 0, maxRow = -1, minColumn = 0, maxColumn = -1;
    };
    /// Row and column lookups over `cells`: a hash index while the tab steps
    /// run (cells do not change then), a linear pass otherwise.
    bool HasCell(int row, int column) const;
    const Cell* FindCell(int row, int column) const;
    bool RowColumnRange(int row, int& minColumn, int& maxColumn) const;
    Bounds CellBounds() const;
    void IndexCells();
    void DropCellIndex();
    float ColumnPitch() const;
    float RowPitch() const;

    std::unordered_map<std::int64_t, std::size_t> cellIndex_;
    std::unordered_map<int, std::pair<int, int>> rowRanges_;
    Bounds bounds_;
    bool indexed_ = false;
};

}  // namespace JovSupport
