/*
 * Handles the cone supports of a model by passing mouse events and stored records to one
 * SupportConeStructure and re-emitting its signals as its own. Selection and commits act on the
 * model's CONE group through its support data and the shared mode helpers, not through the
 * structure.
 */
#include "Controller/Support/SupportCone.h"

#include "Controller/Model/SupportObject.h"
#include "Controller/Support/SupportBuilder.h"
#include "Controller/Support/SupportModeHelpers.h"
#include "Controller/Support/SupportStructures.h"
#include "jovsupport/JovSupport.h"

using namespace supportmode;

// Created on the first call and never deleted, so the pointer stays valid until the process ends.
SupportCone* SupportCone::Instance() {
    static SupportCone* instance = new SupportCone();
    return instance;
}

SupportCone::SupportCone() : cone_(new SupportConeStructure(this)) {
    connect(cone_, &SupportStrucutreBase::signalAddObject, this, &SupportCone::OnAddObject);
    connect(cone_, &SupportStrucutreBase::signalModelStatusIsNormal, this,
            &SupportCone::OnModelStatusIsNormal);
}

void SupportCone::AddSupports(const QString& modelId, const QList<Support_VXS>& records) {
    modelId_ = modelId;
    for (const Support_VXS& stored : records) {
        // Lists of mixed kinds are accepted; only the cones are added.
        if (stored.kind != JOVSUPPORT_KIND_CONE) continue;
        Support_VXS record;
        // AddFromRecord gets the transform transposed from its stored layout; working on a copy
        // leaves the caller's list unchanged.
        SupportBuilder::CopyRecordTransposed(&record, &stored);
        cone_->AddFromRecord(modelId, record, false);
    }
}

void SupportCone::MouseMove(const QString& modelId, const QVector3D& point, const QVector3D& normal,
                            const QString& hitId) {
    cone_->MouseMove(modelId, point, normal, hitId);
    emit signalGeneratePercentage(100);
}

void SupportCone::MousePress(const QString& modelId, const QVector3D& point,
                             const QVector3D& normal, const QString& hitId) {
    cone_->MousePress(modelId, point, normal, hitId);
    emit signalGeneratePercentage(100);
}

void SupportCone::ClearPickedSymbol() {
    cone_->ClearEditingObject();
}

void SupportCone::EnterMode(const QString& modelId) {
    // Replaces the previous snapshot, so entering again starts from the cones visible now.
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
