// The windows of the user's flow, opened state by state in each of the nine
// shipped languages: no visible text may be a key shown as itself, every key
// a window looked up must have a text in the current language file, and every
// text must fit the widget that shows it.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTabBar>
#include <QTest>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QUndoCommand>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string_view>

#include "Common/PathHelper.h"
#include "Common/Translation.h"
#include "Controller/Printer/OpenModeData.h"
#include "Controller/Printer/PrinterControlRefactoring.h"
#include "Controller/Support/SupportSetting.h"
#include "Controller/UndoRedo/ProjectChangeTracker.h"
#include "Controller/UndoRedo/UndoManager.h"
#include "Controller/View3DControl.h"
#include "Jovvxn/ResinData.h"
#include "MainWindowFixture.h"
#include "PrintJobFixture.h"
#include "Setting/EditorSetting.h"
#include "Setting/PrinterSetting.h"
#include "TextFit.h"
#include "ToolPageTestSupport.h"
#include "View/About.h"
#include "View/AskMessageBox.h"
#include "View/Fonts/CustomFont.h"
#include "View/GDPR.h"
#include "View/PrinterSetting/OpenModeNewProfile.h"
#include "View/PrinterSetting/PrinterConnectionForm.h"
#include "View/PrinterSetting/PrinterConnectionPresenter.h"
#include "View/PrinterSetting/PrinterOpenModeForm.h"
#include "View/PrinterSetting/PrinterOpenModePresenter.h"
#include "View/PrinterSetting/PrinterSettingForm.h"
#include "View/Sidebar.h"
#include "View/SidebarPresenter.h"
#include "View/ToolBar/ToolBar.h"
#include "View/ToolBar/ToolSlice.h"
#include "View/ToolBar/ToolSupport.h"
#include "View/main_jov.h"
#include "View/menu_jov.h"
#include "WindowTestSupport.h"

namespace {

using pelvane_test::Settle;

// The printer search of the wizard and the connection dialog stays on this
// machine.
const bool kLoopbackSearch = [] {
    setenv("JOV_CONNECT_BROADCAST_ADDRESS", "127.0.0.1", 0);
    return true;
}();

constexpr int kLanguageCount = 9;

/// The keys of the nine language files beside the program.
QSet<QString> ShippedKeys() {
    QSet<QString> keys;
    for (int index = 0; index < kLanguageCount; ++index) {
        QFile file(PathCombine(GetApplicationDirPath(), Translation::LanguageFileName(index)));
        QDomDocument document;
        if (!file.open(QIODevice::ReadOnly) || !document.setContent(&file)) continue;
        const QDomNodeList entries = document.elementsByTagName("t");
        for (int i = 0; i < entries.size(); ++i)
            keys.insert(entries.at(i).toElement().attribute("id"));
    }
    return keys;
}

/// Upper-case letters, digits and underscores, with at least one underscore
/// and one letter: the form of a text key ("B_START").
bool LooksLikeKey(const QString& word) {
    static const QRegularExpression key(
        QRegularExpression::anchoredPattern("[A-Z0-9_]*[A-Z][A-Z0-9_]*"));
    return word.contains('_') && word.size() > 2 && key.match(word).hasMatch();
}

/// Walks the visible windows and collects every text that is a key and
/// every text that does not fit its widget; each widget's text is reported
/// once, in the first state that showed it.
class TextWalk {
  public:
    explicit TextWalk(QSet<QString> keys) : keys_(std::move(keys)) {}

    /// run names the language file and the printer of the run.
    void SetLanguage(const QString& run, const QString& file) {
        language_ = run;
        file_ = file;
        shown_.clear();
    }
    const QStringList& Findings() const { return findings_; }
    /// The texts wider (or, word-wrapped, taller) than their widgets.
    const QStringList& Cuts() const { return cuts_; }
    /// Whether a walk of the current language met this text.
    bool Saw(const QString& text) const { return shown_.contains(text); }

    /// Every visible top-level window with its visible widgets, then the
    /// keys looked up since the last state that the language file lacks.
    void Walk(const QString& state) {
        state_ = state;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible()) WalkWindow(top);
        QStringList missing = Translation::Instance()->TakeKeysWithoutText().values();
        missing.sort();
        for (const QString& key : missing)
            Report(QStringLiteral("key \"%1\" asked for: no text in the file").arg(key));
    }

