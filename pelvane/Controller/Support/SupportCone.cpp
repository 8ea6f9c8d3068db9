#include "Controller/Support/SupportCone.h"

#include "Controller/Model/SupportObject.h"
#include "Controller/Support/SupportModeHelpers.h"

using namespace supportmode;

SupportCone* SupportCone::Instance() {
    static SupportCone* instance = new SupportCone();
    return instance;
}

SupportCone::SupportCone() {}

void SupportCone::AddSupports(const QString& modelId, const QList<Support_VXS>&) {
    modelId_ = modelId;
}

void SupportCone::MouseMove(const QString&, const QVector3D&, const QVector3D&, const QString&) {
    emit signalGeneratePercentage(100);
}

void SupportCone::MousePress(const QString&, const QVector3D&, const QVector3D&, const QString&) {
    emit signalGeneratePercentage(100);
}

void SupportCone::ClearPickedSymbol() {}

void SupportCone::EnterMode(const QString& modelId) {
    SupportEntrySnapshot() = VisibleSupports(FindSupportData(modelId), CONE);
}

void SupportCone::DeselectAll(const QString& modelId) {
    SupportData* data = FindSupportData(modelId);
    if (!data) return;
    for (SupportObject* support : data->GetSupportObjects(CONE)) support->SetSelected(false);
}

void SupportCone::CommitEdits(const QString& modelId) {
    CommitGroupEdits(CONE, modelId);
}

void SupportCone::OnAddObject(ModelObject* object) {
    emit signalAddObject(object);
}

void SupportCone::OnModelStatusIsNormal() {
    emit signalModelStatusIsNormal();
}
