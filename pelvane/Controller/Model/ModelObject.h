#pragma once
// A mesh object of the scene: a model and the base of supports, symbols,
// floor blocks and print-job previews. Holds the transform, the display
// state with its colours, the out-of-boundary flag and the boxes. Boxes are
// kept without the model matrix's translation and moved when read.
#include <QColor>
#include <QMatrix4x4>
#include <QString>

#include "Controller/Model/ObjectBase.h"

class Behavior;
class MeshData;
class ModelDrawImplementor;

class ModelObject : public ObjectBase {
    Q_OBJECT
  public:
    enum State : int { NORMAL = 0, SELECTED = 1, HOVERED = 2, EDITING = 3 };

    /// implementor must be a ModelDrawImplementor; owned.
    explicit ModelObject(ModelDrawImplementor* implementor);
    /// The duplicate of a model: new id, state normal, cloned drawer and
    /// transform, the source's colours, boxes, mesh key and floor index.
    explicit ModelObject(const ModelObject& source);
    ~ModelObject() override;

    void SetVisible(bool visible) override;
    void Delete() override;
    QMatrix4x4 GetMatrix() const override;
    /// Total box plus translation.
    BoundingBox GetBoundingBox() const override;

    virtual void SetClipHeight(double z);
    virtual void SetSelected(bool selected);
    virtual bool IsSelected() const { return state_ == SELECTED; }

    Behavior* GetBehavior() const { return behavior_; }
    void Translate(const QVector3D& offset);
    void SetCenter(const QVector3D& center);
    QVector3D GetCenter() const;
    QVector3D GetScale() const;
    QMatrix4x4 GetRotateScaleMatrix() const;
    QMatrix4x4 GetRotationMatrix() const;
    QVector3D GetWorldOrigin() const;
    void RotateByAngles(const QVector3D& anglesDeg);
    void SetScale(const QVector3D& scale);
    QVector3D GetWorldCenter() const;
    /// Centre and position to the middle of the world box.
    void ResetCenter();
    /// Moves the object down or up onto z = 0.
    void LandToBase();

    /// Local box plus translation.
    BoundingBox GetModelBoundingBox() const;
    BoundingBox GetTotalLocalBoundingBox() const { return totalBox_; }
    /// Local box merged with the visible supports' and symbols' boxes.
    void UpdateTotalBoundingBox();
    /// Grows the total box by a support or symbol of this model that has
    /// just got its first mesh: what UpdateTotalBoundingBox gives when the
    /// box was current before.
    void MergeIntoTotalBoundingBox(const ModelObject* object);
    void SaveImportBoundingBox() { importBox_ = GetLocalBoundingBox(); }
    BoundingBox GetImportBoundingBox() const { return importBox_; }

    int GetState() const { return state_; }
    void SetHovered(bool hovered);
    void SetEditing(bool editing);
    bool IsEditing() const { return state_ == EDITING; }
    void SetOutOfBoundary(bool outside);
    bool IsOutOfBoundary() const { return outOfBoundary_; }
    void ApplyStateColor();

    void SetColors(const QColor& normal, const QColor& selected, const QColor& outOfBoundary);
    void SetHoverColors(const QColor& normal, const QColor& selected, const QColor& hovered,
                        const QColor& editing);
    QColor NormalColor() const { return normalColor_; }
    QColor SelectedColor() const { return selectedColor_; }
    QColor OutOfBoundaryColor() const { return outOfBoundaryColor_; }
    QColor HoveredColor() const { return hoveredColor_; }
    QColor EditingColor() const { return editingColor_; }

    void SetMeshKey(const QString& key) { meshKey_ = key; }
    QString GetMeshKey() const { return meshKey_; }
    void SetFloorIndex(int index) { floorIndex_ = index; }
    int GetFloorIndex() const { return floorIndex_; }
    void SetUnitFactor(double factor) { unitFactor_ = factor; }
    double GetUnitFactor() const { return unitFactor_; }

    /// Hands the mesh's buffers and index count to the drawer.
    void SetMeshData(const MeshData* mesh);
    void SetClipMode(int mode);
    ModelDrawImplementor* GetModelImplementor() const;

  signals:
    void signalModelSelectedChanged(QString id, OBJECTTYPE type, bool selected);
    void signalModelVisible(QString id, OBJECTTYPE type, bool visible);
    void signalModelUpdate(QString id);
    void signalModelOutOfBoundary(QString id, OBJECTTYPE type, bool outside);

  public slots:
    void OnRotAndScaleChange();
    void OnMatrixChage();

  protected:
    void SetTotalBoundingBox(const BoundingBox& box);

  private:
    void ConnectBehavior();
    BoundingBox TranslateBoundingBox(const BoundingBox& box) const;

    double unitFactor_ = 1.0;
    int state_ = NORMAL;
    QColor normalColor_{"red"};
    QColor selectedColor_{"blue"};
    QColor outOfBoundaryColor_{"green"};
    QColor hoveredColor_{"orange"};
    QColor editingColor_{"pink"};
    QString meshKey_;
    int floorIndex_ = 0;
    bool outOfBoundary_ = false;
    int savedState_ = NORMAL;
    Behavior* behavior_;
    BoundingBox totalBox_;
    BoundingBox importBox_;
};
