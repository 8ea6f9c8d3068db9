#pragma once
// Small lookups shared by the support control and the editing modes.
#include <QList>
#include <QPointer>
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

/// Guards for objects kept while a generation runs in the event loop.
template <typename T>
QList<QPointer<T>> Guard(const QList<T*>& objects) {
    QList<QPointer<T>> out;
    out.reserve(objects.size());
    for (T* object : objects) out.append(object);
    return out;
}
/// The guarded objects that still live, in order.
template <typename T>
QList<T*> Alive(const QList<QPointer<T>>& objects) {
    QList<T*> out;
    for (const QPointer<T>& object : objects) {
        if (object) out.append(object.data());
    }
    return out;
}

}  // namespace supportmode
