/*
 * Shows the parameter profiles of one printer type for editing and reports what the user does as
 * signals that carry the profile's whole name. The form keeps no copy of the values: the Set
 * methods write a record into the widgets and the Get methods read a new one back, both driven by
 * field tables through ShowFields and ReadFields. The constructor hides every parameter group and
 * shows those of the printer's family. Combo boxes select a value by its text, so their lists have
 * to be filled before the values are set. Read-only mode and the list of damaged profiles decide
 * which buttons work and what the status line says.
 */
#include "View/PrinterSetting/PrinterOpenModeForm.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QColor>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QShowEvent>

#include <algorithm>
#include <variant>

#include "Common/StringHelper.h"
#include "Common/Translation.h"
#include "Common/WidgetHelper.h"
#include "Controller/Printer/OpenModeFields.h"
#include "Controller/Printer/OpenModeValueLists.h"
#include "Controller/Printer/PrinterModels.h"
#include "View/AskMessageBox.h"
#include "View/Fonts/CustomFont.h"
#include "View/PrinterSetting/OpenModeNewProfile.h"
#include "View/ToolBar/PanelFields.h"
#include "ui_PrinterOpenMode.h"

namespace {

// What of the profile list's width is not its text: the drop-down button
// (20 px in the form's style), the frame and the text margins.
constexpr int kProfileListChromePx = 36;

using namespace openmode_fields;

/// The groups whose line edits the input filter watches, in its order.
const char* const kWatchedGroups[] = {"gb_Curing",       "gb_Peeling",      "gb_Ascending",
                                      "gb_Descend",      "gb_Z10A_Curing",  "gb_Z10A_Peeling",
                                      "gb_AV150_Curing", "gb_AV150_Peeling"};

// Every group that GroupsOf can name. The constructor hides all of these before it shows the
// family's own, so a group added to GroupsOf belongs here too.
const char* const kAllGroups[] = {"gb_Curing",       "gb_Peeling",      "gb_Ascending",
                                  "gb_Descend",      "gb_Advanced",     "gb_Z10_Laser",
                                  "gb_Z10_Peeling",  "gb_Z10A_Curing",  "gb_Z10A_Peeling",
                                  "gb_AV150_Curing", "gb_AV150_Peeling"};

// Names the groups to show for a printer type. Av120 gets the four groups of the default case plus
// gb_Advanced; a family without a case of its own gets just those four.
QStringList GroupsOf(int printerType) {
    switch (FamilyOf(printerType)) {
        case PrinterFamily::Z10:
            return {"gb_Z10_Laser", "gb_Z10_Peeling"};
        case PrinterFamily::Z10A:
            return {"gb_Z10A_Curing", "gb_Z10A_Peeling"};
        case PrinterFamily::Av150:
            return {"gb_AV150_Curing", "gb_AV150_Peeling"};
        case PrinterFamily::Av120:
            return {"gb_Curing", "gb_Peeling", "gb_Ascending", "gb_Descend", "gb_Advanced"};
        default:
            return {"gb_Curing", "gb_Peeling", "gb_Ascending", "gb_Descend"};
    }
}

/// Every combo box of the page, in the order the filter is installed.
const char* const kWatchedCombos[] = {"cb_Profile",
                                      "cb_Ascend_SpeedIM",
                                      "cb_Descend_SpeedIM",
                                      "cb_Peeling_SpeedIM",
                                      "cb_Ascend_SpeedBase",
                                      "cb_Ascend_SpeedModel",
                                      "cb_Descend_SpeedBase",
                                      "cb_Peeling_SpeedBase",
                                      "cb_Descend_SpeedModel",
                                      "cb_Peeling_SpeedModel",
                                      "cb_Curing_PowerLevelIM",
                                      "cb_Curing_PowerLevelBase",
                                      "cb_Curing_PowerLevelModel",
                                      "cb_Z10ACuring_MagnificationIM",
                                      "cb_AV150Curing_MagnificationIM",
                                      "cb_Z10ACuring_MagnificationBase",
                                      "cb_Z10ACuring_MagnificationModel",
                                      "cb_AV150Curing_MagnificationBase",
                                      "cb_AV150Curing_MagnificationModel"};

// These boxes share one list of speeds and are cleared and refilled together by FillSpeedLists.
const char* const kSpeedCombos[] = {
    "cb_Peeling_SpeedBase", "cb_Peeling_SpeedIM", "cb_Peeling_SpeedModel",
    "cb_Ascend_SpeedBase",  "cb_Ascend_SpeedIM",  "cb_Ascend_SpeedModel",
    "cb_Descend_SpeedBase", "cb_Descend_SpeedIM", "cb_Descend_SpeedModel"};

// Each of these boxes stands for three bool fields of the curing table, which ShowFields joins
// into one level and ReadFields splits again.
const char* const kPowerLevelCombos[] = {"cb_Curing_PowerLevelBase", "cb_Curing_PowerLevelIM",
                                         "cb_Curing_PowerLevelModel"};

// Filled once, in SetupAppearance, and not cleared anywhere, because the list does not depend on
// the profile.
const char* const kMagnificationCombos[] = {
    "cb_Z10ACuring_MagnificationBase",  "cb_Z10ACuring_MagnificationIM",
    "cb_Z10ACuring_MagnificationModel", "cb_AV150Curing_MagnificationBase",
    "cb_AV150Curing_MagnificationIM",   "cb_AV150Curing_MagnificationModel"};

/// The parameter captions drawn at 12 pixels.
constexpr int kPercentWidth = 15;
// The height a wrapped caption keeps when its text takes one line.
const char* const kRowHeight = "rowHeight";

// Object names, compared literally in ApplyFonts. A label that is not found here gets the larger
// default size, so the spelling has to be the one used in the ui file.
const char* const kCaptions[] = {"lb_Curing_Layers",
                                 "lb_Curing_CuringTime",
                                 "lb_Curing_PowerIntensity",
                                 "lb_Curing_PowerLevel",
                                 "lb_Curing_WaitTime",
                                 "lb_Peeling_Speed",
                                 "lb_Peeling_Distance",
                                 "lb_Peeling_WaitTime",
                                 "lb_Ascend_Speed",
                                 "lb_Ascend_Distance",
                                 "lb_Ascend_WaitTime",
                                 "lb_Descend_Speed",
                                 "lb_Descend_WaitTime",
                                 "lb_Z10laser_Layers",
                                 "lb_Z10laser_PowerIntensity",
                                 "lb_Z10laser_PowerOutlines",
                                 "lb_Z10laser_PowerInfills",
                                 "lb_Z10laser_WaitTimeA",
                                 "lb_Z10Peeling_WaitTime1",
                                 "lb_Z10Peeling_WaitTime2",
                                 "lb_Z10Peeling_WaitTime3",
                                 "lb_Z10ACuring_Layers",
                                 "lb_Z10ACuring_PowerIntensity",
                                 "lb_Z10ACuring_RateOfTravel",
                                 "lb_Z10ACuring_Magnification",
                                 "lb_Z10APeeling_Distance",
                                 "lb_Z10APeeling_ReleaseTank",
                                 "lb_AV150Curing_Layers",
                                 "lb_AV150Curing_PowerIntensity",
                                 "lb_AV150Curing_RateOfTravel",
                                 "lb_AV150Curing_Magnification",
                                 "lb_AV150Peeling_Distance",
                                 "lb_AV150Peeling_TimeBefGoTop",
                                 "lb_AV150Peeling_TimeBefLlightUp"};

/// Widgets that keep the font they inherit.
const char* const kInheritedFont[] = {"btn_Exit",    "btn_New",       "btn_Delete",
                                      "gb_Advanced", "lb_SmoothMode", "ck_SmoothMode"};

/// The keyed texts, in the order they are set: widget, key, word wrap on.
struct KeyedText {
    // Object name in the ui file. The widget's type decides in UpdateLanguage whether the text
    // becomes a title, a button text or a label text.
    const char* widget;
    const char* key;
    // Only ever switches wrapping on; false leaves the label as the ui file made it.
    bool wrap = false;
};
const KeyedText kTexts[] = {
    {"lb_Title", "L_OPEN_MODE_TITLE"},
    {"lb_ProfileNameT", "L_PROFILE_NAME"},
    {"lb_ScaleT", "B_SCALE"},
    {"btn_Cancel", "B_CANCEL"},
    {"btn_Reset", "B_RESET_PROFILE"},
    {"btn_Save", "B_SAVE"},
    {"gb_Curing", "L_CURING"},
    {"lb_Curing_Base", "L_BACE"},
    {"lb_Curing_Intermediate", "L_INTER"},
    {"lb_Curing_Model", "L_MODEL"},
    {"lb_Curing_Layers", "L_LAYERS"},
    {"lb_Curing_CuringTime", "L_MODEL_CURING_TIME"},
    {"lb_Curing_PowerIntensity", "L_MODEL_POWER_INTENSITY", true},
    {"lb_Curing_PowerLevel", "L_MODEL_POWER_LEVEL"},
    {"lb_Curing_WaitTime", "L_BASE_LEDOFF_TIME"},
    {"gb_Peeling", "L_PEELING"},
    {"lb_Peeling_Base", "L_BACE"},
    {"lb_Peeling_IM", "L_INTER"},
    {"lb_Peeling_Model", "L_MODEL"},
    {"lb_Peeling_Speed", "L_MODEL_UP_SPD", true},
    {"lb_Peeling_Distance", "L_MODEL_UP_DIST", true},
    {"lb_Peeling_WaitTime", "L_MODEL_REFILL_TIME"},
    {"gb_Ascending", "L_PLATFORM_ASCENDING"},
    {"lb_Ascend_Base", "L_BACE"},
    {"lb_Ascend_IM", "L_INTER"},
    {"lb_Ascend_Model", "L_MODEL"},
    {"lb_Ascend_Speed", "L_MODEL_UP_SPD", true},
    {"lb_Ascend_Distance", "L_MODEL_UP_DIST", true},
    {"lb_Ascend_WaitTime", "L_MODEL_REFILL_TIME"},
    {"gb_Descend", "L_PLATFORM_DESCENDING"},
    {"lb_Descend_Base", "L_BACE"},
    {"lb_Descend_IM", "L_INTER"},
    {"lb_Descend_Model", "L_MODEL"},
    {"lb_Descend_Speed", "L_MODEL_UP_SPD", true},
    {"lb_Descend_WaitTime", "L_MODEL_REFILL_TIME"},
    {"gb_Advanced", "L_ADVANCEDSETTINGS"},
    {"lb_SmoothMode", "L_SMOOTH_EDGE"},
    {"gb_AV150_Curing", "L_CURING"},
    {"lb_AV150Curing_Base", "L_BACE"},
    {"lb_AV150Curing_IM", "L_INTER"},
    {"lb_AV150Curing_Model", "L_MODEL"},
    {"lb_AV150Curing_Layers", "L_LAYERS"},
    {"lb_AV150Curing_PowerIntensity", "L_MODEL_POWER_INTENSITY", true},
    {"lb_AV150Curing_RateOfTravel", "L_LASER_SCAN_PPS"},
    {"lb_AV150Curing_Magnification", "L_LASER_RATE_OF_SCAN"},
    {"gb_AV150_Peeling", "L_PEELING"},
    {"lb_AV150Peeling_Base", "L_BACE"},
    {"lb_AV150Peeling_IM", "L_INTER"},
    {"lb_AV150Peeling_Model", "L_MODEL"},
    {"lb_AV150Peeling_Distance", "L_MODEL_UP_DIST"},
    {"lb_AV150Peeling_TimeBefGoTop", "L_AV150_WAIT_TIME1", true},
    {"lb_AV150Peeling_TimeBefLlightUp", "L_AV150_WAIT_TIME5", true},
    {"gb_Z10A_Curing", "L_CURING"},
    {"lb_Z10ACuring_Base", "L_BACE"},
    {"lb_Z10ACuring_IM", "L_INTER"},
    {"lb_Z10ACuring_Model", "L_MODEL"},
    {"lb_Z10ACuring_Layers", "L_LAYERS"},
    {"lb_Z10ACuring_PowerIntensity", "L_MODEL_POWER_INTENSITY"},
    {"lb_Z10ACuring_RateOfTravel", "L_LASER_SCAN_PPS"},
    {"lb_Z10ACuring_Magnification", "L_LASER_RATE_OF_SCAN"},
    {"gb_Z10A_Peeling", "L_PEELING"},
    {"lb_Z10APeeling_Base", "L_BACE"},
    {"lb_Z10APeeling_IM", "L_INTER"},
    {"lb_Z10APeeling_Model", "L_MODEL"},
    {"lb_Z10APeeling_Distance", "L_MODEL_UP_DIST"},
    {"lb_Z10APeeling_ReleaseTank", "L_VAT_FIRST"},
};

// Describes the range that SetupValidators gives the scale fields; the two have to be changed
// together. It is written with a decimal point and goes through InFieldForm before it is used as a
// tool tip.
const QString kScaleHint = QStringLiteral("-5.0 ~ 5.0");

// Searches the whole widget tree below the form and gives null when no child has both the name and
// the type T. Loops over the fixed name lists use the result unchecked, so those names must exist
// in the ui file; the table functions rely on the null to skip fields.
template <class T = QWidget>
T* Child(const QWidget* form, const char* name) {
    return form->findChild<T*>(QLatin1String(name));
}

/// Shows a group record in its widgets by its field table. The three power
/// flags of a layer class select the level of their shared box.
template <class Group, class Values>
void ShowFields(const QWidget* form, Table<Group> fields, const Values& values) {
    // The table's member pointers belong to Group, so the record is seen through a Group
    // reference; that lets several record types share one table type.
    const Group& group = values;
    for (const OpenModeField<Group>& f : fields) {
        // A table entry without a widget is part of the record but has nothing to show on this
        // page.
        if (!f.widget) continue;
        QWidget* widget = Child(form, f.widget);
        if (auto* box = qobject_cast<QComboBox*>(widget);
            box && std::holds_alternative<bool Group::*>(f.member)) {
            // The B flag's entry selects the level of the class's three.
            if (f.key[0] != 'B') continue;
            // One box shows three flags, so all of them are needed before a level can be chosen.
            // The inner loop finds them as the entries that name the same widget and sorts them by
            // the first letter of their key: R, G, and anything else as B.
            bool flag[3] = {false, false, false};  // r, g, b
            for (const OpenModeField<Group>& g : fields) {
                if (!g.widget || qstrcmp(g.widget, f.widget) != 0) continue;
                const int i = g.key[0] == 'R' ? 0 : g.key[0] == 'G' ? 1 : 2;
                flag[i] = group.*std::get<bool Group::*>(g.member);
            }
            // Selects by text, so the level has to be in the box already; SetCuringValues fills
            // the lists first for that reason.
            box->setCurrentText(QString::number(FlagsToPowerLevel(flag[0], flag[1], flag[2])));
            continue;
        }
        // The member's type picks the branch at compile time and the widget's type picks the
        // setter at run time. A pair that does not fit, or a widget that was not found, casts to
        // null and is passed over.
        std::visit(
            [&](auto member) {
                using T = std::decay_t<decltype(group.*member)>;
                const T& value = group.*member;
                if constexpr (std::is_same_v<T, int>) {
                    // Whole numbers are written without digit grouping, which is the form that
                    // toInt in ReadFields can read back.
                    if (auto* edit = qobject_cast<QLineEdit*>(widget))
                        edit->setText(QString::number(value));
                } else if constexpr (std::is_same_v<T, double>) {
                    if (auto* edit = qobject_cast<QLineEdit*>(widget))
                        edit->setText(FieldText(value, f.decimals));
                    // Not editable: selects the item of that text, or
                    // keeps the current.
                    if (auto* box = qobject_cast<QComboBox*>(widget))
                        box->setCurrentText(FieldText(value, f.decimals));
                } else if constexpr (std::is_same_v<T, bool>) {
                    // Flags shown by a combo box were dealt with above, so only check boxes are
                    // left here.
                    if (auto* check = qobject_cast<QCheckBox*>(widget)) check->setChecked(value);
                }
            },
            f.member);
    }
}

/// Reads a group record from its widgets, over the record's defaults.
template <class Group, class Values>
Values ReadFields(const QWidget* form, Table<Group> fields, Values values) {
    // values is the function's own copy. Entries without a widget keep what the caller passed in,
    // which is how the defaults reach the result.
    Group& group = values;
    for (const OpenModeField<Group>& f : fields) {
        if (!f.widget) continue;
        QWidget* widget = Child(form, f.widget);
        std::visit(
            [&](auto member) {
                using T = std::decay_t<decltype(group.*member)>;
                T& value = group.*member;
                const auto* edit = qobject_cast<QLineEdit*>(widget);
                const auto* box = qobject_cast<QComboBox*>(widget);
                if constexpr (std::is_same_v<T, int>) {
                    // An empty text or one that is no whole number gives 0, not the record's
                    // default.
                    if (edit) value = edit->text().toInt();
                } else if constexpr (std::is_same_v<T, double>) {
                    // Here too a text that is no number gives 0 and replaces the default.
                    // FieldNumber is the counterpart of FieldText, which ShowFields writes with.
                    if (edit) value = FieldNumber(edit->text()).value_or(0);
                    if (box) value = FieldNumber(box->currentText()).value_or(0);
                } else if constexpr (std::is_same_v<T, bool>) {
                    if (const auto* check = qobject_cast<QCheckBox*>(widget)) {
                        value = check->isChecked();
                    } else if (box) {
                        // Each of the three flag entries decodes the same box for itself and keeps
                        // only its own flag, chosen by the same first-letter rule as in
                        // ShowFields. The three results agree because the box does not change in
                        // between.
                        bool r = false, g = false, b = false;
                        PowerLevelToFlags(box->currentText().toInt(), r, g, b);
                        value = f.key[0] == 'R' ? r : f.key[0] == 'G' ? g : b;
                    }
                }
            },
            f.member);
    }
    return values;
}

}  // namespace

