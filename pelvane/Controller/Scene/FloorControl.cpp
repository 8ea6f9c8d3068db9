/*
 * Keeps the floors stacked without gaps and carries the models and their supports along when a
 * floor is added, resized or removed. floors_ maps numbers to floors, while allFloors_ owns them,
 * including those taken out of use. Each change moves the blocks of the floors above and then,
 * through RaiseModel, the models standing on them. RemoveFloor hides and renumbers but leaves
 * count_ and total_ to OnFloorVisibilityChanged, which has to be told of the blocks' visibility
 * changes.
 */
#include "Controller/Scene/FloorControl.h"

#include "Controller/Model/FloorObject.h"
#include "Controller/Model/ModelObject.h"
#include "Controller/Model/ObjectFactory.h"
#include "Controller/Model/SupportObject.h"
#include "Controller/Model/SymbolObject.h"
#include "Controller/Scene/Floor.h"
#include "Controller/Support/SupportData.h"
#include "Controller/Support/SupportMode.h"
#include "Engine/Model/Behavior.h"
#include "Engine/Model/ModelData.h"

namespace {
SupportData* FindSupports(const QString& modelId) {
    return ObjectIdList::Find(SupportDataRegistry(), modelId);
}
}  // namespace

FloorControl::FloorControl(QObject* parent) : QObject(parent) {}

FloorControl::~FloorControl() {
    // Deleted through allFloors_, since a removed floor may have left floors_. Floors are made
    // without a parent, so nothing else deletes them here.
    qDeleteAll(allFloors_);
}

Floor* FloorControl::AddFloor(int height) {
    if (height < kMinHeight || height > kMaxHeight || height + total_ > kMaxTotal) return nullptr;
    auto* floor = new Floor;
    allFloors_.append(floor);
    floor->Build(templates_, height);
    total_ += height;
    ++count_;
    // Build leaves the blocks between -height and 0, so lifting them by the new total puts their
    // top at the top of the stack. With 25 in use, a floor of 30 moves up by 55 and spans 25 to
    // 55; total_ must therefore already include it.
    MoveFloorBlocks(floor, total_);
    floors_[count_] = floor;
    return floor;
}

int FloorControl::GetTotalHeight(int n) const {
    int sum = 0;
    for (int i = 1; i <= n && i <= count_; ++i) {
        if (Floor* floor = floors_.value(i)) sum += floor->Height();
    }
    return sum;
}

int FloorControl::FindFloorIndex(const ModelObject* model) const {
    const float z = model->GetModelBoundingBox().GetMin().z();
    // Tops grow with the number, so the first match from above is the highest. With floors of 25
    // and 30 the tops are 25 and 55: a bottom at 40 gives floor 1, one at 20 gives 0.
    for (int i = count_; i >= 1; --i) {
        if (z >= float(GetTotalHeight(i))) return i;
    }
    return 0;
}

void FloorControl::SetFloorHeight(int n, int height, const QList<ModelObject*>& models) {
    Floor* floor = floors_.value(n);
    if (n <= 0 || !floor || height < kMinHeight || height > kMaxHeight ||
        height == floor->Height()) {
        return;
    }
    // The change moves everything from the top of floor n upwards. From 40 to 60, d is 20: the
    // blocks of floor n grow by 20 and the floors above shift by 20.
    const int d = height - floor->Height();
    // The blocks never turn, so their rotate/scale matrix is their height
    // scale; set whole, it stays right after undo restored the matrix.
    QMatrix4x4 scale;
    scale.scale(1.0f, 1.0f, float(height) / 25.0f);
    for (FloorObject* block : floor->Blocks()) block->GetBehavior()->SetRotateScaleMatrix(scale);
    // The floors are read before anything moves: a raised model may pass the
    // old top of the floor above, and the scene renumbers moved models.
    QList<int> floorOf;
    for (const ModelObject* model : models) floorOf.append(model->GetFloorIndex());
    auto raise = [&](int i) {
        for (int k = 0; k < models.size(); ++k) {
            if (floorOf[k] == i) RaiseModel(models[k], d);
        }
    };
    raise(n);
    for (int i = n + 1; i <= count_; ++i) {
        MoveFloorBlocks(floors_.value(i), d);
        raise(i);
    }
    total_ += d;
    floor->SetHeight(height);
    // Writes the remembered numbers back once heights and total are settled, undoing any
    // renumbering the moves caused.
    for (int k = 0; k < models.size(); ++k) {
        if (floorOf[k] >= n) models[k]->SetFloorIndex(floorOf[k]);
    }
}

