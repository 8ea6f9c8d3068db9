// The print settings panel and its presenter, driven with QTest over the
// real resin settings library, the real profile store and a real printer
// control without a printer.
#include "View/PrinterSetting/PrinterSettingForm.h"

#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include "Common/JovResinSettingsWrapper.h"
#include "Common/Translation.h"
#include "Controller/Printer/OpenModeData.h"
#include "Controller/Printer/PrinterControlRefactoring.h"
#include "DrawnImages.h"
#include "GermanDesktop.h"
#include "Jovvxn/ResinData.h"
#include "Setting/PrinterSetting.h"
#include "TextFitTestSupport.h"
#include "View/OnBoardingProcessPresenter.h"
#include "View/PrinterSetting/PrinterOpenModeForm.h"
#include "View/PrinterSetting/PrinterOpenModePresenter.h"
#include "View/PrinterSetting/PrinterSettingPresenter.h"
#include "WindowTestSupport.h"

namespace {

/// Lets pending layouts settle before the picture is taken.
bool SaveScreenshot(QWidget* widget, const QString& name) {
    QApplication::processEvents();
    // The qualified name is needed: a plain call would find this wrapper again and recurse without
    // end.
    return pelvane_test::SaveScreenshot(widget, name);
}

// Runs deletions asked for with deleteLater as well as ordinary events. processEvents alone leaves
// deferred deletions pending at this level, so they are sent by hand first. Three rounds give a
// handler that posts or deletes something further a later round in which that is served too.
void Settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}
using pelvane_test::ScratchEnvironment;

// Sets the type and the connection; the remaining fields keep the defaults of SearchingResult.
SearchingResult VirtualPrinter(int type) {
    SearchingResult printer;
    printer.type = static_cast<PrinterType>(type);
    printer.connection = CONNECTOR_VIRTUAL;
    return printer;
}

