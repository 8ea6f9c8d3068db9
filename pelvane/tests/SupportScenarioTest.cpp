// A support-editing session over the real support library, without GL: a
// box model opened from a file on disk and lifted, then automatic, manual,
// cone and tree supports, a changed contact area and removals, each step
// driven through the scene and the support control as the program drives
// them. The edits of a mode visit are undone and redone on the support stack
// while the mode is on, the committed steps on the main stack back to the
// import and forward again, with the model's support records and the scene's
// object list compared at every step. Then the project is saved, the scene
// closed, the project opened again and its supports compared.
#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "Controller/Scene/ModelQueries.h"
#include "Controller/Support/SupportControl.h"
#include "Controller/Support/SupportWrapper.h"
#include "IO/ExportModel.h"
#include "IO/ImportCompleteHandler.h"
#include "IO/ImportModel.h"
#include "JovFile/ProjectScene.h"
#include "JovFile/ThreemfWriterMaker.h"
#include "SceneEditFixture.h"
#include "Setting/PrinterSetting.h"
#include "testing/MeshFixtures.h"
#include "testing/TempFolder.h"
#include "testing/TimeScale.h"

namespace {

constexpr int kWaitMs = 60000;
const QVector3D kDown(0, 0, -1);

using Step = std::pair<std::string, std::function<void()>>;

struct SupportScenario : sceneedit::SceneEditFixture {
    /// The model's supports and symbols as the project collector takes them,
    /// one line each, and the scene's object list.
    struct Snapshot {
        QStringList supports;
        QStringList objects;
    };

    jov::testing::TempFolder folder{"support-scenario"};
    std::unique_ptr<ImportCompleteHandler> handler;
    std::unique_ptr<ExportModel> modelExport;
    SupportControl* control = nullptr;
    ModelObject* model = nullptr;
    QString id;
    int printerType = 12;

    void SetUp() override {
        SceneEditFixture::SetUp();
        ASSERT_TRUE(SupportWrapper::Instance().IsLoaded());
        qRegisterMetaType<FileFormat>("FileFormat");
        printerType = PrinterSetting::Instance().GetPrinterType();
        PrinterSetting::Instance().SetPrinterType(3);
        control = scene->GetSupportControl();
        SetUpFileHandlers();
    }
    void TearDown() override {
        control->Mode(NOTSUPPORT, false);
        modelExport.reset();
        handler.reset();
        undo->Clear(false);
        undo->Clear(true);
        PrinterSetting::Instance().SetPrinterType(printerType);
        SceneEditFixture::TearDown();
    }

    /// What the 3D view sets up around the scene: the import completion with
    /// the project's support hand-over, and the model export that automatic
    /// generation waits for.
    void SetUpFileHandlers() {
        handler = std::make_unique<ImportCompleteHandler>(scene.get());
        SceneManager* s = scene.get();
        handler->SetSupportLoaders(
            [s](const QList<ProjectSupportRecord>& records, const QString& modelId) {
                s->LoadSupportSymbols(records, modelId);
            },
            [s](const QString& path) { return s->LoadSupports(path); },
            [s] { s->CancelSupportGenerate(2); });
        QObject::connect(
            s, &SceneManager::signalExportStlFile, s, [this](QString fileName, QString modelId) {
                modelExport = std::make_unique<ExportModel>(scene->GetModelVertices(modelId));
                QObject::connect(modelExport.get(), &ExportBase::signalExportComplete, scene.get(),
                                 &SceneManager::SetSupportExportDone);
                QObject::connect(modelExport.get(), &ExportBase::signalExportFailed, scene.get(),
                                 [this] { scene->SetSupportExportDone(); });
                modelExport->Export(fileName, false);
            });
    }

