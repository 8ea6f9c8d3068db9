#pragma once
// The column of view controls docked at the right edge of the main window,
// left of the side bar: side-bar toggle, camera reset and focus, the six
// preset views, zoom and the layer slider of the slice preview with its
// editable layer number riding beside the handle.
#include <QWidget>

#include <memory>

namespace Ui {
class viewTool;
}
class QIntValidator;
class View3DControl;

class ViewTool : public QWidget {
    Q_OBJECT

  public:
    /// parent: the main window; the view tool reaches the 3D view through it.
    explicit ViewTool(QWidget* parent);
    ~ViewTool() override;

    int GetLayerMaximum() const;
    /// Layer range of the slider: 0 lies below the first layer, 1 .. max are
    /// layer numbers. Re-places and hides the layer edit.
    void SetLayerRange(int minimum, int maximum);
    /// Moves the slider; the slider clamps the value into its range.
    void SetLayer(int layer);
    /// x = parent width - side-bar width - own width, y = 40; the height
    /// follows the parent's (544 below a parent height of 768).
    void UpdatePosition();
    /// Shows or hides the slider; the layer edit shows with it only while it
    /// holds a layer above 0.
    void SetLayerControlsVisible(bool visible);

    // For the main window's tests.
    int GetLayer() const;
    int GetLayerMinimum() const;
    bool AreLayerControlsVisible() const;
    const QIntValidator* LayerValidator() const { return layerValidator_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private slots:
    void BtnView_Clicked();
    void BtnViewTop_Clicked();
    void BtnViewBottom_Clicked();
    void BtnViewFront_Clicked();
    void BtnViewBack_Clicked();
    void BtnViewLeft_Clicked();
    void BtnViewRight_Clicked();
    void BtnReset_Clicked();
    void BtnFocus_Clicked();
    void BtnZoomIn_Clicked();
    void BtnZoomOut_Clicked();
    void BtnSidebar_Toggled(bool hidden);
    void _sliderSlicer_ValueChanged(int value);

  private:
    void ConnectSignals();
    /// Moves the layer edit beside the handle at value and writes the value
    /// into it; shows it when show is true and the value is above 0.
    void PlaceLayerEdit(int value, bool show);
    /// Takes the layer typed into the edit (Enter or Return).
    void TakeTypedLayer();
    /// The 3D view of the parent window; null without one.
    View3DControl* View() const;
    void SetCameraView(int view);

    QIntValidator* layerValidator_ = nullptr;
    std::unique_ptr<Ui::viewTool> ui_;
};
