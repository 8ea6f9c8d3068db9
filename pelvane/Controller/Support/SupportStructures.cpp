/*
 * Makes supports and symbols from picked points or given records, and manages which trunk is
 * selected and which branches it lists. For a picked point the current settings give a Support_VXS
 * record, the record gives an object, signalAddObject announces it, and the mesh is attached last.
 * Cones, trunks and branches share MakeSupport for the steps after the record. Objects whose
 * records give the same mesh recipe can share one mesh through SupportData. Trunks and branches
 * lie in the same TREE group and are told apart by the record's kind.
 */
#include "Controller/Support/SupportStructures.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

#include "Controller/Model/SupportObject.h"
#include "Controller/Model/SymbolObject.h"
#include "Controller/Scene/SceneSetting.h"
#include "Controller/Support/SupportBuilder.h"
#include "Controller/Support/SupportGenerateObject.h"
#include "Controller/Support/SupportSetting.h"
#include "Engine/Model/MeshData.h"
#include "Engine/Model/ModelData.h"
#include "JovFile/ThreemfMatrix.h"

namespace {
// These two kinds separate trunks from branches within the tree group; a search of TREE that
// leaves out the test gets both.
constexpr int kTrunkKind = 12;
constexpr int kBranchKind = 14;
// Used both in the recipe and in the BuildMesh call. The two must agree, or a mesh would be filed
// under a scale it was not built with.
constexpr float kMeshBaseZScale = 0.6f;
constexpr double kMaxLeanDegrees = 45.0;
constexpr double kPi = 3.141592653589793;

// The sizes (mm) the structures make their supports with, read from the
// support settings when a support is made.
struct StructureSizes {
    double manualContactDiameter = 0.0;
    double trunkHeight = 0.0;
    double trunkTopDiameter = 0.0;
    double trunkBottomDiameter = 0.0;
    double branchTopDiameter = 0.0;
    double branchBottomDiameter = 0.0;
    double coneTopDiameter = 0.0;
    double coneBaseDiameter = 0.0;
};

// Each getter locks for itself, so a group is consistent in itself while two groups may stem from
// different moments. The tree and cone values are diameters, which the callers halve: the default
// trunk of 1.0 and 2.0 goes to the record builder as 0.5 and 1.0.
StructureSizes CurrentSizes() {
    const SupportSetting& setting = SupportSetting::Instance();
    const SupportTrunkParameter trunk = setting.GetTrunkParameter();
    const SupportBranchParameter branch = setting.GetBranchParameter();
    const SupportConeParameter cone = setting.GetConeParameter();
    StructureSizes sizes;
    sizes.manualContactDiameter = setting.GetManualParameter().contactDiameter;
    sizes.trunkHeight = trunk.trunkHeight;
    sizes.trunkTopDiameter = trunk.topDiameter;
    sizes.trunkBottomDiameter = trunk.bottomDiameter;
    sizes.branchTopDiameter = branch.topDiameter;
    sizes.branchBottomDiameter = branch.bottomDiameter;
    sizes.coneTopDiameter = cone.topDiameter;
    sizes.coneBaseDiameter = cone.baseDiameter;
    return sizes;
}

// The transform is stored in rows of four floats, and the last of each row is the translation:
// indices 3, 7 and 11.
QVector3D Translation(const Support_VXS& record) {
    return QVector3D(record.transform[3], record.transform[7], record.transform[11]);
}

// The trunks of the model's tree group, in list order.
QList<SupportObject*> Trunks(const SupportData* data) {
    QList<SupportObject*> trunks;
    if (!data) return trunks;
    for (SupportObject* support : data->GetSupportObjects(TREE)) {
        // Visibility is not tested, so a hidden trunk counts here, unlike in
        // SelectLastNormalTrunk.
        if (support->GetSupportInfo().kind == kTrunkKind) trunks.append(support);
    }
    return trunks;
}

// What the library makes a record's mesh from: the generator's settings and
// the record's kind and four values. The mesh is in the record's own frame,
// so the transform plays no part.
QByteArray MeshRecipe(int editMode, int typeCode, const Support_VXS& record) {
    struct {
        std::int32_t editMode, typeCode, kind;
        float baseZScale, plateWidth, plateDepth;
        double values[4];
    } recipe;
    // The raw bytes of the struct become the lookup key, so any padding must be zero as well;
    // otherwise equal values could give different keys.
    std::memset(static_cast<void*>(&recipe), 0, sizeof recipe);
    const SceneSetting* scene = SceneSetting::Instance();
    recipe.editMode = editMode;
    recipe.typeCode = typeCode;
    recipe.kind = record.kind;
    recipe.baseZScale = kMeshBaseZScale;
    // BuildMesh is not handed the plate size, yet it belongs to the key: after a change of
    // platform the recipe differs and meshes filed under the old size no longer match.
    recipe.plateWidth = float(scene->PlatformWidth());
    recipe.plateDepth = float(scene->PlatformDepth());
    recipe.values[0] = record.contactSize;
    recipe.values[1] = record.length;
    recipe.values[2] = record.topRadius;
    recipe.values[3] = record.bottomRadius;
    return QByteArray(reinterpret_cast<const char*>(&recipe), int(sizeof recipe));
}

// Builds the record's mesh through the library and attaches it to id; a
// record of the same recipe as one the model's supports draw takes that
// mesh without the library. The record itself is left as it is.
void AttachRecordMesh(const QString& modelId, const QString& id, int editMode, int typeCode,
                      const Support_VXS& record) {
    SupportData* data = ObjectIdList::Find(SupportDataRegistry(), modelId);
    const QByteArray recipe = MeshRecipe(editMode, typeCode, record);
    if (MeshData* filed = data ? data->FindRecipe(recipe) : nullptr) {
        SupportGenerateObject().AttachFiledMesh(modelId, id, filed);
        return;
    }
    // BuildMesh takes a pointer to a record it may change, so it gets a copy and the caller's
    // const record stays intact.
    Support_VXS copy = record;
    // The vector returned by BuildMesh is owned here and freed when this function returns, after
    // AddSupportMesh has read it.
    std::unique_ptr<QVector<float>> mesh(
        SupportBuilder().BuildMesh(editMode, typeCode, &copy, nullptr, kMeshBaseZScale));
    SupportGenerateObject().AddSupportMesh(modelId, id, mesh.get());
    if (!data) return;
    SupportObject* support = nullptr;
    SymbolObject* symbol = nullptr;
    QString key;
    if (data->FindSupportObject(id, support)) {
        key = support->GetMeshKey();
    } else if (data->FindSymbolObject(id, symbol)) {
        key = symbol->GetMeshKey();
    }
    MeshData* made = nullptr;
    // The recipe is noted only when a mesh with vertices is found under the object's key. A build
    // that gave nothing is therefore not reused, and the next record of this recipe goes to the
    // library again.
    if (data->FindSupportMesh(key, made) && made->VertexCount() > 0) data->NoteRecipe(recipe, key);
}

// A support of record in the group of mode, announced by structure, with the
// mesh of editMode. Branches get the lean check first.
QString MakeSupport(SupportStrucutreBase* structure, const QString& modelId, SupportMode mode,
                    const Support_VXS& record, bool editing, bool leanCheck) {
    QString id;
    SupportObject* support = SupportGenerateObject().CreateSupportObject(modelId, mode, record, id);
    if (!support) return QString();
    // A branch that leans too far is still made and its id returned; it is only flagged and
    // coloured. Exactly 45 degrees passes, as the comparison is strict.
    if (leanCheck && BranchLeanDegrees(record) > kMaxLeanDegrees) {
        support->SetValid(false);
        support->ShowInvalidColor();
    }
    if (editing) support->SetEditing(true);
    // The validity and editing flags are set before this signal, so a directly connected slot sees
    // them. The mesh follows afterwards, so such a slot must not count on it.
    emit structure->signalAddObject(support);
    // The mode doubles as the edit mode of the mesh. Type code 0 stands for supports here, while
    // the user symbols pass 1.
    AttachRecordMesh(modelId, id, mode, 0, record);
    return id;
}

// Selects the last visible trunk in normal state of the model.
void SelectLastNormalTrunk(const SupportData* data) {
    if (!data) return;
    // Held in one named list because crbegin and crend must come from the same container.
    const QList<SupportObject*> tree = data->GetSupportObjects(TREE);
    for (auto it = tree.crbegin(); it != tree.crend(); ++it) {
        SupportObject* support = *it;
        // A trunk that is already selected is not in normal state, so the search passes it and
        // goes on to earlier ones. Nothing is deselected here; a caller that wants a single
        // selection has to see to that.
        if (support->IsVisible() && support->GetState() == ModelObject::NORMAL &&
            support->GetSupportInfo().kind == kTrunkKind) {
            support->SetSelected(true);
            return;
        }
    }
}
}  // namespace