// The order counts. setupUi creates the widgets that everything after it looks up by name,
// translation_ has to be set before UpdateLanguage uses it, and the caption loop at the end
// depends on the word wrap that UpdateLanguage switches on.
PrinterOpenModeForm::PrinterOpenModeForm(int printerType, QWidget* parent)
    : QWidget(parent), ui_(std::make_unique<Ui::PrinterOpenMode>()) {
    ui_->setupUi(this);
    SetupAppearance();
    connect(ui_->btn_Exit, &QPushButton::clicked, this, &QWidget::close);
    connect(ui_->btn_Cancel, &QPushButton::clicked, this, &QWidget::close);
    connect(ui_->btn_Reset, &QPushButton::clicked, this,
            &PrinterOpenModeForm::OnResetProfile_Clicked);
    connect(ui_->btn_Save, &QPushButton::clicked, this,
            &PrinterOpenModeForm::OnSaveProfile_Clicked);
    connect(ui_->btn_New, &QPushButton::clicked, this, &PrinterOpenModeForm::OnNew_Clicked);
    connect(ui_->btn_Delete, &QPushButton::clicked, this, &PrinterOpenModeForm::OnDelete_Clicked);
    // Connected after SetupAppearance, but before any profile is added, so that even the first
    // item added to the list is reported.
    connect(ui_->cb_Profile, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &PrinterOpenModeForm::CbProfile_CurrentIndexChanged);
    translation_ = Translation::Instance();
    connect(translation_, &Translation::signalLanguageChanged, this,
            &PrinterOpenModeForm::UpdateLanguage);
    UpdateLanguage();
    for (const char* name : kAllGroups) Child(this, name)->hide();
    for (const QString& name : GroupsOf(printerType)) findChild<QWidget*>(name)->show();
    // Nothing can be saved until a profile is current; from then on UpdateSaveEnabled decides.
    ui_->btn_Save->setEnabled(false);
    printerType_ = printerType;
    InstallEditFilters();
    SetupRangeHints();
    // Remembers the height the ui file gave each wrapped caption before eventFilter starts to
    // change it. Labels without a minimum height are left to the layout.
    for (QLabel* label : findChildren<QLabel*>()) {
        if (!label->wordWrap() || label->minimumHeight() == 0) continue;
        label->setProperty(kRowHeight, label->minimumHeight());
        label->installEventFilter(this);
    }
}

