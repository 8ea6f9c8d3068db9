#pragma once
// Automatic orientation of one model: the orientation library proposes a
// rotation of the model's world triangles, which is applied to the model,
// which is then set down on the platform and recorded for undo as "Rotate".
// GUI thread only; the library holds one job at a time.
//
// A failure (library missing, an export missing, an exception) changes
// nothing and records nothing. The application's wait cursor is shown while
// it works and always restored.
#include <QMatrix4x4>
#include <QThread>

#include <array>

#include "Controller/UndoRedo/SceneCommands.h"

class ModelObject;

class AutoRotate : public QThread {
    Q_OBJECT

  public:
    /// Rotate results.
    enum Result { ROTATED = 0, UNCHANGED = 1, FAILED = 2 };

    explicit AutoRotate(QObject* parent = nullptr) : QThread(parent) {}

    /// Orients model; before is the snapshot taken before the operation and
    /// becomes the undo command's "before".
    Result Rotate(ModelObject* model, const ModelMatrixState& before);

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
