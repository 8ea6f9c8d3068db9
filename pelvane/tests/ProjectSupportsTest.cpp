// The scene's side of support editing: the support control's signals reach
// the scene and its view, and the supports a project file stored come back
// into support editing, from a package's records and from a legacy file.
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <functional>

#include <gtest/gtest.h>

#include "Common/Translation.h"
#include "Controller/Model/ObjectFactory.h"
#include "Controller/Support/SupportControl.h"
#include "Controller/Support/SupportSetting.h"
#include "Controller/Support/SupportWrapper.h"
#include "JovFile/ProjectScene.h"
#include "JovFileLegacyWriter.h"
#include "SceneEditFixture.h"
#include "Setting/PrinterSetting.h"
#include "testing/TempFolder.h"
#include "testing/TimeScale.h"

namespace {

const QVector3D kDown(0, 0, -1);
constexpr int kRunMs = 60000;

struct ProjectSupports : sceneedit::SceneEditFixture {
    SupportControl* control = nullptr;
    ModelObject* cube = nullptr;
    QString id;
    int printerType = PRINTER_NONE;
    SupportConeParameter cone;
    SupportManualParameter manual;

    void SetUp() override {
        SceneEditFixture::SetUp();
        ASSERT_TRUE(SupportWrapper::Instance().IsLoaded());
        printerType = PrinterSetting::Instance().GetPrinterType();
        PrinterSetting::Instance().SetPrinterType(3);
        cone = SupportSetting::Instance().GetConeParameter();
        manual = SupportSetting::Instance().GetManualParameter();
        control = scene->GetSupportControl();
        cube = AddCube(10, QVector3D(20, 15, 5));
        id = cube->GetId();
    }
    void TearDown() override {
        control->Mode(NOTSUPPORT, false);
        undo->Clear(false);
        undo->Clear(true);
        SupportSetting::Instance().SetConeParameter(cone);
        SupportSetting::Instance().SetManualParameter(manual);
        PrinterSetting::Instance().SetPrinterType(printerType);
        SceneEditFixture::TearDown();
    }
    static void Flush() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    SupportData* Data() const { return ObjectIdList::Find(SupportDataRegistry(), id); }

    /// Places and generates manual points under the cube, then adds one
    /// cone; the control ends outside support editing.
    void MakeSupports() {
        scene->ChangeSupportMode(USER);
        for (float x : {17.0f, 23.0f}) {
            const QVector3D at(x, 15, 5);
            control->MouseMove(id, at, kDown, QString());
            for (SymbolObject* symbol : Data()->GetSymbolObjects(USER)) {
                if (symbol->IsEditing()) control->MousePress(id, at, kDown, symbol->GetId());
            }
        }
        QSignalSpy finished(scene.get(), &SceneManager::signalGenerateFinished);
        ASSERT_TRUE(scene->GenerateSupports(USER));
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return !finished.isEmpty(); }, jov::testing::ScaledMs(kRunMs)));
        ASSERT_TRUE(finished.first().at(1).toBool());
        scene->ChangeSupportMode(CONE);
        const QVector3D at(22, 17, 5);
        control->MouseMove(id, at, kDown, QString());
        for (SupportObject* preview : Data()->GetSupportObjects(CONE)) {
            if (preview->IsEditing()) control->MousePress(id, at, kDown, preview->GetId());
        }
        scene->ChangeSupportMode(NOTSUPPORT);
    }
    /// The stored records of the model, as a project save collects them.
    QList<ProjectSupportRecord> Records() const {
        QList<ProjectSupportRecord> records;
        for (const ProjectModel& model : CollectProjectScene(scene.get()).models) {
            if (model.id != id) continue;
            for (const ProjectSupport& support : model.supports) {
                if (support.isSymbol ? support.hidden : support.visible) {
                    records.append(support.record);
                }
            }
        }
        return records;
    }
    /// Supports of the model that stand in the scene with a mesh to draw.
    int DrawnSupports() const {
        int drawn = 0;
        for (SupportObject* support : Data()->GetAllSupportObjects()) {
            MeshData* mesh = nullptr;
            if (support->IsVisible() && scene->Objects().FindById(support->GetId()) &&
                Data()->FindSupportMesh(support->GetMeshKey(), mesh)) {
                ++drawn;
            }
        }
        return drawn;
    }
};

QString Text(const char* key) {
    return Translation::Instance()->GetText(QString::fromLatin1(key));
}