// Defined here because ui_ can only be destroyed where Ui::PrinterOpenMode is a complete type, and
// this file includes its header.
PrinterOpenModeForm::~PrinterOpenModeForm() = default;

// Meant to run once, from the constructor: the magnification items are appended without clearing
// the boxes, so a second run would list them twice.
void PrinterOpenModeForm::SetupAppearance() {
    MakeFramelessWithShadow(this, 30);
    // Centres the page by half sizes: a parent 1000 pixels wide and a page 600 wide give x = 500 -
    // 300 = 200. Without a parent the position is left alone.
    if (QWidget* parent = parentWidget())
        move(parent->width() / 2 - width() / 2, parent->height() / 2 - height() / 2);
    // The items are stored in the form the number fields use, because ShowFields later selects one
    // by comparing it with the text from FieldText. An item written differently would not be found
    // and the box would stay where it was.
    const QStringList magnifications = GetMagnificationList();
    for (const QString& value : magnifications)
        for (const char* name : kMagnificationCombos)
            Child<QComboBox>(this, name)->addItem(InFieldForm(value));
    SetupValidators();
    ui_->scrollArea->verticalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar{border:none;}\n"
        "QScrollBar::vertical{background-color: #ededed; width: 6px; margin: 6px 0px 6px 0px; "
        "border-radius: 3px;}\n"
        "QScrollBar::handle:vertical{background-color: #6498c0; min-height: 6px; "
        "border-radius: 3px;}\n"
        "QScrollBar::sub-line:vertical{border: none;}\n"
        "QScrollBar::add-line:vertical{border: none;}\n"
        "QScrollBar::add-page, QScrollBar::sub-page{background: none;}"));
    // For a combo box the filter's only effect is to swallow the wheel, so scrolling the page with
    // the mouse over a box does not change its value.
    for (const char* name : kWatchedCombos) Child(this, name)->installEventFilter(this);
}

