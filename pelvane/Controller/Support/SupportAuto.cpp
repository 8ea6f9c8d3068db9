#include "Controller/Support/SupportAuto.h"

#include "Controller/Model/SupportObject.h"
#include "Controller/Model/SymbolObject.h"
#include "Controller/Support/SupportModeHelpers.h"

using namespace supportmode;

SupportAuto* SupportAuto::Instance() {
    static SupportAuto* instance = new SupportAuto();
    return instance;
}

SupportAuto::SupportAuto() {}

bool SupportAuto::Generate(const QString& modelId) {
    modelId_ = modelId;
    return false;
}

void SupportAuto::Cancel() {
    canceled_ = true;
}

void SupportAuto::AddSupports(const QString&, const QList<Support_VXS>&) {}

void SupportAuto::EnterMode(const QString& modelId) {
    snapshot_.clear();
    modelId_ = modelId;
    SupportData* data = FindSupportData(modelId);
    if (!data) return;
    for (SymbolObject* symbol : data->GetSymbolObjects(AUTO)) {
        if (symbol->IsHidden()) snapshot_.append(symbol);
    }
}

void SupportAuto::OnGetSymbolObject(QString, Support_VXS, QVector3D, QString&) {}

void SupportAuto::OnGetSupportObject(QString, Support_VXS, QString&) {}

void SupportAuto::OnGetSupportMesh(QString, QString, QVector<float>*) {}

void SupportAuto::OnGetPercentage(float percentage) {
    emit signalGeneratePercentage(int(percentage));
}

void SupportAuto::OnAddObject(ModelObject* object) {
    emit signalAddObject(object);
}
