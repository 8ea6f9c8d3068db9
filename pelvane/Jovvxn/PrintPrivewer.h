#pragma once
// The print-job preview: one preview object (OBJECTTYPE 7) per model and per
// visible support or symbol of a model. While the preview is on the real
// objects are hidden and the previews shown; leaving it restores the
// visibility the objects had when it was entered. GUI thread only.
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>

class ModelObject;

class PrintPrivewer : public QObject {
    Q_OBJECT
  public:
    explicit PrintPrivewer(QObject* parent = nullptr);
    /// Deletes the preview objects.
    ~PrintPrivewer() override;

    /// Replaces the preview objects by new ones made from objects (the
    /// scene's visible models, previews and floor blocks); this previewer's
    /// own previews among them are left out.
    void CreatePreviewObjects(const QList<ModelObject*>& objects);
    /// Saves the visibility of objects and their supports, hides them and
    /// shows the previews; nothing while the preview is on.
    void EnterPreview(const QList<ModelObject*>& objects);
    /// Hides the previews and restores the saved visibility (also when the
    /// preview is off).
    void ExitPreview();
    bool IsPreviewing() const { return previewing_ != 0; }
    /// Deletes every preview object and returns; no event is handled meanwhile.
    void ClearPreviewObjects();

    void SaveVisibility(const QList<ModelObject*>& objects);
    /// Ids that no longer name an object are skipped.
    void RestoreVisibility();
    void HideModels(const QList<ModelObject*>& objects);
    void SetPreviewVisible(bool visible);

    /// The preview objects that still exist, in creation order.
    QList<ModelObject*> PreviewObjects() const;

  private:
    int previewing_ = 0;
    QMap<QString, bool> visibility_;
    // Guarded: a preview may go with the scene's registries before this
    // previewer deletes it.
    QList<QPointer<ModelObject>> previewObjects_;
};