// Runs at the start of each UpdateLanguage, so the fonts are set again for the new language before
// its texts arrive. A widget is judged by its type and object name, not by where it sits on the
// page.
void PrinterOpenModeForm::ApplyFonts() {
    const CustomFont& fonts = CustomFont::Instance();
    QSet<QString> inherited, captions;
    for (const char* name : kInheritedFont) inherited.insert(QLatin1String(name));
    for (const char* name : kCaptions) captions.insert(QLatin1String(name));
    const QList<QWidget*> widgets = findChildren<QWidget*>();
    for (QWidget* w : widgets) {
        // Dialogs opened by the page keep their own fonts.
        if (w->window() != window() || inherited.contains(w->objectName())) continue;
        // Containers, scroll bars and other helper widgets found by the search are left out; just
        // these six kinds carry text of the page.
        if (!qobject_cast<QLabel*>(w) && !qobject_cast<QLineEdit*>(w) &&
            !qobject_cast<QComboBox*>(w) && !qobject_cast<QCheckBox*>(w) &&
            !qobject_cast<QPushButton*>(w) && !qobject_cast<QGroupBox*>(w))
            continue;
        if (w == ui_->lb_Title)
            fonts.SetFont(w, CustomFont::Light, 14, 0, false);
        else if (captions.contains(w->objectName()) || w == ui_->lb_ReadOnly)
            fonts.SetFont(w, CustomFont::Regular, 12, 0, false);
        else
            fonts.SetFont(w, CustomFont::Regular, 14, 0, false);
    }
    // The percent signs keep their width unless the language's font needs
    // more: the sign, the indent a framed label keeps and the label's border.
    for (QLabel* percent : {ui_->lb_ScaleXPercent, ui_->lb_ScaleYPercent}) {
        // Applies the style sheet now, so that the font and the border measured below are the
        // final ones.
        percent->ensurePolished();
        const QFontMetrics metrics = percent->fontMetrics();
        // QLabel indents its text by half the width of an x when it has a frame and no indent was
        // set, so that much has to be added by hand.
        const int indent =
            percent->frameWidth() > 0 ? metrics.horizontalAdvance(QLatin1Char('x')) / 2 : 0;
        // The difference between the outer width and the contents covers the border on both sides.
        const int border = percent->width() - percent->contentsRect().width();
        // With a sign 12 pixels wide, an indent of 3 and a border of 2, the label needs 17 and
        // gets 17; with a sign of 9 the sum is 14 and the minimum of 15 applies.
        percent->setMinimumWidth(
            std::max(kPercentWidth, metrics.horizontalAdvance(percent->text()) + indent + border));
    }
}

