#include "View/ShortcutKeys.h"

#include <QGridLayout>
#include <QKeySequence>
#include <QLabel>
#include <QVBoxLayout>

#include "Common/Translation.h"
#include "View/PopupFrame.h"

namespace {
struct Shortcut {
    const char* key;
    QKeySequence sequence;
};
}  // namespace

ShortcutKeys::ShortcutKeys(QWidget* parent) : QWidget(parent) {
    setObjectName("ShortcutKeys");
    Translation* t = Translation::Instance();
    const PopupFrame frame = BuildPopupFrame(this, t->GetText("L_SHORTCUT_KEYS"));
    const Shortcut shortcuts[] = {
        {"B_NEW", QKeySequence::New},
        {"B_OPEN", QKeySequence::Open},
        {"B_SAVE_FILE_STL", QKeySequence::Save},
        {"B_EXIT", QKeySequence("Ctrl+Q")},
        {"B_COPY", QKeySequence::Copy},
        {"B_PASTE", QKeySequence::Paste},
        {"B_DELETE", QKeySequence::Delete},
        {"B_UNDO", QKeySequence::Undo},
        {"B_REDO", QKeySequence("Ctrl+Y")},
        {"G_AUTO_POSITION", QKeySequence::Print},
        {"B_AUTO_ROTATE", QKeySequence("Ctrl+R")},
        {"B_LAND", QKeySequence("Alt+L")},
    };
    auto* grid = new QGridLayout;
    int row = 0;
    for (const Shortcut& s : shortcuts) {
        grid->addWidget(new QLabel(t->GetText(s.key), this), row, 0);
        grid->addWidget(new QLabel(s.sequence.toString(QKeySequence::NativeText), this), row, 1);
        ++row;
    }
    frame.body->addLayout(grid);
}
