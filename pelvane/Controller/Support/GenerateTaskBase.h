#pragma once
// The worker thread of every support generation. A task hands its results
// to the GUI thread one signal at a time, or all of a kind in one batch
// signal where that is connected; the editing mode connects them with
// blocking queued connections, so a slot's answer (the ids of the objects
// it made) is there when the emit returns, and the task may free a mesh
// vector right after it was delivered. Objects and their meshes are made
// and attached in the GUI thread only: what the task does to a model's
// support data it does through RunInGuiThread. Stop may be called from any
// thread; the flag only goes from false to true. Once it is set, the
// GUI-thread work of the task does nothing, so that a scene torn down
// meanwhile is never touched; the task reads no scene data in its own
// thread (the model's corners are taken when it is made).
#include <QByteArray>
#include <QList>
#include <QString>
#include <QThread>
#include <QVector3D>
#include <QVector>

#include <atomic>
#include <functional>

#include "Controller/Support/SupportData.h"

class MeshData;
class ModelData;
class SupportReduceWrapper;
class SupportWrapper;

class GenerateTaskBase : public QThread {
    Q_OBJECT
  public:
    /// A thread without parent that calls the program's library bindings.
    GenerateTaskBase();
    /// The same over the given bindings (tests).
    GenerateTaskBase(SupportWrapper& library, SupportReduceWrapper& reducer);

    /// Asks the running task to end at its next check.
    void Stop();
    bool IsStopRequested() const { return stopRequested.load(); }
    QString GetModelId() const { return modelId; }

    /// The binary STL image the support library reads: 80 zero bytes, the
    /// facet count, then per facet a zero normal, its corners and a zero
    /// attribute. The corners (three per triangle) are reduced to half their
    /// triangles first; when the reduction hands nothing back (no library,
    /// no export) the full mesh is written.
    static QByteArray ModelImage(const QVector<QVector3D>& corners, SupportReduceWrapper& reducer);

    /// The body of the support library's progress callbacks: writes task's
    /// stop flag into *cancel and reports percent, truncated, unless it is
    /// 100. Nothing without a task.
    static void ReportLibraryProgress(GenerateTaskBase* task, float percent, char* cancel);
    /// The base Z scale of a generation: 1.2 for the printer types 1 and 2,
    /// else 0.6.
    static float BaseZScale(int printerType);

  signals:
    /// The mark of a support point is ready; the slot makes the symbol object
    /// and writes its id into objectId.
    void signalGenSymbolObjectTask(QString modelID, Support_VXS formatvxs, QVector3D normal,
                                   QString& objectId);
    /// A support element is ready; the slot makes the support object and
    /// writes its id into objectId.
    void signalGenSupportObjectTask(QString modelID, Support_VXS formatvxs, QString& objectId);
    /// The mesh (x, y, z of three corners per triangle) of the object
    /// supportID; the task keeps the vector and frees it after delivery.
    void signalGenSupportMeshTask(QString modelID, QString supportID, QVector<float>* vertices);
    /// The elements of a hand-over at once: for each record in order, the
    /// slot makes the support object as signalGenSupportObjectTask's does,
    /// then attaches meshes[k] (unless it is null) as
    /// signalGenSupportMeshTask's does, and appends the object's id (empty
    /// when none was made) to objectIds. Once connected, the task hands its
    /// elements over through it alone.
    void signalGenSupportObjectsTask(QString modelID, QList<Support_VXS> formatvxs,
                                     QList<QVector<float>*> meshes, QList<QString>& objectIds);
    /// Point marks at once, likewise: the symbol object of records[k]
    /// with normals[k] as signalGenSymbolObjectTask's slot makes it, then
    /// meshes[k]. Once connected, the task hands its marks over through it
    /// alone.
    void signalGenSymbolObjectsTask(QString modelID, QList<Support_VXS> formatvxs,
                                    QList<QVector3D> normals, QList<QVector<float>*> meshes,
                                    QList<QString>& objectIds);
    /// Progress in whole percents.
    void signalGenPercentageTask(float percentage);

  protected:
    void run() override {}

    SupportWrapper& Library() const { return *library_; }

    /// Takes the corners of the model's mesh (shared, not copied); GUI
    /// thread, when the task is made.
    void TakeModelCorners(const ModelData* model);
    /// The corners taken, three per triangle.
    const QVector<QVector3D>& ModelCorners() const { return modelCorners_; }
    SupportReduceWrapper& Reducer() const { return *reducer_; }

    /// Runs work in the thread of the model's support data (the GUI thread)
    /// and waits for it; directly when called there. Skipped once a stop is
    /// requested.
    void RunInGuiThread(const std::function<void()>& work) const;
    /// Hands every record over in order: the support object, then its mesh;
    /// base pieces (kinds 15, 16, 18) of one kind share the mesh record of
    /// the first of them, one reference each, without a further mesh signal.
    /// Every object made gets mappingId. meshes[k] belongs to records[k].
    /// With the batch signal connected, the records go kHandOverBatch a call
    /// and the first piece of a kind given a mesh is the one the others
    /// share; else one record after another. Ends before the next call once
    /// a stop is requested.
    void HandOverRecords(const QList<Support_VXS>& records, const QList<QVector<float>*>& meshes,
                         const QString& mappingId);
    /// Items per batch signal: one call keeps the GUI thread for some ms.
    static constexpr int kHandOverBatch = 512;
    /// Whether the batch signal of the elements (of the marks) has a slot.
    bool HandsOverElementsAtOnce() const;
    bool HandsOverMarksAtOnce() const;

    std::atomic<bool> stopRequested{false};
    QString modelId;

  private:
    QVector<QVector3D> modelCorners_;
    SupportWrapper* library_;
    SupportReduceWrapper* reducer_;
};
