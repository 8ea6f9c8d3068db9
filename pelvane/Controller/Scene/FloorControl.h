#pragma once
// The floors under the models: the two template blocks, the floors by
// number (1 = lowest) and the count and summed height of those in use.
// Each floor is 25 to 100 mm high and all of them together at most 120 mm.
// Floor n spans from the top of floor n - 1 to its own top. Removed floors
// stay alive, hidden, so that undo can bring them back. GUI thread only.
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

class Floor;
class FloorObject;
class ModelObject;

class FloorControl : public QObject {
    Q_OBJECT
  public:
    static constexpr int kMinHeight = 25;
    static constexpr int kMaxHeight = 100;
    static constexpr int kMaxTotal = 120;

    explicit FloorControl(QObject* parent);
    ~FloorControl() override;

    void AddTemplate(FloorObject* block) { templates_.append(block); }
    QList<FloorObject*> Templates() const { return templates_; }
    /// The new floor on top of the others, or null (nothing changes) for a
    /// height outside 25..100 or a total above 120.
    Floor* AddFloor(int height);
    int GetFloorCount() const { return count_; }
    int GetTotal() const { return total_; }
    /// Summed height of floors 1 to n; 0 for n <= 0; floors above the
    /// count add nothing.
    int GetTotalHeight(int n) const;
    QMap<int, Floor*> GetFloors() const { return floors_; }
    /// Every floor made, in use or not.
    QList<Floor*> AllFloors() const { return allFloors_; }
    /// The highest floor whose top is at or below the model's bottom; 0 for
    /// the platform.
    int FindFloorIndex(const ModelObject* model) const;
    void SetFloorHeight(int n, int height, const QList<ModelObject*>& models);
    /// Moves models by the difference of the floor tops onto floor n.
    void AssignModelsToFloor(int n, const QList<ModelObject*>& models);
    void RemoveFloor(int n, const QList<ModelObject*>& models);
    /// Counts a floor in or out when the first of its blocks changes
    /// visibility; true when count and total changed.
    bool OnFloorVisibilityChanged(const QString& blockId, bool visible);

    /// Drops templates and floors (a new scene); the blocks themselves go
    /// with the scene's registries.
    void Clear();
    /// Forgets a block that is being deleted.
    void ForgetBlock(const QString& blockId);

    /// The floor map with count and total, as undo restores them.
    struct State {
        QMap<int, Floor*> floors;
        int count = 0;
        int total = 0;
    };
    State GetState() const { return {floors_, count_, total_}; }
    void RestoreState(const State& state);

    void MoveFloorBlocks(Floor* floor, int dz);
    void RaiseModel(ModelObject* model, int dz);
    void MoveSupports(const QString& modelId, int dz);

  private:
    QList<FloorObject*> templates_;
    int count_ = 0;
    int total_ = 0;
    QMap<int, Floor*> floors_;
    QList<Floor*> allFloors_;
};
