#pragma once
// A support element of a model: its owner's id, the id of the run that made
// it, the user's hide flag, the support library's record and the kind that
// chooses its colours. Its box lies in the owner's untranslated frame so
// that it merges into the owner's total box.
#include <QList>
#include <QString>

#include "Controller/Model/ModelObject.h"
#include "Controller/Support/SupportData.h"

class SupportObject : public ModelObject {
    Q_OBJECT
  public:
    SupportObject(ModelDrawImplementor* implementor, const QString& modelId);

    QString GetModelId() const { return modelId_; }
    QString GetMappingId() const { return mappingId_; }
    void SetMappingId(const QString& id) { mappingId_ = id; }
    bool IsHidden() const { return hidden_; }
    void SetHidden(bool hidden) { hidden_ = hidden; }
    bool IsValid() const { return valid_; }
    void SetValid(bool valid) { valid_ = valid; }
    Support_VXS GetSupportInfo() const { return record_; }
    void SetSupportInfo(const Support_VXS& record) { record_ = record; }
    int GetSupportType() const { return supportType_; }
    /// Recolours for type, then stores it.
    void SetSupportType(int type);
    /// The palette colours of a support kind; kinds outside 1..5 keep the
    /// colours. The valid flag chooses between the two tree rows.
    void ApplyTypeColors(int type);
    /// The tree colours of a support that is not valid (palette 15).
    void ShowInvalidColor();
    /// Writes the model matrix into the record's transform, row after row.
    void SyncRecordMatrix();

    void UpdateBoundingBox() override;
    void SetClipHeight(double z) override;

    /// For a tree trunk, the ids of the branches attached to it; support
    /// editing reads and changes it directly.
    QList<QString> branchIds;

  private:
    QString modelId_;
    QString mappingId_;
    bool hidden_ = false;
    Support_VXS record_;
    int supportType_ = 0;
    bool valid_ = true;
};

/// The box of the object's support mesh under matrix less the owner's world
/// origin; empty without owner or mesh.
BoundingBox SupportMeshBox(const ModelObject& object, const QString& modelId);
/// The owner model of a support or symbol, through its support data.
ModelObject* SupportOwner(const QString& modelId);
/// The row-major copy of matrix.
void MatrixToRecord(const QMatrix4x4& matrix, float* transform);
