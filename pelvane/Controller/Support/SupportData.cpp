/*
 * Keeps a model's supports and symbols in three groups and lets objects of equal shape draw one
 * reference-counted mesh. An object is added first and given its mesh second, because AttachMesh
 * finds the object by its id; CopyFrom fills a registry through the same two steps. held_ counts
 * the references taken per mesh key and drawn_ remembers which key an object draws, so a replaced
 * mesh or a deleted object gives back exactly its own reference. The shape and recipe indexes lead
 * to a filed mesh that can be reused, and UnfileMesh clears them together with the mesh entry.
 */
#include "Controller/Support/SupportData.h"

#include <cstring>

#include "Controller/Model/ObjectFactory.h"
#include "Controller/Model/SupportObject.h"
#include "Controller/Model/SymbolObject.h"
#include "Engine/Model/MeshData.h"
#include "jovsupport/JovSupport.h"

namespace {
template <typename T>
void DeleteAll(IndexedIdList<T>& group) {
    for (T* object : group.Objects()) object->deleteLater();
    group.Clear();
}

// Deletion is deferred to the event loop because the usual caller, OnObjectDelete, runs inside a
// signal of the very object that goes. An id the group does not hold is ignored.
template <typename T>
void RemoveObject(IndexedIdList<T>& group, const QString& id) {
    if (T* object = group.Take(id)) object->deleteLater();
}

// Hashes raw bytes, so 0.0 and -0.0 count as different corners, which agrees with the memcmp in
// FindSameShape.
std::size_t CornerHash(const void* corners, std::size_t bytes) {
    return std::size_t(qHashBits(corners, bytes));
}

// QVector3D is three packed floats, so a mesh's corners compare with a soup
// byte for byte.
static_assert(sizeof(QVector3D) == 3 * sizeof(float));
}  // namespace

SupportData::SupportData(const QString& modelId) : modelId_(modelId) {}

// A null model gives an empty model id and a null GetModel().
SupportData::SupportData(ModelObject* model)
    : modelId_(model ? model->GetId() : QString()), model_(model) {}

// Gives back only the references this registry counted, so a mesh that a copy in another registry
// still draws survives. With 3 held and 5 in total, three releases leave 2 and the mesh is not
// deleted; with 3 of 3, the third release reports zero, the loop stops and the mesh is deleted.
SupportData::~SupportData() {
    for (auto& group : supports_) DeleteAll(group);
    for (auto& group : symbols_) DeleteAll(group);
    for (const auto& entry : meshes_) {
        MeshData* mesh = entry.second;
        const int held = held_.value(entry.first);
        bool freed = false;
        for (int i = 0; i < held && !freed; ++i) freed = mesh->Release() <= 0;
        if (freed) delete mesh;
    }
}

// The result indexes supports_ and symbols_, so callers must test for -1 first.
int SupportData::GroupSlot(int mode) {
    switch (mode) {
        case AUTO:
        case USER:
            return 0;
        case CONE:
            return 1;
        case TREE:
        case TREEBRANCH:
            return 2;
        default:
            return -1;
    }
}

void SupportData::AddSupportObject(SupportObject* object, int mode, const QString& id) {
    if (!object) return;
    if (const int slot = GroupSlot(mode); slot >= 0) supports_[slot].Add(id, object);
    connect(object, &ObjectBase::signalDeleteObject, this, &SupportData::OnObjectDelete);
    connect(object, &ModelObject::signalModelSelectedChanged, this,
            &SupportData::OnModelSelectedChanged);
}

void SupportData::AddSymbolObject(SymbolObject* object, int mode, const QString& id) {
    if (!object) return;
    if (const int slot = GroupSlot(mode); slot >= 0) symbols_[slot].Add(id, object);
    connect(object, &ObjectBase::signalDeleteObject, this, &SupportData::OnObjectDelete);
}

QList<SupportObject*> SupportData::GetSupportObjects(int mode) const {
    const int slot = GroupSlot(mode);
    return slot >= 0 ? supports_[slot].Objects() : QList<SupportObject*>();
}

QList<SymbolObject*> SupportData::GetSymbolObjects(int mode) const {
    const int slot = GroupSlot(mode);
    return slot >= 0 ? symbols_[slot].Objects() : QList<SymbolObject*>();
}

QList<SupportObject*> SupportData::GetAllSupportObjects() const {
    return supports_[0].Objects() + supports_[1].Objects() + supports_[2].Objects();
}

// On a miss, object keeps the value the caller gave it; only the return value tells.
bool SupportData::FindSupportObject(const QString& id, SupportObject*& object) const {
    bool found = false;
    for (const auto& group : supports_) {
        if (SupportObject* hit = group.Find(id)) {
            object = hit;
            found = true;
        }
    }
    return found;
}

bool SupportData::FindSymbolObject(const QString& id, SymbolObject*& object) const {
    bool found = false;
    for (const auto& group : symbols_) {
        if (SymbolObject* hit = group.Find(id)) {
            object = hit;
            found = true;
        }
    }
    return found;
}

