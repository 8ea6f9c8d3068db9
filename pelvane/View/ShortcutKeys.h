#pragma once
// The list of the program's keyboard shortcuts.
#include <QWidget>

class ShortcutKeys : public QWidget {
    Q_OBJECT

  public:
    explicit ShortcutKeys(QWidget* parent = nullptr);
};