// Called once by the constructor and again at each language change, so it must not depend on the
// texts that are already there.
void PrinterOpenModeForm::UpdateLanguage() {
    ApplyFonts();
    for (const KeyedText& t : kTexts) {
        QString text = translation_->GetText(QLatin1String(t.key));
        // These two captions stand in front of their fields and get a colon that is not part of
        // the translated text.
        if (qstrcmp(t.widget, "lb_ProfileNameT") == 0 || qstrcmp(t.widget, "lb_ScaleT") == 0)
            text += QLatin1Char(':');
        QWidget* widget = Child(this, t.widget);
        if (auto* group = qobject_cast<QGroupBox*>(widget)) {
            group->setTitle(text);
        } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
            button->setText(text);
        } else if (auto* label = qobject_cast<QLabel*>(widget)) {
            label->setText(text);
            if (t.wrap) label->setWordWrap(true);
        }
    }
    // The status line is translated as well but depends on the state of the form, so it is not in
    // the table and is set again here.
    UpdateStatusText();
}

// The validators are members that many edits share; setValidator does not take ownership, so they
// have to live as long as the edits do.
void PrinterOpenModeForm::SetupValidators() {
    // The fields follow the desktop's locale as the panels' number fields
    // do; a typed point stands for its decimal separator.
    scaleValidator_.setLocale(FieldLocale());
    decimalValidator_.setLocale(FieldLocale());
    integerValidator_.setLocale(FieldLocale());
    scaleValidator_.setRange(-5.0, 5.0, 1);
    // Standard notation refuses exponents such as 1e3, which the validator's default notation
    // would let the user type.
    scaleValidator_.setNotation(QDoubleValidator::StandardNotation);
    // One wide range serves all decimal fields. It limits what can be typed and is independent of
    // the range named in a field's tool tip.
    decimalValidator_.setRange(0.0, 9999.0, 1);
    decimalValidator_.setNotation(QDoubleValidator::StandardNotation);
    integerValidator_.setRange(0, 99999);
    ui_->text_ScaleX->setValidator(&scaleValidator_);
    ui_->text_ScaleY->setValidator(&scaleValidator_);
    // A real shown in a line edit takes the decimal validator, every other
    // edit (whole numbers, the Zerin 1.0 groups included) the integer one.
    const QList<QLineEdit*> edits = findChildren<QLineEdit*>();
    // Every edit gets the integer validator first and the table pass below then replaces it for
    // the reals, so the two steps cannot be swapped. The scale edits are skipped because they
    // already have their own.
    for (QLineEdit* edit : edits) {
        if (edit == ui_->text_ScaleX || edit == ui_->text_ScaleY) continue;
        edit->setValidator(&integerValidator_);
    }
    // Generic because each table has its own type. Reals shown in a combo box are passed over,
    // since the typed lookup finds no line edit of that name.
    const auto decimals = [this](auto table) {
        for (const auto& f : table)
            if (f.widget && f.IsReal())
                if (auto* edit = Child<QLineEdit>(this, f.widget))
                    edit->setValidator(&decimalValidator_);
    };
    // Only tables passed here can have decimal edits; a real edit in any other table would keep
    // the integer validator.
    decimals(Table<M>(kDlpPeeling));
    decimals(Table<M>(kDlpAscending));
    decimals(Table<AP>(kAV150Peeling));
}

// Takes the hints from the field tables, so a range text is kept in one place for the tool tip and
// for ShowValueOutOfRange. The hints hold numbers, not words, and are not set again when the
// language changes.
void PrinterOpenModeForm::SetupRangeHints() {
    const QList<QLineEdit*> edits = findChildren<QLineEdit*>();
    for (QLineEdit* edit : edits) edit->setToolTipDuration(toolTipDurationMs_);
    ui_->text_ScaleX->setToolTip(InFieldForm(kScaleHint));
    ui_->text_ScaleY->setToolTip(InFieldForm(kScaleHint));
    // Entries without a hint, and fields that are not line edits, get no tool tip.
    const auto hints = [this](auto table) {
        for (const auto& f : table)
            if (f.widget && f.hint)
                if (auto* edit = Child<QLineEdit>(this, f.widget))
                    edit->setToolTip(InFieldForm(QLatin1String(f.hint)));
    };
    hints(Table<C>(kDlpCuring));
    hints(Table<M>(kDlpPeeling));
    hints(Table<M>(kDlpAscending));
    hints(Table<D>(kDlpDescending));
    hints(Table<L>(kZ10ACuring));
    hints(Table<ZP>(kZ10APeeling));
    hints(Table<L>(kAV150Curing));
    hints(Table<AP>(kAV150Peeling));
}

// Makes the form the filter of the edits, so that eventFilter can bring back a text the user has
// emptied. The two scale edits are added by name because they are not taken from the watched
// groups.
void PrinterOpenModeForm::InstallEditFilters() {
    for (const char* group : kWatchedGroups) {
        const QList<QLineEdit*> edits = Child(this, group)->findChildren<QLineEdit*>();
        for (QLineEdit* edit : edits) edit->installEventFilter(this);
    }
    ui_->text_ScaleX->installEventFilter(this);
    ui_->text_ScaleY->installEventFilter(this);
}

// Serves three kinds of widget: wrapped captions adapt their height, line edits get their old text
// back when left empty, and edits and combo boxes ignore the wheel. Apart from the wheel, events
// go on to the widget as usual.
bool PrinterOpenModeForm::eventFilter(QObject* watched, QEvent* event) {
    if (auto* label = qobject_cast<QLabel*>(watched)) {
        // A wrapped caption is as high as its lines at the width it was given.
        if (event->type() == QEvent::Resize)
            label->setMinimumHeight(std::max(label->property(kRowHeight).toInt(),
                                             label->heightForWidth(label->width())));
        // Captions return early, so a wheel turned over one still scrolls the page.
        return false;
    }
    if (auto* edit = qobject_cast<QLineEdit*>(watched)) {
        if (event->type() == QEvent::FocusIn) {
            // One remembered text is enough, because only one edit has the focus at a time and the
            // old edit loses it before the new one gains it. If an edit showing 120 is emptied and
            // left, 120 comes back.
            rememberedText_ = edit->text();
        } else if (event->type() == QEvent::FocusOut && edit->text().isEmpty()) {
            edit->setText(rememberedText_);
        }
    }
    // True stops the event. The wheel is taken from edits and combo boxes so that a value cannot
    // change by accident while the page is scrolled.
    return event->type() == QEvent::Wheel;
}