    /// Opens path through the import task and its completion, as the view
    /// does, with its "Import" step; the ids of the models made.
    QList<QString> Open(const QString& path) {
        ImportModel import;
        QSignalSpy complete(&import, &ImportBase::signalImportComplete);
        QSignalSpy failed(&import, &ImportBase::signalImportFailed);
        if (!import.Import(path, true)) return {};
        if (!QTest::qWaitFor([&] { return !complete.isEmpty() || !failed.isEmpty(); },
                             jov::testing::ScaledMs(kWaitMs)) ||
            complete.isEmpty()) {
            return {};
        }
        const FileFormat format = complete.first().at(0).value<FileFormat>();
        if (handler->OnImportComplete(import.GetOutput(), format, path) !=
            ImportCompleteHandler::DONE) {
            return {};
        }
        if (format == FORMAT_PROJECT) undo->Clear(false);
        auto* command = new VisibleCommand(FindModelObjectsByIds(handler->GetModelIds()));
        command->setText(QStringLiteral("Import"));
        undo->AddCommand(command, false);
        return handler->GetModelIds();
    }

    bool SaveProject(const QString& path) {
        ExportModel save(std::make_shared<ThreemfWriterMaker>(scene.get()));
        QSignalSpy done(&save, &ExportBase::signalExportComplete);
        QSignalSpy failed(&save, &ExportBase::signalExportFailed);
        save.Export(path, true);
        return QTest::qWaitFor([&] { return !done.isEmpty() || !failed.isEmpty(); },
                               jov::testing::ScaledMs(kWaitMs)) &&
               !done.isEmpty();
    }

    /// Generates the selected model's supports of mode and waits for the
    /// end; whether they were made.
    bool Generate(int mode) {
        QSignalSpy finished(scene.get(), &SceneManager::signalGenerateFinished);
        if (!scene->GenerateSupports(mode)) return false;
        return QTest::qWaitFor([&] { return !finished.isEmpty(); },
                               jov::testing::ScaledMs(kWaitMs)) &&
               finished.first().at(1).toBool();
    }

    /// A 12 x 10 x 8 mm block written to disk and opened, selected alone.
    void OpenBlock() {
        const std::string stl = folder.File("block.stl");
        ASSERT_TRUE(jov::testing::WriteBinaryStl(stl, jov::testing::Box(0, 0, 0, 12, 10, 8)));
        const QList<QString> ids = Open(QString::fromStdString(stl));
        ASSERT_EQ(ids.size(), 1);
        id = ids.first();
        model = FindModelObjectById(id);
        ASSERT_NE(model, nullptr);
        Select({model});
    }

    SupportData* Data() const { return ObjectIdList::Find(SupportDataRegistry(), id); }

    static QString Line(const ProjectSupport& s) {
        const ProjectSupportRecord& r = s.record;
        QString line =
            QStringLiteral(
                "%1 %2 kind %3 visible %4 hidden %5 contact %6 top %7 "
                "bottom %8 length %9 module %10 at")
                .arg(s.id, s.isSymbol ? QStringLiteral("symbol") : QStringLiteral("support"))
                .arg(r.supType)
                .arg(int(s.visible))
                .arg(int(s.hidden))
                .arg(r.depthAdjust, 0, 'g', 17)
                .arg(r.topRadius, 0, 'g', 17)
                .arg(r.bottomRadius, 0, 'g', 17)
                .arg(r.length, 0, 'g', 17)
                .arg(r.moduleId);
        for (float value : r.transform) line += QLatin1Char(' ') + QString::number(value, 'g', 9);
        return line;
    }

    QList<ProjectSupport> Collected() const {
        for (const ProjectModel& m : CollectProjectScene(scene.get()).models) {
            if (m.id == id) return m.supports;
        }
        return {};
    }