    /// The menus of a menu bar and all their actions, shown or not.
    void WalkMenus(const QString& state, QMenuBar* bar) {
        state_ = state;
        for (QAction* action : bar->actions()) WalkAction(Name(bar), action);
    }

  private:
    void WalkWindow(QWidget* top) {
        Check(Name(top), "window title", top->windowTitle());
        WalkWidget(top);
        for (QWidget* child : top->findChildren<QWidget*>())
            if (child->isVisible() && child->window() == top) WalkWidget(child);
    }

    void WalkWidget(QWidget* widget) {
        const QString name = Name(widget);
        Check(name, "tool tip", widget->toolTip());
        Check(name, "status tip", widget->statusTip());
        if (auto* label = qobject_cast<QLabel*>(widget)) Check(name, "text", label->text());
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            Check(name, "text", button->text());
        if (auto* box = qobject_cast<QGroupBox*>(widget)) Check(name, "title", box->title());
        if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
            Check(name, "placeholder", edit->placeholderText());
            Check(name, "text", edit->text());
        }
        if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            for (int i = 0; i < combo->count(); ++i) Check(name, "item", combo->itemText(i));
        }
        if (auto* tabs = qobject_cast<QTabBar*>(widget)) {
            for (int i = 0; i < tabs->count(); ++i) {
                Check(name, "tab", tabs->tabText(i));
                Check(name, "tab tool tip", tabs->tabToolTip(i));
            }
        }
        if (auto* view = qobject_cast<QAbstractItemView*>(widget); view && view->model()) {
            const QAbstractItemModel* model = view->model();
            for (int row = 0; row < model->rowCount() && row < 100; ++row)
                for (int column = 0; column < model->columnCount(); ++column)
                    Check(name, "item", model->index(row, column).data().toString());
        }
        for (QAction* action : widget->actions()) WalkAction(name, action);
        for (const pelvane_test::TextCut& cut : pelvane_test::CutTexts(widget)) {
            // Once per language, whichever printer's run met it first.
            const QString seen = file_ + "|" + name + "|" + cut.part + "|" + cut.text;
            if (cutsSeen_.contains(seen)) continue;
            cutsSeen_.insert(seen);
            cuts_ << QStringLiteral("%1, %2: %3 %4 \"%5\" needs %6 px of %7, has %8")
                         .arg(file_, state_, name, cut.part, cut.text)
                         .arg(cut.needed)
                         .arg(QString::fromLatin1(cut.height ? "height" : "width"))
                         .arg(cut.room);
        }
    }

    void WalkAction(const QString& owner, QAction* action) {
        if (action->isSeparator() || !action->isVisible()) return;
        const QString name =
            owner + "/" +
            (action->objectName().isEmpty() ? QStringLiteral("action") : action->objectName());
        Check(name, "text", action->text());
        Check(name, "tool tip", action->toolTip());
        Check(name, "status tip", action->statusTip());
        if (QMenu* menu = action->menu()) {
            Check(name, "menu title", menu->title());
            for (QAction* item : menu->actions()) WalkAction(name, item);
        }
    }

    /// The key a text shows, if any: the whole text (a caption's colon
    /// aside) or one of its words.
    QString KeyIn(QString text) const {
        if (Qt::mightBeRichText(text)) text = QTextDocumentFragment::fromHtml(text).toPlainText();
        text = text.trimmed();
        QString bare = text;
        while (bare.endsWith(':') || bare.endsWith(QChar(0xFF1A))) bare.chop(1);
        if (keys_.contains(bare)) return bare;
        static const QRegularExpression separators("[^A-Za-z0-9_]+");
        for (const QString& word : text.split(separators, Qt::SkipEmptyParts))
            if (LooksLikeKey(word) || (word.contains('_') && keys_.contains(word))) return word;
        return QString();
    }

    void Check(const QString& widget, const char* what, const QString& text) {
        if (text.isEmpty()) return;
        shown_.insert(text);
        const QString key = KeyIn(text);
        if (key.isEmpty()) return;
        const QString seen = language_ + "|" + widget + "|" + what + "|" + text;
        if (seen_.contains(seen)) return;
        seen_.insert(seen);
        findings_ << QStringLiteral("%1, %2: %3 %4 shows the key %5 (\"%6\")")
                         .arg(language_, state_, widget, QString::fromLatin1(what), key, text);
    }

    void Report(const QString& finding) {
        const QString seen = language_ + "|" + finding;
        if (seen_.contains(seen)) return;
        seen_.insert(seen);
        findings_ << QStringLiteral("%1, %2: %3").arg(language_, state_, finding);
    }

    /// The object's name; an unnamed widget inside a window is named by its
    /// parent's name too.
    static QString Name(const QObject* object) {
        if (!object->objectName().isEmpty()) return object->objectName();
        const QString name = QString::fromLatin1(object->metaObject()->className());
        const auto* widget = qobject_cast<const QWidget*>(object);
        if (widget && !widget->isWindow() && widget->parent())
            return Name(widget->parent()) + "/" + name;
        return name;
    }

    QSet<QString> keys_;
    QString language_;
    QString file_;
    QString state_;
    QStringList findings_;
    QSet<QString> seen_;
    QSet<QString> shown_;
    QStringList cuts_;
    QSet<QString> cutsSeen_;
};

