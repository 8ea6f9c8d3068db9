/*
 * Shows the list of keyboard shortcuts as a widget whose labels are filled from one table. The
 * constructor builds the form, then UpdateLanguage sets fonts and texts by looking up the table's
 * labels by object name, so it can be called again after a language change. The widget is centred
 * on its parent both at construction and when it is shown.
 */
#include "View/ShortcutKeys.h"

#include <QScrollBar>

#include "Common/Translation.h"
#include "Common/WidgetHelper.h"
#include "View/DialogStyles.h"
#include "View/Fonts/CustomFont.h"
#include "ui_ShortcutKeysForm.h"

namespace {
// One label of the form: its object name, the translation key of its text, and whether long text
// may break into several lines. Entries may share a key, as the two move-workspace labels do.
struct Entry {
    const char* label;
    const char* key;
    bool wraps;
};

// Headings and descriptions in the order their texts are set.
constexpr Entry kEntries[] = {
    {"label_OrientationControl", "L_ORIENTATION_CONTROL", false},
    {"label_ZoomIn", "L_ZOOM_IN", true},
    {"label_ZoomOut", "L_ZOOM_OUT", true},
    {"label_ChangeWorkspace", "L_CHANGE_WORKSPACE", true},
    {"label_MoveWorkspace", "L_MOVE_WORKSPACE", false},
    {"label_MoveWorkspace2", "L_MOVE_WORKSPACE", false},
    {"label_SystemFunctions", "L_SYSTEM_FUNCTIONS", false},
    {"label_NewWorkspace", "L_NEW_WORKSPCE", false},
    {"label_Open", "L_OPEN", false},
    {"label_Save", "L_SAVE", false},
    {"label_Quit", "L_QUIT", false},
    {"label_ObjectEditing", "L_OBJECT_EDITING", false},
    {"label_MoveObject", "L_MOVE_OBJECT", false},
    {"label_Land", "L_LAND", false},
    {"label_AutoPosition", "L_AUTO_POSITION", false},
    {"label_SliderIncrease", "L_INCREASE", false},
    {"label_SliderDecrease", "L_DECREASE", false},
    {"label_Home", "L_HOME", true},
    {"label_End", "L_END", true},
    {"label_Copy", "L_COPY", false},
    {"label_Paste", "L_PASTE", false},
    {"label_Undo", "L_UNDO", false},
    {"label_Redo", "L_REDO", false},
    {"label_Delete", "L_DELETE", false},
};

bool IsHeading(const char* label) {
    const QLatin1String name(label);
    return name == QLatin1String("label_OrientationControl") ||
           name == QLatin1String("label_ObjectEditing") ||
           name == QLatin1String("label_SystemFunctions");
}
}  // namespace

ShortcutKeys::ShortcutKeys(QWidget* parent)
    : QWidget(parent), form_(std::make_unique<Ui::ShortcutKeysForm>()) {
    translation_ = Translation::Instance();
    // Creates the labels that findChild looks up, so it must precede UpdateLanguage.
    form_->setupUi(this);
    MakeFramelessWithShadow(this, 30);
    connect(form_->btn_Exit, &QPushButton::clicked, this, &QWidget::close);
    CentreOnParent();
    form_->scrollArea->verticalScrollBar()->setStyleSheet(DialogStyles::kThinScrollBar);
    UpdateLanguage();
}

ShortcutKeys::~ShortcutKeys() = default;

void ShortcutKeys::SetFonts() {
    const CustomFont& fonts = CustomFont::Instance();
    // A name the form does not have is skipped; the three headings get size 16, the other labels
    // 12.
    for (const Entry& entry : kEntries)
        if (auto* label = findChild<QLabel*>(entry.label))
            fonts.SetFont(label, CustomFont::Light, IsHeading(entry.label) ? 16 : 12);
}

void ShortcutKeys::UpdateLanguage() {
    SetFonts();
    form_->label_T->setText(translation_->GetText("L_SHORTCUT_KEYS"));
    for (const Entry& entry : kEntries) {
        auto* label = findChild<QLabel*>(entry.label);
        if (!label) continue;
        label->setText(translation_->GetText(entry.key));
        if (entry.wraps) label->setWordWrap(true);
    }
}

// Without a parent the position stays as it is. For a parent of 1000 by 800 and a form of 400 by
// 300 the target is 300, 250.
void ShortcutKeys::CentreOnParent() {
    if (QWidget* parent = parentWidget())
        move(parent->width() / 2 - width() / 2, parent->height() / 2 - height() / 2);
}

void ShortcutKeys::showEvent(QShowEvent* event) {
    // The parent may have been resized since the last centring.
    CentreOnParent();
    QWidget::showEvent(event);
}
