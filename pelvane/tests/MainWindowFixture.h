#pragma once
// A real main window on the offscreen platform, with the start-up wizard
// closed, and a 3D view whose import and export requests are recorded.
#include <QCoreApplication>
#include <QFileDialog>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

#include "Controller/View3DControl.h"
#include "View/main_jov.h"
#include "View/um_busywindow.h"
#include "View/um_progressbar.h"
#include "WindowTestSupport.h"

namespace pelvane_test {

/// Runs deferred deletions and pending events, so that windows closed with
/// delete-on-close are gone and their destroyed() handlers have run.
inline void Settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

class MainWindowFixture : public testing::Test {
  protected:
    void SetUp() override {
        window = std::make_unique<main_jov>();
        view = window->GetView3DControl();
        view->SetImportHandler([this](const QString& path) {
            imports << path;
            return true;
        });
        view->SetExportHandler([this](const QString& path, bool project) {
            exports << (project ? "project:" : "stl:") + path;
        });
        window->show();
        if (QWidget* wizard = window->Onboarding()) wizard->close();
        Settle();
    }
    void TearDown() override {
        window.reset();
        Settle();
    }

    /// Reports the current progress window's work as finished.
    void FinishProgress() {
        emit view->signalProgressPercentage(100);
        Settle();
    }
    ModelMesh Box(float top) { return ModelMesh{QVector3D(10, 10, top), QVector3D(0, 0, 0)}; }
    /// Answers the next save dialog with path (empty: cancel) and filter. The
    /// answer is repeated until that dialog has closed, since a file dialog
    /// can refuse an accept while it is still reading its folder.
    std::shared_ptr<bool> AnswerSaveDialog(const QString& path, const QString& filter = QString()) {
        auto answered = std::make_shared<bool>(false);
        auto target = std::make_shared<QPointer<QFileDialog>>();
        auto* timer = new QTimer;
        auto ticks = std::make_shared<int>(0);
        timer->setInterval(20);
        QObject::connect(timer, &QTimer::timeout, [=] {
            if (++*ticks > 500 || (*answered && (target->isNull() || !(*target)->isVisible()))) {
                timer->stop();
                timer->deleteLater();
                return;
            }
            QFileDialog* dialog = target->isNull() ? FindTopLevel<QFileDialog>() : target->data();
            if (!dialog || !dialog->isVisible()) return;
            *target = dialog;
            *answered = true;
            if (path.isEmpty()) {
                dialog->reject();
                return;
            }
            if (!filter.isEmpty()) dialog->selectNameFilter(filter);
            dialog->selectFile(path);
            // done() takes the selection as it stands, without the checks of
            // accept() that wait for the folder to be read.
            static_cast<QDialog*>(dialog)->done(QDialog::Accepted);
        });
        timer->start();
        return answered;
    }

    ScratchEnvironment env;
    std::unique_ptr<main_jov> window;
    View3DControl* view = nullptr;
    QStringList imports;
    QStringList exports;
};

}  // namespace pelvane_test
