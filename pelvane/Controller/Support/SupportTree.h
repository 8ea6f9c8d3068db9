#pragma once
// The tree mode: trunks (sub-mode TREE) and branches (TREEBRANCH) are placed
// one by one with the mouse through the trunk and branch structures; leaving
// the mode folds the visit into one "Generate" step or drops the edits.
#include <QHash>
#include <QList>
#include <QString>
#include <QVector3D>

#include "Controller/Support/SupportModeBase.h"

class SupportBranchStructure;
class SupportTrunkStructure;

class SupportTree : public SupportModeBase {
    Q_OBJECT
  public:
    static SupportTree* Instance();

    /// TREE or TREEBRANCH; 0 before the first call.
    void SetSubMode(int subMode) { subMode_ = subMode; }
    int GetSubMode() const { return subMode_; }

    void AddSupports(const QString& modelId, const QList<Support_VXS>& records) override;
    void MouseMove(const QString& modelId, const QVector3D& point, const QVector3D& normal,
                   const QString& hitId) override;
    void MousePress(const QString& modelId, const QVector3D& point, const QVector3D& normal,
                    const QString& hitId) override;
    void ClearPickedSymbol() override;
    void EnterMode(const QString& modelId) override;

    /// Attaches the branch to, or detaches it from, its trunk.
    void LinkBranch(const QString& modelId, const QString& objectId, bool link);
    void KeepTrunkSelected(const QString& modelId, const QString& objectId);
    /// A branch from first to second, attached to the trunks under second.
    void AddBranch(const QString& modelId, const QVector3D& first, const QVector3D& second,
                   double value);
    /// Takes away the visible trunks without branches, undoably.
    void RemoveLonelyTrunks(const QString& modelId);
    void DeselectAll(const QString& modelId);
    void SelectLastTrunk(const QString& modelId);
    /// Folds the visit into one "Generate" step on the main stack, or clears
    /// the symbol-edit stack when the visible trunks and branches are those
    /// of the entry.
    void CommitEdits(const QString& modelId);

  public slots:
    void OnAddObject(ModelObject* object);
    void OnModelStatusIsNormal();

  private:
    SupportTree();

    int subMode_ = 0;
    /// The trunks' branch lists when the mode was last entered.
    QHash<QString, QList<QString>> branchListsAtEntry_;
    SupportTrunkStructure* trunk_ = nullptr;
    SupportBranchStructure* branch_ = nullptr;
};
