#pragma once
// Small lookups shared by the support control and the editing modes.
#include <QList>
#include <QString>

#include "Controller/Support/SupportMode.h"

class SupportData;
class SupportObject;
class SymbolObject;

namespace supportmode {

/// The model's support data; null when the model is not registered.
SupportData* FindSupportData(const QString& modelId);
/// Recomputes the model's total box, when the model is known.
void UpdateModelBox(const QString& modelId);
QList<SupportObject*> VisibleSupports(const SupportData* data, SupportMode kind);
QList<SymbolObject*> VisibleSymbols(const SupportData* data, SupportMode kind);

}  // namespace supportmode
