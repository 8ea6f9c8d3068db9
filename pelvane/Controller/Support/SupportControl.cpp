#include "Controller/Support/SupportControl.h"

#include <QDebug>

#include "Controller/Model/ModelObject.h"
#include "Controller/Model/SupportObject.h"
#include "Controller/Model/SymbolObject.h"
#include "Controller/Support/SupportData.h"
#include "Engine/Model/ModelData.h"

SupportControl::SupportControl(QObject* parent) : QObject(parent) {}

void SupportControl::Mode(SupportMode mode, bool) {
    if (mode == mode_) return;
    mode_ = mode;
}

bool SupportControl::Generate(SupportMode mode, const QString& modelId) {
    qInfo().noquote()
        << QStringLiteral("no support generator for mode %1, model %2").arg(int(mode)).arg(modelId);
    exportDone_ = false;
    return false;
}

void SupportControl::Cancel(SupportMode) {}

bool SupportControl::ClearSupports(SupportMode, const QString&) {
    return false;
}

void SupportControl::ChangeContactArea(const QString&, int) {}

void SupportControl::HideSupports(const QString& modelId) {
    SupportData* data = ObjectIdList::Find(SupportDataRegistry(), modelId);
    if (!data) return;
    bool changed = false;
    for (int kind : {int(USER), int(CONE), int(TREE)}) {
        for (SupportObject* support : data->GetSupportObjects(kind)) {
            if (!support->IsVisible()) continue;
            support->SetHidden(true);
            support->SetVisible(false);
            changed = true;
        }
        for (SymbolObject* symbol : data->GetSymbolObjects(kind)) {
            if (symbol->IsHidden()) continue;
            symbol->SetHidden(true);
            changed = true;
        }
    }
    if (!changed) return;
    if (ModelData* model = ObjectIdList::Find(ModelDataRegistry(), modelId)) {
        if (model->GetModel()) model->GetModel()->UpdateTotalBoundingBox();
    }
}

void SupportControl::MousePress(const QString&, const QVector3D&, const QVector3D&,
                                const QString&) {}

void SupportControl::MouseMove(const QString&, const QVector3D&, const QVector3D&, const QString&) {
}

void SupportControl::OnSelectedModel(OBJECTTYPE) {}
