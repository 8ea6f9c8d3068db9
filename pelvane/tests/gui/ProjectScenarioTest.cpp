// The running program's model-file round: the real main window opens a STEP
// file, an STL and a 3MF into the scene, orients each model automatically,
// saves the scene as a project through its save flow, opens the project
// again and finds the same models and transforms. Screenshots of each step
// go to <build dir>/test-screenshots/.
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "Controller/Model/ModelObject.h"
#include "Controller/Scene/SceneManager.h"
#include "Controller/View3DControl.h"
#include "JovFile/ProjectScene.h"
#include "View/main_jov.h"
#include "View/menu_jov.h"
#include "testing/TimeScale.h"
#include "tests/MainWindowFixture.h"
#include "tests/WindowTestSupport.h"
#include "tests/gui/View3DTestSupport.h"

namespace {

// Drives one long scenario in which each stage feeds the next, so a failed ASSERT ends the run
// instead of letting later stages work on a broken scene. The fixture makes its STL and 3MF inputs
// at run time with the openscad executable and skips the test when that is not installed. Model
// files and the saved project go through the same open helper, which turns the view's asynchronous
// import signals into a plain true or false. A snapshot of the scene taken after orientation is
// the reference that the reopened project is compared with. The limit below applies to each wait
// separately, not to the whole test.
const int kWaitMs = 60000 * pelvane_gui_test::kSlowdown;

using pelvane_test::Settle;

// Compares element by element with an absolute tolerance, so 10.00005 matches 10 but 10.001 does
// not.
bool Near(const QMatrix4x4& a, const QMatrix4x4& b) {
    for (int i = 0; i < 16; ++i)
        if (std::fabs(a.constData()[i] - b.constData()[i]) > 1e-4f) return false;
    return true;
}

QString DataFile(const char* name) {
    return QStringLiteral(PELVANE_SOURCE_DIR "/tests/data/") + QLatin1String(name);
}

class View3DModelFiles : public pelvane_test::MainWindowFixture {
  protected:
    View3DModelFiles() : MainWindowFixture(OnScreen()) {}
    void SetUp() override {
        // Looked up before the base SetUp, because GTEST_SKIP returns from here and the main
        // window is then never set up.
        openscad_ = QStandardPaths::findExecutable(QStringLiteral("openscad"));
        if (openscad_.isEmpty())
            GTEST_SKIP() << "openscad is not installed (Debian package openscad)";
        screenshotPrefix = QStringLiteral("model-files-");
        MainWindowFixture::SetUp();
    }

    /// Exports the OpenSCAD model text in format to name.
    QString Scad(const QString& name, const char* format, const char* model) const {
        const QString scad = env.File(name + ".scad");
        QFile file(scad);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(model);
        file.close();
        const QString out = env.File(name);
        QProcess process;
        process.start(openscad_, {QStringLiteral("--export-format"), QString::fromLatin1(format),
                                  QStringLiteral("-o"), out, scad});
        process.waitForFinished(kWaitMs);
        // The output file is the proof of success; the exit code is not looked at, and openscad's
        // error text is shown if the file is missing.
        EXPECT_TRUE(QFileInfo::exists(out)) << process.readAllStandardError().toStdString();
        return out;
    }
    /// Opens path through the menu and waits for the import's end.
    bool Open(const QString& path) {
        // Both spies exist before OpenFile runs, so a signal emitted during that call is counted
        // too.
        QSignalSpy complete(view, &View3DControl::signalImportComplete);
        QSignalSpy failed(view, &View3DControl::signalErrorCode);
        if (!window->Menu()->OpenFile(path)) return false;
        if (!QTest::qWaitFor([&] { return !complete.isEmpty() || !failed.isEmpty(); }, kWaitMs))
            return false;
        Settle();
        QTest::qWait(100);
        return failed.isEmpty();
    }

  private:
    QString openscad_;
};

}  // namespace

