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
/// The entries of list that the kind group of data still holds, in list
/// order; compares pointers only, so entries already deleted drop out.
QList<SupportObject*> StillHeld(const QList<SupportObject*>& list, const SupportData* data,
                                SupportMode kind);
/// The same for symbols; a symbol that is invisible without the hidden flag
/// (removed by the user) drops out too.
QList<SymbolObject*> StillPlaced(const QList<SymbolObject*>& list, const SupportData* data,
                                 SupportMode kind);
/// Hides and deletes the supports and symbols of the model named by ids (the
/// objects a cancelled generation made); ids that name nothing are skipped.
void DiscardObjects(const QString& modelId, const QList<QString>& ids);
/// One step of a wait on the GUI thread: the calls posted to it first (a
/// worker may be blocked on one, and a wait that itself runs inside a posted
/// call does not always get them from the event loop), then other events,
/// sleeping until one comes or 100 ms have passed.
void ProcessEventsWhileWaiting();

}  // namespace supportmode
