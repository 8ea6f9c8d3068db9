#pragma once
// The cylinder-support generator (edit modes 1, 2, 7 and 8): routes every
// support point through the cube grid and builds needles, heads, bodies,
// branches, legs, inner supports, tails, brim and, when wanted, the base.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/BoundingBox.h"
#include "core/CubeMatrix.h"
#include "core/SupportMeshsBase.h"
#include "templates/SupportTemplates.h"

namespace JovSupport {

class SupportMeshsCylinder : public SupportMeshsBase {
  public:
    SupportMeshsCylinder(int editMode, std::uint8_t innerSupport, float newBaseZScale,
                         std::uint8_t enableEasyReleaseTab, int baseType, int haveBrim,
                         float plateWidth, float plateDepth);
    ~SupportMeshsCylinder() override;

    void Generate() override { Generate2(); }
    void GenMesh(const SupportDataPtr& record) override;

    /// One run: measure the transformed model, build the grid, construct the
    /// supports and hand them to the base when one is wanted.
    void Generate2();

    /// Builds the grid of the current model and trans aside, ahead of
    /// Generate2, which takes it while model and trans are unchanged. A
    /// failure leaves nothing aside: Generate2 then builds the grid itself.
    void PrepareGrid() noexcept;
    /// Forgets a grid built aside (the model or trans is about to change).
    void DropPreparedGrid() noexcept { prepared_.reset(); }

    /// Grid set-up, in the order Generate2 calls them. BuildWorldMesh keeps
    /// the world triangles for the construction that follows.
    void BuildWorldMesh();
    void BuildCubeSpace();
    void CentreCubes();
    void ReserveConeSymbols();
    void MarkReachableCubes();

    /// The support construction over Symbols (construction/); appends the
    /// records to _items2.
    void genSupFromList(std::vector<SupportSymbolPtr>& coneSymbols);

    /// Drops the base anchors (kind 17) from _items2, keeping the order.
    void removeBaseAnchors();

    /// The model's triangles in world coordinates (WorldTriangles of model
    /// and trans): those BuildWorldMesh kept when model and trans are still
    /// the same size and matrix, else made anew. The kept ones are handed
    /// over once.
    TriangleBlock TakeWorldTriangles();

    // Settings, fixed at construction.
    std::uint8_t innerSupport = 0;
    float newBaseZScale = 0.0f;  ///< 0 or less: no base
    std::uint8_t enableEasyReleaseTab = 0;
    int baseType = 0;
    int haveBrim = 0;
    double rodRadiusUnit = 2.0 / 15.0;
    float routeCubeSize = 2.0f;
    int sphereStacks = 12;
    int sphereSlices = 12;
    int cylinderSegments = 12;

    /// The built-in templates, shared by every generator.
    const SupportTemplates& templates = SharedSupportTemplates();

    // Grid of the current run.
    CubeMatrix cubeSpaceforNewsup;
    std::vector<RHVector3> worldVertices;
    std::vector<RHVector3> worldNormals;
    BoundingBox modelBox;
    /// Cone symbols, owned by the generator (distinct from Symbols).
    std::vector<SupportSymbolPtr> symbols;
    /// Points of the last construction that no support could hold (they
    /// left Symbols).
    int unsupportedPoints = 0;

  private:
    /// What the grid set-up makes of model and trans alone.
    struct Grid {
        CubeMatrix cubes;
        std::vector<RHVector3> vertices;
        std::vector<RHVector3> normals;
        BoundingBox box;
        BoundingBox modelBounds;
        TriangleBlock triangles;
        Matrix4 trans;
    };
    /// The model's box in world coordinates, the cube space and its centres.
    void BuildGrid();
    Grid TakeGrid();
    void PutGrid(Grid&& grid);

    TriangleBlock worldTriangles_;
    Matrix4 worldTrans_;
    std::unique_ptr<Grid> prepared_;
};

}  // namespace JovSupport
