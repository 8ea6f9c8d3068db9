#pragma once
// The only way scene objects are made: each kind with its drawer, painted
// from the SceneSetting palette at creation. Create* writes the new object
// into its out-parameter, New* returns it; the caller owns it and nothing
// is registered unless said. GUI thread only.
#include <QColor>
#include <QObject>
#include <QSizeF>
#include <QString>
#include <QVector3D>

#include <array>

#include "Engine/Model/BoundingBox.h"

class ArrowObject;
class FloorObject;
class GumballObject;
class MeshData;
class ModelDrawImplementor;
class ModelObject;
class SimpleObject;
class SupportData;
class SupportObject;
class SymbolObject;
class VexanObject;

namespace ObjectFactory {
void CreateModelObject(ModelObject*& object);
ModelObject* NewModelObject();
void CreateFloorObject(FloorObject*& object);
FloorObject* NewFloorObject();
void CreateSupportObject(const QString& modelId, SupportObject*& object);
SupportObject* NewSupportObject(const QString& modelId);
/// A TreeObject for TREE and TREEBRANCH, a SymbolObject for any other kind.
void CreateSymbolObject(const QString& modelId, int kind, SymbolObject*& object);
SymbolObject* NewSymbolObject(const QString& modelId, int kind);
ModelDrawImplementor* CreateSymbolDrawImplementor();
/// Drawn from mesh's buffers; mesh may be null.
void CreateVexanObject(const MeshData* mesh, VexanObject*& object);
VexanObject* NewVexanObject(const MeshData* mesh);

void CreateArrowObject(ArrowObject*& object);
ArrowObject* NewArrowObject();
/// Rings of radius size around position; the object's own position stays
/// (0, 0, 0) until it is set.
void CreateGumballObject(const QVector3D& position, double size, GumballObject*& object);
GumballObject* NewGumballObject(const QVector3D& position, double size);
/// The build plate less margin on every side, filled and gridded.
void CreateBoxObject(const QSizeF& margin, const QVector3D& plateSize, const QColor& fill,
                     const QColor& grid, SimpleObject*& object);
SimpleObject* NewBoxObject(const QSizeF& margin, const QVector3D& plateSize, const QColor& fill,
                           const QColor& grid);
void CreateCubeObject(const BoundingBox& box, const QColor& color, SimpleObject*& object);
SimpleObject* NewCubeObject(const BoundingBox& box, const QColor& color);
void CreateOrientationObject(const QVector3D& plateSize, const QColor& color,
                             SimpleObject*& object);
SimpleObject* NewOrientationObject(const QVector3D& plateSize, const QColor& color);
void CreateRectangleObject(const std::array<QVector3D, 4>& corners, const QColor& color,
                           SimpleObject*& object);
SimpleObject* NewRectangleObject(const std::array<QVector3D, 4>& corners, const QColor& color);

/// A copy with a new id that shares the source's mesh (one more reference),
/// registered in ModelDataRegistry under the copy's id.
ModelObject* CloneModelObject(const ModelObject* source);
FloorObject* CloneFloorObject(const FloorObject* source);
/// A support of modelId lying exactly where source lies, with its record,
/// kind, valid, visible and hidden flags.
SupportObject* CloneSupportObject(const QString& modelId, const SupportObject* source);
SymbolObject* CloneSymbolObject(const QString& modelId, const SymbolObject* source);

/// A new support set of model, registered under its id unless that id is
/// registered (then it is returned unregistered).
SupportData* CreateSupportData(ModelObject* model);
/// The same, filled with clones of source's supports and symbols.
SupportData* CopySupportData(ModelObject* model, const SupportData* source);
}  // namespace ObjectFactory

/// Makes the print-job preview of a model or support: a VexanObject sharing
/// the source's mesh, lying where the source lies, announced by a signal.
class ModelObjectGenerator : public QObject {
    Q_OBJECT
  public:
    static ModelObjectGenerator* Instance();

    /// Null (logged "MeshData is null") when the source has no mesh: a
    /// preview needs one to draw.
    VexanObject* GenerateVxnObject(const ModelObject* source, bool visible, bool selected);

  signals:
    void signalVxnObjectCreated(ModelObject* object);

  private:
    ModelObjectGenerator() = default;
};