/// A panel over a plain parent with a model loaded for a virtual printer.
class PrintSettingsPanel : public testing::Test {
  protected:
    // Gives the panel a fresh model. The choice is loaded before SetModel because the boxes take
    // their entries from the model at that call. A second Load in the same test destroys the
    // previous model, so a pointer or an index kept from it must not be used afterwards.
    void Load(int type, const ResinData& data = ResinData()) {
        model = std::make_unique<OnBoardingProcessPresenter>(nullptr);
        model->LoadCurrentSetting(VirtualPrinter(type), data);
        form->SetModel(model.get());
        form->show();
    }
    template <typename T>
    T* Find(const char* name) {
        // A wrong name or widget type is recorded with the name and null is returned. ASSERT_NE
        // cannot stand here: it leaves the function with a bare return, which does not compile in
        // one that returns a value.
        T* widget = form->findChild<T*>(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QComboBox* Box(const char* name) { return Find<QComboBox>(name); }
    /// Position of the first material of that key; -1 when not offered.
    int MaterialOf(const char* key) {
        // The model lists names in the current language while tests name a material by its key, so
        // the key goes to a resin number and on to the library's name, which is then compared.
        // value(0) gives an empty name instead of failing when the library returns no name.
        for (int i = 0; i < model->GetMaterialCount(); ++i)
            if (model->GetMaterialName(i) ==
                JovResinSettingsWrapper::Instance().GetResinNames({ResinNumberOf(key)}).value(0))
                return i;
        return -1;
    }
    static int ResinNumberOf(const char* key) {
        // Searches resin numbers 0 to 24 and returns the first with that key, or -1 when none has
        // it. A resin numbered 25 or above would need a higher bound here.
        for (int resin = 0; resin < 25; ++resin)
            if (ResinKeyOf(resin) == QLatin1String(key)) return resin;
        return -1;
    }

    // Declared first, so it is constructed before the widgets and the model and destroyed after
    // them. Keep it above the other members.
    ScratchEnvironment env;
    QWidget parent;
    // A child of parent held by a bare pointer. TearDown deletes it, which also takes it off the
    // parent's list of children, so it is not deleted a second time.
    PrinterSettingForm* form = new PrinterSettingForm(&parent);
    std::unique_ptr<OnBoardingProcessPresenter> model;

    // The language is process-wide and another test may have left a different one. The parent must
    // be shown because isVisible() of a child stays false while its parent is hidden, and many
    // checks here depend on it.
    void SetUp() override {
        Translation::Instance()->SetLanguage(0);
        parent.resize(1000, 700);
        parent.show();
    }
    // The form goes first because members are destroyed in reverse order: the model would
    // otherwise end before the panel that points to it. The two factories and the professional
    // mode are process-wide. The factories installed by a test capture its local variables by
    // reference, so leaving them in place would let a later test call into variables that no
    // longer exist.
    void TearDown() override {
        delete form;
        PrinterSettingForm::SetProfileEditorFormFactory({});
        PrinterSettingPresenter::SetProfileEditorPresenterFactory({});
        JovResinSettingsWrapper::Instance().SetProfessional(false);
    }
};

}  // namespace

TEST_F(PrintSettingsPanel, ShowsTheModelsChoiceInEveryBox) {
    // Type 2 is left out because its quality row is hidden, which the checks below do not expect;
    // it has a test of its own.
    for (int type : {1, 4, 5, 6}) {
        SCOPED_TRACE(type);
        // A choice away from the first entries, as a stored one would be.
        OnBoardingProcessPresenter chooser(nullptr);
        chooser.LoadCurrentSetting(VirtualPrinter(type), ResinData());
        // The material comes first, since choosing one resets the lists that depend on it and
        // would undo the choices after it. Layer height 0 is picked because a new material starts
        // at the last height, so with more than one height a lost choice shows up.
        chooser.SelectMaterial(chooser.GetMaterialCount() - 1);
        chooser.SelectResinModel(chooser.GetResinModelCount() - 1);
        chooser.SelectLayerHeight(0);
        chooser.SelectQuality(chooser.GetQualityCount() - 1);
        chooser.SelectTank(chooser.GetTankCount() - 1);
        Load(type, chooser.GetResinData());

        // The checks come in pairs: the box against the panel's model, and that model against the
        // chooser. The first alone would also pass if the stored choice had been dropped and both
        // stood at their defaults.
        EXPECT_EQ(Box("cb_Material")->currentIndex(), model->GetMaterialIndex());
        EXPECT_EQ(model->GetMaterialIndex(), chooser.GetMaterialIndex());
        EXPECT_EQ(Box("cb_ResinModel")->currentIndex(), model->GetResinModelIndex());
        EXPECT_EQ(model->GetResinModelIndex(), chooser.GetResinModelIndex());
        EXPECT_EQ(Box("cb_LayerHeight")->currentIndex(), model->GetLayerHeightIndex());
        EXPECT_EQ(model->GetLayerHeightIndex(), 0);
        EXPECT_EQ(Box("cb_Quality")->currentIndex(), model->GetQualityIndex());
        EXPECT_EQ(model->GetQualityIndex(), chooser.GetQualityIndex());
        EXPECT_EQ(Box("cb_Tank")->currentIndex(), model->GetTankIndex());
        EXPECT_EQ(Box("cb_Material")->count(), model->GetMaterialCount());
        EXPECT_EQ(Box("cb_Material")->currentText(),
                  model->GetMaterialName(model->GetMaterialIndex()));
        // The tank row only for the Arvo120 vR, the quality row but for the Arvo150 vR.
        EXPECT_EQ(Find<QFrame>("frame_Tank")->isVisible(), type == 5);
        EXPECT_TRUE(Find<QFrame>("frame_Quality")->isVisible());
        // Without profiles the profile box and its edit button are off.
        EXPECT_FALSE(Box("cb_Profile")->isEnabled());
        EXPECT_FALSE(Find<QPushButton>("btn_EditProfile")->isEnabled());
        EXPECT_TRUE(Find<QLabel>("lb_3rdParty")->isVisible());
        EXPECT_EQ(Find<QCheckBox>("ck_2ndGray")->isEnabled(), model->IsSmoothModeAvailable());
        SaveScreenshot(form, QString("PrinterSettingForm_type%1").arg(type));
    }
}

TEST_F(PrintSettingsPanel, ANewMaterialStartsItsListsAtTheirFirstAndLastEntries) {
    Load(5);
    QComboBox* material = Box("cb_Material");
    ASSERT_GT(material->count(), 1);
    for (int m = 0; m < material->count(); ++m) {
        // setCurrentIndex emits nothing for the entry that is already current, so that case moves
        // on by one, wrapping at the end. With three materials and entry 0 current, m = 0 selects
        // 1, m = 1 selects 2 and m = 2 selects 0: each pass is a real change and each material
        // gets its turn.
        material->setCurrentIndex(m == material->currentIndex() ? (m + 1) % material->count() : m);
        SCOPED_TRACE(material->currentText().toStdString());
        EXPECT_EQ(model->GetMaterialIndex(), material->currentIndex());
        EXPECT_EQ(Box("cb_ResinModel")->currentIndex(), 0);
        EXPECT_EQ(model->GetResinModelIndex(), 0);
        // Unlike the other lists, the layer heights start at their last entry. With four heights
        // that is index 3.
        EXPECT_EQ(Box("cb_LayerHeight")->currentIndex(), model->GetLayerHeightCount() - 1);
        EXPECT_EQ(model->GetLayerHeightIndex(), model->GetLayerHeightCount() - 1);
        EXPECT_EQ(Box("cb_Quality")->currentIndex(), 0);
        EXPECT_EQ(Box("cb_Tank")->currentIndex(), 0);
        EXPECT_EQ(Box("cb_Tank")->count(), model->GetTankCount());
    }
}

TEST_F(PrintSettingsPanel, SolidObjectOnlyForTheZerinOneAsSolidResinModel) {
    Load(1);
    auto* solid = Find<QCheckBox>("ck_SolidMode");
    // Record that both kinds of resin model came up. Without them the loops would pass even if the
    // lists never held an F1, or held nothing else.
    bool sawSolid = false, sawOther = false;
    for (int m = 0; m < Box("cb_Material")->count(); ++m) {
        Box("cb_Material")->setCurrentIndex(m);
        for (int r = 0; r < Box("cb_ResinModel")->count(); ++r) {
            // Both states are set before each switch. For F1 they must survive it; for another
            // resin model the panel itself has to clear them, so leftovers from the previous pass
            // cannot satisfy the checks.
            solid->setEnabled(true);
            solid->setChecked(true);
            Box("cb_ResinModel")->setCurrentIndex(r);
            // setCurrentIndex is silent when r is already current, as with the first entry right
            // after a material change, so the signal is raised by hand to run the handler for it.
            Box("cb_ResinModel")->currentIndexChanged(r);  // also for the current entry
            const bool f1 = Box("cb_ResinModel")->currentText() == "F1";
            (f1 ? sawSolid : sawOther) = true;
            EXPECT_EQ(solid->isEnabled(), f1);
            EXPECT_EQ(solid->isChecked(), f1) << "an unavailable option is cleared";
        }
    }
    EXPECT_TRUE(sawSolid);
    EXPECT_TRUE(sawOther);
}

TEST_F(PrintSettingsPanel, TheArvo150HidesTheQualityRow) {
    Load(2);
    EXPECT_FALSE(Find<QFrame>("frame_Quality")->isVisible());
    // The same panel gets a second model, which shows that the row comes back and is not hidden
    // for good.
    Load(4);
    EXPECT_TRUE(Find<QFrame>("frame_Quality")->isVisible());
}

TEST_F(PrintSettingsPanel, AProfileFixesLayerHeightAndTankAndTheEmptyEntryFreesThem) {
    // Switched on before Load, so that the model is loaded in this mode. TearDown switches it off.
    JovResinSettingsWrapper::Instance().SetProfessional(true);
    Load(4);
    const int professional = MaterialOf("L_PROFESSIONAL");
    // Stops the test if the material is not offered: setCurrentIndex(-1) would clear the
    // selection, and the checks after it would fail for a misleading reason.
    ASSERT_GE(professional, 0);
    Box("cb_Material")->setCurrentIndex(professional);
    ASSERT_GE(model->GetLayerHeightCount(), 1);
    // A profile at the first layer height of the list.
    OpenModeParamZUF record;
    // The text comes from the model's own list so that the profile matches an entry of it. Index 0
    // is used because the new material stands at its last height, so following the profile is a
    // visible move when there are several.
    record.LayerHeight = model->GetLayerHeightText(0);
    ASSERT_TRUE(
        OpenModeData::Instance().WriteProfileZUF("Mine", record, OpenModeData::ModelCodeOf(4)));
    // Damaged profiles of the model are never offered: one without JSON and
    // one whose power is outside its range.
    const OpenModeData& store = OpenModeData::Instance();
    ASSERT_TRUE(store.WriteEncryptedText(store.ProfilePath("Broken"), "MZPRQMT33KVL, no JSON"));
    // A copy of the valid record with one value changed, so the power alone can be what keeps this
    // profile out.
    OpenModeParamZUF dark = record;
    dark.curing.FPV = 0;
    ASSERT_TRUE(store.WriteProfileZUF("Dark", dark, OpenModeData::ModelCodeOf(4)));
    // The profiles were written after Load. The model has to read the store again, and SetModel
    // then refills the box from it; both steps are needed, in this order.
    model->ReloadProfiles();
    form->SetModel(model.get());
    QComboBox* profiles = Box("cb_Profile");
    // The empty entry plus "Mine". Offering one of the damaged profiles would make it 3, offering
    // both 4. The test stops on a mismatch because index 1 below has to be "Mine".
    ASSERT_EQ(profiles->count(), 2);
    EXPECT_TRUE(profiles->isEnabled());
    EXPECT_EQ(profiles->itemText(0), QString());

    profiles->setCurrentIndex(1);
    EXPECT_EQ(model->GetProfileIndex(), 1);
    EXPECT_EQ(Box("cb_LayerHeight")->currentIndex(), 0);
    EXPECT_FALSE(Box("cb_LayerHeight")->isEnabled());
    EXPECT_FALSE(Box("cb_Tank")->isEnabled());
    EXPECT_EQ(model->GetResinData().profilePath, "Mine");
    SaveScreenshot(form, "PrinterSettingForm_profile");

    // The empty entry at index 0 stands for no profile: it unlocks both boxes and clears the
    // profile name in the model's data.
    profiles->setCurrentIndex(0);
    EXPECT_TRUE(Box("cb_LayerHeight")->isEnabled());
    EXPECT_TRUE(Box("cb_Tank")->isEnabled());
    EXPECT_EQ(model->GetResinData().profilePath, QString());
}

// On a German desktop the layer heights show with the decimal comma, while
// a profile, which stores its height with a point, still fixes its height.
TEST_F(PrintSettingsPanel, LayerHeightsShowTheDecimalCommaUnderAGermanLocale) {
    // Made before Load, so that the boxes are filled while the German setting is in force, and
    // kept to the end of the test. Where the locale is not available the test is skipped instead
    // of failing.
    const pelvane_test::GermanDesktop german;
    if (!german.Active()) GTEST_SKIP() << "no German locale";
    JovResinSettingsWrapper::Instance().SetProfessional(true);
    Load(4);
    const int professional = MaterialOf("L_PROFESSIONAL");
    ASSERT_GE(professional, 0);
    Box("cb_Material")->setCurrentIndex(professional);
    QComboBox* heights = Box("cb_LayerHeight");
    ASSERT_GE(heights->count(), 1);
    ASSERT_EQ(heights->count(), model->GetLayerHeightCount());
    for (int i = 0; i < heights->count(); ++i) {
        const QString stored = model->GetLayerHeightText(i);
        // Guards the next check: for a text without a point the replacement changes nothing, and
        // equal texts would then prove nothing. A stored "0.05 mm", for example, has to show as
        // "0,05 mm".
        EXPECT_TRUE(stored.contains('.')) << stored.toStdString();
        // replace() changes the string it is called on, hence the copy.
        EXPECT_EQ(heights->itemText(i), QString(stored).replace('.', ','));
    }
    OpenModeParamZUF record;
    record.LayerHeight = model->GetLayerHeightText(0);
    ASSERT_TRUE(
        OpenModeData::Instance().WriteProfileZUF("Mine", record, OpenModeData::ModelCodeOf(4)));
    model->ReloadProfiles();
    form->SetModel(model.get());
    QComboBox* profiles = Box("cb_Profile");
    ASSERT_EQ(profiles->count(), 2);
    // Moves the box off the profile's height first, so that landing on 0 is the profile's doing
    // when there are several heights. Matching the stored text with its point against the shown
    // text with its comma would find no entry.
    heights->setCurrentIndex(heights->count() - 1);
    profiles->setCurrentIndex(1);
    EXPECT_EQ(heights->currentIndex(), 0);
    EXPECT_FALSE(heights->isEnabled());
    SaveScreenshot(form, "PrinterSettingForm_GermanDesktop");
}

namespace {

/// Counts the mouse presses that reach a widget.
class PressCounter : public QObject {
  public:
    int presses = 0;
    // Returning false lets the event go on to the widget, so counting does not alter what happens
    // to the click.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress) ++presses;
        return false;
    }
};

}  // namespace