void FloorControl::AssignModelsToFloor(int n, const QList<ModelObject*>& models) {
    if (n < 0) return;
    const int top = GetTotalHeight(n);
    for (ModelObject* model : models) {
        // The old top must be read before the index changes. Going from a top of 55 to one of 25
        // moves the model by -30, so its distance from the floor under it is kept.
        const int old = GetTotalHeight(model->GetFloorIndex());
        model->SetFloorIndex(n);
        RaiseModel(model, top - old);
    }
}

void FloorControl::RemoveFloor(int n, const QList<ModelObject*>& models) {
    Floor* removed = floors_.value(n);
    if (n <= 0 || !removed) return;
    // Taken before the blocks are hidden: if hiding them reaches OnFloorVisibilityChanged, count_
    // drops by one and the loop below would miss the top floor.
    const int c = count_;
    for (FloorObject* block : removed->Blocks()) block->SetVisible(false);
    // Nothing lies above the top floor, so there is nothing to move; its map entry stays until
    // AddFloor reuses the number.
    if (n >= c) return;
    const int h = removed->Height();
    // Going upwards, each floor takes the number freed below it. With heights 25, 30 and 40,
    // removing floor 2 lowers floor 3 by 30 and makes it floor 2; the leftover entry 3 is then
    // dropped. Models on floor n itself are not touched.
    for (int i = n + 1; i <= c; ++i) {
        Floor* floor = floors_.value(i);
        MoveFloorBlocks(floor, -h);
        for (ModelObject* model : models) {
            if (model->GetFloorIndex() != i) continue;
            RaiseModel(model, -h);
            model->SetFloorIndex(i - 1);
        }
        floors_[i - 1] = floor;
    }
    floors_.remove(c);
}

bool FloorControl::OnFloorVisibilityChanged(const QString& blockId, bool visible) {
    Floor* floor = nullptr;
    for (int i = 1; i <= floors_.size(); ++i) {
        Floor* candidate = floors_.value(i);
        if (!candidate) continue;
        for (const FloorObject* block : candidate->Blocks()) {
            if (block->GetId() == blockId) floor = candidate;
        }
    }
    if (!floor) return false;
    // If another block already has the new state, the floor was counted with that one. Hiding five
    // blocks in turn thus returns true for the first and false for the other four.
    for (const FloorObject* block : floor->Blocks()) {
        if (block->GetId() != blockId && block->IsVisible() == visible) return false;
    }
    if (visible) {
        total_ += floor->Height();
        ++count_;
    } else {
        --count_;
        total_ -= floor->Height();
    }
    return true;
}

void FloorControl::MoveFloorBlocks(Floor* floor, int dz) {
    if (!floor) return;
    for (FloorObject* block : floor->Blocks()) block->Translate(QVector3D(0.0f, 0.0f, float(dz)));
}

void FloorControl::RaiseModel(ModelObject* model, int dz) {
    model->Translate(QVector3D(0.0f, 0.0f, float(dz)));
    model->UpdateTotalBoundingBox();
    MoveSupports(model->GetId(), dz);
}

void FloorControl::MoveSupports(const QString& modelId, int dz) {
    SupportData* data = FindSupports(modelId);
    if (!data) return;
    const QVector3D offset(0.0f, 0.0f, float(dz));
    for (int kind : {int(USER), int(CONE), int(TREE)}) {
        for (SupportObject* support : data->GetSupportObjects(kind)) {
            // SyncRecordMatrix has to follow the move; called earlier, it would still see the old
            // matrix.
            support->GetBehavior()->Translate(offset);
            support->SyncRecordMatrix();
        }
    }
    for (int kind : {int(USER), int(CONE), int(TREE)}) {
        for (SymbolObject* symbol : data->GetSymbolObjects(kind)) {
            symbol->GetBehavior()->Translate(offset);
            symbol->SyncRecordMatrix();
        }
    }
}

void FloorControl::Clear() {
    // A State taken before this holds pointers to the floors deleted here and must not be restored
    // afterwards.
    qDeleteAll(allFloors_);
    allFloors_.clear();
    floors_.clear();
    templates_.clear();
    count_ = 0;
    total_ = 0;
}

void FloorControl::ForgetBlock(const QString& blockId) {
    for (int i = 0; i < templates_.size(); ++i) {
        if (templates_[i]->GetId() == blockId) templates_.removeAt(i--);
    }
    // Goes through allFloors_, so that a hidden floor brought back by undo holds no pointer to a
    // deleted block.
    for (Floor* floor : allFloors_) floor->RemoveBlock(blockId);
}

// Restores the numbering and sums alone; no block or model is moved, shown or hidden here.
void FloorControl::RestoreState(const State& state) {
    floors_ = state.floors;
    count_ = state.count;
    total_ = state.total;
}
