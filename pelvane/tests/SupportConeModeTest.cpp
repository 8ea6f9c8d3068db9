// The cone and contact-area modes: commits on leaving, legacy cones, contact
// areas, records that follow turns, and the preview left out of a save.
#include "SupportModesFixture.h"

using namespace supportmodes;

namespace {

// Whether the record of object holds the matrix it is drawn with.
template <typename Object>
bool RecordFollowsMatrix(const Object& object, const Support_VXS& record) {
    float drawn[16];
    MatrixToRecord(object.GetMatrix(), drawn);
    for (int i = 0; i < 16; ++i) {
        if (std::fabs(drawn[i] - record.transform[i]) > 1e-4f) return false;
    }
    return true;
}

// An editing visit whose edits cancel out drops the symbol-edit stack; one
// that removed a support present on entry becomes one "Generate" step, and
// undoing it shows the support again.
TEST_F(SupportModes, LeavingTheConeModeCommitsOnlyRealChanges) {
    ASSERT_TRUE(SupportWrapper::Instance().IsLoaded());
    SupportObject* entry = AddKindSupport(CONE, 9);
    struct Case {
        const char* name;
        bool removeEntry;
        int mainSteps;
    } cases[] = {{"placed and undone", false, 0}, {"entry support removed", true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        undo->Clear(false);
        control->Mode(CONE, true);
        ASSERT_EQ(SupportEntrySnapshot(), QList<SupportObject*>{entry});
        if (c.removeEntry) {
            control->MouseMove(id, QVector3D(), kDown, entry->GetId());
            ASSERT_EQ(entry->GetState(), ModelObject::HOVERED);
            control->MousePress(id, QVector3D(), kDown, entry->GetId());
            EXPECT_FALSE(entry->IsVisible());
        } else {
            control->MouseMove(id, QVector3D(26, 19, 5), kDown, QString());
            SupportObject* preview = nullptr;
            for (SupportObject* support : Data()->GetSupportObjects(CONE)) {
                if (support->IsEditing()) preview = support;
            }
            ASSERT_NE(preview, nullptr);
            control->MousePress(id, QVector3D(26, 19, 5), kDown, preview->GetId());
            ASSERT_TRUE(preview->IsVisible());
            undo->Undo(true);
            EXPECT_FALSE(preview->IsVisible());
        }
        EXPECT_GT(undo->SupportStack()->count(), 0);
        control->Mode(NOTSUPPORT, true);
        EXPECT_EQ(undo->SupportStack()->count(), 0);
        EXPECT_EQ(undo->MainStackIndex(), c.mainSteps);
        if (c.mainSteps) {
            EXPECT_EQ(MainTop(), "Generate");
            undo->Undo(false);
            EXPECT_TRUE(entry->IsVisible());
        }
    }
}

// A legacy cone: placed at the offset point on the plate, reaching up to the
// point less its contact value; the cone group takes its diameters.
TEST_F(SupportModes, LegacyConeSupportsStandUnderTheirPoint) {
    ASSERT_TRUE(SupportWrapper::Instance().IsLoaded());
    const SupportConeParameter before = SupportSetting::Instance().GetConeParameter();
    LegacyWriter writer;
    writer.Double(0.4).Double(1.5).Double(0.3).Floats({24, 17, 4}).Floats({0, 0, 1}).Raw(2);
    QByteArray bytes = QByteArray::fromStdString(writer.Bytes());
    QBuffer buffer(&bytes);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    buffer.seek(4);  // the writer's file head
    MeshIOInOut::ConeReader reader;
    ASSERT_EQ(reader.Read(buffer, 1), 0);

    control->LoadConeSupports(&reader, id, QVector3D(1, 2, 1));
    EXPECT_EQ(control->GetMode(), NOTSUPPORT);
    const QList<SupportObject*> cones = Data()->GetSupportObjects(CONE);
    ASSERT_EQ(cones.size(), 1);
    const Support_VXS record = cones[0]->GetSupportInfo();
    EXPECT_EQ(record.kind, 9);
    EXPECT_FLOAT_EQ(record.transform[3], 25.0f);
    EXPECT_FLOAT_EQ(record.transform[7], 19.0f);
    EXPECT_NEAR(record.length, 1 + 4 - 0.3, 1e-6);
    EXPECT_DOUBLE_EQ(SupportSetting::Instance().GetConeParameter().topDiameter, 0.8);
    EXPECT_DOUBLE_EQ(SupportSetting::Instance().GetConeParameter().baseDiameter, 3.0);
    SupportSetting::Instance().SetConeParameter(before);
}

// In the contact-area mode presses go to the contact-area editor, whose
// new supports reach the scene once each, however often the user presses.
TEST_F(SupportModes, ContactAreaSupportsReachTheSceneOnce) {
    ASSERT_TRUE(SupportWrapper::Instance().IsLoaded());
    SupportCone::Instance()->AddSupports(id, {StoredCone(25, 20)});
    ASSERT_EQ(Data()->GetSupportObjects(CONE).size(), 1);
    SupportObject* cone = Data()->GetSupportObjects(CONE).first();
    control->Mode(CONTACTAREA, true);
    QSignalSpy added(control, &SupportControl::signalAddObject);
    for (int press = 0; press < 3; ++press) {
        control->MousePress(id, QVector3D(), kDown, cone->GetId());
    }
    control->ChangeContactArea(id, 6);
    ASSERT_EQ(added.count(), 1);
    SupportObject* changed = Data()->GetSupportObjects(CONE).last();
    EXPECT_NE(changed, cone);
    EXPECT_TRUE(changed->IsVisible());
    EXPECT_FALSE(cone->IsVisible());
    // Leaving folds the change into one main-stack step.
    control->Mode(NOTSUPPORT, true);
    EXPECT_EQ(MainTop(), "Generate");
    undo->Undo(false);
    EXPECT_TRUE(cone->IsVisible());
    EXPECT_FALSE(changed->IsVisible());
}

// A turn about z, and undoing or redoing it or a scaling, leaves every
// support's and point's record with the matrix it is drawn with, so that
// later edits start where the support stands: a contact change after a turn
// rebuilds the cone in its place.
TEST_F(SupportModes, RecordsFollowTurnsAndTheirUndo) {
    ASSERT_TRUE(SupportWrapper::Instance().IsLoaded());
    SupportCone::Instance()->AddSupports(id, {StoredCone(22, 17)});
    ASSERT_EQ(Data()->GetSupportObjects(CONE).size(), 1);
    SupportObject* cone = Data()->GetSupportObjects(CONE).first();
    control->Mode(USER, true);
    SymbolObject* point = PlacePoint(27, 23);
    ASSERT_NE(point, nullptr);
    // Leaving generates supports for the new point; the switch ends with that.
    control->Mode(NOTSUPPORT, true);
    Settled();
    const QVector3D coneAt = cone->GetMatrix().column(3).toVector3D();

    const auto turn = [&] {
        scene->Rotation(0, 0, 0, PRESS);
        scene->Rotation(0, 0, 90, MOVING);
        scene->Rotation(0, 0, 0, RELEASE);
    };
    const auto scaleAndUndo = [&] {
        scene->Scale(1, 1, 1, PRESS);
        scene->Scale(1.5, 1.5, 1.5, MOVING);
        scene->Scale(1.5, 1.5, 1.5, RELEASE);
        undo->Undo(false);
    };
    struct Step {
        const char* name;
        std::function<void()> run;
        bool turned;
    } steps[] = {
        {"turn", turn, true},
        {"undo of the turn", [&] { undo->Undo(false); }, false},
        {"redo of the turn", [&] { undo->Redo(false); }, true},
        {"scale undone", scaleAndUndo, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.run();
        EXPECT_TRUE(RecordFollowsMatrix(*cone, cone->GetSupportInfo()));
        EXPECT_TRUE(RecordFollowsMatrix(*point, point->GetSymbolInfo()));
        const QVector3D at = cone->GetMatrix().column(3).toVector3D();
        EXPECT_EQ((at - coneAt).length() > 1.0f, step.turned);
    }

    const QVector3D turnedAt = cone->GetMatrix().column(3).toVector3D();
    control->Mode(CONTACTAREA, true);
    control->MousePress(id, QVector3D(), kDown, cone->GetId());
    control->ChangeContactArea(id, 6);
    SupportObject* changed = Data()->GetSupportObjects(CONE).last();
    ASSERT_NE(changed, cone);
    const QVector3D changedAt = changed->GetMatrix().column(3).toVector3D();
    EXPECT_NEAR(changedAt.x(), turnedAt.x(), 1e-3);
    EXPECT_NEAR(changedAt.y(), turnedAt.y(), 1e-3);
}

// The project save leaves the preview that follows the pointer out: a placed
// cone is saved, the preview beside it is not.
TEST_F(SupportModes, APreviewFollowingThePointerIsNotSaved) {
    ASSERT_TRUE(SupportWrapper::Instance().IsLoaded());
    control->Mode(CONE, true);
    const auto preview = [this]() -> SupportObject* {
        for (SupportObject* support : Data()->GetSupportObjects(CONE)) {
            if (support->IsEditing()) return support;
        }
        return nullptr;
    };
    control->MouseMove(id, QVector3D(26, 19, 5), kDown, QString());
    ASSERT_NE(preview(), nullptr);
    const QString placed = preview()->GetId();
    control->MousePress(id, QVector3D(26, 19, 5), kDown, placed);
    control->MouseMove(id, QVector3D(22, 17, 5), kDown, QString());
    ASSERT_NE(preview(), nullptr);
    ASSERT_NE(preview()->GetId(), placed);

    const ProjectScene saved = CollectProjectScene(scene.get());
    QList<QString> cones;
    for (const ProjectModel& model : saved.models) {
        if (model.id != id) continue;
        for (const ProjectSupport& support : model.supports) {
            if (!support.isSymbol && support.visible) cones << support.id;
        }
    }
    EXPECT_EQ(cones, QList<QString>{placed});
}

}  // namespace
