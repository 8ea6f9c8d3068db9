#pragma once
// A list of (id, object) pairs searched by exact id equality; the first
// match wins and adding refuses an id that is present, so two distinct
// items are never merged.
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

#include <iterator>
#include <list>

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

/// (id, object) pairs in adding order with a hashed index by id: adding
/// refuses an id that is present (the caller keeps its object), and finding
/// or removing an id takes constant time while the others keep their order.
/// The objects are not owned.
template <typename T>
class IndexedIdList {
  public:
    using Entry = QPair<QString, T*>;
    using const_iterator = typename std::list<Entry>::const_iterator;

    /// False (nothing added) when id is present.
    bool Add(const QString& id, T* object) {
        if (index_.contains(id)) return false;
        entries_.emplace_back(id, object);
        index_.insert(id, std::prev(entries_.end()));
        return true;
    }
    T* Find(const QString& id) const {
        const auto at = index_.constFind(id);
        return at == index_.constEnd() ? nullptr : at.value()->second;
    }
    bool Contains(const QString& id) const { return index_.contains(id); }
    /// Removes the entry of id and returns its object; null when absent.
    T* Take(const QString& id) {
        const auto at = index_.find(id);
        if (at == index_.end()) return nullptr;
        T* object = at.value()->second;
        entries_.erase(at.value());
        index_.erase(at);
        return object;
    }
    void Clear() {
        entries_.clear();
        index_.clear();
    }
    int Size() const { return int(index_.size()); }
    bool IsEmpty() const { return index_.isEmpty(); }
    QList<T*> Objects() const {
        QList<T*> objects;
        objects.reserve(Size());
        for (const Entry& entry : entries_) objects.append(entry.second);
        return objects;
    }
    QList<QString> Ids() const {
        QList<QString> ids;
        ids.reserve(Size());
        for (const Entry& entry : entries_) ids.append(entry.first);
        return ids;
    }
    const_iterator begin() const { return entries_.cbegin(); }
    const_iterator end() const { return entries_.cend(); }

  private:
    std::list<Entry> entries_;
    QHash<QString, typename std::list<Entry>::iterator> index_;
};