    /// The state the user and the project file see: supports and symbols
    /// that are shown or put aside; an invisible one without the hidden flag
    /// (an undone addition, kept until its step goes) counts as absent. Also
    /// checks that the list holds no support or symbol the model's support
    /// data has let go, and every visible one it holds.
    Snapshot Take(const std::string& step) const {
        Snapshot s;
        SupportData* data = Data();
        for (const ProjectSupport& support : Collected()) {
            if (!support.visible && !support.hidden) continue;
            QString line = Line(support);
            // A trunk's branches, which decide whether leaving the tree mode keeps it.
            SupportObject* object = nullptr;
            if (data && data->FindSupportObject(support.id, object) && !object->branchIds.isEmpty())
                line += QStringLiteral(" branches ") + object->branchIds.join(',');
            s.supports << line;
        }
        QSet<QString> listed;
        for (ObjectBase* object : scene->Objects().Objects()) {
            const OBJECTTYPE type = object->GetType();
            bool counts = object->IsVisible();
            if (type == OBJECTTYPE::SUPPORT || type == OBJECTTYPE::SYMBOL) {
                listed.insert(object->GetId());
                SupportObject* support = nullptr;
                SymbolObject* symbol = nullptr;
                if (data && data->FindSupportObject(object->GetId(), support)) {
                    counts = counts || support->IsHidden();
                } else if (data && data->FindSymbolObject(object->GetId(), symbol)) {
                    counts = counts || symbol->IsHidden();
                } else {
                    ADD_FAILURE() << step << ": listed but not registered: "
                                  << object->GetId().toStdString();
                }
            } else {
                counts = true;
            }
            if (!counts) continue;
            s.objects << QStringLiteral("%1 %2 %3")
                             .arg(object->GetId())
                             .arg(int(type))
                             .arg(int(object->IsVisible()));
        }
        if (data) {
            for (int group : {int(USER), int(CONE), int(TREE)}) {
                for (SupportObject* support : data->GetSupportObjects(group)) {
                    if (!support->IsVisible()) continue;
                    EXPECT_TRUE(listed.contains(support->GetId()))
                        << step << ": not in the scene: " << support->GetId().toStdString();
                }
            }
        }
        return s;
    }

    /// got equals want, or a failure naming the first lines one has and the
    /// other lacks.
    static void ExpectLines(const QStringList& got, const QStringList& want,
                            const std::string& what) {
        if (got == want) return;
        std::string diff;
        int shown = 0;
        for (const QString& line : want) {
            if (!got.contains(line) && shown++ < 4) diff += "\n  lost: " + line.toStdString();
        }
        for (const QString& line : got) {
            if (!want.contains(line) && shown++ < 8) diff += "\n  new:  " + line.toStdString();
        }
        ADD_FAILURE() << what << ": " << got.size() << " lines, " << want.size() << " expected"
                      << (shown ? diff : std::string(", in another order"));
    }
    static void ExpectSame(const Snapshot& got, const Snapshot& want, const std::string& step) {
        ExpectLines(got.supports, want.supports, step + ", supports");
        ExpectLines(got.objects, want.objects, step + ", scene objects");
    }

    /// The edits of one mode visit, each at least one step on the support
    /// stack, with a snapshot after each; then all of them undone through
    /// the scene and redone, compared with those snapshots.
    void EditInMode(const std::string& mode, const std::vector<Step>& edits) {
        std::vector<Snapshot> states{Take(mode + " entered")};
        std::vector<int> counts{undo->SupportStackIndex()};
        for (const auto& [name, edit] : edits) {
            edit();
            states.push_back(Take(mode + ": " + name));
            counts.push_back(undo->SupportStackIndex());
            EXPECT_GT(counts.back(), counts[counts.size() - 2]) << mode << ": " << name;
        }
        const int main = undo->MainStackIndex();
        for (int i = int(edits.size()); i > 0; --i) {
            while (undo->SupportStackIndex() > counts[i - 1]) scene->Undo();
            ExpectSame(Take("undo"), states[i - 1], mode + ": undo " + edits[i - 1].first);
        }
        for (int i = 1; i <= int(edits.size()); ++i) {
            while (undo->SupportStackIndex() < counts[i]) scene->Redo();
            ExpectSame(Take("redo"), states[i], mode + ": redo " + edits[i - 1].first);
        }
        EXPECT_EQ(undo->MainStackIndex(), main) << mode << ": the main stack stays";
    }