/// One language's run through the flow on one main window.
struct Flow {
    TextWalk& walk;
    pelvane_test::ScratchEnvironment& env;
    QString job;       ///< a built print-job file
    int printer;       ///< the wizard's choice of this run
    int printerCount;  ///< of the wizard, once it showed
    bool screenshots;  ///< of the windows whose texts were mended
    std::unique_ptr<main_jov>& window;
    /// Makes and shows the window, its wizard open.
    std::function<void()> openWindow;

    View3DControl* View() const { return window->GetView3DControl(); }
    ToolBar* Bar() const { return window->GetToolBar(); }
    void Click(QWidget* root, const char* button) {
        auto* found = root->findChild<QAbstractButton*>(button);
        ASSERT_NE(found, nullptr) << button;
        QTest::mouseClick(found, Qt::LeftButton);
        Settle();
    }
    /// Saves a picture of widget in the first printer's run of a language.
    void Screenshot(QWidget* widget, const QString& name) const {
        if (!screenshots || printer != 0) return;
        pelvane_test::SaveScreenshot(widget,
                                     QStringLiteral("FlowTexts-%1-%2")
                                         .arg(name, Translation::Instance()->GetLanguageCode()));
    }
};

/// Walks and closes a message box that no step answers within two seconds,
/// so that an unexpected question ends in a finding instead of a hang.
class StrayBoxes {
  public:
    explicit StrayBoxes(TextWalk& walk) {
        timer_.setInterval(100);
        QObject::connect(&timer_, &QTimer::timeout, [this, &walk] {
            QDialog* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!box || box != last_) {
                last_ = box;
                ticks_ = 0;
                return;
            }
            if (++ticks_ < 20) return;
            walk.Walk(QStringLiteral("a box no step expected"));
            ADD_FAILURE() << "unexpected box: " << box->metaObject()->className();
            box->reject();
            last_ = nullptr;
        });
        timer_.start();
    }

  private:
    QTimer timer_;
    QPointer<QDialog> last_;
    int ticks_ = 0;
};

struct FlowWindow {
    const char* name;
    std::function<void(Flow&)> open;
};

/// Walks the message box the next step shows, then presses its button.
/// A picture of it is saved under shot when that is not empty.
std::shared_ptr<bool> WalkNextBox(Flow& flow, const QString& state, const char* button,
                                  const QString& shot = QString()) {
    return pelvane_test::WhenShown<AskMessageBox>([&flow, state, button, shot](AskMessageBox* box) {
        flow.walk.Walk(state);
        if (!shot.isEmpty()) flow.Screenshot(box, shot);
        pelvane_test::ClickButton(box, button);
    });
}

/// Walks the print settings of a wizard or panel with each of its materials
/// chosen in turn, and leaves the first one chosen.
void WalkEachMaterial(Flow& flow, QWidget* form, const QString& state) {
    auto* materials = form->findChild<QComboBox*>("cb_Material");
    ASSERT_NE(materials, nullptr);
    const int count = materials->count();
    for (int i = 0; i < std::max(count, 1); ++i) {
        if (count > 0) materials->setCurrentIndex(i);
        Settle();
        flow.walk.Walk(state + ", material " + materials->currentText());
    }
    if (count > 0) materials->setCurrentIndex(0);
    Settle();
}

ModelMesh Box(float top) {
    return ModelMesh{QVector3D(10, 10, top), QVector3D(0, 0, 0)};
}

