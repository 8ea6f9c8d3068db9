#include "Controller/Support/SupportData.h"

#include "Controller/Model/ObjectFactory.h"
#include "Controller/Model/SupportObject.h"
#include "Controller/Model/SymbolObject.h"
#include "Engine/Model/MeshData.h"

namespace {
template <typename T>
void DeleteAll(IdObjectList<T>& group) {
    for (T* object : ObjectIdList::Objects(group)) object->deleteLater();
    group.clear();
}

template <typename T>
bool RemoveObject(IdObjectList<T>& group, const QString& id) {
    T* object = ObjectIdList::Take(group, id);
    if (!object) return false;
    object->deleteLater();
    return true;
}
}  // namespace

SupportData::SupportData(const QString& modelId) : modelId_(modelId) {}

SupportData::SupportData(ModelObject* model)
    : modelId_(model ? model->GetId() : QString()), model_(model) {}

SupportData::~SupportData() {
    DeleteAll(pointSupports_);
    DeleteAll(coneSupports_);
    DeleteAll(treeSupports_);
    DeleteAll(pointSymbols_);
    DeleteAll(coneSymbols_);
    DeleteAll(treeSymbols_);
    for (MeshData* mesh : ObjectIdList::Objects(meshes_)) MeshData::ReleaseAndFree(mesh);
}

IdObjectList<SupportObject>* SupportData::SupportGroup(int mode) {
    return const_cast<IdObjectList<SupportObject>*>(std::as_const(*this).SupportGroup(mode));
}

IdObjectList<SymbolObject>* SupportData::SymbolGroup(int mode) {
    return const_cast<IdObjectList<SymbolObject>*>(std::as_const(*this).SymbolGroup(mode));
}

const IdObjectList<SupportObject>* SupportData::SupportGroup(int mode) const {
    switch (mode) {
        case AUTO:
        case USER:
            return &pointSupports_;
        case CONE:
            return &coneSupports_;
        case TREE:
        case TREEBRANCH:
            return &treeSupports_;
        default:
            return nullptr;
    }
}

const IdObjectList<SymbolObject>* SupportData::SymbolGroup(int mode) const {
    switch (mode) {
        case AUTO:
        case USER:
            return &pointSymbols_;
        case CONE:
            return &coneSymbols_;
        case TREE:
        case TREEBRANCH:
            return &treeSymbols_;
        default:
            return nullptr;
    }
}

void SupportData::AddSupportObject(SupportObject* object, int mode, const QString& id) {
    if (!object) return;
    if (IdObjectList<SupportObject>* group = SupportGroup(mode)) {
        ObjectIdList::Add(*group, id, object);
    }
    connect(object, &ObjectBase::signalDeleteObject, this, &SupportData::OnObjectDelete);
    connect(object, &ModelObject::signalModelSelectedChanged, this,
            &SupportData::OnModelSelectedChanged);
}

void SupportData::AddSymbolObject(SymbolObject* object, int mode, const QString& id) {
    if (!object) return;
    if (IdObjectList<SymbolObject>* group = SymbolGroup(mode))
        ObjectIdList::Add(*group, id, object);
    connect(object, &ObjectBase::signalDeleteObject, this, &SupportData::OnObjectDelete);
}

QList<SupportObject*> SupportData::GetSupportObjects(int mode) const {
    const IdObjectList<SupportObject>* group = SupportGroup(mode);
    return group ? ObjectIdList::Objects(*group) : QList<SupportObject*>();
}

QList<SymbolObject*> SupportData::GetSymbolObjects(int mode) const {
    const IdObjectList<SymbolObject>* group = SymbolGroup(mode);
    return group ? ObjectIdList::Objects(*group) : QList<SymbolObject*>();
}

QList<SupportObject*> SupportData::GetAllSupportObjects() const {
    return ObjectIdList::Objects(pointSupports_) + ObjectIdList::Objects(coneSupports_) +
           ObjectIdList::Objects(treeSupports_);
}

bool SupportData::FindSupportObject(const QString& id, SupportObject*& object) const {
    bool found = false;
    for (const auto* group : {&pointSupports_, &coneSupports_, &treeSupports_}) {
        if (SupportObject* hit = ObjectIdList::Find(*group, id)) {
            object = hit;
            found = true;
        }
    }
    return found;
}

bool SupportData::FindSymbolObject(const QString& id, SymbolObject*& object) const {
    bool found = false;
    for (const auto* group : {&pointSymbols_, &coneSymbols_, &treeSymbols_}) {
        if (SymbolObject* hit = ObjectIdList::Find(*group, id)) {
            object = hit;
            found = true;
        }
    }
    return found;
}

bool SupportData::AddSupportMesh(const QString& key, MeshData* mesh) {
    return ObjectIdList::Add(meshes_, key, mesh);
}

MeshData* SupportData::GetSupportMesh(const QString& key) const {
    MeshData* mesh = ObjectIdList::Find(meshes_, key);
    return mesh ? mesh->AddRef() : nullptr;
}

bool SupportData::FindSupportMesh(const QString& key, MeshData*& mesh) const {
    MeshData* found = ObjectIdList::Find(meshes_, key);
    if (!found) return false;
    mesh = found;
    return true;
}

