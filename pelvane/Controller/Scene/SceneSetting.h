#pragma once
// What the 3D scene knows of its surroundings: the build volume of the
// current printer, the palette of 29 colours every scene object is painted
// from, the zoom step, the thumbnail size, the grid step and the camera's
// last distance. One instance for the process; GUI thread only.
#include <QColor>
#include <QObject>
#include <QSize>
#include <QVector3D>

/// The build volume in millimetres; the centre lies on the plate.
struct PlatformRecord {
    double width = 64.0;
    double depth = 40.0;
    double height = 120.0;
    QVector3D center{32.0f, 20.0f, 0.0f};
};

class SceneSetting : public QObject {
  public:
    static constexpr int kColorCount = 29;

    static SceneSetting* Instance();

    PlatformRecord* GetPlatform() { return &platform_; }
    const PlatformRecord* GetPlatform() const { return &platform_; }
    double PlatformWidth() const { return platform_.width; }
    double PlatformDepth() const { return platform_.depth; }
    double PlatformHeight() const { return platform_.height; }
    /// Stores the volume; the centre becomes (width / 2, depth / 2, 0).
    void SetPlatformSize(double widthMm, double depthMm, double heightMm);

    /// The palette; users copy the entry they need when they use it.
    const QColor* GetColors() const { return colors_; }
    /// Zoom delta of one zoom step (the view zooms by 1 - delta / 6000).
    int GetZoomStep() const { return zoomStep_; }
    int ZoomStep() const { return zoomStep_; }
    QSize GetThumbnailSize() const { return QSize(thumbnailWidth_, thumbnailHeight_); }
    /// 10 mm in millimetre units, 25.4 mm (one inch) otherwise; stored.
    double UpdateGridStep();
    double GetGridStep() const { return gridStep_; }
    void SetViewDistance(double distance) { viewDistance_ = distance; }
    double GetViewDistance() const { return viewDistance_; }
    double ViewDistance() const { return viewDistance_; }

    /// Fills colors with the palette; entry 17 is left as it is.
    static void InitColors(QColor* colors);

  private:
    SceneSetting();

    PlatformRecord platform_;
    QColor colors_[kColorCount];
    int zoomStep_ = 600;
    int thumbnailWidth_ = 432;
    int thumbnailHeight_ = 432;
    double gridStep_ = 10.0;
    double viewDistance_ = 250.0;
};
