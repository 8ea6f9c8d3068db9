#include "Controller/Support/SupportTree.h"

#include "Controller/Model/SupportObject.h"
#include "Controller/Support/SupportModeHelpers.h"

using namespace supportmode;

SupportTree* SupportTree::Instance() {
    static SupportTree* instance = new SupportTree();
    return instance;
}

SupportTree::SupportTree() {}

void SupportTree::AddSupports(const QString& modelId, const QList<Support_VXS>&) {
    modelId_ = modelId;
}

void SupportTree::MouseMove(const QString&, const QVector3D&, const QVector3D&, const QString&) {}

void SupportTree::MousePress(const QString&, const QVector3D&, const QVector3D&, const QString&) {}

void SupportTree::ClearPickedSymbol() {}

void SupportTree::EnterMode(const QString& modelId) {
    SupportEntrySnapshot() = VisibleSupports(FindSupportData(modelId), TREE);
}

void SupportTree::LinkBranch(const QString&, const QString&, bool) {}

void SupportTree::KeepTrunkSelected(const QString&, const QString&) {}

void SupportTree::AddBranch(const QString&, const QVector3D&, const QVector3D&, double) {}

void SupportTree::RemoveLonelyTrunks(const QString&) {}

void SupportTree::DeselectAll(const QString& modelId) {
    SupportData* data = FindSupportData(modelId);
    if (!data) return;
    for (SupportObject* support : data->GetSupportObjects(TREE)) support->SetSelected(false);
}

void SupportTree::SelectLastTrunk(const QString&) {}

void SupportTree::CommitEdits(const QString& modelId) {
    CommitGroupEdits(TREE, modelId);
}

void SupportTree::OnAddObject(ModelObject* object) {
    emit signalAddObject(object);
}

void SupportTree::OnModelStatusIsNormal() {
    emit signalModelStatusIsNormal();
}