// The axis runs from the record's translation to the point TransformAxisPoint gives for its far
// end, and the lean is the arccosine of its z part over its length. An axis of (3, 0, 4) has
// length 5 and leans acos(0.8), about 36.9 degrees; (4, 0, 3) leans about 53.1 and exceeds the
// limit. An axis pointing down gives more than 90.
double BranchLeanDegrees(const Support_VXS& record) {
    const auto* rows = reinterpret_cast<const float(*)[4]>(record.transform);
    const QVector3D end =
        TransformAxisPoint(float(record.length), rows, float(record.contactSize), record.topRadius);
    const QVector3D d = end - Translation(record);
    const double length =
        std::sqrt(double(d.x()) * d.x() + double(d.y()) * d.y() + double(d.z()) * d.z());
    // Avoids a division by zero; the 0 returned also lets such a record pass the lean check.
    if (length == 0.0) return 0.0;
    return std::acos(double(d.z()) / length) * 180.0 / kPi;
}

// User supports.

SupportMarkStructure::SupportMarkStructure(QObject* parent) : SupportStrucutreBase(parent) {}

// Follows the order of MakeSupport, but for a symbol: create, set the editing flag, announce,
// attach the mesh. The size comes from the manual group, halved, so the default diameter of 0.8 is
// passed as 0.4.
QString SupportMarkStructure::AddAtPoint(const QVector3D& point, const QVector3D& normal, double,
                                         bool editing) {
    Support_VXS record;
    SupportBuilder().BuildPointSymbolRecord(&record, &point, &normal,
                                            CurrentSizes().manualContactDiameter * 0.5, nullptr);
    QString id;
    SymbolObject* symbol =
        SupportGenerateObject().CreateSymbolObject(modelId, USER, record, normal, id);
    if (!symbol) return QString();
    if (editing) symbol->SetEditing(true);
    emit signalAddObject(symbol);
    AttachRecordMesh(modelId, id, USER, 1, record);
    return id;
}

