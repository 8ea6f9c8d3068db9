#include "Controller/Support/SupportManual.h"

#include "Controller/Model/SupportObject.h"
#include "Controller/Model/SymbolObject.h"
#include "Controller/Support/SupportModeHelpers.h"

using namespace supportmode;

SupportManual* SupportManual::Instance() {
    static SupportManual* instance = new SupportManual();
    return instance;
}

SupportManual::SupportManual() {}

bool SupportManual::Generate(const QString& modelId) {
    modelId_ = modelId;
    return false;
}

void SupportManual::Cancel() {
    canceled_ = true;
}

bool SupportManual::HasSymbolChanges(const QString& modelId) const {
    const QList<SymbolObject*> placed = VisibleSymbols(FindSupportData(modelId), USER);
    if (placed.size() != snapshot_.size()) return true;
    for (int i = 0; i < placed.size(); ++i) {
        if (placed[i] != snapshot_[i]) return true;
    }
    return false;
}

void SupportManual::RevertSymbols(SupportMode kind, const QString& modelId, bool show) {
    SupportData* data = FindSupportData(modelId);
    if (!data) return;
    const QList<SymbolObject*> symbols = data->GetSymbolObjects(kind);
    for (SymbolObject* symbol : symbols) {
        if (!snapshot_.contains(symbol)) {
            symbol->SetVisible(false);
            symbol->SetHidden(false);
            continue;
        }
        if (!symbol->IsVisible() && !symbol->IsHidden()) symbol->SetHidden(true);
        if (show) {
            if (symbol->IsHidden()) {
                symbol->SetVisible(true);
                symbol->SetHidden(false);
            }
        } else if (symbol->IsVisible()) {
            symbol->SetHidden(true);
            symbol->SetVisible(false);
        }
    }
    if (!symbols.isEmpty()) UpdateModelBox(modelId);
}

void SupportManual::AddSupports(const QString& modelId, const QList<Support_VXS>&) {
    modelId_ = modelId;
}

void SupportManual::MouseMove(const QString&, const QVector3D&, const QVector3D&, const QString&) {
    emit signalGeneratePercentage(100);
}

void SupportManual::MousePress(const QString&, const QVector3D&, const QVector3D&, const QString&) {
    emit signalGeneratePercentage(100);
}

void SupportManual::ClearPickedSymbol() {}

void SupportManual::EnterMode(const QString& modelId) {
    snapshot_.clear();
    modelId_ = modelId;
    snapshot_ = VisibleSymbols(FindSupportData(modelId), USER);
}

void SupportManual::OnGetSupportObject(QString, Support_VXS, QString&) {}

void SupportManual::OnGetSupportMesh(QString, QString, QVector<float>*) {}

void SupportManual::OnGetPercentage(float percentage) {
    emit signalGeneratePercentage(int(percentage));
}

void SupportManual::OnAddObject(ModelObject* object) {
    emit signalAddObject(object);
}

void SupportManual::OnModelStatusIsNormal() {
    emit signalModelStatusIsNormal();
}