    /// The preview the last move made in the kind group, pressed; its id.
    QString PlaceSupport(SupportMode kind, const QVector3D& at, const QVector3D& normal) {
        control->MouseMove(id, at, normal, QString());
        QString preview;
        if (kind == USER) {
            for (SymbolObject* symbol : Data()->GetSymbolObjects(USER)) {
                if (symbol->IsEditing()) preview = symbol->GetId();
            }
        } else {
            for (SupportObject* support : Data()->GetSupportObjects(kind)) {
                if (support->IsEditing()) preview = support->GetId();
            }
        }
        EXPECT_FALSE(preview.isEmpty()) << "no preview at " << at.x() << ", " << at.y();
        if (!preview.isEmpty()) control->MousePress(id, at, normal, preview);
        return preview;
    }
    /// Hovers over the support of objectId at point and presses on it.
    void PressOn(const QString& objectId, const QVector3D& point = QVector3D()) {
        control->MouseMove(id, point, kDown, objectId);
        control->MousePress(id, point, kDown, objectId);
    }
    QList<SupportObject*> Visible(SupportMode kind, int recordKind = -1) const {
        QList<SupportObject*> out;
        for (SupportObject* support : Data()->GetSupportObjects(kind)) {
            if (support->IsVisible() &&
                (recordKind < 0 || support->GetSupportInfo().kind == recordKind)) {
                out << support;
            }
        }
        return out;
    }
};

// The records a project keeps of a model's supports: hidden symbols and
// visible supports, as kind, sizes and placement.
struct Stored {
    bool symbol;
    int kind;
    double contact, top, bottom, length;
    int module;
    std::array<float, 16> transform;
};

QList<Stored> StoredOf(const QList<ProjectSupport>& supports) {
    QList<Stored> out;
    for (const ProjectSupport& s : supports) {
        if (s.isSymbol ? !s.hidden : !s.visible) continue;
        const ProjectSupportRecord& r = s.record;
        out.append({s.isSymbol, r.supType, r.depthAdjust, r.topRadius, r.bottomRadius, r.length,
                    r.moduleId, r.transform});
    }
    std::sort(out.begin(), out.end(), [](const Stored& a, const Stored& b) {
        return std::tie(a.symbol, a.kind, a.transform[12], a.transform[13], a.transform[14],
                        a.length) < std::tie(b.symbol, b.kind, b.transform[12], b.transform[13],
                                             b.transform[14], b.length);
    });
    return out;
}

std::string Describe(const Stored& s) {
    return QStringLiteral("%9 kind %1 contact %2 top %3 bottom %4 length %5 at %6 %7 %8")
        .arg(s.kind)
        .arg(s.contact)
        .arg(s.top)
        .arg(s.bottom)
        .arg(s.length)
        .arg(s.transform[12])
        .arg(s.transform[13])
        .arg(s.transform[14])
        .arg(s.symbol ? QStringLiteral("symbol") : QStringLiteral("support"))
        .toStdString();
}

}  // namespace