QString SupportMarkStructure::AddFromRecord(const QString&, Support_VXS, bool) {
    return QString();
}

void SupportMarkStructure::SelectTrunk(const QString&, const QString&) {}

// Returns the id as CreateSupportObject left it, and announces only an object that was made. The
// mesh is attached in a second step, with AddSupportMesh and this id.
QString SupportMarkStructure::AddUserSupport(const QString& modelId, const Support_VXS& record) {
    QString id;
    SupportObject* support = SupportGenerateObject().CreateSupportObject(modelId, USER, record, id);
    if (support) emit signalAddObject(support);
    return id;
}

QString SupportMarkStructure::AddUserSymbol(const QString& modelId, const QVector3D& direction,
                                            const Support_VXS& record) {
    QString id;
    SymbolObject* symbol =
        SupportGenerateObject().CreateSymbolObject(modelId, USER, record, direction, id);
    if (symbol) emit signalAddObject(symbol);
    return id;
}

QString SupportMarkStructure::AddUserSymbolWithMesh(const QString& modelId,
                                                    const QVector3D& direction,
                                                    const Support_VXS& record) {
    const QString id = AddUserSymbol(modelId, direction, record);
    // An empty id is taken as failure. Mode and type code are those of AddAtPoint, so a symbol
    // from a record and a picked one with equal mesh values have the same recipe.
    if (!id.isEmpty()) AttachRecordMesh(modelId, id, USER, 1, record);
    return id;
}

