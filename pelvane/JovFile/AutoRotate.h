#pragma once
// Automatic orientation of one model: the orientation library proposes a
// rotation of the model's world triangles, which is applied to the model,
// which is then set down on the platform and recorded for undo as "Rotate".
// The proposal may be computed on any thread from a job taken in the GUI
// thread; the library holds one job at a time, so proposals wait for each
// other. Everything else is GUI thread only.
//
// A failure (library missing, an export missing, an exception) changes
// nothing and records nothing.
#include <QList>
#include <QMatrix4x4>
#include <QPointer>
#include <QThread>
#include <QVector3D>
#include <QVector>

#include <array>

#include "Controller/UndoRedo/SceneCommands.h"

class ModelObject;
class SupportObject;

/// What the library needs of one model, taken in the GUI thread and owned by
/// the job: the mesh's corners (shared with the mesh, never changed), the
/// model matrix, the middle of its world box and the printer's plate.
struct OrientationJob {
    QVector<QVector3D> vertices;
    QMatrix4x4 matrix;
    QVector3D centre;
    std::array<double, 3> plate{};
};

/// What the scene keeps of a model while it is oriented: its state before
/// and the supports it put aside, to come back when nothing turns.
struct OrientationStep {
    ModelMatrixState before;
    QList<QPointer<SupportObject>> shown;
};

class AutoRotate : public QThread {
    Q_OBJECT

  public:
    /// Rotate results.
    enum Result { ROTATED = 0, UNCHANGED = 1, FAILED = 2 };

    explicit AutoRotate(QObject* parent = nullptr) : QThread(parent) {}

    /// Orients model where it is, in the calling (GUI) thread, under the
    /// wait cursor; before is the snapshot taken before the operation and
    /// becomes the undo command's "before".
    Result Rotate(ModelObject* model, const ModelMatrixState& before);

    /// The job of the model as it is now; empty without a mesh.
    static OrientationJob PrepareJob(const ModelObject& model);
    /// The library's rotation for the job; false when it cannot be had. Any
    /// thread: a call waits for one that holds the library.
    static bool Propose(OrientationJob& job, QMatrix4x4& rotation);
    /// Turns the model by rotation about the middle of its box, sets it down
    /// and records it; UNCHANGED (nothing done) when it already stands so.
    Result Apply(ModelObject* model, const ModelMatrixState& before, const QMatrix4x4& rotation);

    /// The "Rotate" record the last ROTATED call pushed, owned by the undo
    /// stack; null before one.
    MatrixChangedCommand* Recorded() const { return recorded_; }

    /// The plate size handed to the library for a printer type, in mm.
    static std::array<double, 3> PlateSizeOf(int printerType);

  private:
    /// The library's proposal for the soup; false when it cannot be had.
    static bool RunLibrary(QVector<float>& soup, const std::array<double, 3>& plate,
                           QMatrix4x4& result);

    MatrixChangedCommand* recorded_ = nullptr;
};
