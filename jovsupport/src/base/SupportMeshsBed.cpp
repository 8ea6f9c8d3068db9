#include "base/SupportMeshsBed.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "core/DebugLog.h"
#include "core/Stopwatch.h"
#include "core/SupportMeshsCylinder.h"

namespace JovSupport {

namespace {

// Hexagonal cells of circumradius 2.0, corners on the y axis: they touch
// across the flats in x and interlock row by row in y.
constexpr double kCellPitchX = 3.4641016151377544;  // 2 * 2 * cos 30
constexpr double kCellPitchY = 3.0;
constexpr int kMaxCellsPerAxis = 2000;

SupportDataPtr PlacedRecord(int type, const std::string& name, double x, double y, float zScale,
                            float rotationZ) {
    auto r = std::make_shared<SupportData>();
    r->type = type;
    r->name = name;
    r->position = Vector3f(static_cast<float>(x), static_cast<float>(y), 0.0f);
    r->scale = Vector3f(1.0f, 1.0f, zScale);
    r->rotation = Vector3f(0.0f, 0.0f, rotationZ);
    r->UpdateTransform();
    return r;
}

int AxisCells(double extent, double pitch) {
    const double n = std::floor(extent / pitch) + 1.0;
    if (!(n >= 1.0)) return 1;
    return n > kMaxCellsPerAxis ? kMaxCellsPerAxis : static_cast<int>(n);
}

}  // namespace

SupportMeshsBed::SupportMeshsBed(float plateWidth_, float plateDepth_, float newBaseZScale_,
                                 bool enableEasyReleaseTab_) {
    LoadSupportTemplates(templates);
    editMode = 8;
    plateWidth = plateWidth_;
    plateDepth = plateDepth_;
    newBaseZScale = newBaseZScale_;
    enableEasyReleaseTab = enableEasyReleaseTab_;
    const double codes[12][2] = {{1.0, 30},  {1.5, 60},  {2.0, 90},  {2.5, 120},
                                 {3.0, 150}, {3.5, 180}, {4.0, 210}, {4.5, 240},
                                 {5.0, 270}, {5.5, 300}, {6.0, 330}, {6.5, 0}};
    for (const auto& c : codes) directionAngles.emplace(c[0], c[1]);
}

SupportMeshsBed::~SupportMeshsBed() {
    directionAngles.clear();
    inputRecords.clear();
}

double SupportMeshsBed::DirectionAngle(double code) const {
    const auto found = directionAngles.find(code);
    return found == directionAngles.end() ? 0.0 : found->second;
}

void SupportMeshsBed::GenMesh(const SupportDataPtr& record) {
    if (!record) return;
    TopoModel* source = nullptr;
    if (record->type == 15) {
        if (baseType == 1) source = &templates.hexRingThin;
        if (baseType == 2) source = &templates.hexRingThick;
        if (baseType == 3) source = &templates.hexCellClosed;
        if (baseType == 4) source = &templates.spareTemplate;
    } else if (record->type == 16) {
        source = &templates.post;
    } else if (record->type == 18) {
        source = &templates.tab;
    }
    if (source) record->mesh.CopyFrom(*source);
}

void SupportMeshsBed::BuildBed() {
    status = 1;
    if (bedBox.IsSet()) {
        const double x0 = bedBox.minPoint.x, y0 = bedBox.minPoint.y;
        const int cols = AxisCells(bedBox.maxPoint.x - x0, kCellPitchX);
        const int rows = AxisCells(bedBox.maxPoint.y - y0, kCellPitchY);
        for (int iy = 0; iy < rows; ++iy) {
            const double offset = (iy % 2) ? kCellPitchX * 0.5 : 0.0;
            for (int ix = 0; ix < cols; ++ix) {
                char name[64];
                std::snprintf(name, sizeof name, "xCell [%d, %d]", ix, iy);
                _items2.push_back(PlacedRecord(15, name, x0 + offset + ix * kCellPitchX,
                                               y0 + iy * kCellPitchY, newBaseZScale, 0.0f));
            }
        }
    }
    // A post carries every support foot that stands on the base.
    for (const SupportDataPtr& r : inputRecords) {
        if (!r || r->type != 17) continue;
        _items2.push_back(PlacedRecord(16, "[Cuboid Cell]", static_cast<double>(r->position.x),
                                       static_cast<double>(r->position.y), newBaseZScale, 0.0f));
    }
    if (tabSwitch) CreateEasyReleaseTabs();
    status = 2;
}

void SupportMeshsBed::CreateEasyReleaseTabs() {
    if (!bedBox.IsSet()) return;
    const double cx = (bedBox.minPoint.x + bedBox.maxPoint.x) * 0.5;
    const double cy = (bedBox.minPoint.y + bedBox.maxPoint.y) * 0.5;
    // One tab in the middle of each side of the base, its point outward.
    const struct {
        double x, y, code;
    } sides[4] = {{cx, bedBox.minPoint.y, 6.5},
                  {bedBox.maxPoint.x, cy, 2.0},
                  {cx, bedBox.maxPoint.y, 3.5},
                  {bedBox.minPoint.x, cy, 5.0}};
    for (int i = 0; i < 4; ++i) {
        char cancel = 0;
        ReportProgress(static_cast<float>(90.0 + 2.5 * i), &cancel);
        if (cancel == 1) return;
        _items2.push_back(PlacedRecord(18, "[Tab Cell]", sides[i].x, sides[i].y, newBaseZScale,
                                       static_cast<float>(DirectionAngle(sides[i].code))));
    }
}

void SupportMeshsBed::GenerateBed(SupportMeshsCylinder& cylinder) {
    SupportMeshsBed bed(cylinder.plateWidth, cylinder.plateDepth, cylinder.newBaseZScale,
                        cylinder.enableEasyReleaseTab != 0);
    bed.progress = cylinder.progress;
    DebugLog("JovSupport::SupportMeshsBed::GenerateBed[IN]");
    DebugLog("JovSupport::SupportMeshsBed::GenerateBed===> newBaseZScale: %f",
             static_cast<double>(bed.newBaseZScale));
    DebugLog("JovSupport::SupportMeshsBed::GenerateBed===> enableEasyReleaseTab: %s",
             bed.enableEasyReleaseTab ? "true" : "false");
    Stopwatch watch;
    watch.Start();
    bed.inputRecords = cylinder._items2;
    bed.bedBox.SetCorners(cylinder.modelBox.minPoint, cylinder.modelBox.maxPoint);
    bed.BuildBed();
    DebugLog("JovSupport::SupportMeshsBed::GenerateBed===> Total SupportData (_items2.size()): %d",
             static_cast<int>(bed._items2.size()));
    DebugLog("JovSupport::SupportMeshsBed::GenerateBed===> GenerateBed() time: %ld (ms)",
             static_cast<long>(watch.Stop()));
    DebugLog("JovSupport::SupportMeshsBed::GenerateBed[OUT]");
    cylinder.removeBaseAnchors();
    cylinder._items2.insert(cylinder._items2.end(), bed._items2.begin(), bed._items2.end());
}

}  // namespace JovSupport
