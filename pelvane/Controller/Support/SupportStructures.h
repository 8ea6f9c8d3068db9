#pragma once
// The four support structures: user supports (support-point symbols), cones,
// tree trunks and tree branches. They differ in how they make their objects
// at a picked point or from a stored record, and in how trunks are selected
// and branches linked to their trunks (each trunk keeps the ids of the
// branches that end on it). GUI thread only.
#include <QVector>

#include "Controller/Support/SupportStrucutreBase.h"

/// User supports: a picked point gives a support-point symbol; generated and
/// loaded user supports and symbols come in through the Add* operations.
class SupportMarkStructure : public SupportStrucutreBase {
    Q_OBJECT
  public:
    explicit SupportMarkStructure(QObject* parent = nullptr);

    SupportMode GetSupportMode() const override { return USER; }
    /// A provisional or committed user symbol with its mesh; contactSize is
    /// not used.
    QString AddAtPoint(const QVector3D& point, const QVector3D& normal, double contactSize,
                       bool editing) override;
    /// Makes nothing: user supports come from generation.
    QString AddFromRecord(const QString& modelId, Support_VXS record, bool editing) override;
    void SelectTrunk(const QString& modelId, const QString& id) override;

    /// A user support of record; the caller attaches its mesh.
    QString AddUserSupport(const QString& modelId, const Support_VXS& record);
    /// A user symbol of record without a mesh.
    QString AddUserSymbol(const QString& modelId, const QVector3D& direction,
                          const Support_VXS& record);
    /// A user symbol of record with its mark mesh.
    QString AddUserSymbolWithMesh(const QString& modelId, const QVector3D& direction,
                                  const Support_VXS& record);
    /// Attaches mesh to objectId; the vector stays the caller's.
    void AddSupportMesh(const QString& modelId, const QString& objectId,
                        const QVector<float>* mesh);
};

class SupportConeStructure : public SupportStrucutreBase {
    Q_OBJECT
  public:
    explicit SupportConeStructure(QObject* parent = nullptr);

    SupportMode GetSupportMode() const override { return CONE; }
    QString AddAtPoint(const QVector3D& point, const QVector3D& normal, double contactSize,
                       bool editing) override;
    QString AddFromRecord(const QString& modelId, Support_VXS record, bool editing) override;
    void SelectTrunk(const QString& modelId, const QString& id) override;
};

class SupportTrunkStructure : public SupportStrucutreBase {
    Q_OBJECT
  public:
    explicit SupportTrunkStructure(QObject* parent = nullptr);

    SupportMode GetSupportMode() const override { return TREE; }
    /// A trunk from the picked point up by the trunk group's first value.
    QString AddAtPoint(const QVector3D& point, const QVector3D& normal, double contactSize,
                       bool editing) override;
    QString AddFromRecord(const QString& modelId, Support_VXS record, bool editing) override;
    /// Selects the last visible trunk in normal state; id is not used.
    void SelectTrunk(const QString& modelId, const QString& id) override;
    /// Unless another tree object is selected, selects the last visible
    /// trunk in normal state.
    void KeepTrunkSelected(const QString& modelId, const QString& changedId);
};

class SupportBranchStructure : public SupportStrucutreBase {
    Q_OBJECT
  public:
    explicit SupportBranchStructure(QObject* parent = nullptr);

    SupportMode GetSupportMode() const override { return TREEBRANCH; }
    /// A branch from the picked point to the top of the selected trunk; an
    /// empty id when no trunk is selected.
    QString AddAtPoint(const QVector3D& point, const QVector3D& normal, double contactSize,
                       bool editing) override;
    /// A branch leaning more than 45 degrees from the vertical is marked
    /// invalid.
    QString AddFromRecord(const QString& modelId, Support_VXS record, bool editing) override;
    /// Toggles the selection of trunk id and deselects the other trunks.
    void SelectTrunk(const QString& modelId, const QString& id) override;

    /// A branch of the current model from contactPoint to trunkPoint, linked
    /// to every trunk standing exactly at trunkPoint's x and y.
    QString AddBranch(const QVector3D& contactPoint, const QVector3D& trunkPoint,
                      double contactSize);
    /// Links branchId to the first trunk at its x and y, or unlinks it from
    /// the first trunk that lists it.
    void LinkBranch(const QString& modelId, const QString& branchId, bool link);
};

/// The lean of a branch record from the vertical in degrees; 0 for a record
/// without extent.
double BranchLeanDegrees(const Support_VXS& record);
