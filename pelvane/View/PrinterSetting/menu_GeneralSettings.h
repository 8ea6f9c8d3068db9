#pragma once
// The general settings window: the language of the program.
#include <QWidget>

class QComboBox;

class menu_GeneralSettings : public QWidget {
    Q_OBJECT

  public:
    explicit menu_GeneralSettings(QWidget* parent = nullptr);

    /// Switches fonts and texts to the language of index.
    void ChangeLanguage(int index);

  private:
    QComboBox* language_;
};