const FlowWindow kFlow[] = {
    {"privacy dialog",
     [](Flow& flow) {
         GDPR dialog(nullptr);
         dialog.show();
         Settle();
         flow.walk.Walk("privacy dialog");
     }},
    {"onboarding wizard",
     [](Flow& flow) {
         ASSERT_NO_FATAL_FAILURE(flow.openWindow());
         QWidget* wizard = flow.window->Onboarding();
         ASSERT_NE(wizard, nullptr);
         auto* printers = wizard->findChild<QComboBox*>("cb_SelectPrinter");
         ASSERT_NE(printers, nullptr);
         for (int i = 0; i < printers->count(); ++i) {
             printers->setCurrentIndex(i);
             Settle();
             const QString printer = printers->itemText(i);
             WalkEachMaterial(flow, wizard, "onboarding wizard, printer " + printer);
             auto* calibration = wizard->findChild<QAbstractButton*>("btn_OpenDcf");
             if (calibration && calibration->isVisible()) {
                 flow.Click(wizard, "btn_OpenDcf");
                 flow.walk.Walk("onboarding wizard, calibration page of " + printer);
                 flow.Click(wizard, "btn_Back");
             }
         }
         // The run's printer is chosen; without a calibration file the
         // Arvo120 vR would ask first.
         flow.printerCount = printers->count();
         ASSERT_LT(flow.printer, flow.printerCount);
         printers->setCurrentIndex(flow.printer);
         Settle();
         const bool asks = printers->currentText() == "Arvo120 vR";
         auto asked = asks ? WalkNextBox(flow, "question of the wizard's start", "btn_Yes")
                           : std::make_shared<bool>(false);
         flow.Click(wizard, "btn_Start");
         EXPECT_EQ(*asked, asks);
         ASSERT_FALSE(flow.window->IsOnboardingOpen());
     }},
    {"main window",
     [](Flow& flow) {
         flow.walk.Walk("main window");
         flow.walk.WalkMenus("main window menus", flow.window->menuBar());
     }},
    {"opening a model",
     [](Flow& flow) {
         flow.View()->SetImportHandler([](const QString&) { return true; });
         const QString stl = flow.env.File("box.stl");
         QFile file(stl);
         ASSERT_TRUE(file.open(QIODevice::WriteOnly));
         file.write(printjob::BinaryStl({0, 0, 0, 10, 0, 0, 0, 10, 0}));
         file.close();
         ASSERT_TRUE(flow.window->Menu()->OpenFile(stl));
         Settle();
         flow.walk.Walk("progress window of opening a model");
         emit flow.View()->signalProgressPercentage(100);
         Settle();
         flow.View()->AddModel(Box(5), true);
         Settle();
         flow.walk.Walk("main window with a model");
         flow.walk.WalkMenus("main window menus with a model", flow.window->menuBar());
         flow.window->SetBusy(true);
         flow.walk.Walk("busy window");
         flow.window->SetBusy(false);
     }},
    {"position page",
     [](Flow& flow) {
         flow.Bar()->ShowPage(ToolBar::POSITION);
         Settle();
         QWidget* page = flow.Bar()->PositionPage();
         // Each panel in millimetres and in inches.
         for (int units : {EditorSetting::MM, EditorSetting::INCH}) {
             EditorSetting::Instance()->SetUnits(units);
             Settle();
             for (const char* button : {"btn_move", "btn_rotate", "btn_scale"}) {
                 flow.Click(page, button);
                 const QString state = QStringLiteral("position page, %1, units %2")
                                           .arg(QString::fromLatin1(button))
                                           .arg(units);
                 flow.walk.Walk(state);
                 if (units == EditorSetting::INCH && button != std::string_view("btn_rotate"))
                     flow.Screenshot(page, QStringLiteral("position-%1-inch").arg(button));
             }
         }
         EditorSetting::Instance()->SetUnits(EditorSetting::MM);
         Settle();
     }},
    {"support page",
     [](Flow& flow) {
         flow.Bar()->ShowPage(ToolBar::SUPPORT);
         Settle();
         ToolSupport* page = flow.Bar()->SupportPage();
         const SupportMode modes[] = {AUTO, USER, CONE, TREE, TREEBRANCH, CONTACTAREA, NOTSUPPORT};
         for (SupportMode mode : modes) {
             page->SetSupportMode(mode);
             Settle();
             const QString state = QStringLiteral("support page, mode %1").arg(int(mode));
             flow.walk.Walk(state);
             flow.Screenshot(page, QStringLiteral("support-mode%1").arg(int(mode)));
             for (const char* tip : {"btn_StandardTooltip", "btn_TreeTooltip", "btn_ConeTooltip",
                                     "btn_ContactTooltip"}) {
                 auto* button = page->findChild<QAbstractButton*>(tip);
                 if (!button || !button->isVisible()) continue;
                 QTest::mouseClick(button, Qt::LeftButton);
                 Settle();
                 flow.walk.Walk(state + ", guide " + tip);
                 if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
                 Settle();
             }
         }
     }},
    {"slice page",
     [](Flow& flow) {
         flow.Bar()->ShowPage(ToolBar::SLICER);
         Settle();
         QWidget* page = flow.Bar()->SlicePage();
         flow.walk.Walk("slice page");
         flow.Click(page, "btn_ptrEdit");
         QWidget* panel = flow.window->findChild<PrinterSettingForm*>();
         ASSERT_NE(panel, nullptr);
         WalkEachMaterial(flow, panel, "print settings panel");
         flow.Click(page, "btn_ptrEdit");
         // On the ZQF tank a model without supports brings a question.
         PrinterControlRefactoring* control = flow.View()->GetPrinterControl();
         ResinData data = control->GetResinData();
         data.tankType = 0;
         control->SetResinData(data);
         auto asked = WalkNextBox(flow, "slice question about supports", "btn_No");
         flow.Click(page, "btn_sliceExecute");
         Settle();
         EXPECT_TRUE(*asked) << "the slice page asked nothing about the model without supports";
     }},
    {"message boxes",
     [](Flow& flow) {
         auto asked = WalkNextBox(flow, "question before a new project", "btn_Cancel",
                                  "new-project-question");
         flow.window->Menu()->NewProject(false);
         Settle();
         EXPECT_TRUE(*asked);
         // Closing with unsaved changes asks first; Cancel keeps the window.
         if (!ProjectChangeTracker::Instance()->IsChanged())
             UndoManager::Instance()->MainStack()->push(new QUndoCommand("edit"));
         asked = WalkNextBox(flow, "question before closing", "btn_Cancel", "exit-question");
         flow.window->close();
         Settle();
         EXPECT_TRUE(*asked) << "closing asked nothing about the unsaved model";
         EXPECT_TRUE(flow.window->isVisible());
     }},
    {"print page",
     [](Flow& flow) {
         // The job was built for this printer.
         const int printer = PrinterSetting::Instance().GetPrinterType();
         PrinterSetting::Instance().SetPrinterType(PRINTER_ZERIN_ULTRAFINE);
         EXPECT_TRUE(pelvane_test::ReadPrintFile(flow.Bar()->PrintPage(), flow.job));
         emit flow.View()->signalPrintButtonEnableChanged(true);
         Settle();
         flow.Bar()->ShowPage(ToolBar::PRINT);
         Settle();
         flow.walk.Walk("print page");
         flow.Bar()->ShowPage(ToolBar::NONE);
         Settle();
         PrinterSetting::Instance().SetPrinterType(printer);
     }},
    {"printer connection dialog",
     [](Flow& flow) {
         QTest::mousePress(flow.window.get(), Qt::LeftButton, Qt::NoModifier,
                           flow.window->PrinterFrameHitRect().center());
         Settle();
         PrinterConnectionPresenter* presenter = flow.window->GetConnectionPresenter();
         ASSERT_TRUE(presenter && presenter->Form());
         flow.walk.Walk("printer connection dialog");
         // The card while a search is under way.
         presenter->Form()->ShowSearching();
         presenter->Form()->SetSearchProgress(40);
         Settle();
         flow.walk.Walk("printer connection dialog, searching");
         presenter->Form()->ShowSearchResult({});
         Settle();
         presenter->Form()->close();
         Settle();
     }},
    {"side bar",
     [](Flow& flow) {
         Sidebar* bar = flow.window->GetSidebarPresenter()->GetSidebar();
         flow.Click(flow.window.get(), "btn_InfoDrawer");
         bar->SetPrinterInfo(PRINTER_ARVO120, "SN0001", CONNECTOR_NETWORK, "1.0.3");
         bar->SetResin("", "");
         bar->SetTank(TANK_TF);
         bar->SetTankVisible(true);
         const PrinterStatus statuses[] = {PRINTER_STATUS_UNCONNECTED, PRINTER_STATUS_IDLE,
                                           PRINTER_STATUS_PRINTING,    PRINTER_STATUS_PAUSE,
                                           PRINTER_STATUS_ERROR,       PRINTER_STATUS_FINISH,
                                           PRINTER_STATUS_UPGRADING};
         for (PrinterStatus status : statuses) {
             bar->SetStatus(status);
             const bool printing =
                 status == PRINTER_STATUS_PRINTING || status == PRINTER_STATUS_PAUSE;
             bar->SetPrintingVisible(printing);
             bar->SetErrorVisible(status == PRINTER_STATUS_ERROR);
             if (printing) {
                 bar->SetElapsedTime(754);
                 bar->SetEstimatedTimeLeft(status == PRINTER_STATUS_PAUSE ? 120 : 3725);
                 bar->SetPrintProgress(57);
             }
             Settle();
             flow.walk.Walk(QStringLiteral("side bar, printer status %1").arg(int(status)));
         }
         bar->SetStatus(PRINTER_STATUS_UNCONNECTED);
         bar->SetPrintingVisible(false);
         bar->SetErrorVisible(false);
     }},
    {"profile editor",
     [](Flow& flow) {
         // Each family of the editor's groups; a new profile is asked for
         // first, as none is stored yet.
         const QString previous = OpenModeData::Instance().GetFolder();
         for (int type : {0, 1, 2, 4, 5}) {
             const QString state = QStringLiteral("profile editor of printer type %1").arg(type);
             const QString folder = flow.env.File(QStringLiteral("profiles-%1").arg(type));
             QDir().mkpath(folder);
             OpenModeData::Instance().SetFolder(folder);
             auto* form = new PrinterOpenModeForm(type, flow.window.get());
             form->setAttribute(Qt::WA_DeleteOnClose);
             auto presenter =
                 type == 5 ? std::make_unique<PrinterOpenModePresenter>(
                                 form, std::vector<int>(), type, 0.05, 0, QStringList(), QString())
                           : std::make_unique<PrinterOpenModePresenter>(
                                 form, std::vector<int>(), type, 0.05, QStringList(), QString());
             // A read-only family asks for nothing.
             if (!form->IsReadOnly())
                 pelvane_test::WhenShown<OpenModeNewProfile>(
                     [&flow, state](OpenModeNewProfile* dialog) {
                         flow.walk.Walk(state + ", new profile");
                         QTest::keyClicks(dialog->findChild<QLineEdit*>("text_ProfileName"),
                                          "Mine");
                         pelvane_test::ClickButton(dialog, "btn_Save");
                     },
                     1000);
             presenter->ShowForm();
             Settle();
             flow.walk.Walk(state);
             form->close();
             Settle();
             presenter.reset();
         }
         OpenModeData::Instance().SetFolder(previous);
     }},
    {"about box",
     [](Flow& flow) {
         auto* about = flow.window->findChild<QAction*>("actionAbout");
         ASSERT_NE(about, nullptr);
         about->trigger();
         Settle();
         flow.walk.Walk("about box");
         if (auto* box = flow.window->findChild<About*>()) box->close();
         Settle();
     }},
};