TEST_F(View3DModelFiles, StepStlAnd3mfAreOrientedSavedAndReopened) {
    SceneManager* scene = view->GetScene();
    const QString stl = Scad("wedge.stl", "binstl",
                             "linear_extrude(height = 8) polygon([[0, 0], [20, 0], [0, 12]]);\n");
    // Two separate solids: the cube ends at x = 12 and the cylinder, radius 3 around x = 20,
    // starts at 17.
    const QString threemf = Scad("parts.3mf", "3mf",
                                 "cube([12, 6, 4]);\ntranslate([20, 0, 0]) cylinder(h = 10, "
                                 "r = 3, $fn = 16);\n");

    int step = 1;
    for (const QString& path : {DataFile("box.stp"), stl, threemf}) {
        SCOPED_TRACE(path.toStdString());
        const int before = scene->GetModelObjects(false).size();
        ASSERT_TRUE(Open(path));
        // Only growth is required, since one file may add more than one model.
        EXPECT_GT(scene->GetModelObjects(false).size(), before);
        Screenshot(QStringLiteral("%1-opened-%2").arg(step++).arg(QFileInfo(path).suffix()));
    }
    const QList<ModelObject*> models = scene->GetModelObjects(false);
    ASSERT_GE(models.size(), 3);

    // Each model in turn is selected alone and oriented.
    for (ModelObject* model : models) {
        scene->ClearSelection();
        model->SetSelected(true);
        view->AutoRotate();
        // Orientation outlives the AutoRotate call, so the selection must not move to the next
        // model before it ends.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !view->IsOrienting(); }, kWaitMs));
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
    scene->ClearSelection();
    Screenshot(QStringLiteral("%1-oriented").arg(step++));
    // Taken before saving, while the scene still holds the oriented models.
    const ProjectScene saved = CollectProjectScene(scene);
    // The orientation turned at least one of them.
    EXPECT_TRUE(std::any_of(saved.models.begin(), saved.models.end(),
                            [](const ProjectModel& m) { return !m.rotationMatrix.isIdentity(); }));

    // Saved through the menu's save flow, as the user would.
    const QString project = env.File("round.vxs");
    // Stands in for the file dialog. The lambda holds project by reference, so it may only be
    // called while this test body runs.
    window->Menu()->SetSaveFileNameSource(
        [&](QWidget*, const QString&, const QString&, const QString& filters, QString* chosen) {
            // Filters are separated by ";;", so "A (*.a);;B (*.b)" gives "A (*.a)".
            if (chosen) *chosen = filters.section(";;", 0, 0);  // the project's
            return project;
        });
    QSignalSpy exported(view, &View3DControl::signalExportComplete);
    ASSERT_TRUE(window->Menu()->SaveAs());
    // wait() counts only signals that arrive after it starts, so this relies on the export ending
    // after SaveAs has returned.
    ASSERT_TRUE(exported.wait(kWaitMs));
    Settle();
    ASSERT_TRUE(QFileInfo::exists(project));
    Screenshot(QStringLiteral("%1-saved").arg(step++));

    window->Menu()->NewProject(true);
    Settle();
    // An empty scene here proves that the models found later come from the project file.
    ASSERT_TRUE(scene->GetModelObjects(false).isEmpty());
    Screenshot(QStringLiteral("%1-emptied").arg(step++));

    ASSERT_TRUE(Open(project));
    Screenshot(QStringLiteral("%1-reopened").arg(step++));
    const ProjectScene reopened = CollectProjectScene(scene);
    // Must stop on a mismatch, because the loop indexes both lists with the same i; models are
    // paired by position, so their order has to survive as well.
    ASSERT_EQ(reopened.models.size(), saved.models.size());
    for (int i = 0; i < saved.models.size(); ++i) {
        SCOPED_TRACE(i);
        const ProjectModel& want = saved.models[i];
        const ProjectModel& got = reopened.models[i];
        // Each mesh is looked up by its own scene's id, so the ids may differ as long as the
        // meshes are equal.
        EXPECT_EQ(reopened.meshes.value(got.meshId), saved.meshes.value(want.meshId));
        EXPECT_TRUE(Near(got.modelMatrix, want.modelMatrix));
        EXPECT_TRUE(Near(got.rotationMatrix, want.rotationMatrix));
    }
}
