#include "Controller/Model/SceneObjectList.h"

#include "Controller/Model/ObjectBase.h"

void SceneObjectList::Append(ObjectBase* object) {
    objects_.append(object);
    // The first of equal ids is the one found, as in a walk through the list.
    if (!byId_.contains(object->GetId())) byId_.insert(object->GetId(), object);
}

void SceneObjectList::Insert(int index, ObjectBase* object) {
    const int at = qBound(0, index, objects_.size());
    objects_.insert(at, object);
    const auto known = byId_.constFind(object->GetId());
    if (known == byId_.cend() || objects_.indexOf(*known) > at)
        byId_.insert(object->GetId(), object);
}

ObjectBase* SceneObjectList::FindById(const QString& id) const {
    return byId_.value(id, nullptr);
}

void SceneObjectList::RemoveById(const QString& id) {
    ObjectBase* object = byId_.take(id);
    if (!object) return;
    const int at = objects_.indexOf(object);
    if (at >= 0) objects_.removeAt(at);
    // Another object of the same id, if any, is found from now on.
    for (int i = at < 0 ? 0 : at; i < objects_.size(); ++i) {
        if (objects_[i]->GetId() == id) {
            byId_.insert(id, objects_[i]);
            return;
        }
    }
}

// Ids are unique in the list; the object wanted (the gumball) stands at or
// near the end, so the search starts there.
void SceneObjectList::SwapToEnd(const QString& id) {
    for (int i = objects_.size() - 1; i >= 0; --i) {
        if (objects_[i]->GetId() == id) {
            objects_.swapItemsAt(i, objects_.size() - 1);
            return;
        }
    }
}

QList<ObjectBase*> SceneObjectList::ModelsAndFloors() const {
    QList<ObjectBase*> result;
    for (ObjectBase* object : objects_) {
        if (object->GetType() == OBJECTTYPE::MODEL || object->GetType() == OBJECTTYPE::FLOOR) {
            result.append(object);
        }
    }
    return result;
}

void SceneObjectList::Draw(bool all, const std::vector<char>& skip,
                           const std::function<void(const ObjectBase&)>& drawn) {
    for (int i = 0; i < objects_.size(); ++i) {
        if (std::size_t(i) < skip.size() && skip[std::size_t(i)]) continue;
        ObjectBase* object = objects_.at(i);
        const OBJECTTYPE type = object->GetType();
        const bool draw = drawEnabled_ ? all || type == OBJECTTYPE::MODEL
                                       : type != OBJECTTYPE::MODEL && type != OBJECTTYPE::GUMBALL &&
                                             type != OBJECTTYPE::SUPPORT;
        if (!draw) continue;
        object->Draw();
        if (drawn) drawn(*object);
    }
}