// Attaches the given triangles directly: no recipe is looked up or noted here, so later records do
// not find this mesh through one.
void SupportMarkStructure::AddSupportMesh(const QString& modelId, const QString& objectId,
                                          const QVector<float>* mesh) {
    SupportGenerateObject().AddSupportMesh(modelId, objectId, mesh);
}

// Cones.

SupportConeStructure::SupportConeStructure(QObject* parent) : SupportStrucutreBase(parent) {}

// The tip size is the caller's, while the cone group supplies the two diameters, halved: the
// defaults of 1.0 and 3.0 become 0.5 and 1.5. The normal plays no part.
QString SupportConeStructure::AddAtPoint(const QVector3D& point, const QVector3D&,
                                         double contactSize, bool editing) {
    const StructureSizes sizes = CurrentSizes();
    Support_VXS record;
    SupportBuilder().BuildConeSymbolRecord(&record, 0, contactSize, sizes.coneTopDiameter * 0.5,
                                           sizes.coneBaseDiameter * 0.5, &point, nullptr);
    return AddFromRecord(modelId, record, editing);
}

// The modelId parameter hides the member of the same name, so a record can go to a model other
// than the current one; AddAtPoint passes the current one.
QString SupportConeStructure::AddFromRecord(const QString& modelId, Support_VXS record,
                                            bool editing) {
    return MakeSupport(this, modelId, CONE, record, editing, false);
}

void SupportConeStructure::SelectTrunk(const QString&, const QString&) {}

// Trunks.

SupportTrunkStructure::SupportTrunkStructure(QObject* parent) : SupportStrucutreBase(parent) {}

QString SupportTrunkStructure::AddAtPoint(const QVector3D& point, const QVector3D&,
                                          double contactSize, bool editing) {
    const StructureSizes sizes = CurrentSizes();
    // The top keeps the picked x and y, so the trunk stands upright. A point at z 5 with the
    // default height of 2.0 gives a top at z 7.
    const QVector3D top(point.x(), point.y(), float(point.z() + sizes.trunkHeight));
    Support_VXS record;
    SupportBuilder().BuildTreeSymbolRecord(&record, 0, true, contactSize,
                                           sizes.trunkTopDiameter * 0.5,
                                           sizes.trunkBottomDiameter * 0.5, &top, &point, nullptr);
    return AddFromRecord(modelId, record, editing);
}

QString SupportTrunkStructure::AddFromRecord(const QString& modelId, Support_VXS record,
                                             bool editing) {
    return MakeSupport(this, modelId, TREE, record, editing, false);
}

void SupportTrunkStructure::SelectTrunk(const QString& modelId, const QString&) {
    SelectLastNormalTrunk(ObjectIdList::Find(SupportDataRegistry(), modelId));
}

// The changed object is left out of the test, so its own selection does not prevent a new choice,
// whereas another selected branch does, being in the same group. The id is not passed on, so the
// changed trunk itself can be picked when it is visible and in normal state.
void SupportTrunkStructure::KeepTrunkSelected(const QString& modelId, const QString& changedId) {
    const SupportData* data = ObjectIdList::Find(SupportDataRegistry(), modelId);
    if (!data) return;
    for (SupportObject* support : data->GetSupportObjects(TREE)) {
        if (support->GetId() != changedId && support->GetState() == ModelObject::SELECTED) return;
    }
    SelectLastNormalTrunk(data);
}

// Branches.

SupportBranchStructure::SupportBranchStructure(QObject* parent) : SupportStrucutreBase(parent) {}