TEST_F(SupportScenario, EverySupportStepUndoesRedoesAndComesBackFromTheProject) {
    OpenBlock();
    ASSERT_FALSE(HasFatalFailure());

    // Filled in by the steps: the underside and the objects made.
    float x0 = 0, y0 = 0, under = 0;
    QString firstCone, secondCone, trunkA, trunkB;
    const auto below = [&](float dx, float dy) { return QVector3D(x0 + dx, y0 + dy, under); };

    const std::vector<Step> steps = {
        {"lift",
         [&] {
             scene->Move(0, 0, 0, PRESS);
             scene->Move(0, 0, 6, MOVING);
             scene->Move(0, 0, 0, RELEASE);
             x0 = Min(model).x();
             y0 = Min(model).y();
             under = Min(model).z();
             ASSERT_NEAR(under, 6.0f, 1e-4f);
         }},
        {"automatic",
         [&] {
             scene->ChangeSupportMode(AUTO);
             ASSERT_TRUE(Generate(AUTO));
             EXPECT_FALSE(Visible(AUTO).isEmpty());
             scene->ChangeSupportMode(NOTSUPPORT);
         }},
        {"manual",
         [&] {
             scene->ChangeSupportMode(USER);
             EditInMode("manual",
                        {{"first point", [&] { PlaceSupport(USER, below(3, 3), kDown); }},
                         {"second point", [&] { PlaceSupport(USER, below(9, 7), kDown); }}});
             ASSERT_TRUE(Generate(USER));
             EXPECT_FALSE(Visible(USER).isEmpty());
             scene->ChangeSupportMode(NOTSUPPORT);
         }},
        {"cone",
         [&] {
             scene->ChangeSupportMode(CONE);
             EditInMode(
                 "cone",
                 {{"first cone", [&] { firstCone = PlaceSupport(CONE, below(2, 8), kDown); }},
                  {"second cone", [&] { secondCone = PlaceSupport(CONE, below(6, 5), kDown); }},
                  {"third cone", [&] { PlaceSupport(CONE, below(10, 2), kDown); }}});
             EXPECT_EQ(Visible(CONE).size(), 3);
             scene->ChangeSupportMode(NOTSUPPORT);
         }},
        {"tree",
         [&] {
             scene->ChangeSupportMode(TREE);
             EditInMode(
                 "trunks",
                 {{"first trunk",
                   [&] { trunkA = PlaceSupport(TREE, QVector3D(x0 + 4, y0 + 2, 0), kDown); }},
                  {"second trunk",
                   [&] { trunkB = PlaceSupport(TREE, QVector3D(x0 + 8, y0 + 8, 0), kDown); }}});
             // The branch mode selects the last trunk; a press on the other
             // selects that one instead.
             scene->ChangeSupportMode(TREEBRANCH);
             EditInMode("branches", {{"branch to the second trunk",
                                      [&] { PlaceSupport(TREE, below(8.5f, 8.5f), kDown); }},
                                     {"branch to the first trunk", [&] {
                                          control->MousePress(id, QVector3D(), kDown, trunkA);
                                          PlaceSupport(TREE, below(4.5f, 2.5f), kDown);
                                      }}});
             EXPECT_EQ(Visible(TREE, 12).size(), 2);
             scene->ChangeSupportMode(NOTSUPPORT);
             EXPECT_EQ(Visible(TREE).size(), 4);
         }},
        {"contact area",
         [&] {
             scene->ChangeSupportMode(CONTACTAREA);
             EditInMode("contact area", {{"first cone's contact", [&] {
                                              control->MousePress(id, QVector3D(), kDown,
                                                                  firstCone);
                                              scene->ChangeContactArea(6);
                                          }}});
             scene->ChangeSupportMode(NOTSUPPORT);
             // The first cone makes way for one with the new contact.
             SupportObject* old = nullptr;
             ASSERT_TRUE(Data()->FindSupportObject(firstCone, old));
             EXPECT_FALSE(old->IsVisible());
             const QList<SupportObject*> cones = Visible(CONE);
             ASSERT_EQ(cones.size(), 3);
             EXPECT_NE(cones.last()->GetSupportInfo().contactSize,
                       old->GetSupportInfo().contactSize);
         }},
        {"remove",
         [&] {
             scene->ChangeSupportMode(CONE);
             ASSERT_EQ(Visible(CONE).size(), 3);
             EditInMode("cone removal", {{"a cone", [&] { PressOn(secondCone); }}});
             EXPECT_EQ(Visible(CONE).size(), 2);
             scene->ChangeSupportMode(TREE);
             EditInMode("trunk removal", {{"a trunk with its branch", [&] {
                                               PressOn(trunkB, QVector3D(x0 + 8, y0 + 8, 0));
                                           }}});
             EXPECT_EQ(Visible(TREE).size(), 2);
             scene->ChangeSupportMode(NOTSUPPORT);
         }},
    };

    std::vector<Snapshot> states{Take("import")};
    std::vector<int> counts{undo->MainStackIndex()};
    ASSERT_EQ(counts.back(), 1);
    for (const auto& [name, step] : steps) {
        SCOPED_TRACE(name);
        step();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(control->GetMode(), NOTSUPPORT);
        EXPECT_EQ(undo->SupportStack()->count(), 0) << name;
        states.push_back(Take(name));
        counts.push_back(undo->MainStackIndex());
        EXPECT_GT(counts.back(), counts[counts.size() - 2]) << name << " left no step";
    }

    for (int i = int(steps.size()); i > 0; --i) {
        while (undo->MainStackIndex() > counts[i - 1]) scene->Undo();
        ExpectSame(Take("undo"), states[i - 1], "undo " + steps[i - 1].first);
    }
    EXPECT_EQ(undo->MainStackIndex(), 1) << "back at the import";
    EXPECT_TRUE(Take("import").supports.isEmpty());
    for (int i = 1; i <= int(steps.size()); ++i) {
        while (undo->MainStackIndex() < counts[i]) scene->Redo();
        ExpectSame(Take("redo"), states[i], "redo " + steps[i - 1].first);
    }

    // Saved, closed and opened again: the same records.
    const QList<Stored> saved = StoredOf(Collected());
    ASSERT_FALSE(saved.isEmpty());
    const QString project = QString::fromStdString(folder.File("supports.vxs"));
    ASSERT_TRUE(SaveProject(project));
    scene->ResetScene();
    scene->EnsureSceneInitialized();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(scene->GetModelObjects(false).isEmpty());

    const QList<QString> reopened = Open(project);
    ASSERT_EQ(reopened.size(), 1);
    id = reopened.first();
    // Back in support editing: shown supports, points put aside, listed.
    Take("reopened");
    const QList<Stored> back = StoredOf(Collected());
    ASSERT_EQ(back.size(), saved.size());
    for (int i = 0; i < saved.size(); ++i) {
        SCOPED_TRACE(Describe(saved[i]));
        const Stored& want = saved[i];
        const Stored& got = back[i];
        EXPECT_EQ(got.symbol, want.symbol);
        EXPECT_EQ(got.kind, want.kind);
        EXPECT_EQ(got.module, want.module);
        // The file keeps six significant digits.
        EXPECT_NEAR(got.contact, want.contact, 1e-5);
        EXPECT_NEAR(got.top, want.top, 1e-5);
        EXPECT_NEAR(got.bottom, want.bottom, 1e-5);
        EXPECT_NEAR(got.length, want.length, 1e-5);
        for (int k = 0; k < 16; ++k) EXPECT_NEAR(got.transform[k], want.transform[k], 1e-4f) << k;
    }
}

