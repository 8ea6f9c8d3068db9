/*
 * Looks up a model's support data by id and filters, or deletes, the supports and symbols it
 * holds. Work starts from a registry entry or from a SupportData the caller passes in, and a
 * missing one gives an empty list or no effect. The list functions return new lists and leave the
 * groups untouched. DiscardObjects is the one that removes objects, and it ends by having the
 * model's box recomputed.
 */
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

// The support registry is asked only when the model registry yields no model, so a model known to
// either one gets its box updated.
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

QList<SupportObject*> StillHeld(const QList<SupportObject*>& list, const SupportData* data,
                                SupportMode kind) {
    QList<SupportObject*> out;
    if (!data) return out;
    const QList<SupportObject*> group = data->GetSupportObjects(kind);
    for (SupportObject* support : list) {
        if (group.contains(support)) out.append(support);
    }
    return out;
}

QList<SymbolObject*> StillPlaced(const QList<SymbolObject*>& list, const SupportData* data,
                                 SupportMode kind) {
    QList<SymbolObject*> out;
    if (!data) return out;
    const QList<SymbolObject*> group = data->GetSymbolObjects(kind);
    for (SymbolObject* symbol : list) {
        // Membership has to be tested first: the pointer may belong to a deleted symbol, and its
        // flags may be read only once the group is known to hold it.
        if (!group.contains(symbol)) continue;
        if (!symbol->IsVisible() && !symbol->IsHidden()) continue;
        out.append(symbol);
    }
    return out;
}

void DiscardObjects(const QString& modelId, const QList<QString>& ids) {
    SupportData* data = FindSupportData(modelId);
    if (!data) return;
    for (const QString& id : ids) {
        SupportObject* support = nullptr;
        SymbolObject* symbol = nullptr;
        if (id.isEmpty()) continue;
        if (data->FindSupportObject(id, support)) {
            support->SetVisible(false);
            support->Delete();
        } else if (data->FindSymbolObject(id, symbol)) {
            symbol->SetVisible(false);
            symbol->Delete();
        }
    }
    // Done once after the loop, so a long list of ids costs one recomputation.
    UpdateModelBox(modelId);
}

}  // namespace supportmode