void SupportData::AttachMesh(const QString& id, MeshData* mesh) {
    if (!mesh) return;
    const QString key = mesh->Uuid();
    if (!ObjectIdList::Add(meshes_, key, mesh)) {
        // The list already holds this record: the handed-over reference is
        // one too many.
        MeshData* filed = ObjectIdList::Find(meshes_, key);
        if (filed == mesh) {
            mesh->Release();
        } else {
            MeshData::ReleaseAndFree(mesh);
            mesh = filed;
        }
    }
    SupportObject* support = nullptr;
    SymbolObject* symbol = nullptr;
    ModelObject* object = nullptr;
    if (FindSupportObject(id, support)) {
        object = support;
    } else if (FindSymbolObject(id, symbol)) {
        object = symbol;
    }
    if (!object) return;
    object->SetMeshData(mesh);
    object->SetMeshKey(key);
    object->UpdateBoundingBox();
}

void SupportData::RemoveMesh(const QString& key) {
    if (MeshData* mesh = ObjectIdList::Take(meshes_, key)) MeshData::ReleaseAndFree(mesh);
}

QMap<QString, QList<QString>> SupportData::GetTreeBranchMap() const {
    QMap<QString, QList<QString>> map;
    for (const auto& entry : treeSymbols_) {
        auto* tree = qobject_cast<TreeObject*>(entry.second);
        if (tree && tree->GetSymbolInfo().kind == 11) map[tree->GetId()] = tree->GetBranchIds();
    }
    return map;
}

bool SupportData::LinkTreeBranch(const QString& trunkId, const QString& branchId) {
    SymbolObject* symbol = nullptr;
    if (!FindSymbolObject(trunkId, symbol)) return false;
    auto* tree = qobject_cast<TreeObject*>(symbol);
    if (!tree) return false;
    tree->AddBranchId(branchId);
    return true;
}

bool SupportData::SetTreeBranchPoint(const QString& symbolId, const QVector3D& point) {
    SymbolObject* symbol = nullptr;
    if (!FindSymbolObject(symbolId, symbol)) return false;
    auto* tree = qobject_cast<TreeObject*>(symbol);
    if (!tree) return false;
    tree->SetBranchPoint(point);
    return true;
}

void SupportData::CopyFrom(const QString& newModelId, const SupportData* source) {
    if (!source || source == this) return;
    auto copySymbols = [&](const IdObjectList<SymbolObject>& from, int mode, bool branches) {
        for (SymbolObject* symbol : ObjectIdList::Objects(from)) {
            if (!symbol->IsVisible() && !symbol->IsHidden()) continue;
            MeshData* mesh = nullptr;
            if (!source->FindSupportMesh(symbol->GetMeshKey(), mesh)) continue;
            SymbolObject* clone = ObjectFactory::CloneSymbolObject(newModelId, symbol);
            if (branches) {
                auto* fromTree = qobject_cast<TreeObject*>(symbol);
                auto* toTree = qobject_cast<TreeObject*>(clone);
                if (fromTree && toTree) {
                    for (const QString& id : fromTree->GetBranchIds()) toTree->AddBranchId(id);
                    toTree->SetBranchPoint(fromTree->GetBranchPoint());
                }
            }
            AddSymbolObject(clone, mode, clone->GetId());
            AttachMesh(clone->GetId(), mesh->AddRef());
        }
    };
    auto copySupports = [&](const IdObjectList<SupportObject>& from, int mode) {
        for (SupportObject* support : ObjectIdList::Objects(from)) {
            if (!support->IsVisible()) continue;
            MeshData* mesh = nullptr;
            if (!source->FindSupportMesh(support->GetMeshKey(), mesh)) continue;
            SupportObject* clone = ObjectFactory::CloneSupportObject(newModelId, support);
            AddSupportObject(clone, mode, clone->GetId());
            AttachMesh(clone->GetId(), mesh->AddRef());
        }
    };
    copySymbols(source->coneSymbols_, CONE, false);
    copySymbols(source->treeSymbols_, TREE, true);
    copySymbols(source->pointSymbols_, USER, false);
    copySupports(source->coneSupports_, CONE);
    copySupports(source->treeSupports_, TREE);
    copySupports(source->pointSupports_, USER);
}

void SupportData::OnObjectDelete(QString id) {
    emit signalDeleteSupportObject(id);
    // Objects of one record share its mesh: it goes with the last of them.
    const auto othersUse = [&](const QString& key) {
        bool used = false;
        const auto scan = [&](const auto& group) {
            for (const auto& entry : group)
                if (entry.first != id && entry.second->GetMeshKey() == key) used = true;
        };
        scan(pointSupports_);
        scan(coneSupports_);
        scan(treeSupports_);
        scan(pointSymbols_);
        scan(coneSymbols_);
        scan(treeSymbols_);
        return used;
    };
    auto remove = [&](auto& group) {
        if (auto* object = ObjectIdList::Find(group, id)) {
            if (!othersUse(object->GetMeshKey())) RemoveMesh(object->GetMeshKey());
            RemoveObject(group, id);
        }
    };
    remove(pointSupports_);
    remove(coneSupports_);
    remove(treeSupports_);
    remove(pointSymbols_);
    remove(coneSymbols_);
    remove(treeSymbols_);
}

void SupportData::OnModelSelectedChanged(QString id, OBJECTTYPE, bool selected) {
    SupportObject* support = nullptr;
    if (!FindSupportObject(id, support)) return;
    if (support->GetSupportInfo().kind == 12) {
        if (selected) emit signalSupportSelected(id);
        trunkSelected_ = selected;
    } else if (selected) {
        emit signalSupportSelected(id);
    }
}
