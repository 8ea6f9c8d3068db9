#pragma once
// Owns the 3D scene: the draw-ordered object list, the models, floor
// templates and previews in the registries, the selection (kept in the
// objects' states) and the gumball that follows it, the scene queries, the
// boundary check and the size check of new imports. GUI thread only; drawing
// and the GL resources come with the 3D view.
#include <QList>
#include <QObject>
#include <QSize>
#include <QString>
#include <QVector3D>
#include <QVector>

#include <memory>

#include "Controller/Model/SceneObjectList.h"
#include "Controller/SceneTypes.h"
#include "Engine/Model/BoundingBox.h"

class MeshData;
struct SceneDrawState;
class ModelObject;
class SceneAsker;
class SimpleObject;
class View3DControl;

class SceneManager : public QObject {
    Q_OBJECT
  public:
    /// Index at which models, previews and support objects are inserted.
    static constexpr int kModelInsertIndex = 3;
    /// Boundary tolerance in mm.
    static constexpr float kBoundaryTolerance = 0.01f;
    /// Largest side below which a new model is offered an inch conversion.
    static constexpr float kTooSmallMm = 1.5f;

    explicit SceneManager(View3DControl* view = nullptr);
    ~SceneManager() override;

    void EnsureSceneInitialized();
    bool InitScene();
    bool IsSceneInitialized() const { return initialized_; }
    /// Empties list, registries and the main undo stack and releases the
    /// plate shapes, gumball and arrow; EnsureSceneInitialized rebuilds them.
    void ResetScene();

    /// Makes a model (or, for a ".floor" path or asFloor, a hidden floor
    /// template) from a triangle soup; returns its mesh.
    MeshData* AddMesh(const QVector<float>& triangles, const QString& path, QString& id,
                      bool asFloor, int place);
    void AddModelObject(MeshData* mesh, QString& id, int place);
    void AddFloorBlock(MeshData* mesh, QString& id);

    QList<ModelObject*> GetSelectedObjects(bool modelsOnly) const;
    QList<QString> GetSelectedIds() const;
    void ClearSelection();
    void UpdateGumball();

    QList<ModelObject*> GetModelObjects(bool visibleOnly) const;
    QList<ModelObject*> GetVisibleObjects() const;
    bool IsInScene(const QString& id) const;
    bool GetObjectsBounds(const QList<ModelObject*>& objects, QVector3D& minimum,
                          QVector3D& maximum) const;
    bool GetSelectionBounds(QVector3D& minimum, QVector3D& maximum) const;
    BoundingBox GetModelsBoundingBox() const;

    void CheckBoundary();
    void CheckImportedSize();
    void CheckPlatformEmpty();
    void UpdateChecks();
    void SetDrawEnabled(bool enabled) { objects_.SetDrawEnabled(enabled); }

    /// Absolute scale factors of the selected models; not recorded for undo.
    void ScaleSelection(const QVector3D& factors);

    float HeightLimit() const { return heightLimit_; }
    void SetHeightLimit(float heightMm) { heightLimit_ = heightMm; }
    /// The asker of the size check (not owned); null restores the message box.
    void SetAsker(SceneAsker* asker) { asker_ = asker; }

    // Drawing and the camera (SceneManagerDraw.cpp); each call with the
    // view's OpenGL context current.
    /// One frame into the view's framebuffer; with thumbnail also the
    /// thumbnail pass into the offscreen framebuffer.
    void Draw(bool thumbnail);
    /// (Re)creates the thumbnail framebuffer for the view's shape.
    void ResizeFramebuffer();
    /// Saves the last thumbnail render as a square image; false without one.
    bool SaveThumbnail(const QString& path);
    /// Size of the last thumbnail render; empty before the first.
    QSize ThumbnailRenderSize() const;
    /// The layer clip of the slice preview: keeps what lies below z; 0 off.
    void SetClipHeight(double z);
    void BeginCameraDrag();
    void OrbitCamera(double dx, double dy);
    void PanCamera(double dx, double dy);
    /// 0 default, 1 front, 2 back, 3 left, 4 right, 5 top, 6 bottom; fits.
    void SetCameraView(int view);
    void UpdateProjection();
    void Zoom(double factor);
    double GetZoom() const;
    void FocusSelection();

    const SceneObjectList& Objects() const { return objects_; }
    SimpleObject* Gumball() const { return gumball_.get(); }
    SimpleObject* Arrow() const { return arrow_.get(); }
    bool IsFloorFileMode() const { return floorFileMode_; }

  signals:
    void signalFreshUI();
    void signalExportStlFile(QString fileName, QString modelID);
    void signalUpdateInformation();
    void signalSupportGeneratePercentage(int percent);
    void signalModelSelectChanged(OBJECTTYPE type);
    void signalModelVisibleChanged(OBJECTTYPE type);
    void signalAskMessage(QString title, QString message, bool& answer);
    void signalSupportPageChanged();
    void signalSupportGenerate();
    void signalSupportCanceled();
    void signalAddFloor();
    void signalDeleteFloor();
    void signalPlatformEmpty();
    void signalModelOutOfPlatform(QString id, OBJECTTYPE type, bool outside);

  public slots:
    void OnModelSelectedChanged(QString id, OBJECTTYPE type, bool selected);
    void OnModelVisibleChanged(QString id, OBJECTTYPE type, bool visible);
    void OnMatrixUpdate(QString id);
    void OnObjectDelete(QString id);
    void OnSupportObjectDelete(QString id);
    void OnSupportSelected(QString id);
    void OnAddObject(ModelObject* object);

  private slots:
    void OnModelOutOfBoundary(QString id, OBJECTTYPE type, bool outside);

  private:
    void ConnectModelObject(ModelObject* model);
    void SwapGumballToEnd();
    int SelectedModelCount() const;
    void ClearSelectionExcept(ModelObject* keep);
    void RestoreSelection(const QList<ModelObject*>& models);
    int Ask(const QString& title, const QString& subtitle, const QString& message,
            const QString& yesText, const QString& noText);

    View3DControl* view_;
    bool floorFileMode_ = true;
    SceneObjectList objects_;
    QList<SimpleObject*> plateShapes_;
    std::unique_ptr<SimpleObject> gumball_;
    std::unique_ptr<SimpleObject> arrow_;
    SceneAsker* asker_ = nullptr;
    bool initialized_ = false;
    float heightLimit_;
    bool gumballDragging_ = false;
    // Background, framebuffer and camera of the draw pass (SceneManagerDraw.cpp).
    std::shared_ptr<SceneDrawState> drawState_;
    SceneDrawState& DrawState();
};