// A click on an empty part of the panel stays with the panel: in the main
// window the 3D view below would take it and drop the selection.
TEST_F(PrintSettingsPanel, ClicksOnItsEmptyPartsStayWithThePanel) {
    Load(4);
    PressCounter counter;
    // Qt passes a mouse press that a widget ignores up to its parent. A press the panel failed to
    // keep would therefore arrive here and be counted.
    parent.installEventFilter(&counter);
    int clicked = 0;
    // Probes a grid of points 7 pixels apart, at 2, 9, 16 and so on in both directions, so that
    // empty areas are found without naming them and a changed layout needs no new coordinates.
    for (int y = 2; y < form->height(); y += 7) {
        for (int x = 2; x < form->width(); x += 7) {
            // childAt gives null where nothing lies over the panel itself. QLabel and
            // QAbstractScrollArea derive from QFrame, so the cast to QFrame alone would take them
            // for empty frames; they are excluded by name.
            QWidget* under = form->childAt(x, y);
            // Empty: the panel itself, or a plain frame on it.
            if (under && (!qobject_cast<QFrame*>(under) || qobject_cast<QLabel*>(under) ||
                          qobject_cast<QAbstractScrollArea*>(under)))
                continue;
            // The click goes to the innermost widget in that widget's own coordinates, hence the
            // mapping from the panel's point.
            QTest::mouseClick(under ? under : form, Qt::LeftButton, {},
                              under ? under->mapFrom(form, QPoint(x, y)) : QPoint(x, y));
            ++clicked;
        }
    }
    // Without an empty point found, a count of zero presses would mean nothing.
    EXPECT_GT(clicked, 0);
    EXPECT_EQ(counter.presses, 0);
}

