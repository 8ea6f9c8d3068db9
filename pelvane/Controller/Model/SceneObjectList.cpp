#include "Controller/Model/SceneObjectList.h"

#include "Controller/Model/ObjectBase.h"

void SceneObjectList::Insert(int index, ObjectBase* object) {
    objects_.insert(qBound(0, index, objects_.size()), object);
}

ObjectBase* SceneObjectList::FindById(const QString& id) const {
    for (ObjectBase* object : objects_) {
        if (object->GetId() == id) return object;
    }
    return nullptr;
}

void SceneObjectList::RemoveById(const QString& id) {
    for (int i = 0; i < objects_.size(); ++i) {
        if (objects_[i]->GetId() == id) {
            objects_.removeAt(i);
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
