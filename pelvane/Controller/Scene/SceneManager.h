#pragma once
// Owns the 3D scene: the draw-ordered object list, the models, floor
// templates and previews in the registries, the selection (kept in the
// objects' states) and the gumball that follows it, the scene queries, the
// boundary check and the size check of new imports; the editing operations
// with their undo records (SceneManagerEditing.cpp), the floors and the
// support-editing links (SceneManagerFloors.cpp). GUI thread only; drawing
// and the GL resources come with the 3D view.
#include <QList>
#include <QMap>
#include <QObject>
#include <QSize>
#include <QString>
#include <QVector3D>
#include <QVector>

#include <cstdint>
#include <memory>

#include "Controller/Model/SceneObjectList.h"
#include "Controller/Scene/PlateReach.h"
#include "Controller/SceneTypes.h"
#include "Controller/UndoRedo/SceneCommands.h"
#include "Engine/Model/BoundingBox.h"
#include "Engine/Model/ModelInfo.h"
#include "JovFile/ExportMesh.h"

class ArrowObject;
class AutoRotate;
class CameraHolder;
class FaceArrowHolder;
class FloorControl;
class GumballHolder;
class GumballObject;
class PlateShapes;
class PrintPrivewer;
struct PickResult;
struct ProjectSupportRecord;
class MeshData;
struct SceneDrawState;
class ModelObject;
class UserAsker;
class SimpleObject;
class SupportControl;
struct OrientationStep;
class SupportData;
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
    /// plate shapes, gumball, arrow, camera and lights;
    /// EnsureSceneInitialized rebuilds them. A support run still in flight
    /// is stopped first (as the scene's end does); it ends as cancelled.
    void ResetScene();

    /// Makes a model (or, for a ".floor" path or asFloor, a hidden floor
    /// template) from a triangle soup; returns its mesh.
    MeshData* AddMesh(const QVector<float>& triangles, const QString& path, QString& id,
                      bool asFloor, int place);
    void AddModelObject(MeshData* mesh, QString& id, int place);
    /// Between the two, AddMesh leaves the gumball, the boundary check and
    /// the selection's follow-ups out, and EndMeshBatch makes them once: a
    /// file of many models adds each without a pass over all the others.
    void BeginMeshBatch() { meshBatch_ = true; }
    void EndMeshBatch();
    void AddFloorBlock(MeshData* mesh, QString& id);

    QList<ModelObject*> GetSelectedObjects(bool modelsOnly) const;
    QList<QString> GetSelectedIds() const;
    void ClearSelection();
    void UpdateGumball();

    QList<ModelObject*> GetModelObjects(bool visibleOnly) const;
    QList<ModelObject*> GetVisibleObjects() const;
    bool IsInScene(const QString& id) const;
    /// A snapshot of every registered object (the visible ones only when
    /// asked), in registry order.
    QList<ModelInfo> GetModelMeshes(bool visibleOnly) const;
    /// A snapshot of each selected model and preview that is registered, in
    /// selection order.
    QList<ModelInfo> GetSelectedModelMeshes() const;
    /// World positions (three doubles a corner) of the model's mesh and its
    /// visible supports; empty when id is not in the scene.
    QVector<double> GetWorldVertices(const QString& id) const;
    /// The meshes GetWorldVertices places, sharing the scene's arrays, each
    /// with its matrix; WorldVerticesOf (ModelQueries.h) places them on any
    /// thread. Empty when id is not in the scene.
    ExportMeshes GetWorldMeshes(const QString& id) const;
    bool GetObjectsBounds(const QList<ModelObject*>& objects, QVector3D& minimum,
                          QVector3D& maximum) const;
    bool GetSelectionBounds(QVector3D& minimum, QVector3D& maximum) const;
    BoundingBox GetModelsBoundingBox() const;

    void CheckBoundary();
    /// The visible models flagged out of boundary, with how far they (and
    /// their supports) reach past the build volume, in the scene's order.
    QList<ModelPastPlate> ModelsPastPlate() const;
    void CheckImportedSize();
    void CheckPlatformEmpty();
    void UpdateChecks();
    void SetDrawEnabled(bool enabled) { objects_.SetDrawEnabled(enabled); }

    /// Absolute scale factors of the selected models; not recorded for undo.
    void ScaleSelection(const QVector3D& factors);

    // Editing. Move, Rotation and Scale are three-phase edits: PRESS
    // snapshots the selected models, MOVING changes them, RELEASE records one
    // undo command from the snapshots.
    /// Largest distance in mm a model may be moved beyond the plate's sides.
    static constexpr float kMoveMargin = 50.0f;
    void SaveModelStates(const QList<ModelObject*>& models);
    QMap<QString, ModelMatrixState> SavedStates() const { return savedStates_; }
    /// MOVING: a displacement in mm, clamped in x and y at the move boundary.
    void Move(double x, double y, double z, UiAction action);
    /// MOVING: angle increments in degrees about the axes.
    void Rotation(double x, double y, double z, UiAction action);
    /// MOVING: absolute scale factors (1 = the imported size).
    void Scale(double x, double y, double z, UiAction action);
    /// Puts the first selected model on the platform; not recorded.
    void LandToBase();
    void ResetRotation();
    void ResetScale();
    /// Turns m so that the face the arrow points along lies on the platform.
    void FaceToBase(ModelObject* m);
    void FaceSelectionToBase();
    /// The arrow is visible exactly when on, the gumball exactly when not.
    void SetArrowMode(bool on);
    /// The normal the face arrow was last pointed along; (0, 0, 0) before.
    QVector3D ArrowDirection() const;
    void PointArrowAlong(const QVector3D& position, const QVector3D& normal);
    /// Packs the footprints of the visible models and previews onto the
    /// middle of the plate; one undo record.
    void AutoPosition();
    /// Orients each selected model through the orientation library; each
    /// model's turn is one undo record.
    /// Orients the selected models one after another in this thread.
    void AutoRotate();
    /// The two GUI-thread halves of orienting one model (the library's
    /// proposal comes between them, on any thread): its state is taken and
    /// its supports put aside; then the rotation is applied (null: nothing
    /// turns, the model and its supports come back as they were), the model
    /// set where it fits and recorded.
    OrientationStep BeginOrientation(ModelObject* model);
    void EndOrientation(ModelObject* model, const OrientationStep& step,
                        const QMatrix4x4* rotation);
    void Copy();
    void Paste();
    QList<QString> ClipboardIds() const { return clipboardIds_; }
    /// A copy of the model of id sharing its mesh, listed, placed on a free
    /// spot; null when id is not a registered model.
    ModelObject* DuplicateModel(const QString& id, bool withSupports);
    void AddSupportObjects(SupportData* data);
    void Delete();
    /// Both refused while a support generation runs.
    void Undo();
    void Redo();
    void MoveSupports(const QString& modelId, const QVector3D& offset);
    void RotateSupports(const QString& modelId, const QVector3D& anglesDeg);

    // Mouse tools, in widget pixels (SceneManagerMouse.cpp). A press on a
    // model selects it alone and starts a drag on the platform; a press on
    // empty space deselects everything.
    void MousePress(int x, int y);
    void MouseDrag(int x, int y);
    /// True when the view must be repainted.
    bool MouseHover(int x, int y);
    void MouseRelease(int x, int y);
    /// The surface point under the mouse for the support modes.
    bool Pick(int x, int y, QVector3D& point, QVector3D& normal, QString& hitId);
    /// The box pass, then the triangle pass, into result.
    bool PickModel(float x, float y, PickResult* result) const;
    QString PickedId() const { return pickedId_; }

    // Floors.
    void AddFloor(int height);
    void SetFloorHeight(int n, int height);
    void MoveToFloor(int n);
    void RemoveFloor(int n);
    /// Height of floor n; 0 outside 1..count or without floors.
    int GetFloorHeight(int n) const;
    /// Top of floor n; 0 for n = 0 or without floors.
    int GetFloorsHeight(int n) const;
    void AssignFloors(const QList<ModelObject*>& models);
    FloorControl* GetFloorControl() const { return floorControl_; }

    // Support editing links.
    void ChangeSupportMode(int mode);
    /// Starts generating the selected model's supports; false when nothing
    /// started. The run ends with signalGenerateFinished; after an
    /// automatic run that left points without support the user is told how
    /// many first, and so is one whose supports took the model past the
    /// build volume, with the model's name and how far.
    bool GenerateSupports(int mode);
    /// The notice of unsupported points: nothing when there are none.
    void TellUnsupportedPoints(int unsupported, int found);
    /// The notice that the supports take the model past the build volume:
    /// nothing when the model with its supports lies inside it, or when the
    /// model alone already reaches past it.
    void TellSupportsPastPlate(const QString& modelId);
    void CancelSupportGenerate(int mode);
    void ClearSupports(int kind);
    void ChangeContactArea(int value);
    void SetSupportExportDone();

    // Model files (SceneManagerProject.cpp).
    /// The visible models and floor blocks, each with its visible supports,
    /// for one STL export: meshes that share the scene's arrays, made into
    /// facets by the saver, so that no array of the whole scene is made.
    ExportMeshes GetSceneVertices();
    /// The facet array of the model of id; empty when it is not in the scene.
    QVector<float> GetModelVertices(const QString& id) const;
    /// The supports of a legacy project after its models were added in file
    /// order; false when its support index cannot be read or holds a
    /// segment of no known kind (the segments before it are loaded). The
    /// manual supports are generated, one model after the other: the load
    /// goes on in the event loop until signalSupportsLoaded. One load at a
    /// time.
    bool LoadSupports(const QString& path);
    /// From a LoadSupports until its signalSupportsLoaded.
    bool IsLoadingSupports() const { return legacyLoad_ != nullptr; }
    /// The support records a project file stored for the model.
    void LoadSupportSymbols(const QList<ProjectSupportRecord>& records, const QString& modelId);
    SupportControl* GetSupportControl() const { return supportControl_; }

    // The print-job preview (SceneManagerDraw.cpp).
    /// New preview objects from the visible objects.
    void CreatePrintPreview();
    /// Shows the previews in place of the visible objects; with none visible
    /// the platform is announced empty.
    void EnterPrintPreview();
    void ExitPrintPreview();
    bool IsPreviewing() const;
    PrintPrivewer* GetPrintPrivewer() const { return printPrivewer_.get(); }
    /// The objects hidden while a support editing mode is on.
    QList<ModelObject*> SupportHiddenObjects() const { return supportHidden_; }

    float HeightLimit() const { return heightLimit_; }
    /// Moves the height-limit rectangle to heightMm; models above it are out
    /// of boundary.
    void SetHeightLimit(float heightMm);
    /// The asker of the size check (not owned); null for the installed one.
    void SetAsker(UserAsker* asker) { asker_ = asker; }

    // Drawing and the camera (SceneManagerDraw.cpp); each call with the
    // view's OpenGL context current.
    /// One frame into the view's framebuffer; with thumbnail also the
    /// thumbnail pass into the offscreen framebuffer.
    void Draw(bool thumbnail);
    /// The thumbnail pass alone, the same picture Draw(true) makes, for a
    /// job saved outside a frame: the view's framebuffer is left as it is.
    void DrawThumbnail();
    /// (Re)creates the thumbnail framebuffer for the view's shape.
    void ResizeFramebuffer();
    /// Saves the last thumbnail render as a square image; false without one.
    bool SaveThumbnail(const QString& path);
    /// Size of the last thumbnail render; empty before the first.
    QSize ThumbnailRenderSize() const;
    /// Supports the view's last frame left out, hidden by the models or
    /// outside the view (SupportCulling.h).
    int CulledSupports() const;
    /// The corners of supports below which a frame leaves none out.
    void SetSupportCullingMinCorners(std::int64_t corners);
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
    /// Null before the scene's initialisation and after its reset.
    GumballObject* Gumball() const;
    GumballHolder* GetGumballHolder() const { return gumball_.get(); }
    ArrowObject* Arrow() const;
    CameraHolder* GetCameraHolder() const { return camera_.get(); }
    PlateShapes* GetPlateShapes() const { return plateShapes_.get(); }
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
    /// A support generation has ended (see SupportControl).
    void signalGenerateFinished(QString modelId, bool generated);
    /// The load LoadSupports started has ended.
    void signalSupportsLoaded();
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
    void OnFloorVisibleChanged(QString id, OBJECTTYPE type, bool visible);
    // Relays of the support control.
    void OnSupportExportFile(QString fileName, QString modelID);
    void OnSupportObjectChanged(QString modelID);
    void OnSupportAskUserChange(bool& change);
    void OnSupportPageChanged();
    void OnSupportGenerate();
    void OnSupportCanceled();
    void OnModelStatusIsNormal();
    void OnSupportGeneratePercentage(int percent);

  private slots:
    void OnModelOutOfBoundary(QString id, OBJECTTYPE type, bool outside);
    /// Lists a new print-job preview object and connects it.
    void OnVxnObjectCreated(ModelObject* object);

  private:
    void ConnectModelObject(ModelObject* model);
    void ConnectPreviewObject(ModelObject* preview);
    void SwapGumballToEnd();
    int SelectedModelCount() const;
    void ClearSelectionExcept(ModelObject* keep);
    /// The box reaches over one of the plate's edges (the boundary check's
    /// tolerance allowed).
    bool ReachesOffPlatform(const BoundingBox& box) const;
    /// Moves the model the least way in x and y that puts its footprint on
    /// the plate, when it fits there without covering another model on its
    /// floor; false, and nothing moved, otherwise.
    bool ShiftOntoPlatform(ModelObject* model);
    /// Its footprint overlaps that of another visible model on its floor.
    bool OverlapsNeighbour(const ModelObject* model) const;
    /// Moves the model to a free spot as a new model is placed: its box
    /// centre to the placer's spot, its bottom onto the platform.
    void PlaceOnPlatform(ModelObject* model);
    void RestoreSelection(const QList<ModelObject*>& models);
    int Ask(const QString& title, const QString& subtitle, const QString& message,
            const QString& yesText, const QString& noText);
    /// Records the saved states as a command with text and empties them.
    void ReleaseStep(const QString& text);
    void AfterEdit();
    void ReleaseSupportHide();
    void OnSupportGenerateFinished(const QString& modelId, bool generated);
    /// Loads the next segments of the legacy load up to the next manual
    /// generation; ends the load after the last.
    void ContinueLoadingSupports();
    /// Hides the objects off the selection's floor for support editing,
    /// unless they are hidden already.
    void HideOtherFloors();
    /// One undo (back) or redo step on the stack of the support mode.
    void StepStack(bool back);
    /// True (and logged) while a support generation runs.
    bool RefusedDuringSupportRun(const char* what) const;
    /// One signalAddFloor or signalDeleteFloor per floor gained or lost since
    /// the last announcement, so that listeners that count them stay right
    /// through undo, redo and resets.
    void AnnounceFloorCount();
    /// Deletes the plate shapes, gumball, arrow and camera; the list must
    /// have dropped them.
    void ReleaseSceneObjects();

    View3DControl* view_;
    bool floorFileMode_ = true;
    bool meshBatch_ = false;
    bool batchSelectionChanged_ = false;
    /// While a project's supports are loaded: the objects they add give one
    /// information update at the end instead of one each.
    bool loadingSupports_ = false;
    bool informationDeferred_ = false;
    SceneObjectList objects_;
    // The plate shapes' objects, owned here; the list only refers to them.
    QList<ObjectBase*> plateObjects_;
    std::unique_ptr<PlateShapes> plateShapes_;
    std::unique_ptr<GumballHolder> gumball_;
    std::unique_ptr<FaceArrowHolder> arrow_;
    std::unique_ptr<CameraHolder> camera_;
    ::AutoRotate* autoRotate_ = nullptr;
    double zoom_ = 1.0;
    UserAsker* asker_ = nullptr;
    bool initialized_ = false;
    float heightLimit_;
    /// Set once the program gives a limit; until then it follows the build volume.
    bool heightLimitSet_ = false;
    bool gumballDragging_ = false;
    /// The press of the drag in progress met the plate plane.
    bool pressOnPlate_ = false;
    /// The drag in progress has moved the selection.
    bool moved_ = false;
    int announcedFloors_ = 0;
    /// The ring drag in progress has turned the selection.
    bool gumballTurned_ = false;
    QMap<QString, ModelMatrixState> savedStates_;
    QList<QString> clipboardIds_;
    QString pickedId_;
    QVector3D pressPoint_;
    QVector3D pressOffset_;
    QVector3D lastGumballAngles_;
    SupportControl* supportControl_;
    std::unique_ptr<PrintPrivewer> printPrivewer_;
    FloorControl* floorControl_ = nullptr;
    QList<ModelObject*> supportHidden_;
    std::unique_ptr<RemoveCommand> supportHide_;
    /// The mode of the generation GenerateSupports started; 0 without one.
    int generateMode_ = 0;
    struct LegacySupportLoad;
    std::shared_ptr<LegacySupportLoad> legacyLoad_;
    // Background, framebuffer and camera of the draw pass (SceneManagerDraw.cpp).
    std::shared_ptr<SceneDrawState> drawState_;
    SceneDrawState& DrawState();
    void DrawThumbnailPass(SceneDrawState& state);
    /// The next draw pass sets the lights up again.
    void ReleaseLights();
};