bool SupportData::FindSupportMesh(const QString& key, MeshData*& mesh) const {
    MeshData* found = meshes_.Find(key);
    if (!found) return false;
    mesh = found;
    return true;
}

// The hash only narrows the candidates; the size check and memcmp decide, so a hash collision
// cannot return a wrong shape. A soup of 12 triangles has 108 floats, or 432 bytes, and matches a
// mesh of 36 corners at 12 bytes each. An empty soup or one with an incomplete triangle matches
// nothing.
MeshData* SupportData::FindSameShape(const QVector<float>& soup) const {
    if (soup.isEmpty() || soup.size() % 9 != 0) return nullptr;
    const std::size_t bytes = std::size_t(soup.size()) * sizeof(float);
    const auto hash = CornerHash(soup.constData(), bytes);
    // Entries of equal hash lie next to each other in a QMultiHash, so the walk ends at the first
    // different key.
    for (auto it = shapes_.constFind(hash); it != shapes_.constEnd() && it.key() == hash; ++it) {
        MeshData* mesh = meshes_.Find(it.value());
        const QVector<QVector3D>* corners = mesh ? mesh->Vertices() : nullptr;
        if (corners && std::size_t(corners->size()) * sizeof(QVector3D) == bytes &&
            std::memcmp(corners->constData(), soup.constData(), bytes) == 0)
            return mesh;
    }
    return nullptr;
}

MeshData* SupportData::FindRecipe(const QByteArray& recipe) const {
    const auto at = recipes_.constFind(recipe);
    return at == recipes_.constEnd() ? nullptr : meshes_.Find(at.value());
}

void SupportData::NoteRecipe(const QByteArray& recipe, const QString& key) {
    if (!meshes_.Contains(key)) return;
    const auto previous = recipes_.constFind(recipe);
    // A recipe that moves to another record must leave its old key's list, or unfiling the old
    // record would also erase the new note. Noting the same pair again stays a single entry this
    // way.
    if (previous != recipes_.constEnd()) recipesOf_.remove(previous.value(), recipe);
    recipes_.insert(recipe, key);
    recipesOf_.insert(key, recipe);
}

void SupportData::FileMesh(const QString& key, MeshData* mesh) {
    meshes_.Add(key, mesh);
    const QVector<QVector3D>* corners = mesh->Vertices();
    // A mesh without corners is filed by key only, so FindSameShape never offers it.
    if (!corners || corners->isEmpty()) return;
    const auto hash =
        CornerHash(corners->constData(), std::size_t(corners->size()) * sizeof(QVector3D));
    shapeOf_.insert(key, hash);
    shapes_.insert(hash, key);
}

// Drops the entries but neither releases nor deletes the mesh; that is left to ReleaseMesh.
void SupportData::UnfileMesh(const QString& key) {
    meshes_.Take(key);
    for (const QByteArray& recipe : recipesOf_.values(key)) recipes_.remove(recipe);
    recipesOf_.remove(key);
    const auto shape = shapeOf_.constFind(key);
    if (shape == shapeOf_.constEnd()) return;
    // Removes this one pair, since other records may share the hash.
    shapes_.remove(shape.value(), key);
    shapeOf_.erase(shape);
}