// Clears before it adds, so it can be called for each profile without doubling the levels.
// Afterwards the old selection is gone, and the caller has to show the values again.
void PrinterOpenModeForm::FillPowerLevelLists() {
    const QStringList levels = GetPowerLevelList();
    for (const char* name : kPowerLevelCombos) {
        auto* box = Child<QComboBox>(this, name);
        box->clear();
        box->addItems(levels);
    }
}

void PrinterOpenModeForm::SetSpeedList(const QStringList& speeds) {
    FillSpeedLists(speeds);
}

// Refilling drops the selection in every speed box, so the peeling, ascending and descending
// values have to be set after this call. Speeds are added in the field form so that ShowFields
// finds them by text.
void PrinterOpenModeForm::FillSpeedLists(const QStringList& speeds) {
    for (const char* name : kSpeedCombos) Child<QComboBox>(this, name)->clear();
    for (const QString& speed : speeds)
        for (const char* name : kSpeedCombos)
            Child<QComboBox>(this, name)->addItem(InFieldForm(speed));
}

// Replaces the list and selects current, or leaves the selection alone when that name is not in
// the list. Clearing the box and adding the first item can already change the current index, so
// signalProfileChanged may go out before the final profile is selected.
void PrinterOpenModeForm::SetProfileList(const QStringList& names, const QString& current,
                                         const QStringList& damaged) {
    // Stored before the list changes, because the index changes below update the status line,
    // which looks up the damaged names.
    damaged_ = damaged;
    ui_->cb_Profile->clear();
    for (const QString& name : names) {
        AddProfileItem(name);
        // The item just added is the last one, hence count() - 1.
        if (damaged_.contains(name)) MarkDamagedItem(ui_->cb_Profile->count() - 1, true);
    }
    const int index = ProfileIndexOf(current);
    if (index >= 0) ui_->cb_Profile->setCurrentIndex(index);
}

void PrinterOpenModeForm::AddProfileItem(const QString& name) {
    // A long name is shown elided in the list's own width, never widening
    // the list or its popup; the item keeps the whole name.
    QComboBox* list = ui_->cb_Profile;
    // A list 236 pixels wide leaves 236 - 36 = 200 for the text. The larger of the two widths is
    // taken, so a minimum width counts even when the current width is smaller, and the text never
    // gets less than 40.
    const int room = std::max(list->minimumWidth(), list->width()) - kProfileListChromePx;
    const QString shown = list->fontMetrics().elidedText(name, Qt::ElideMiddle, std::max(room, 40));
    // The whole name goes into the user role and is what the other methods use; the visible text
    // is for display only.
    list->addItem(shown, name);
    if (shown != name) list->setItemData(list->count() - 1, name, Qt::ToolTipRole);
}