TEST_F(PrintSettingsPanel, TheWheelChangesNoBoxAndOneSectionIsOpenAtATime) {
    Load(4);
    QComboBox* material = Box("cb_Material");
    const int before = material->currentIndex();
    // An angle delta of -120 is one notch downwards, which an ordinary QComboBox answers by moving
    // to the next entry. The event is sent straight to the box, so no real pointer has to be over
    // it.
    QWheelEvent wheel(QPointF(5, 5), material->mapToGlobal(QPoint(5, 5)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(material, &wheel);
    EXPECT_EQ(material->currentIndex(), before);

    auto* general = Find<QFrame>("frame_General");
    auto* advanced = Find<QFrame>("frame_Advanced");
    EXPECT_TRUE(general->isVisible());
    EXPECT_FALSE(advanced->isVisible());
    // Opening one section closes the other; the head of the section is what takes the click.
    QTest::mouseClick(Find<QFrame>("frame_Advanced_Head"), Qt::LeftButton);
    EXPECT_FALSE(general->isVisible());
    EXPECT_TRUE(advanced->isVisible());
    EXPECT_TRUE(Find<QFrame>("frame_SmoothMode")->isVisible());
    EXPECT_FALSE(Find<QFrame>("frame_ReduceFacets")->isVisible());
    EXPECT_FALSE(Find<QFrame>("frame_SmartPeeling")->isVisible());
    SaveScreenshot(form, "PrinterSettingForm_advanced");
    // The advanced section is open at this point, so its button closes it and opens nothing in its
    // place. Having no section open is a permitted state.
    QTest::mouseClick(Find<QPushButton>("btn_AdvancedShow"), Qt::LeftButton);
    EXPECT_FALSE(general->isVisible());
    EXPECT_FALSE(advanced->isVisible());
    QTest::mouseClick(Find<QFrame>("frame_General_Head"), Qt::LeftButton);
    EXPECT_TRUE(general->isVisible());
    EXPECT_FALSE(advanced->isVisible());
}

TEST_F(PrintSettingsPanel, NextCommitsAndReportsTheCheckedOptionsEvenWhenDisabled) {
    // Runs without a printer control; the option checks at the end of this test need only its
    // connection to the form.
    PrinterSettingPresenter presenter(form, nullptr);
    Load(4);
    // The spies must exist before the click, since they record nothing emitted earlier.
    QSignalSpy applied(form, &PrinterSettingForm::signalApplySetting);
    QSignalSpy visibility(form, &PrinterSettingForm::signalVisibilityChanged);
    auto* smooth = Find<QCheckBox>("ck_2ndGray");
    smooth->setChecked(true);
    // Disabled after being checked: the check mark has to count on its own, whether or not the box
    // can be used.
    smooth->setEnabled(false);
    Find<QCheckBox>("ck_SolidMode")->setChecked(false);
    // The stored options start as the opposite of the boxes, smooth off and solid on against
    // smooth on and solid off. The final checks can then pass only if the values were really
    // written.
    PrinterSetting::Instance().SetSmoothMode(false);
    PrinterSetting::Instance().SetSolidMode(true);
    QTest::mouseClick(Find<QPushButton>("btn_PrinterNext"), Qt::LeftButton);
    ASSERT_EQ(applied.count(), 1);
    EXPECT_EQ(applied.at(0).at(0).toBool(), false);
    EXPECT_EQ(applied.at(0).at(1).toBool(), true);
    EXPECT_FALSE(form->isVisible());
    ASSERT_EQ(visibility.count(), 1);
    EXPECT_FALSE(visibility.at(0).at(0).toBool());
    // The connected presenter stores the panel's options over the model's.
    EXPECT_TRUE(PrinterSetting::Instance().GetSmoothMode());
    EXPECT_FALSE(PrinterSetting::Instance().GetSolidMode());
}

TEST_F(PrintSettingsPanel, DisabledControlsDrawTheirOwnState) {
    JovResinSettingsWrapper::Instance().SetProfessional(true);
    Load(4);
    // A material without profiles: the edit button is off and looks it.
    auto* edit = Find<QPushButton>("btn_EditProfile");
    ASSERT_FALSE(edit->isEnabled());
    EXPECT_TRUE(pelvane_test::DrawsImage(edit, "btn-edit-profile-disable.png"));
    EXPECT_FALSE(pelvane_test::DrawsImage(edit, "btn-edit-profile-blue.png"));
    SaveScreenshot(form, "PrinterSettingForm_editProfileDisabled");
    OpenModeParamZUF record;
    // Written for the model of type 4, but the button follows only once the professional material
    // is selected below.
    record.LayerHeight = model->GetLayerHeightText(0);
    ASSERT_TRUE(
        OpenModeData::Instance().WriteProfileZUF("Mine", record, OpenModeData::ModelCodeOf(4)));
    model->ReloadProfiles();
    form->SetModel(model.get());
    const int professional = MaterialOf("L_PROFESSIONAL");
    ASSERT_GE(professional, 0);
    Box("cb_Material")->setCurrentIndex(professional);
    ASSERT_TRUE(edit->isEnabled());
    EXPECT_TRUE(pelvane_test::DrawsImage(edit, "btn-edit-profile-blue.png"));
    EXPECT_FALSE(pelvane_test::DrawsImage(edit, "btn-edit-profile-disable.png"));

    // Each option switch shows whether it is on, enabled or not.
    auto* smooth = Find<QCheckBox>("ck_2ndGray");
    // The four combinations of checked and enabled, each with its own picture.
    const struct {
        bool checked, enabled;
        const char* image;
    } cases[] = {{true, true, "toggle-on.png"},
                 {false, true, "toggle-off.png"},
                 {true, false, "toggle-on-disable.png"},
                 {false, false, "toggle-off-disable.png"}};
    // Each state must draw its own picture and none of the other three. That also catches a switch
    // that looks right when checked but does not change when disabled.
    for (const auto& c : cases) {
        smooth->setChecked(c.checked);
        smooth->setEnabled(c.enabled);
        EXPECT_TRUE(pelvane_test::DrawsImage(smooth, c.image)) << c.image;
        for (const auto& other : cases) {
            // Compares addresses, since both loops run over the same array; this skips the case
            // under test itself.
            if (&other != &c) {
                EXPECT_FALSE(pelvane_test::DrawsImage(smooth, other.image))
                    << c.image << " drawn as " << other.image;
            }
        }
    }
    // The last case left the switch disabled, so checking it now gives the on and disabled state
    // for the picture.
    smooth->setChecked(true);
    QTest::mouseClick(Find<QFrame>("frame_Advanced_Head"), Qt::LeftButton);
    SaveScreenshot(form, "PrinterSettingForm_disabledSwitchOn");
}

TEST_F(PrintSettingsPanel, TheProfileEditorOpensThroughItsSeamAndHandsTheProfileBack) {
    JovResinSettingsWrapper::Instance().SetProfessional(true);
    // No connection stands behind this control. The cast gives the null pointer the type the
    // constructor is meant to take.
    PrinterControlRefactoring control(static_cast<JovConnectWrapper*>(nullptr));
    control.SetPrinter(VirtualPrinter(4));
    PrinterSettingPresenter presenter(form, &control);
    // Called after the presenter is made, so that the panel works on the fixture's model, which
    // the checks below read.
    Load(4);
    const int professional = MaterialOf("L_PROFESSIONAL");
    ASSERT_GE(professional, 0);
    Box("cb_Material")->setCurrentIndex(professional);

    // A QPointer turns null when its object is deleted, which is how the test sees the editor and
    // the presenters go.
    QPointer<QWidget> editor;
    std::function<void(const QString&)> finish;
    // Stands in for the real editor with a bare widget and keeps the callback, so that the test
    // can decide when the editor finishes and with which name.
    PrinterSettingForm::SetProfileEditorFormFactory(
        [&](int, QWidget* parentWidget, std::function<void(const QString&)> onFinished) {
            editor = new QWidget(parentWidget);
            finish = std::move(onFinished);
            return editor.data();
        });
    std::vector<ProfileEditorRequest> requests;
    std::vector<QPointer<QObject>> presenters;
    // Keeps each request for inspection and hands out a plain QObject as presenter, with a
    // function that shows the view.
    PrinterSettingPresenter::SetProfileEditorPresenterFactory(
        [&](const ProfileEditorRequest& request) {
            requests.push_back(request);
            auto* made = new QObject;
            presenters.emplace_back(made);
            // Copied out because the returned function can run after the factory call, when the
            // request it refers to may be gone.
            QWidget* view = request.form;
            return ProfileEditorHandle{
                made, [view, &presenters] {
                    // The previous presenter is gone by now.
                    if (presenters.size() > 1) {
                        // On the second opening the list holds two entries, so this looks at index
                        // 0: the first presenter must be deleted before the new view is shown. On
                        // the first opening there is no predecessor to check.
                        EXPECT_TRUE(presenters[presenters.size() - 2].isNull());
                    }
                    view->show();
                }};
        });

    QTest::mouseClick(Find<QPushButton>("btn_EditProfile"), Qt::LeftButton);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].form, editor.data());
    EXPECT_TRUE(editor->isVisible());
    // The bare widget does not have this attribute by itself; it is set on the way from the
    // factory to the showing. The panel's return after closing is checked further down.
    EXPECT_TRUE(editor->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(presenter.OpenModePresenter(), presenters[0].data());
    EXPECT_FALSE(requests[0].powerRow.empty()) << "the resin library's row of the choice";

    // The editor saved a profile and closed with its name.
    OpenModeParamZUF record;
    // Saved at the currently chosen height, so that selecting the profile agrees with the list.
    record.LayerHeight = model->GetLayerHeightText(model->GetLayerHeightIndex());
    ASSERT_TRUE(
        OpenModeData::Instance().WriteProfileZUF("Edited", record, OpenModeData::ModelCodeOf(4)));
    // The name is handed over before the editor closes. The profile was written to the store
    // beforehand, so it can be found when the list is read again.
    finish("Edited");
    editor->close();
    // WA_DeleteOnClose deletes through a deferred event, so the editor is not yet null right after
    // close().
    Settle();
    EXPECT_TRUE(editor.isNull());
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(Box("cb_Profile")->currentText(), "Edited");
    EXPECT_EQ(model->GetResinData().profilePath, "Edited");

    // A second opening replaces the first presenter; a name that is not
    // listed leaves the empty first entry without running the profile rule.
    QTest::mouseClick(Find<QPushButton>("btn_EditProfile"), Qt::LeftButton);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_TRUE(presenters[0].isNull());
    EXPECT_EQ(requests[1].profileNames, QStringList({"Edited"}));
    // A marker set by hand. Choosing the empty entry through the profile handler would enable this
    // box again, so finding it still disabled shows that the handler was not called.
    Box("cb_LayerHeight")->setEnabled(false);
    finish("Gone");
    editor->close();
    Settle();
    EXPECT_EQ(Box("cb_Profile")->currentIndex(), 0);
    EXPECT_FALSE(Box("cb_LayerHeight")->isEnabled()) << "the profile handler did not run";
}

TEST_F(PrintSettingsPanel, TheEditorOfTheArvo120GetsOnlyTheProfilesOfItsHeightAndTank) {
    // Replaces the shared store object by one for type 5 before the profiles are written.
    OpenModeData::Instance() = OpenModeData(5);
    OpenModeParamAV120 record;
    record.LayerHeight = "0.05 mm";
    record.TankType = 1;
    ASSERT_TRUE(OpenModeData::Instance().WriteProfileAV120("TF fifty", record));
    record.TankType = 0;
    ASSERT_TRUE(OpenModeData::Instance().WriteProfileAV120("ZQF fifty", record));
    record.LayerHeight = "0.1 mm";
    ASSERT_TRUE(OpenModeData::Instance().WriteProfileAV120("ZQF hundred", record));
    // The request asks with a number while the profiles hold a text: 0.05 has to match "0.05 mm".
    // With tank 0, "TF fifty" drops out by its tank and "ZQF hundred" by its height, which leaves
    // "ZQF fifty".
    ResinData data;
    data.layerHeight = 0.05;
    data.tankType = 0;
    EXPECT_EQ(PrinterSettingPresenter::MakeProfileEditorRequest(nullptr, data, 5).profileNames,
              QStringList({"ZQF fifty"}));
    // Changing the tank alone swaps the result to the other profile of that height.
    data.tankType = 1;
    EXPECT_EQ(PrinterSettingPresenter::MakeProfileEditorRequest(nullptr, data, 5).profileNames,
              QStringList({"TF fifty"}));
    // The other types are offered every profile of their type.
    OpenModeParamZUF ultrafine;
    ultrafine.LayerHeight = "0.05 mm";
    ASSERT_TRUE(
        OpenModeData::Instance().WriteProfileZUF("Fine", ultrafine, OpenModeData::ModelCodeOf(4)));
    // The data still asks for tank 1. For type 4 that plays no part, and the three profiles
    // written for type 5 must not appear.
    EXPECT_EQ(PrinterSettingPresenter::MakeProfileEditorRequest(nullptr, data, 4).profileNames,
              QStringList({"Fine"}));
}

TEST_F(PrintSettingsPanel, ThePresenterReloadsAtEveryShowingAndHidesOnlyOnce) {
    PrinterControlRefactoring control(static_cast<JovConnectWrapper*>(nullptr));
    control.SetPrinter(VirtualPrinter(4));
    PrinterSettingPresenter presenter(form, &control);
    QSignalSpy visibility(form, &PrinterSettingForm::signalVisibilityChanged);
    presenter.ShowForm();
    EXPECT_TRUE(form->isVisible());
    // The panel takes a fixed place within its parent, whatever position it had before.
    EXPECT_EQ(form->pos(), QPoint(316, 57));
    // Kept across the later showings, so this test also relies on the presenter reloading the same
    // model object instead of making a new one.
    OnBoardingProcessPresenter* shown = presenter.Model();
    const int material = shown->GetMaterialIndex();
    presenter.ShowForm();
    EXPECT_EQ(shown->GetMaterialIndex(), material);

    // A new choice in the printer control shows at the next showing.
    ResinData data = control.GetResinData();
    data.resinIndex = shown->GetMaterialCount() - 1;
    control.SetResinData(data);
    // Drops the reports of the first showings, so that the counts below cover just the two hides
    // and the one showing that follow.
    visibility.clear();
    presenter.HideForm();
    presenter.HideForm();
    presenter.ShowForm();
    EXPECT_EQ(Box("cb_Material")->currentIndex(), shown->GetMaterialCount() - 1);
    int hides = 0;
    // The signal carries true for shown and false for hidden. Hide, hide, show must give one false
    // and one true: one hide out of two reports.
    for (const QList<QVariant>& call : visibility) hides += call.at(0).toBool() ? 0 : 1;
    EXPECT_EQ(hides, 1) << "a second HideForm on a hidden panel reports nothing";
    EXPECT_EQ(visibility.count(), 2);

    QSignalSpy errors(form, &PrinterSettingForm::signalErrorOccurred);
    // Code 0 means no error and is not passed on, so the single report must carry the second code.
    presenter.OnErrorOccurred(0);
    presenter.OnErrorOccurred(0x3001);
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.at(0).at(0).toInt(), 0x3001);
}