void SupportData::AttachMesh(const QString& id, MeshData* mesh) {
    if (!mesh) return;
    const QString key = mesh->Uuid();
    MeshData* filed = meshes_.Find(key);
    if (!filed) {
        FileMesh(key, mesh);
    } else if (filed != mesh) {
        // Another record under the same key: the filed one is drawn.
        MeshData::ReleaseAndFree(mesh);
        mesh = filed->AddRef();
    }
    // Counted before the previous record is released: when an object is given the record it
    // already draws, the count goes 1, 2, 1. Releasing first would take it to 0 and unfile a
    // record still in use.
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

// Takes the record out of the indexes when this registry's last reference goes, but deletes it
// only when Release reports that nobody holds it. With 2 held, the first call leaves it filed with
// 1 and the second unfiles it.
void SupportData::ReleaseMesh(const QString& key) {
    MeshData* mesh = meshes_.Find(key);
    if (!mesh) return;
    auto held = held_.find(key);
    const bool last = held == held_.end() || --held.value() <= 0;
    if (last) {
        held_.remove(key);
        UnfileMesh(key);
    }
    if (mesh->Release() <= 0) {
        // The mesh's own count ran out before held_ did; the entry must still go before the
        // delete, or lookups would return a dangling pointer.
        if (!last) {
            held_.remove(key);
            UnfileMesh(key);
        }
        delete mesh;
    }
}

QMap<QString, QList<QString>> SupportData::GetTreeBranchMap() const {
    QMap<QString, QList<QString>> map;
    for (const auto& entry : symbols_[2]) {
        auto* tree = qobject_cast<TreeObject*>(entry.second);
        if (tree && tree->GetSymbolInfo().kind == JOVSUPPORT_KIND_TRUNK_MARK)
            map[tree->GetId()] = tree->GetBranchIds();
    }
    return map;
}

// branchId is stored without a lookup, so the caller answers for its being a symbol of this
// registry.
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

// Clones are added to what this registry already holds. Objects whose mesh the source does not
// know are skipped before a clone is made.
void SupportData::CopyFrom(const QString& newModelId, const SupportData* source) {
    if (!source || source == this) return;
    // Source symbol id to its clone's id, for the tree links.
    QHash<QString, QString> cloned;
    auto copySymbols = [&](const IndexedIdList<SymbolObject>& from, int mode) {
        for (SymbolObject* symbol : from.Objects()) {
            if (!symbol->IsVisible() && !symbol->IsHidden()) continue;
            MeshData* mesh = nullptr;
            if (!source->FindSupportMesh(symbol->GetMeshKey(), mesh)) continue;
            SymbolObject* clone = ObjectFactory::CloneSymbolObject(newModelId, symbol);
            if (auto* fromTree = qobject_cast<TreeObject*>(symbol)) {
                if (auto* toTree = qobject_cast<TreeObject*>(clone))
                    toTree->SetBranchPoint(fromTree->GetBranchPoint());
            }
            AddSymbolObject(clone, mode, clone->GetId());
            // The added reference is the one AttachMesh takes over; the clone must already be in
            // its group to be found.
            AttachMesh(clone->GetId(), mesh->AddRef());
            cloned.insert(symbol->GetId(), clone->GetId());
        }
    };
    // Source support id to its clone, for the trunks' branch lists.
    QHash<QString, SupportObject*> clonedSupports;
    auto copySupports = [&](const IndexedIdList<SupportObject>& from, int mode) {
        for (SupportObject* support : from.Objects()) {
            if (!support->IsVisible()) continue;
            MeshData* mesh = nullptr;
            if (!source->FindSupportMesh(support->GetMeshKey(), mesh)) continue;
            SupportObject* clone = ObjectFactory::CloneSupportObject(newModelId, support);
            AddSupportObject(clone, mode, clone->GetId());
            AttachMesh(clone->GetId(), mesh->AddRef());
            clonedSupports.insert(support->GetId(), clone);
        }
    };
    copySymbols(source->symbols_[1], CONE);
    copySymbols(source->symbols_[2], TREE);
    // A copied trunk links the copies of its branches.
    const QMap<QString, QList<QString>> branches = source->GetTreeBranchMap();
    // Links are translated from source ids to clone ids, which needs all tree symbols cloned
    // first. A trunk with branches A and B, of which B was skipped, ends up linked to the clone of
    // A alone.
    for (auto trunk = branches.constBegin(); trunk != branches.constEnd(); ++trunk) {
        const QString trunkClone = cloned.value(trunk.key());
        if (trunkClone.isEmpty()) continue;
        for (const QString& branch : trunk.value()) {
            const QString branchClone = cloned.value(branch);
            if (!branchClone.isEmpty()) LinkTreeBranch(trunkClone, branchClone);
        }
    }
    copySymbols(source->symbols_[0], USER);
    copySupports(source->supports_[1], CONE);
    copySupports(source->supports_[2], TREE);
    copySupports(source->supports_[0], USER);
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
        // Replaced as a whole, so no source id stays in the clone's list. This takes a second pass
        // because a branch may be cloned after its trunk.
        it.value()->branchIds = branches;
    }
}

void SupportData::OnObjectDelete(QString id) {
    // Emitted first, so directly connected slots can still find the object and its mesh here.
    emit signalDeleteSupportObject(id);
    // The object gives back the reference it drew with; a record shared with
    // other objects stays filed, and its buffers alive, for them.
    const auto drawn = drawn_.constFind(id);
    if (drawn != drawn_.constEnd()) {
        // Copied, because erasing the entry destroys the string it refers to.
        const QString key = drawn.value();
        drawn_.erase(drawn);
        ReleaseMesh(key);
    }
    for (auto& group : supports_) RemoveObject(group, id);
    for (auto& group : symbols_) RemoveObject(group, id);
}

// Deselecting emits nothing. The trunk flag follows trunk supports only: selecting another support
// leaves it set until the trunk itself reports its deselection.
void SupportData::OnModelSelectedChanged(QString id, OBJECTTYPE, bool selected) {
    SupportObject* support = nullptr;
    if (!FindSupportObject(id, support)) return;
    if (support->GetSupportInfo().kind == JOVSUPPORT_KIND_TRUNK) {
        // The flag changes after the signal, so a directly connected slot still reads the previous
        // value from IsTrunkSelected.
        if (selected) emit signalSupportSelected(id);
        trunkSelected_ = selected;
    } else if (selected) {
        emit signalSupportSelected(id);
    }
}
