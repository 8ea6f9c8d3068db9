#pragma once
// A support point symbol of a model (and, as TreeObject, of a tree): its
// owner's id, the runs that used it, the user's hide flag, its kind, the
// support library's record and the direction it was made with.
#include <QList>
#include <QString>
#include <QVector3D>

#include "Controller/Model/ModelObject.h"
#include "Controller/Support/SupportData.h"

class SymbolObject : public ModelObject {
    Q_OBJECT
  public:
    SymbolObject(ModelDrawImplementor* implementor, const QString& modelId);

    QString GetModelId() const { return modelId_; }
    /// Appends id unless it is listed.
    void AddMappingId(const QString& id);
    bool HasMappingId(const QString& id) const { return mappingIds_.contains(id); }
    int MappingIdCount() const { return mappingIds_.size(); }
    /// Removes the first entry equal to id, if any, and logs what is left.
    void RemoveMappingID(const QString& id);
    QList<QString> GetMappingIds() const { return mappingIds_; }

    bool IsHidden() const { return hidden_; }
    void SetHidden(bool hidden) { hidden_ = hidden; }
    Support_VXS GetSymbolInfo() const { return record_; }
    void SetSymbolInfo(const Support_VXS& record) { record_ = record; }
    int GetSymbolType() const { return symbolType_; }
    /// Recolours for type, then stores it.
    void SetSymbolType(int type);
    void ApplyTypeColors(int type);
    QVector3D GetDirection() const { return direction_; }
    void SetDirection(const QVector3D& direction) { direction_ = direction; }
    /// Writes the model matrix into the record's transform, row after row.
    void SyncRecordMatrix();

    void UpdateBoundingBox() override;
    void SetClipHeight(double z) override;

  private:
    QString modelId_;
    QList<QString> mappingIds_;
    bool hidden_ = false;
    int symbolType_ = 0;
    Support_VXS record_;
    QVector3D direction_;
};

/// The symbol of a tree support point, with the ids of its linked branch
/// symbols and its branch point.
class TreeObject : public SymbolObject {
    Q_OBJECT
  public:
    TreeObject(ModelDrawImplementor* implementor, const QString& modelId);

    QList<QString> GetBranchIds() const { return branchIds_; }
    /// Appends id; duplicates are kept.
    void AddBranchId(const QString& id) { branchIds_.append(id); }
    QVector3D GetBranchPoint() const { return branchPoint_; }
    void SetBranchPoint(const QVector3D& point) { branchPoint_ = point; }

  private:
    QList<QString> branchIds_;
    QVector3D branchPoint_;
};