QString SupportBranchStructure::AddAtPoint(const QVector3D& point, const QVector3D&,
                                           double contactSize, bool editing) {
    const SupportObject* selected = nullptr;
    // The loop does not stop at the first hit, so with several trunks selected the last in list
    // order is used.
    for (const SupportObject* trunk : Trunks(Data())) {
        if (trunk->GetState() == ModelObject::SELECTED) selected = trunk;
    }
    if (!selected) return QString();
    const Support_VXS trunk = selected->GetSupportInfo();
    const QVector3D t = Translation(trunk);
    // The trunk's translation is its lower end, and its length is added in z alone, which holds
    // because trunks stand upright: translation z 5 and length 2 put the end of the branch at z 7.
    const QVector3D top(t.x(), t.y(), float(trunk.length + t.z()));
    const StructureSizes sizes = CurrentSizes();
    Support_VXS record;
    SupportBuilder().BuildTreeSymbolRecord(&record, 0, false, contactSize,
                                           sizes.branchTopDiameter * 0.5,
                                           sizes.branchBottomDiameter * 0.5, &point, &top, nullptr);
    return AddFromRecord(modelId, record, editing);
}

QString SupportBranchStructure::AddFromRecord(const QString& modelId, Support_VXS record,
                                              bool editing) {
    // Branches share the tree group and the support type with trunks.
    return MakeSupport(this, modelId, TREE, record, editing, true);
}

void SupportBranchStructure::SelectTrunk(const QString& modelId, const QString& id) {
    for (SupportObject* trunk : Trunks(ObjectIdList::Find(SupportDataRegistry(), modelId))) {
        // The state is tested before the id, which makes this a toggle. With A selected, passing B
        // leaves B alone selected, while passing A deselects it and leaves none. With the tests
        // swapped, a second call for the same trunk would not deselect it.
        if (trunk->GetState() == ModelObject::SELECTED) {
            trunk->SetSelected(false);
        } else if (trunk->GetId() == id) {
            trunk->SetSelected(true);
        }
    }
}

QString SupportBranchStructure::AddBranch(const QVector3D& contactPoint,
                                          const QVector3D& trunkPoint, double contactSize) {
    const StructureSizes sizes = CurrentSizes();
    Support_VXS record;
    SupportBuilder().BuildTreeSymbolRecord(
        &record, 0, false, contactSize, sizes.branchTopDiameter * 0.5,
        sizes.branchBottomDiameter * 0.5, &contactPoint, &trunkPoint, nullptr);
    // Goes through AddFromRecord, so the lean check applies; a branch marked invalid still has an
    // id and is linked below like a valid one.
    const QString id = AddFromRecord(modelId, record, false);
    if (id.isEmpty()) return id;
    for (SupportObject* trunk : Trunks(Data())) {
        const QVector3D t = Translation(trunk->GetSupportInfo());
        // The floats are compared exactly, so trunkPoint must carry x and y as the trunk's record
        // holds them; a rounded or recomputed value finds no trunk. The height is not compared.
        if (t.x() == trunkPoint.x() && t.y() == trunkPoint.y()) {
            trunk->branchIds.append(id);
            trunk->SetSelected(false);
        }
    }
    return id;
}

void SupportBranchStructure::LinkBranch(const QString& modelId, const QString& branchId,
                                        bool link) {
    const SupportData* data = ObjectIdList::Find(SupportDataRegistry(), modelId);
    SupportObject* branch = nullptr;
    if (!data || !data->FindSupportObject(branchId, branch)) return;
    // The id of a trunk or any other kind of support is ignored, so only branches enter or leave
    // the lists here.
    if (branch->GetSupportInfo().kind != kBranchKind) return;
    const QVector3D at = Translation(branch->GetSupportInfo());
    // Linking goes by position and unlinking by the stored id, so a branch can be unlinked even
    // after its record has moved away from the trunk. One call changes at most one trunk.
    for (SupportObject* support : data->GetSupportObjects(TREE)) {
        if (link) {
            // Only a trunk takes branches: a branch ending at the same spot
            // never does.
            const Support_VXS record = support->GetSupportInfo();
            const QVector3D t = Translation(record);
            if (record.kind == kTrunkKind && t.x() == at.x() && t.y() == at.y()) {
                // Adds an entry without looking for an earlier one, and removeOne below takes off
                // a single entry, so link and unlink calls should come in pairs.
                support->branchIds.append(branchId);
                return;
            }
        } else if (support->branchIds.contains(branchId)) {
            support->branchIds.removeOne(branchId);
            return;
        }
    }
}
