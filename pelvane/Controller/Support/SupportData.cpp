#include "Controller/Support/SupportData.h"

#include "Controller/Model/ObjectFactory.h"
#include "Controller/Model/SupportObject.h"
#include "Controller/Model/SymbolObject.h"
#include "Engine/Model/MeshData.h"

namespace {
template <typename T>
void DeleteAll(IdObjectList<T>& group, QHash<QString, T*>& index) {
    for (T* object : ObjectIdList::Objects(group)) object->deleteLater();
    group.clear();
    index.clear();
}

// The index says whether the group holds id, so that only the group that
// does is walked.
template <typename T>
bool RemoveObject(IdObjectList<T>& group, QHash<QString, T*>& index, const QString& id) {
    if (!index.remove(id)) return false;
    T* object = ObjectIdList::Take(group, id);
    if (!object) return false;
    object->deleteLater();
    return true;
}

template <typename T>
T* FindIndexed(const QHash<QString, T*>& index, const QString& id) {
    return index.value(id, nullptr);
}
}  // namespace

SupportData::SupportData(const QString& modelId) : modelId_(modelId) {}

SupportData::SupportData(ModelObject* model)
    : modelId_(model ? model->GetId() : QString()), model_(model) {}

SupportData::~SupportData() {
    DeleteAll(pointSupports_, supportIndex_[0]);
    DeleteAll(coneSupports_, supportIndex_[1]);
    DeleteAll(treeSupports_, supportIndex_[2]);
    DeleteAll(pointSymbols_, symbolIndex_[0]);
    DeleteAll(coneSymbols_, symbolIndex_[1]);
    DeleteAll(treeSymbols_, symbolIndex_[2]);
    for (const auto& entry : meshes_) {
        MeshData* mesh = entry.second;
        const int held = held_.value(entry.first);
        bool freed = false;
        for (int i = 0; i < held && !freed; ++i) freed = mesh->Release() <= 0;
        if (freed) delete mesh;
    }
}

int SupportData::GroupSlot(int mode) {
    switch (mode) {
        case CONE:
            return 1;
        case TREE:
        case TREEBRANCH:
            return 2;
        default:
            return 0;
    }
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
        // The index stands for the list's own check for a present id.
        QHash<QString, SupportObject*>& index = supportIndex_[GroupSlot(mode)];
        if (!index.contains(id)) {
            group->append(qMakePair(id, object));
            index.insert(id, object);
        }
    }
    connect(object, &ObjectBase::signalDeleteObject, this, &SupportData::OnObjectDelete);
    connect(object, &ModelObject::signalModelSelectedChanged, this,
            &SupportData::OnModelSelectedChanged);
}

void SupportData::AddSymbolObject(SymbolObject* object, int mode, const QString& id) {
    if (!object) return;
    if (IdObjectList<SymbolObject>* group = SymbolGroup(mode)) {
        QHash<QString, SymbolObject*>& index = symbolIndex_[GroupSlot(mode)];
        if (!index.contains(id)) {
            group->append(qMakePair(id, object));
            index.insert(id, object);
        }
    }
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
    for (const auto& index : supportIndex_) {
        if (SupportObject* hit = FindIndexed(index, id)) {
            object = hit;
            found = true;
        }
    }
    return found;
}

bool SupportData::FindSymbolObject(const QString& id, SymbolObject*& object) const {
    bool found = false;
    for (const auto& index : symbolIndex_) {
        if (SymbolObject* hit = FindIndexed(index, id)) {
            object = hit;
            found = true;
        }
    }
    return found;
}

bool SupportData::FindSupportMesh(const QString& key, MeshData*& mesh) const {
    MeshData* found = FindIndexed(meshIndex_, key);
    if (!found) return false;
    mesh = found;
    return true;
}

void SupportData::AttachMesh(const QString& id, MeshData* mesh) {
    if (!mesh) return;
    const QString key = mesh->Uuid();
    MeshData* filed = FindIndexed(meshIndex_, key);
    if (!filed) {
        meshes_.append(qMakePair(key, mesh));
        meshIndex_.insert(key, mesh);
    } else if (filed != mesh) {
        // Another record under the same key: the filed one is drawn.
        MeshData::ReleaseAndFree(mesh);
        mesh = filed->AddRef();
    }
    ++held_[key];
    SupportObject* support = nullptr;
    SymbolObject* symbol = nullptr;
    ModelObject* object = nullptr;
    if (FindSupportObject(id, support)) {
        object = support;
    } else if (FindSymbolObject(id, symbol)) {
        object = symbol;
    }
    if (!object) return;
    const auto previous = drawn_.constFind(id);
    if (previous != drawn_.constEnd()) ReleaseMesh(previous.value());
    drawn_.insert(id, key);
    object->SetMeshData(mesh);
    object->SetMeshKey(key);
    object->UpdateBoundingBox();
}

