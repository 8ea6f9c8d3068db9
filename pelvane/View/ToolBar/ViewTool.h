#pragma once
// The view buttons and the layer slider, docked at the right edge of the main
// window beside the side bar.
#include <QWidget>

class QLabel;
class QPushButton;
class QSlider;

class ViewTool : public QWidget {
    Q_OBJECT

  public:
    explicit ViewTool(QWidget* parent);

    void SetLayerRange(int minimum, int maximum);
    void SetLayer(int layer);
    int GetLayer() const;
    int GetLayerMinimum() const;
    int GetLayerMaximum() const;
    void SetLayerControlsVisible(bool visible);
    bool AreLayerControlsVisible() const { return layerControlsVisible_; }
    /// x = window width - side-bar width (0 when hidden) - own width, y = 40.
    void UpdatePosition();

  private:
    QSlider* slider_;
    QLabel* layerLabel_;
    QPushButton* sideBarToggle_;
    bool layerControlsVisible_ = false;
};
