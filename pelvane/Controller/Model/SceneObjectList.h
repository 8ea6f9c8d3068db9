#pragma once
// The scene's objects in drawing order; the list does not own them. With
// drawing switched off, models, the gumball and supports are left out.
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <vector>

class ObjectBase;

class SceneObjectList {
  public:
    void Append(ObjectBase* object);
    /// index is clamped to the list.
    void Insert(int index, ObjectBase* object);
    ObjectBase* FindById(const QString& id) const;
    bool ContainsId(const QString& id) const { return FindById(id) != nullptr; }
    void RemoveById(const QString& id);
    /// Exchanges the object of id with the last element.
    void SwapToEnd(const QString& id);
    QList<ObjectBase*> Objects() const { return objects_; }
    /// Objects of type model or floor, in list order.
    QList<ObjectBase*> ModelsAndFloors() const;
    int Size() const { return objects_.size(); }
    void Clear() {
        objects_.clear();
        byId_.clear();
    }

    /// all false: models only (the thumbnail pass). skip: flags by index, 1
    /// for an object left out; shorter than the list (empty) for none.
    /// drawn, when set, follows each object's draw.
    void Draw(bool all, const std::vector<char>& skip = {},
              const std::function<void(const ObjectBase&)>& drawn = {});
    void SetDrawEnabled(bool enabled) { drawEnabled_ = enabled; }
    bool IsDrawEnabled() const { return drawEnabled_; }

  private:
    QList<ObjectBase*> objects_;
    /// The objects by id (ids do not change once made): finding one, as
    /// every boundary check of a scene of many models does, is not a walk
    /// through the list.
    QHash<QString, ObjectBase*> byId_;
    bool drawEnabled_ = true;
};
