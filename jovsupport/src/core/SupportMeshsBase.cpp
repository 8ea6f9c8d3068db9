#include "core/SupportMeshsBase.h"

namespace JovSupport {

void NoProgress(float, char*) {}

SupportMeshsBase::~SupportMeshsBase() {
    Symbols.clear();
    modelImage.clear();
    model.Clear();
    _items2.clear();
    meshImages.clear();
    meshImageRecords.clear();
    retiredImages.clear();
}

void SupportMeshsBase::ReportProgress(float percent, char* cancel) const {
    if (progress) progress(percent, cancel);
}

int SupportMeshsBase::AddSupportDataWOMesh(const Vector3f& position, const Vector3f& scale,
                                           const Vector3f& rotation, int type,
                                           const RHVector3& direction, const Matrix4& orientation,
                                           const Matrix4& baseMatrix, const Matrix4& workMatrix,
                                           const double box[6], const double values[4],
                                           const Matrix4& finalTransform) {
    auto record = std::make_shared<SupportData>();
    record->position = position;
    record->scale = scale;
    record->rotation = rotation;
    record->type = type;
    record->direction = direction;
    record->orientMatrix = orientation;
    record->rotMatrix = baseMatrix;
    record->workMatrix = workMatrix;
    record->boundingBox.SetCorners({box[0], box[1], box[2]}, {box[3], box[4], box[5]});
    for (int i = 0; i < 4; ++i) record->values[i] = values[i];
    record->transMatrix = finalTransform;
    _items2.push_back(record);
    if (type >= 15) GenMesh(_items2.back());
    return 0;
}

int SupportMeshsBase::AddSupportDataWOMesh(int type, const double values[4],
                                           const float* finalTransform) {
    auto record = std::make_shared<SupportData>();
    record->type = type;
    for (int i = 0; i < 4; ++i) record->values[i] = values[i];
    record->transMatrix = Matrix4::FromArray(finalTransform);
    _items2.push_back(record);
    if (type > 14) GenMesh(_items2.back());
    return 0;
}

}  // namespace JovSupport