void SupportData::ReleaseMesh(const QString& key) {
    MeshData* mesh = FindIndexed(meshIndex_, key);
    if (!mesh) return;
    auto held = held_.find(key);
    const bool last = held == held_.end() || --held.value() <= 0;
    if (last) {
        held_.remove(key);
        ObjectIdList::Take(meshes_, key);
        meshIndex_.remove(key);
    }
    if (mesh->Release() <= 0) {
        if (!last) {
            held_.remove(key);
            ObjectIdList::Take(meshes_, key);
            meshIndex_.remove(key);
        }
        delete mesh;
    }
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
    // Source symbol id to its clone's id, for the tree links.
    QHash<QString, QString> cloned;
    auto copySymbols = [&](const IdObjectList<SymbolObject>& from, int mode) {
        for (SymbolObject* symbol : ObjectIdList::Objects(from)) {
            if (!symbol->IsVisible() && !symbol->IsHidden()) continue;
            MeshData* mesh = nullptr;
            if (!source->FindSupportMesh(symbol->GetMeshKey(), mesh)) continue;
            SymbolObject* clone = ObjectFactory::CloneSymbolObject(newModelId, symbol);
            if (auto* fromTree = qobject_cast<TreeObject*>(symbol)) {
                if (auto* toTree = qobject_cast<TreeObject*>(clone))
                    toTree->SetBranchPoint(fromTree->GetBranchPoint());
            }
            AddSymbolObject(clone, mode, clone->GetId());
            AttachMesh(clone->GetId(), mesh->AddRef());
            cloned.insert(symbol->GetId(), clone->GetId());
        }
    };
    // Source support id to its clone, for the trunks' branch lists.
    QHash<QString, SupportObject*> clonedSupports;
    auto copySupports = [&](const IdObjectList<SupportObject>& from, int mode) {
        for (SupportObject* support : ObjectIdList::Objects(from)) {
            if (!support->IsVisible()) continue;
            MeshData* mesh = nullptr;
            if (!source->FindSupportMesh(support->GetMeshKey(), mesh)) continue;
            SupportObject* clone = ObjectFactory::CloneSupportObject(newModelId, support);
            AddSupportObject(clone, mode, clone->GetId());
            AttachMesh(clone->GetId(), mesh->AddRef());
            clonedSupports.insert(support->GetId(), clone);
        }
    };
    copySymbols(source->coneSymbols_, CONE);
    copySymbols(source->treeSymbols_, TREE);
    // A copied trunk links the copies of its branches.
    const QMap<QString, QList<QString>> branches = source->GetTreeBranchMap();
    for (auto trunk = branches.constBegin(); trunk != branches.constEnd(); ++trunk) {
        const QString trunkClone = cloned.value(trunk.key());
        if (trunkClone.isEmpty()) continue;
        for (const QString& branch : trunk.value()) {
            const QString branchClone = cloned.value(branch);
            if (!branchClone.isEmpty()) LinkTreeBranch(trunkClone, branchClone);
        }
    }
    copySymbols(source->pointSymbols_, USER);
    copySupports(source->coneSupports_, CONE);
    copySupports(source->treeSupports_, TREE);
    copySupports(source->pointSupports_, USER);
    // A copied trunk lists the copies of its branches, in the same order;
    // a branch that was not copied drops out.
    for (auto it = clonedSupports.constBegin(); it != clonedSupports.constEnd(); ++it) {
        SupportObject* original = nullptr;
        if (!source->FindSupportObject(it.key(), original)) continue;
        QList<QString> branches;
        for (const QString& branch : original->branchIds) {
            if (const SupportObject* copy = clonedSupports.value(branch))
                branches.append(copy->GetId());
        }
        it.value()->branchIds = branches;
    }
}

void SupportData::OnObjectDelete(QString id) {
    emit signalDeleteSupportObject(id);
    // The object gives back the reference it drew with; a record shared with
    // other objects stays filed, and its buffers alive, for them.
    const auto drawn = drawn_.constFind(id);
    if (drawn != drawn_.constEnd()) {
        const QString key = drawn.value();
        drawn_.erase(drawn);
        ReleaseMesh(key);
    }
    RemoveObject(pointSupports_, supportIndex_[0], id);
    RemoveObject(coneSupports_, supportIndex_[1], id);
    RemoveObject(treeSupports_, supportIndex_[2], id);
    RemoveObject(pointSymbols_, symbolIndex_[0], id);
    RemoveObject(coneSymbols_, symbolIndex_[1], id);
    RemoveObject(treeSymbols_, symbolIndex_[2], id);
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
