// A whole editing session without GL: two generated cubes imported, edited
// in three phases, landed, copied, pasted and deleted, then every step undone
// back to the import and redone, with the world matrices and the object list
// compared at each step.
#include <functional>
#include <vector>

#include "SceneEditFixture.h"

using sceneedit::CubeSoup;
using sceneedit::SceneEditFixture;

namespace {
// Ids and matrices are copied out, so a snapshot keeps its values while later steps change the
// objects. The ids stay in scene order, so a changed order counts as a difference too.
struct SceneScenario : SceneEditFixture {
    struct Snapshot {
        QList<QString> visibleIds;
        QMap<QString, QMatrix4x4> matrices;
    };
    Snapshot Take() const {
        Snapshot s;
        for (ObjectBase* object : scene->Objects().Objects()) {
            if (object->GetType() != OBJECTTYPE::MODEL || !object->IsVisible()) continue;
            s.visibleIds.append(object->GetId());
            s.matrices.insert(object->GetId(), object->GetMatrix());
        }
        return s;
    }
    // An id absent from b is compared with value()'s default, an identity matrix, so one missing
    // object can be reported twice.
    void ExpectSame(const Snapshot& a, const Snapshot& b, const std::string& step) const {
        EXPECT_EQ(a.visibleIds, b.visibleIds) << step;
        for (const QString& id : a.visibleIds) {
            EXPECT_TRUE(qFuzzyCompare(a.matrices.value(id), b.matrices.value(id)))
                << step << ": " << id.toStdString();
        }
    }
};
}  // namespace

TEST_F(SceneScenario, EveryStepUndoesAndRedoesToTheSameScene) {
    QString first, second;
    scene->AddMesh(CubeSoup(10, 10, 10), "first.stl", first, false, 0);
    scene->AddMesh(CubeSoup(6, 8, 4), "second.stl", second, false, 0);
    auto* a = static_cast<ModelObject*>(scene->Objects().FindById(first));
    auto* b = static_cast<ModelObject*>(scene->Objects().FindById(second));
    // Shifting by target minus current corner puts the lowest corner of a at (10, 10, 0) wherever
    // AddMesh left it.
    a->Translate(QVector3D(10, 10, 0) - a->GetBoundingBox().GetMin());
    b->Translate(QVector3D(35, 10, 0) - b->GetBoundingBox().GetMin());
    // The import is recorded by hand as one command for both models; the check for index 1 below
    // needs it to be the only record beneath the steps.
    auto* import = new VisibleCommand({a, b});
    import->setText("Import");
    undo->AddCommand(import, false);

    // The steps run later, in this order. The fixed indexes 4 and 5 near the end depend on it, so
    // a step added before the paste would shift them.
    std::vector<std::pair<std::string, std::function<void()>>> steps = {
        {"move",
         [&] {
             Select({a, b});
             scene->Move(0, 0, 0, PRESS);
             scene->Move(2, 1, 0, MOVING);
             scene->Move(3, -1, 0, MOVING);
             scene->Move(0, 0, 0, RELEASE);
         }},
        {"rotate",
         [&] {
             Select({a});
             scene->Rotation(0, 0, 0, PRESS);
             scene->Rotation(0, 0, 15, MOVING);
             scene->Rotation(20, 0, 0, MOVING);
             scene->Rotation(0, 0, 0, RELEASE);
         }},
        {"scale",
         [&] {
             Select({b});
             scene->Scale(0, 0, 0, PRESS);
             scene->Scale(1.5, 1.5, 2, MOVING);
             scene->Scale(0, 0, 0, RELEASE);
         }},
        {"lift and reset rotation",
         [&] {
             // Several edits in one step can leave several records, which is why the loops below
             // go by stack index and not by one Undo per step.
             Select({a});
             scene->Move(0, 0, 0, PRESS);
             scene->Move(0, 0, 6, MOVING);
             scene->Move(0, 0, 0, RELEASE);
             scene->LandToBase();
             scene->ResetRotation();
         }},
        {"copy and paste",
         [&] {
             Select({a, b});
             scene->Copy();
             scene->Paste();
         }},
        {"delete",
         [&] {
             Select({b});
             scene->Delete();
         }},
    };

    // states[i] and counts[i] describe the scene after i steps, with 0 for the import alone.
    std::vector<Snapshot> states{Take()};
    std::vector<int> counts{undo->MainStack()->count()};
    for (const auto& [name, step] : steps) {
        step();
        states.push_back(Take());
        counts.push_back(undo->MainStack()->count());
        EXPECT_GT(counts.back(), counts[counts.size() - 2]) << name << " left no record";
    }
    // Two originals and two copies make four, less the deleted b.
    ASSERT_EQ(states.back().visibleIds.size(), 3);
    EXPECT_NEAR(a->GetBoundingBox().GetMin().z(), 0.0f, 1e-4);

    // Round i starts with the stack at counts[i]: for i = 6, undoing down to counts[5] takes back
    // the delete and must give states[5].
    for (int i = int(steps.size()); i > 0; --i) {
        while (undo->MainStack()->index() > counts[i - 1]) scene->Undo();
        ExpectSame(Take(), states[i - 1], "undo " + steps[i - 1].first);
    }
    EXPECT_EQ(undo->MainStack()->index(), 1) << "back at the import";
    for (int i = 1; i <= int(steps.size()); ++i) {
        while (undo->MainStack()->index() < counts[i]) scene->Redo();
        ExpectSame(Take(), states[i], "redo " + steps[i - 1].first);
    }

    // Undone to before the paste and replaced by a new edit, the paste's copies go.
    while (undo->MainStack()->index() > counts[4]) scene->Undo();
    const QList<QString> withCopies = states[5].visibleIds;
    // A new edit made while records are undone discards them, so no redo can bring the copies
    // back.
    Select({a});
    scene->Move(0, 0, 0, PRESS);
    scene->Move(1, 0, 0, MOVING);
    scene->Move(0, 0, 0, RELEASE);
    for (const QString& id : withCopies) {
        if (id == a->GetId() || id == b->GetId()) continue;
        EXPECT_FALSE(scene->IsInScene(id));
    }
}
