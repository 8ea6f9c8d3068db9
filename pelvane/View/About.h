#pragma once
// The about window: edition, version and copyright of the program.
#include <QWidget>

class About : public QWidget {
    Q_OBJECT

  public:
    explicit About(QWidget* parent = nullptr);
};