class FlowTexts : public pelvane_test::MainWindowFixture {
  protected:
    /// Each run of the flow opens a window of its own, with the wizard open.
    static Opening OneWindowPerRun() {
        Opening opening;
        opening.wizard = Wizard::kLeftOpen;
        opening.size = QSize();
        opening.recordFiles = false;
        opening.inSetUp = false;
        return opening;
    }
    FlowTexts() : MainWindowFixture(OneWindowPerRun()) {}

    static void SetUpTestSuite() {
        folder_ = new jov::testing::TempFolder("flow-texts");
        const QString failed =
            printjob::BuildTetraJob(QString::fromStdString(folder_->Path()), Job());
        ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
    }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }
    static QString Job() { return QString::fromStdString(folder_->Path()) + "/tetra.vxn"; }
    /// Opens each window of the flow, in every language with each printer
    /// of the wizard, and walks it; screenshots keeps pictures of the
    /// windows whose texts were mended.
    void RunFlow(TextWalk& walk, bool screenshots);

    // The support page stores what its modes show; the other tests start
    // from the settings as they were.
    void SetUp() override {
        MainWindowFixture::SetUp();
        const SupportSetting& settings = SupportSetting::Instance();
        automatic_ = settings.GetAutoParameter();
        manual_ = settings.GetManualParameter();
        trunk_ = settings.GetTrunkParameter();
        branch_ = settings.GetBranchParameter();
        cone_ = settings.GetConeParameter();
    }
    void TearDown() override {
        SupportSetting& settings = SupportSetting::Instance();
        settings.SetAutoParameter(automatic_);
        settings.SetManualParameter(manual_);
        settings.SetTrunkParameter(trunk_);
        settings.SetBranchParameter(branch_);
        settings.SetConeParameter(cone_);
        // The other tests run without texts, in English.
        CustomFont::Instance().SetLanguageIndex(0);
        Translation::Instance()->SetLanguage(0);
        Translation::Instance()->LoadLanguageFile(
            PathCombine(GetApplicationDirPath(), "no-such-language.xml"));
        Translation::Instance()->TakeKeysWithoutText();
        MainWindowFixture::TearDown();
    }

    static jov::testing::TempFolder* folder_;
    SupportAutoParameter automatic_;
    SupportManualParameter manual_;
    SupportTrunkParameter trunk_;
    SupportBranchParameter branch_;
    SupportConeParameter cone_;
};