// A trunk removed with its branch in the tree mode, the visit undone on the
// main stack: the trunk has its branch again, so the next visit of the tree
// mode keeps it.
TEST_F(SupportScenario, AnUndoneTrunkRemovalKeepsItsBranchThroughTheNextTreeVisit) {
    OpenBlock();
    ASSERT_FALSE(HasFatalFailure());
    scene->Move(0, 0, 0, PRESS);
    scene->Move(0, 0, 6, MOVING);
    scene->Move(0, 0, 0, RELEASE);
    const QVector3D foot(Min(model).x() + 4, Min(model).y() + 4, 0);
    scene->ChangeSupportMode(TREE);
    const QString trunk = PlaceSupport(TREE, foot, kDown);
    scene->ChangeSupportMode(TREEBRANCH);
    const QString branch =
        PlaceSupport(TREE, QVector3D(foot.x() + 0.5f, foot.y(), Min(model).z()), kDown);
    scene->ChangeSupportMode(NOTSUPPORT);
    SupportObject* trunkObject = nullptr;
    ASSERT_TRUE(Data()->FindSupportObject(trunk, trunkObject));
    ASSERT_EQ(trunkObject->branchIds, QList<QString>{branch});

    scene->ChangeSupportMode(TREE);
    PressOn(trunk, foot);
    scene->ChangeSupportMode(NOTSUPPORT);
    ASSERT_TRUE(Visible(TREE).isEmpty());
    scene->Undo();
    EXPECT_EQ(Visible(TREE).size(), 2);
    EXPECT_EQ(trunkObject->branchIds, QList<QString>{branch});

    scene->ChangeSupportMode(TREE);
    scene->ChangeSupportMode(NOTSUPPORT);
    EXPECT_TRUE(trunkObject->IsVisible());
    EXPECT_EQ(Visible(TREE).size(), 2);
    // Redone, the removal takes both again.
    scene->Redo();
    EXPECT_TRUE(Visible(TREE).isEmpty());
    EXPECT_TRUE(trunkObject->branchIds.isEmpty());
}
