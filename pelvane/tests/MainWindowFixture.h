#pragma once
// A real main window on the offscreen platform, with the start-up wizard
// closed, and a 3D view whose import and export requests are recorded.
#include <QCoreApplication>
#include <QPointer>
#include <QStringList>

#include <gtest/gtest.h>

#include <deque>
#include <memory>

#include "Controller/UndoRedo/UndoManager.h"
#include "Controller/View3DControl.h"
#include "View/main_jov.h"
#include "View/menu_jov.h"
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
        // The undo stacks are process-wide: start each test with both empty.
        UndoManager::Instance()->Clear(false);
        UndoManager::Instance()->Clear(true);
        window = std::make_unique<main_jov>();
        view = window->GetView3DControl();
        view->SetImportHandler([this](const QString& path) {
            imports << path;
            return true;
        });
        window->Menu()->SetSaveFileNameSource([this](QWidget*, const QString&, const QString&,
                                                     const QString& filters, QString* chosen) {
            if (saveAnswers_.empty()) {
                ADD_FAILURE() << "save name asked without an answer";
                return QString();
            }
            SaveAnswer answer = saveAnswers_.front();
            saveAnswers_.pop_front();
            *answer.asked = true;
            if (chosen)
                *chosen = answer.filter.isEmpty() ? filters.section(";;", 0, 0) : answer.filter;
            return answer.path;
        });
        view->SetExportHandler([this](const QString& path, bool project) {
            exports << (project ? "project:" : "stl:") + path;
        });
        // Closed before its first showing, the wizard neither searches nor
        // connects a printer.
        if (QWidget* wizard = window->Onboarding()) wizard->close();
        window->show();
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
    /// Answers the next save-name question with path (empty: cancel) and
    /// filter (empty: the first, as the dialog preselects it). Returns a
    /// flag that tells whether the question was asked.
    std::shared_ptr<bool> AnswerSaveDialog(const QString& path, const QString& filter = QString()) {
        auto asked = std::make_shared<bool>(false);
        saveAnswers_.push_back({path, filter, asked});
        return asked;
    }

    ScratchEnvironment env;
    std::unique_ptr<main_jov> window;
    View3DControl* view = nullptr;
    QStringList imports;
    QStringList exports;

  private:
    struct SaveAnswer {
        QString path;
        QString filter;
        std::shared_ptr<bool> asked;
    };
    std::deque<SaveAnswer> saveAnswers_;
};

}  // namespace pelvane_test