jov::testing::TempFolder* FlowTexts::folder_ = nullptr;

}  // namespace

void FlowTexts::RunFlow(TextWalk& walk, bool screenshots) {
    ASSERT_TRUE(kLoopbackSearch);
    for (int language = 0; language < kLanguageCount; ++language) {
        // One run for each printer the wizard offers.
        int printerCount = 1;
        for (int printer = 0; printer < printerCount; ++printer) {
            const QString file = Translation::LanguageFileName(language);
            const QString run = QStringLiteral("%1, printer %2").arg(file).arg(printer);
            SCOPED_TRACE(run.toStdString());
            pelvane_test::ScratchEnvironment scratch;
            Translation::Instance()->SetLanguageFolder(GetApplicationDirPath());
            CustomFont::Instance().SetLanguageIndex(language);
            Translation::Instance()->SetLanguage(language);
            Translation::Instance()->TakeKeysWithoutText();
            walk.SetLanguage(run, file);
            const auto open = [this] { OpenWindow(); };
            Flow flow{walk, scratch, Job(), printer, 0, screenshots, window, open};
            StrayBoxes strays(walk);
            for (const FlowWindow& step : kFlow) {
                SCOPED_TRACE(step.name);
                step.open(flow);
                if (HasFatalFailure()) {
                    CloseWindow();
                    return;
                }
            }
            printerCount = flow.printerCount;
            // The walk reached the first dialog, the wizard, the menus, the
            // slice question and the last box of the flow.
            for (const char* key : {"L_PRIVACY_POLICY_TITLE", "L_OB_WELCOME", "W_FILE",
                                    "M_TU_SUP_WARNING", "M_ProjectChanged", "L_HELP_CENTER"}) {
                const QString text = Translation::Instance()->GetText(key);
                EXPECT_TRUE(walk.Saw(text) || walk.Saw(text + ":")) << key << " not met";
            }
            pelvane_test::SaveScreenshot(
                flow.window.get(),
                QStringLiteral("FlowTexts-%1-%2")
                    .arg(Translation::Instance()->GetLanguageCode(), QString::number(printer)));
            CloseWindow();
        }
    }
}

TEST_F(FlowTexts, NoWindowShowsAKeyAndEveryKeyAskedForHasItsTextInEveryLanguage) {
    TextWalk walk(ShippedKeys());
    RunFlow(walk, false);
    EXPECT_TRUE(walk.Findings().isEmpty()) << walk.Findings().join('\n').toStdString();
}

// Labels, buttons, check boxes, combo items, titles and the message boxes of
// the flow, measured with the fonts the widgets really use.
TEST_F(FlowTexts, EveryTextFitsItsWidgetInEveryLanguage) {
    TextWalk walk(ShippedKeys());
    RunFlow(walk, true);
    EXPECT_TRUE(walk.Cuts().isEmpty()) << walk.Cuts().size() << " cut texts:\n"
                                       << walk.Cuts().join('\n').toStdString();
}