// Searches the whole names, not the shown texts, so two long names that are shortened to the same
// text stay apart. Upper and lower case count, and -1 means that there is no such profile.
int PrinterOpenModeForm::ProfileIndexOf(const QString& name) const {
    return ui_->cb_Profile->findData(name, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
}

// Without a current item the data is invalid and the box's own text is used, which is empty when
// nothing is selected.
QString PrinterOpenModeForm::CurrentProfileName() const {
    const QVariant name = ui_->cb_Profile->currentData(Qt::UserRole);
    return name.isValid() ? name.toString() : ui_->cb_Profile->currentText();
}

// exec() returns after the dialog has closed, so OnCreateNewProfile runs while this call is still
// waiting, once for each name the dialog sends.
void PrinterOpenModeForm::ShowNewProfileDialog(bool cancelable) {
    auto* dialog = new OpenModeNewProfile(cancelable, this);
    connect(dialog, &OpenModeNewProfile::signalNewProfile, this,
            &PrinterOpenModeForm::OnCreateNewProfile);
    dialog->exec();
}

// success is a reference that the receiver of signalNewProfile fills in before emit returns, so
// that signal needs a direct connection. The dialog in turn reads the same variable to learn how
// its request ended.
void PrinterOpenModeForm::OnCreateNewProfile(QString name, bool& success) {
    // Cleared before the signal, because ShowSaveFailed may set it while the signal is being
    // handled.
    failureReported_ = false;
    emit signalNewProfile(name, success);
    if (success) {
        AddProfileItem(name);
        // Making the new item current runs CbProfile_CurrentIndexChanged, which announces the new
        // profile. In a list that was empty the first item may already be current, and then this
        // line changes nothing.
        ui_->cb_Profile->setCurrentIndex(ui_->cb_Profile->count() - 1);
        return;
    }
    // A refusal the presenter already explained needs no second box.
    if (failureReported_) return;
    // Reached when the request was refused without a message of its own; the reason given is that
    // the name exists.
    AskMessageBox box(translation_->GetText("W_InfomationBox"), QString(),
                      translation_->GetText("M_NAME_EXISTS"), AskMessageBox::YES,
                      AskMessageBox::NO_ICON, nullptr);
    box.SetYesButtonText(translation_->GetText("B_OK"));
    box.Exec();
}

// Besides telling the user, it records that the failure was explained, which keeps
// OnCreateNewProfile from adding its own box.
void PrinterOpenModeForm::ShowSaveFailed(const QString& name) {
    failureReported_ = true;
    AskMessageBox box(translation_->GetText("W_InfomationBox"), QString(),
                      ReplaceFirst(translation_->GetText("M_PROFILE_NOT_SAVED"),
                                   QStringLiteral("%file_name%"), name),
                      AskMessageBox::YES, AskMessageBox::WARNING, nullptr);
    box.SetYesButtonText(translation_->GetText("B_OK"));
    box.Exec();
}

// Any result other than YES counts as a refusal.
bool PrinterOpenModeForm::ConfirmDelete(const QString& name) {
    AskMessageBox box(translation_->GetText("W_QueryBox"), QString(),
                      ReplaceFirst(translation_->GetText("M_QUESTION_DELETE_FILE"),
                                   QStringLiteral("%file_name%"), name),
                      AskMessageBox::YES | AskMessageBox::NO, AskMessageBox::NO_ICON, nullptr);
    box.SetYesButtonText(translation_->GetText("B_YES"));
    box.SetNoButtonText(translation_->GetText("B_NO"));
    return box.Exec() == AskMessageBox::YES;
}

void PrinterOpenModeForm::OnNew_Clicked() {
    // The button is disabled in read-only mode too; the check also covers calls that do not come
    // from the button.
    if (readOnly_) return;
    ShowNewProfileDialog(true);
}

// The name is read before anything changes, and signalDeleteProfile goes out while the profile is
// still the current item.
void PrinterOpenModeForm::OnDelete_Clicked() {
    if (readOnly_) return;
    const QString name = CurrentProfileName();
    if (!ConfirmDelete(name)) return;
    emit signalDeleteProfile(name);
    // Dropped before the item goes, so that a later profile of the same name does not start out
    // marked as damaged.
    damaged_.removeAll(name);
    // Removing the current item makes the box select another one, if any is left, and that sends
    // signalProfileChanged for it.
    ui_->cb_Profile->removeItem(ui_->cb_Profile->currentIndex());
}

// The signal carries only the name; the values stay in the widgets, where the Get methods read
// them.
void PrinterOpenModeForm::OnSaveProfile_Clicked() {
    if (readOnly_) return;
    emit signalSaveProfile(CurrentProfileName());
}

// Works in read-only mode as well, unlike creating, deleting and saving.
void PrinterOpenModeForm::OnResetProfile_Clicked() {
    emit signalReloadProfile(CurrentProfileName());
}

// Runs for a choice by the user and for changes made in code. The form's own state is brought up
// to date before the signal, so a receiver finds the button and the status line already matching
// the new profile. With no item left the name sent is empty.
void PrinterOpenModeForm::CbProfile_CurrentIndexChanged(int /*index*/) {
    UpdateSaveEnabled();
    UpdateStatusText();
    emit signalProfileChanged(CurrentProfileName());
}

// The one rule for the Save button, used both when the profile and when the mode changes: a
// profile must be selected and the form must be writable.
void PrinterOpenModeForm::UpdateSaveEnabled() {
    ui_->btn_Save->setEnabled(!readOnly_ && ui_->cb_Profile->currentIndex() >= 0);
}

void PrinterOpenModeForm::SetReadOnly(bool readOnly) {
    // Set first, because both update calls below read it.
    readOnly_ = readOnly;
    ui_->btn_New->setEnabled(!readOnly);
    ui_->btn_Delete->setEnabled(!readOnly);
    UpdateSaveEnabled();
    UpdateStatusText();
}

// Read-only mode has priority, so a damaged profile in a read-only form shows the read-only text.
// With neither condition the line is emptied.
void PrinterOpenModeForm::UpdateStatusText() {
    if (readOnly_) {
        ui_->lb_ReadOnly->setText(translation_->GetText("M_OPEN_MODE_READ_ONLY"));
    } else if (IsProfileDamaged(CurrentProfileName())) {
        ui_->lb_ReadOnly->setText(translation_->GetText("M_PROFILE_DAMAGED_NOTE"));
    } else {
        ui_->lb_ReadOnly->setText(QString());
    }
}

void PrinterOpenModeForm::SetProfileDamaged(const QString& name, bool damaged) {
    // Removing first keeps each name in the list at most once, however often the profile is
    // reported as damaged.
    damaged_.removeAll(name);
    if (damaged) damaged_.append(name);
    // A name that is not in the list is still recorded in damaged_; only the colouring needs an
    // item.
    const int index = ProfileIndexOf(name);
    if (index >= 0) MarkDamagedItem(index, damaged);
    UpdateStatusText();
}

// An invalid QVariant removes the role's value, so an item that is no longer damaged goes back to
// the default colour.
void PrinterOpenModeForm::MarkDamagedItem(int index, bool damaged) {
    ui_->cb_Profile->setItemData(index, damaged ? QVariant(QColor(0xc0, 0x39, 0x2b)) : QVariant(),
                                 Qt::ForegroundRole);
    ui_->cb_Profile->setItemData(
        index, damaged ? QVariant(translation_->GetText("M_PROFILE_DAMAGED_NOTE")) : QVariant(),
        Qt::ToolTipRole);
    // An elided name keeps its whole text as its tip while it is not damaged.
    const QString name = ui_->cb_Profile->itemData(index, Qt::UserRole).toString();
    // Has to come after the tool tip was cleared above, or the name would be wiped again. A text
    // that differs from the whole name means that the name was elided.
    if (!damaged && name != ui_->cb_Profile->itemText(index))
        ui_->cb_Profile->setItemData(index, name, Qt::ToolTipRole);
}

bool PrinterOpenModeForm::IsProfileDamaged(const QString& name) const {
    return damaged_.contains(name);
}

void PrinterOpenModeForm::ShowProfileDamaged(const QString& name) {
    AskMessageBox box(translation_->GetText("W_InfomationBox"), QString(),
                      ReplaceFirst(translation_->GetText("M_PROFILE_DAMAGED"),
                                   QStringLiteral("%file_name%"), name),
                      AskMessageBox::YES, AskMessageBox::WARNING, nullptr);
    box.SetYesButtonText(translation_->GetText("B_OK"));
    box.Exec();
}

// Only YES lets the replacement go ahead; any other result returns false.
bool PrinterOpenModeForm::ConfirmReplaceDamaged(const QString& name) {
    AskMessageBox box(translation_->GetText("W_QueryBox"), QString(),
                      ReplaceFirst(translation_->GetText("M_PROFILE_REPLACE_DAMAGED"),
                                   QStringLiteral("%file_name%"), name),
                      AskMessageBox::YES | AskMessageBox::NO, AskMessageBox::WARNING, nullptr);
    box.SetYesButtonText(translation_->GetText("B_YES"));
    box.SetNoButtonText(translation_->GetText("B_NO"));
    return box.Exec() == AskMessageBox::YES;
}

// Explains the allowed range and then leads the user to the field. The starting values are those
// of the scale fields: SY means the Y field, and any key that no table matches ends at the X
// field.
void PrinterOpenModeForm::ShowValueOutOfRange(const QString& key) {
    QString range = kScaleHint;
    QWidget* field = key == QLatin1String("SY") ? ui_->text_ScaleY : ui_->text_ScaleX;
    // Goes through every table without stopping, as a key may occur more than once.
    // isVisibleTo(this) tells whether the field would show together with the form, so fields in
    // the hidden groups are ruled out.
    const auto find = [&](auto table) {
        for (const auto& f : table) {
            if (key != QLatin1String(f.key) || !f.widget) continue;
            // Keys shared by two families name the visible family's field.
            if (Child(this, f.widget)->isVisibleTo(this)) {
                field = Child(this, f.widget);
                if (f.hint) range = QLatin1String(f.hint);
            }
        }
    };
    find(Table<C>(kDlpCuring));
    find(Table<M>(kDlpPeeling));
    find(Table<M>(kDlpAscending));
    find(Table<D>(kDlpDescending));
    find(Table<L>(kZ10ACuring));
    find(Table<ZP>(kZ10APeeling));
    find(Table<L>(kAV150Curing));
    find(Table<AP>(kAV150Peeling));
    AskMessageBox box(translation_->GetText("W_InfomationBox"), QString(),
                      ReplaceFirst(translation_->GetText("M_PROFILE_VALUE_OUT_OF_RANGE"),
                                   QStringLiteral("%range%"), range),
                      AskMessageBox::YES, AskMessageBox::WARNING, nullptr);
    box.SetYesButtonText(translation_->GetText("B_OK"));
    box.Exec();
    // Done after the box has closed, since a modal box holds the focus while it is open.
    if (field) field->setFocus();
}

// The Exit and Cancel buttons end up here too, through close(). signalEditFinished is sent first,
// while the current profile can still be read, and the event is accepted whatever the receivers
// do.
void PrinterOpenModeForm::closeEvent(QCloseEvent* event) {
    emit signalEditFinished(CurrentProfileName());
    emit signalVisibilityChanged(false);
    event->accept();
}

void PrinterOpenModeForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    emit signalVisibilityChanged(true);
}

