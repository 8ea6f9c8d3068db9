#pragma once
// The position page: moves, rotates and scales the selected models.
//
// This build shows the page's title only; its move, rotate and scale panels
// come with the position work.
#include <QWidget>

class QLabel;

class ToolPosition : public QWidget {
    Q_OBJECT

  public:
    /// The current sub-page.
    enum PositionPage : int { NA = 0, ROTATE = 1, MOVE = 2, SCALE = 3 };
    Q_ENUM(PositionPage)

    /// parent: the main window.
    explicit ToolPosition(QWidget* parent);

    /// Reloads the shown panel from the selection.
    void RefreshValues();

  signals:
    /// The sub-page became ROTATE, MOVE or SCALE; never sent for NA.
    void signalPageChanged(ToolPosition::PositionPage page);

  protected:
    void mousePressEvent(QMouseEvent*) override {}
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    QLabel* title_ = nullptr;
    PositionPage page_ = NA;
};
