#pragma once
// The slice page: shows the print settings and slices the scene.
//
// This build shows the page's title only; its settings and slicing come with
// the slice work.
#include <QWidget>

class QLabel;

class ToolSlice : public QWidget {
    Q_OBJECT

  public:
    /// parent: the main window.
    explicit ToolSlice(QWidget* parent);

  signals:
    void signalErrorOccurred(int code);

  protected:
    void mousePressEvent(QMouseEvent*) override {}
    void showEvent(QShowEvent* event) override;

  private:
    QLabel* title_ = nullptr;
};