// Each signal of the support control comes out of the scene as the view
// expects it: relayed, turned into an information update, or asked.
TEST_F(ProjectSupports, TheSceneRelaysTheSupportControlSignals) {
    struct Case {
        const char* name;
        std::function<void()> emitIt;
        const char* sceneSignal;
        QVariantList arguments;
    };
    const QList<Case> cases = {
        {"export",
         [&] { emit control->signalExportStlFile("m.stl", "id-1"); },
         SIGNAL(signalExportStlFile(QString, QString)),
         {"m.stl", "id-1"}},
        {"percentage",
         [&] { emit control->signalGeneratePercentage(42); },
         SIGNAL(signalSupportGeneratePercentage(int)),
         {42}},
        {"page",
         [&] { emit control->signalSupportPageChanged(); },
         SIGNAL(signalSupportPageChanged()),
         {}},
        {"generate",
         [&] { emit control->signalSupportGenerate(); },
         SIGNAL(signalSupportGenerate()),
         {}},
        {"cancelled",
         [&] { emit control->signalSupportCanceled(); },
         SIGNAL(signalSupportCanceled()),
         {}},
        {"finished",
         [&] { emit control->signalGenerateFinished("id-1", false); },
         SIGNAL(signalGenerateFinished(QString, bool)),
         {"id-1", false}},
        {"status",
         [&] { emit control->signalModelStatusIsNormal(); },
         SIGNAL(signalUpdateInformation()),
         {}},
        {"changed",
         [&] { emit control->signalSupportObjectChanged(id); },
         SIGNAL(signalUpdateInformation()),
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QSignalSpy spy(scene.get(), c.sceneSignal);
        c.emitIt();
        ASSERT_EQ(spy.size(), 1);
        EXPECT_EQ(spy.first(), c.arguments);
    }

    // The leave question carries the texts and brings the answer back.
    QString title, message;
    QObject::connect(scene.get(), &SceneManager::signalAskMessage,
                     [&](QString t, QString m, bool& answer) {
                         title = t;
                         message = m;
                         answer = true;
                     });
    bool change = false;
    emit control->signalAskUserChangeSupport(change);
    EXPECT_TRUE(change);
    EXPECT_EQ(title, Text("L_LEAVE_MANUAL_MODE"));
    EXPECT_EQ(message, Text("M_STILL_HAS_SUPPORT_POINT"));

    // A support the control announces is listed and drawn by the scene.
    SupportObject* support = ObjectFactory::NewSupportObject(id);
    Data()->AddSupportObject(support, CONE, support->GetId());
    emit control->signalAddObject(support);
    EXPECT_EQ(scene->Objects().FindById(support->GetId()), support);
}

// A package's stored records rebuild real supports through the editing
// modes: they are drawn again, and the next save stores the same records.
TEST_F(ProjectSupports, StoredRecordsComeBackAsSupportsThatSaveTheSame) {
    MakeSupports();
    const QList<ProjectSupportRecord> stored = Records();
    const int drawn = DrawnSupports();
    ASSERT_GE(drawn, 3);  // two manual supports and a cone

    // The same model in a new scene, as a project brings it.
    undo->Clear(false);
    undo->Clear(true);
    scene->ResetScene();
    scene->EnsureSceneInitialized();
    Flush();
    cube = AddCube(10, QVector3D(20, 15, 5));
    id = cube->GetId();
    ASSERT_EQ(DrawnSupports(), 0);
    scene->LoadSupportSymbols(stored, id);
    Flush();

    EXPECT_EQ(control->GetMode(), NOTSUPPORT);
    EXPECT_EQ(DrawnSupports(), drawn);
    const QList<ProjectSupportRecord> again = Records();
    ASSERT_EQ(again.size(), stored.size());
    for (const ProjectSupportRecord& record : stored) {
        const bool found = std::any_of(again.begin(), again.end(), [&](const auto& r) {
            if (r.supType != record.supType || std::abs(r.length - record.length) > 1e-4 ||
                std::abs(r.topRadius - record.topRadius) > 1e-6) {
                return false;
            }
            for (int k = 0; k < 16; ++k) {
                if (std::abs(r.transform[k] - record.transform[k]) > 1e-4f) return false;
            }
            return true;
        });
        EXPECT_TRUE(found) << "kind " << record.supType << " length " << record.length;
    }
}

// A legacy project: its segments become supports of the model of their
// index, placed from the model's centre: a cone, a cylinder of the older form
// (the type word is its count) generated as a manual support, and a bed
// record that only sets the base type.
TEST_F(ProjectSupports, LegacyProjectSegmentsBecomeSupportsOfTheirModel) {
    jov::testing::TempFolder folder("legacy-supports");
    const QVector3D centre = cube->GetWorldCenter();
    const float bottom = cube->GetModelBoundingBox().GetMin().z() - centre.z();
    LegacyWriter writer;
    writer.Mesh(jov::testing::Box(0, 0, 0, 10, 10, 10));
    writer.Base(1);
    writer.Marker(0xCB).Word(8 + 50).Word(501 | 50 << 16).Word(1);
    writer.Double(0.4).Double(1.5).Double(0.3).Floats({2, 1, bottom}).Floats({0, 0, 1}).Raw(2);
    writer.Marker(0xCB).Word(4 + 30).Word(1);
    writer.Float(0.3).Floats({-3, -2, bottom}).Floats({0, 0, -1}).Raw(2);
    writer.Marker(0xED);
    const QString path = QString::fromStdString(folder.Path()) + "/project.vxn";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const std::string bytes = writer.Bytes();
    file.write(bytes.data(), qint64(bytes.size()));
    file.close();

    QSignalSpy loaded(scene.get(), &SceneManager::signalSupportsLoaded);
    ASSERT_TRUE(scene->LoadSupports(path));
    // The manual supports are generated after LoadSupports returned.
    EXPECT_TRUE(scene->IsLoadingSupports());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !loaded.isEmpty(); }, jov::testing::ScaledMs(kRunMs)));
    EXPECT_FALSE(scene->IsLoadingSupports());
    Flush();
    EXPECT_EQ(control->GetMode(), NOTSUPPORT);
    const QList<SupportObject*> cones = Data()->GetSupportObjects(CONE);
    ASSERT_EQ(cones.size(), 1);
    const Support_VXS record = cones[0]->GetSupportInfo();
    EXPECT_FLOAT_EQ(record.transform[3], centre.x() + 2);
    EXPECT_FLOAT_EQ(record.transform[7], centre.y() + 1);
    EXPECT_EQ(scene->Objects().FindById(cones[0]->GetId()), cones[0]);
    EXPECT_EQ(SupportSetting::Instance().GetManualParameter().baseType, 1);
    int manual = 0;
    for (SupportObject* support : Data()->GetSupportObjects(USER)) {
        if (support->IsVisible() && scene->Objects().FindById(support->GetId())) ++manual;
    }
    EXPECT_GE(manual, 1);

    EXPECT_FALSE(scene->LoadSupports(QString::fromStdString(folder.Path()) + "/missing.vxn"));
}

}  // namespace
