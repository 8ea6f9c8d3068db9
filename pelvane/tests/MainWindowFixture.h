#pragma once
// A real main window for the window tests: made with empty undo stacks,
// shown and exposed, the start-up wizard closed, the printer type of the
// process put back at the end. What a test adds (a simulator, a probe, its
// own box answers) stays in the test.
#include <QCoreApplication>
#include <QPointer>
#include <QSize>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <optional>

#include "Controller/Printer/PrinterControlRefactoring.h"
#include "Controller/UndoRedo/UndoManager.h"
#include "Controller/View3DControl.h"
#include "Setting/PrinterSetting.h"
#include "ToolPageTestSupport.h"
#include "View/OnboardingProcess.h"
#include "View/ToolBar/ToolBar.h"
#include "View/main_jov.h"
#include "View/menu_jov.h"
#include "View/um_busywindow.h"
#include "View/um_progressbar.h"
#include "WindowTestSupport.h"
#include "testing/TimeScale.h"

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
    /// What becomes of the start-up wizard.
    enum class Wizard {
        /// It shows with the window and closes once its printer search and
        /// the connect to the printer it chose have ended: neither changes
        /// the window later, whatever their timing.
        kClosedAfterItsSearch,
        /// Closed before its first showing, it neither searches nor connects.
        kClosedUnshown,
        /// It stays open for the test.
        kLeftOpen,
    };
    /// How the window is opened.
    /// By default: the opening of the tests that only ask of the window what
    /// they record, a window without a search whose files are recorded.
    struct Opening {
        Wizard wizard = Wizard::kClosedUnshown;
        /// Empty: the window's own size.
        QSize size;
        /// Imports and exports are recorded in imports and exports, and save
        /// names come from AnswerSaveDialog, in place of real files.
        bool recordFiles = true;
        /// False: the test calls OpenWindow itself.
        bool inSetUp = true;
    };
    static Opening Recorded() { return Opening(); }
    /// The opening of the scenario tests: a window of 1280 x 800 on real
    /// files, its wizard closed once its search and connect ended.
    static Opening OnScreen() {
        Opening opening;
        opening.wizard = Wizard::kClosedAfterItsSearch;
        opening.size = QSize(1280, 800);
        opening.recordFiles = false;
        return opening;
    }

    MainWindowFixture() = default;
    explicit MainWindowFixture(const Opening& opening) : opening_(opening) {}

    void SetUp() override {
        savedType_ = PrinterSetting::Instance().GetPrinterType();
        if (opening_.inSetUp) OpenWindow();
    }
    void TearDown() override {
        CloseWindow();
        if (savedType_) PrinterSetting::Instance().SetPrinterType(*savedType_);
    }

    /// Makes and shows the window as the opening says.
    void OpenWindow() {
        // The undo stacks are process-wide: each window starts with both empty.
        UndoManager::Instance()->Clear(false);
        UndoManager::Instance()->Clear(true);
        window = std::make_unique<main_jov>();
        view = window->GetView3DControl();
        bar = window->GetToolBar();
        if (opening_.recordFiles) RecordFiles();
        if (opening_.size.isValid()) window->resize(opening_.size);
        if (opening_.wizard == Wizard::kClosedUnshown) {
            if (QWidget* wizard = window->Onboarding()) wizard->close();
        }
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        if (opening_.wizard == Wizard::kClosedAfterItsSearch) CloseWizardAfterItsSearch();
        Settle();
    }
    /// Ends the test's window; the boxes confirmed go first.
    void CloseWindow() {
        boxes.reset();
        if (view && view->GetPrinterControl()) view->GetPrinterControl()->StopStatusTimer();
        view = nullptr;
        bar = nullptr;
        window.reset();
        Settle();
    }
    /// Waits for the wizard's printer search and the connect it started,
    /// then closes it.
    void CloseWizardAfterItsSearch() {
        auto* wizard = qobject_cast<OnboardingProcess*>(window->Onboarding());
        if (!wizard) return;
        EXPECT_TRUE(QTest::qWaitFor([wizard] { return !wizard->IsSearching(); },
                                    jov::testing::ScaledMs(kWizardMs)))
            << "the wizard's printer search did not end";
        PrinterControlRefactoring* control = view->GetPrinterControl();
        EXPECT_TRUE(QTest::qWaitFor([control] { return !control->IsConnecting(); },
                                    jov::testing::ScaledMs(kWizardMs)))
            << "the wizard's connect did not end";
        wizard->close();
        Settle();
    }
    /// Confirms every message box of the window from now on, counting them
    /// in boxes.
    void ConfirmBoxes() { boxes = std::make_unique<BoxConfirmer>(); }
    /// Saves a picture of the window with its 3D view drawn as
    /// <build dir>/test-screenshots/<screenshotPrefix><name>.png.
    void Screenshot(const QString& name) {
        Settle();
        view->repaint();
        QTest::qWait(50);
        EXPECT_TRUE(SaveScreenshot(window.get(), screenshotPrefix + name)) << name.toStdString();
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
    ToolBar* bar = nullptr;
    /// Set by ConfirmBoxes.
    std::unique_ptr<BoxConfirmer> boxes;
    QString screenshotPrefix;
    QStringList imports;
    QStringList exports;

  private:
#if defined(__SANITIZE_ADDRESS__)
    static constexpr int kWizardMs = 300000;
#else
    static constexpr int kWizardMs = 30000;
#endif
    struct SaveAnswer {
        QString path;
        QString filter;
        std::shared_ptr<bool> asked;
    };

    void RecordFiles() {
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
    }

    Opening opening_;
    std::optional<int> savedType_;
    std::deque<SaveAnswer> saveAnswers_;
};

}  // namespace pelvane_test