TEST_F(PrintSettingsPanel, TextsFollowTheLanguage) {
    Load(5);
    Translation* t = Translation::Instance();
    for (int language : {0, 1}) {
        t->SetLanguage(language);
        EXPECT_EQ(Find<QLabel>("lb_Material")->text(), t->GetText("L_MATERIAL") + ":");
        EXPECT_EQ(Find<QLabel>("lb_Quality")->text(), t->GetText("L_QUALITY"));
        // This label stays in English under both languages.
        EXPECT_EQ(Find<QPushButton>("btn_Moreinfo")->text(), "More info...");
        EXPECT_EQ(Find<QPushButton>("btn_PrinterNext")->text(), t->GetText("B_OK"));
        QTest::mouseClick(Find<QFrame>("frame_Advanced_Head"), Qt::LeftButton);
        SaveScreenshot(form, QString("PrinterSettingForm_advanced_%1").arg(t->GetLanguageCode()));
        // Goes back to the general section, so that the next language starts from the same state.
        QTest::mouseClick(Find<QFrame>("frame_General_Head"), Qt::LeftButton);
        SaveScreenshot(form, QString("PrinterSettingForm_%1").arg(t->GetLanguageCode()));
    }
    // The language is shared by the whole process, so it is put back.
    t->SetLanguage(0);
}

