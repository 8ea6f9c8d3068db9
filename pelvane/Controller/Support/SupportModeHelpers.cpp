#include "Controller/Support/SupportModeHelpers.h"

#include "Controller/Model/ModelObject.h"
#include "Controller/Model/SupportObject.h"
#include "Controller/Model/SymbolObject.h"
#include "Controller/Support/SupportData.h"
#include "Engine/Model/ModelData.h"

namespace supportmode {

SupportData* FindSupportData(const QString& modelId) {
    return ObjectIdList::Find(SupportDataRegistry(), modelId);
}

void UpdateModelBox(const QString& modelId) {
    ModelObject* model = nullptr;
    if (ModelData* data = ObjectIdList::Find(ModelDataRegistry(), modelId)) {
        model = data->GetModel();
    }
    if (!model) {
        if (SupportData* support = FindSupportData(modelId)) model = support->GetModel();
    }
    if (model) model->UpdateTotalBoundingBox();
}

QList<SupportObject*> VisibleSupports(const SupportData* data, SupportMode kind) {
    QList<SupportObject*> out;
    if (!data) return out;
    for (SupportObject* support : data->GetSupportObjects(kind)) {
        if (support->IsVisible()) out.append(support);
    }
    return out;
}

QList<SymbolObject*> VisibleSymbols(const SupportData* data, SupportMode kind) {
    QList<SymbolObject*> out;
    if (!data) return out;
    for (SymbolObject* symbol : data->GetSymbolObjects(kind)) {
        if (symbol->IsVisible()) out.append(symbol);
    }
    return out;
}

}  // namespace supportmode
