#pragma once
// The editor settings window: the length units of the editor.
#include <QWidget>

class QComboBox;

class menu_EditorSettings : public QWidget {
    Q_OBJECT

  public:
    explicit menu_EditorSettings(QWidget* parent = nullptr);

  private:
    QComboBox* units_;
};