TEST_F(PrintSettingsPanel, EveryTextIsTranslatedAndFitsInEveryLanguage) {
    Load(5);
    Translation* t = Translation::Instance();
    for (int language = 0; language < 9; ++language) {
        t->SetLanguage(language);
        SCOPED_TRACE(t->GetLanguageCode().toStdString());
        // Both sections are opened in turn, since one hides the other. The general section comes
        // last and is the one open for the counter-check below.
        for (const char* head : {"frame_Advanced_Head", "frame_General_Head"}) {
            QTest::mouseClick(Find<QFrame>(head), Qt::LeftButton);
            QApplication::processEvents();
            const QStringList faults = pelvane_test::UnfitTexts(form);
            EXPECT_TRUE(faults.isEmpty()) << faults.join("; ").toStdString();
        }
    }
    // The check finds a text that does not fit, and a bare key.
    Find<QLabel>("lb_Material")->setText(QString(80, 'W'));
    Find<QLabel>("lb_ResinModel")->setText("L_NOT_A_TEXT:");
    QApplication::processEvents();
    const QString found = pelvane_test::UnfitTexts(form).join("; ");
    EXPECT_TRUE(found.contains("lb_Material: WWW")) << found.toStdString();
    EXPECT_TRUE(found.contains("lb_ResinModel: L_NOT_A_TEXT: (key)")) << found.toStdString();
    t->SetLanguage(0);
}

