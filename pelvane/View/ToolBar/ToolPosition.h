#pragma once
// The position page: the floating panel of the tool bar's position step,
// where the selected models are moved, rotated and scaled. It builds the
// one designer form of its three sub-pages and hands it to the move, rotate
// and scale panels, which drive their frames; the page switches between
// them, keeps the shown panel's inputs enabled exactly while models are
// selected, fits its height to what is shown and tells the tool bar which
// sub-page is current. GUI thread only.
#include <QFrame>

#include <memory>

#include "Controller/SceneTypes.h"

namespace Ui {
class ToolPosition;
}
class Translation;
class UiMove;
class UiRotate;
class UiScale;
class View3DControl;

class ToolPosition : public QFrame {
    Q_OBJECT

  public:
    /// The current sub-page.
    enum PositionPage : int { NA = 0, ROTATE = 1, MOVE = 2, SCALE = 3 };
    Q_ENUM(PositionPage)

    /// parent: the main window; it gives the 3D view and parents the panels.
    explicit ToolPosition(QWidget* parent);
    ~ToolPosition() override;

    /// Reloads the shown panel from the selection, when its inputs are enabled.
    void RefreshValues();

  signals:
    /// The sub-page became ROTATE, MOVE or SCALE; never sent for NA.
    void signalPageChanged(ToolPosition::PositionPage page);

  protected:
    /// A press on the page stays on the page.
    void mousePressEvent(QMouseEvent* event) override;
    /// Moves to (108, 57) and opens the current sub-page, Move when none.
    void showEvent(QShowEvent* event) override;
    /// Hides the panels; the next show opens Move.
    void hideEvent(QHideEvent* event) override;

  private slots:
    void _btnMove_Clicked();
    void _btnRotate_Clicked();
    void _btnScale_Clicked();
    void OnModelSelectChanged(OBJECTTYPE type);
    void OnModelVisibleChanged(OBJECTTYPE type);
    void UpdateLanguage();

  private:
    View3DControl* View() const;
    void Initialize();
    void SwitchTo(PositionPage page);
    void ShowPanel(PositionPage page);
    void HidePanels();
    void UpdatePanelState();
    void AdjustHeight();

    std::unique_ptr<Ui::ToolPosition> ui_;
    UiRotate* rotate_ = nullptr;
    UiMove* move_ = nullptr;
    UiScale* scale_ = nullptr;
    PositionPage page_ = NA;
    Translation* translation_ = nullptr;
};