// An empty or unreadable field counts as a scale of 0.
QSizeF PrinterOpenModeForm::GetScaleValues() const {
    return QSizeF(FieldNumber(ui_->text_ScaleX->text()).value_or(0),
                  FieldNumber(ui_->text_ScaleY->text()).value_or(0));
}

// One decimal, as many as the scale validator allows.
void PrinterOpenModeForm::SetScaleValues(QSizeF scale) {
    ui_->text_ScaleX->setText(FieldText(scale.width(), 1));
    ui_->text_ScaleY->setText(FieldText(scale.height(), 1));
}

// Starts from a default record on each call, so a field without a widget comes back with its
// default and not with the value last passed to SetCuringValues.
DlpCuringValues PrinterOpenModeForm::GetCuringValues() const {
    return ReadFields(this, Table<C>(kDlpCuring), DlpCuringValues());
}

// The levels are filled in first because ShowFields can only select an entry that is already in
// the box.
void PrinterOpenModeForm::SetCuringValues(DlpCuringValues values) {
    FillPowerLevelLists();
    ShowFields(this, Table<C>(kDlpCuring), values);
}

DlpPeelingValues PrinterOpenModeForm::GetPeelingValues() const {
    return ReadFields(this, Table<M>(kDlpPeeling), DlpPeelingValues());
}

// The speed is chosen from the list given to SetSpeedList; a speed that is missing there leaves
// the box on its current entry.
void PrinterOpenModeForm::SetPeelingValues(DlpPeelingValues values) {
    ShowFields(this, Table<M>(kDlpPeeling), values);
}

DlpAscendingValues PrinterOpenModeForm::GetAscendingValues() const {
    return ReadFields(this, Table<M>(kDlpAscending), DlpAscendingValues());
}

void PrinterOpenModeForm::SetAscendingValues(DlpAscendingValues values) {
    ShowFields(this, Table<M>(kDlpAscending), values);
}

DlpDescendingValues PrinterOpenModeForm::GetDescendingValues() const {
    return ReadFields(this, Table<D>(kDlpDescending), DlpDescendingValues());
}

// Needs the speed list as well, as SetPeelingValues does.
void PrinterOpenModeForm::SetDescendingValues(DlpDescendingValues values) {
    ShowFields(this, Table<D>(kDlpDescending), values);
}

// Read directly from the check box, outside the field tables. It works for every family, although
// the group gb_Advanced is shown only for Av120.
bool PrinterOpenModeForm::GetSmoothMode() const {
    return ui_->ck_SmoothMode->isChecked();
}

void PrinterOpenModeForm::SetSmoothMode(bool on) {
    ui_->ck_SmoothMode->setChecked(on);
}

// Z10A and AV150 curing use the same table type but separate tables and widgets, so reading one
// never picks up the fields of the other.
Z10ACuringValues PrinterOpenModeForm::GetZ10ACuringValues() const {
    return ReadFields(this, Table<L>(kZ10ACuring), Z10ACuringValues());
}

// No list has to be filled first: the magnification boxes got their entries in SetupAppearance.
void PrinterOpenModeForm::SetZ10ACuringValues(Z10ACuringValues values) {
    ShowFields(this, Table<L>(kZ10ACuring), values);
}

Z10APeelingValues PrinterOpenModeForm::GetZ10APeelingValues() const {
    return ReadFields(this, Table<ZP>(kZ10APeeling), Z10APeelingValues());
}

void PrinterOpenModeForm::SetZ10APeelingValues(Z10APeelingValues values) {
    ShowFields(this, Table<ZP>(kZ10APeeling), values);
}

AV150CuringValues PrinterOpenModeForm::GetAV150CuringValues() const {
    return ReadFields(this, Table<L>(kAV150Curing), AV150CuringValues());
}

void PrinterOpenModeForm::SetAV150CuringValues(AV150CuringValues values) {
    ShowFields(this, Table<L>(kAV150Curing), values);
}

// The real fields among these edits take decimals because SetupValidators includes this table in
// its decimal pass.
AV150PeelingValues PrinterOpenModeForm::GetAV150PeelingValues() const {
    return ReadFields(this, Table<AP>(kAV150Peeling), AV150PeelingValues());
}

void PrinterOpenModeForm::SetAV150PeelingValues(AV150PeelingValues values) {
    ShowFields(this, Table<AP>(kAV150Peeling), values);
}