TEST_F(PrintSettingsPanel, NextWithoutAPrinterCommitsNothing) {
    PrinterControlRefactoring control(static_cast<JovConnectWrapper*>(nullptr));
    ResinData stored;
    // Values put in beforehand, so that an unwanted commit would be seen as a change.
    stored.resin = 17;
    stored.layerHeight = 0.05;
    control.SetResinData(stored);
    PrinterSettingPresenter presenter(form, &control);
    presenter.ShowForm();  // the control has no printer
    QSignalSpy applied(form, &PrinterSettingForm::signalApplySetting);
    QTest::mouseClick(Find<QPushButton>("btn_PrinterNext"), Qt::LeftButton);
    // Nothing is reported and the control keeps its data, yet the panel still closes.
    EXPECT_EQ(applied.count(), 0);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(control.GetResinData().resin, 17);
    // An exact comparison of doubles is right here: the value is expected to come back untouched,
    // not computed anew.
    EXPECT_EQ(control.GetResinData().layerHeight, 0.05);
}

TEST_F(PrintSettingsPanel, TheEditButtonOpensTheProfileEditor) {
    JovResinSettingsWrapper::Instance().SetProfessional(true);
    PrinterControlRefactoring control(static_cast<JovConnectWrapper*>(nullptr));
    control.SetPrinter(VirtualPrinter(4));
    // No factories are installed in this test, so the real editor and its real presenter are made.
    PrinterSettingPresenter presenter(form, &control);
    Load(4);
    const int professional = MaterialOf("L_PROFESSIONAL");
    ASSERT_GE(professional, 0);
    Box("cb_Material")->setCurrentIndex(professional);
    // Without a stored profile the editor asks for a new one's name first.
    auto named = pelvane_test::WhenShown<QDialog>([](QDialog* dialog) { dialog->reject(); });
    QTest::mouseClick(Find<QPushButton>("btn_EditProfile"), Qt::LeftButton);
    // Searched for under the parent, not under the panel: as a child of the hidden panel it could
    // not be visible.
    QPointer<PrinterOpenModeForm> editor = parent.findChild<PrinterOpenModeForm*>();
    ASSERT_FALSE(editor.isNull());
    EXPECT_TRUE(editor->isVisible());
    EXPECT_FALSE(form->isVisible());
    // qobject_cast gives null for an object of another class, so this checks the kind of presenter
    // as well as its presence.
    EXPECT_NE(qobject_cast<PrinterOpenModePresenter*>(presenter.OpenModePresenter()), nullptr);
    SaveScreenshot(editor, "PrinterSettingForm_profileEditor");
    editor->close();
    // Lets the deferred deletion of the closed editor happen, so that its end and the panel's
    // return can be checked.
    Settle();
    EXPECT_TRUE(editor.isNull());
    EXPECT_TRUE(form->isVisible()) << "the panel comes back when the editor closes";
}
