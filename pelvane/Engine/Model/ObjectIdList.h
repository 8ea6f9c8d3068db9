#pragma once
// A list of (id, object) pairs searched by exact id equality; the first
// match wins and adding refuses an id that is present, so two distinct
// items are never merged.
#include <QList>
#include <QPair>
#include <QString>

template <typename T>
using IdObjectList = QList<QPair<QString, T*>>;

class ObjectIdList {
  public:
    /// False (nothing added; the caller keeps object) when id is present.
    template <typename T>
    static bool Add(IdObjectList<T>& list, const QString& id, T* object) {
        if (Contains(list, id)) return false;
        list.append(qMakePair(id, object));
        return true;
    }
    template <typename T>
    static T* Find(const IdObjectList<T>& list, const QString& id) {
        for (const auto& entry : list) {
            if (entry.first == id) return entry.second;
        }
        return nullptr;
    }
    template <typename T>
    static bool Contains(const IdObjectList<T>& list, const QString& id) {
        for (const auto& entry : list) {
            if (entry.first == id) return true;
        }
        return false;
    }
    /// Removes the first entry with id and returns its object (not deleted).
    template <typename T>
    static T* Take(IdObjectList<T>& list, const QString& id) {
        for (int i = 0; i < list.size(); ++i) {
            if (list[i].first == id) return list.takeAt(i).second;
        }
        return nullptr;
    }
    template <typename T>
    static QList<T*> Objects(const IdObjectList<T>& list) {
        QList<T*> objects;
        for (const auto& entry : list) objects.append(entry.second);
        return objects;
    }
    template <typename T>
    static QList<QString> Ids(const IdObjectList<T>& list) {
        QList<QString> ids;
        for (const auto& entry : list) ids.append(entry.first);
        return ids;
    }
};
