/*
 * Carries the support page's requests to the scene and the printer control behind the main window.
 * The path from window to view to scene is walked again on each call, and a missing link ends the
 * call with a neutral answer. Changes to supports are followed by a repaint of the view.
 * Generation is the one request that ends later: its listener is connected before the start and
 * removed at the first end or when nothing starts.
 */
#include "View/ToolBar/SupportPageHost.h"

#include <memory>

#include "Controller/Printer/PrinterControlRefactoring.h"
#include "Controller/Printer/PrinterType.h"
#include "Controller/Printer/TankType.h"
#include "Controller/Scene/SceneManager.h"
#include "Controller/View3DControl.h"
#include "View/main_jov.h"

namespace {

View3DControl* ViewOf(QWidget* window) {
    // qobject_cast also gives null for a null window, so callers need to test only the result.
    auto* main = qobject_cast<main_jov*>(window);
    return main ? main->GetView3DControl() : nullptr;
}
SceneManager* SceneOf(QWidget* window) {
    View3DControl* view = ViewOf(window);
    return view ? view->GetScene() : nullptr;
}
}  // namespace

QList<ModelInfo> MainWindowSupportHost::SelectedModels() {
    SceneManager* scene = SceneOf(window_);
    return scene ? scene->GetSelectedModelMeshes() : QList<ModelInfo>();
}

int MainWindowSupportHost::FloorsHeight(int floor) {
    SceneManager* scene = SceneOf(window_);
    return scene && floor > 0 ? scene->GetFloorsHeight(floor) : 0;
}

bool MainWindowSupportHost::GenerateSupport(SupportMode mode,
                                            std::function<void(bool made)> finished) {
    View3DControl* view = ViewOf(window_);
    // finished is not called on this path; the return value alone tells the caller that nothing
    // runs.
    if (!view || !view->GetScene()) return false;
    SceneManager* scene = view->GetScene();
    // The scene runs one generation at a time: the next end is this one's.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(
        scene, &SceneManager::signalGenerateFinished, view,
        [view, connection, finished = std::move(finished)](const QString&, bool generated) {
            // Disconnected before finished is called, so that a new generation started from there
            // does not reach this listener too. The shared pointer lets the lambda name a
            // connection that did not exist yet when it was built.
            QObject::disconnect(*connection);
            view->update();
            if (finished) finished(generated);
        });
    if (scene->GenerateSupports(mode)) return true;
    // Left connected, the listener would answer the end of some later run with this caller's
    // finished.
    QObject::disconnect(*connection);
    return false;
}

void MainWindowSupportHost::ClearSupports(SupportMode kind) {
    View3DControl* view = ViewOf(window_);
    if (!view || !view->GetScene()) return;
    view->GetScene()->ClearSupports(kind);
    view->update();
}

void MainWindowSupportHost::SetContactArea(int value) {
    View3DControl* view = ViewOf(window_);
    if (!view || !view->GetScene()) return;
    view->GetScene()->ChangeContactArea(value);
    view->update();
}

int MainWindowSupportHost::PrinterType() {
    View3DControl* view = ViewOf(window_);
    return view && view->GetPrinterControl() ? view->GetPrinterControl()->GetPrinterType()
                                             : static_cast<int>(PRINTER_NONE);
}

int MainWindowSupportHost::TankType() {
    View3DControl* view = ViewOf(window_);
    // The tank comes from the printer control's resin data, not from the printer type.
    return view && view->GetPrinterControl() ? view->GetPrinterControl()->GetResinData().tankType
                                             : int(TANK_UNKNOWN);
}

void MainWindowSupportHost::ShowProgress(ProgressUser user, const QString& title,
                                         const QString& message) {
    if (auto* main = qobject_cast<main_jov*>(window_))
        main->ShowProgressBar(user, title, message, 0, 100, true, true);
}
