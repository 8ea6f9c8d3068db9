#pragma once
// The support base under the records of a cylinder run: a temporary generator
// that the run constructs, fills, lets build and destroys.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "core/BoundingBox.h"
#include "core/SupportMeshsBase.h"
#include "templates/SupportTemplates.h"

namespace JovSupport {

class SupportMeshsCylinder;

class SupportMeshsBed : public SupportMeshsBase {
  public:
    SupportMeshsBed(float plateWidth, float plateDepth, float newBaseZScale,
                    bool enableEasyReleaseTab);
    ~SupportMeshsBed() override;

    void Generate() override {}
    /// Copies the template of the record's kind (15 by baseType, 16, 18).
    void GenMesh(const SupportDataPtr& record) override;

    /// Builds the base under inputRecords within bedBox into this _items2.
    void BuildBed();
    /// Chooses and builds the easy-release tabs; reports from 90 upward.
    void CreateEasyReleaseTabs();

    /// The base step of a cylinder run: builds a base under the run's records,
    /// drops the base anchors and appends the base's records.
    static void GenerateBed(SupportMeshsCylinder& cylinder);

    /// Angle in degrees of a direction code; unknown codes read as 0.
    double DirectionAngle(double code) const;

    SupportTemplates templates;
    bool enableEasyReleaseTab = false;
    int baseType = 1;
    std::vector<SupportDataPtr> inputRecords;
    BoundingBox bedBox;
    float newBaseZScale = 1.2f;
    bool tabSwitch = true;
    std::unordered_map<double, double> directionAngles;
};

}  // namespace JovSupport
