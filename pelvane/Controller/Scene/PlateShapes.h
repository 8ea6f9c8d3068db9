#pragma once
// The four shapes that show the build volume: the gridded plate, the wire
// cube of the volume, the orientation marker and the translucent rectangle
// at the height limit, appended to the scene's object list in that order.
// GUI thread only.
#include <QColor>
#include <QSizeF>
#include <QVector3D>

class SceneObjectList;
class SimpleObject;

class PlateShapes {
  public:
    /// Copies the plate, limit, grid and marker colours of the palette.
    explicit PlateShapes(SceneObjectList* objects);

    void Build(const QVector3D& platformSize);
    /// The plate and the rectangle shrink by the margin on every side.
    void BuildWithMargin(const QVector3D& platformSize, const QSizeF& margin);
    /// Moves the rectangle to height z.
    void SetHeightLimit(float z);
    SimpleObject* GetPlateBox() const { return plate_; }
    SimpleObject* GetLimitRectangle() const { return limitRectangle_; }
    QVector3D GetPlatformSize() const { return platformSize_; }
    /// Forgets the shapes once the scene's reset deleted them.
    void Release();

  private:
    QColor plateColor_;
    QColor limitColor_;
    QColor gridColor_;
    QColor markerColor_;
    SceneObjectList* objects_;
    QVector3D platformSize_;
    SimpleObject* plate_ = nullptr;
    SimpleObject* limitRectangle_ = nullptr;
};
