#include "JovFile/AutoRotate.h"

#include <QCursor>
#include <QDebug>
#include <QGuiApplication>

#include <exception>
#include <mutex>

#include "Common/ModelObjectTool.h"
#include "Common/WaitCursor.h"
#include "Controller/Model/ModelObject.h"
#include "Controller/Printer/PrinterModels.h"
#include "Controller/UndoRedo/UndoManager.h"
#include "Engine/Model/Behavior.h"
#include "Engine/Model/MeshData.h"
#include "Engine/Model/ModelData.h"
#include "Engine/Model/ObjectIdList.h"
#include "JovFile/AutoRotateWrapper.h"
#include "Setting/PrinterSetting.h"

namespace {

// The library ends its step search by step 18^3; more steps mean it never
// says so (an export that cannot be resolved answers false).
constexpr int kLastSearchStep = 18 * 18 * 18;

// The job's triangles in world coordinates about the middle of the model's
// box, three floats a corner.
QVector<float> WorldSoup(const OrientationJob& job) {
    QVector<float> corners;
    corners.reserve(job.vertices.size() * 3);
    for (const QVector3D& v : job.vertices) corners << v.x() << v.y() << v.z();
    QVector<float> world(corners.size());
    ModelObjectToolProvider::Instance().GetTool()->ToWorldCoordinate(
        job.matrix, corners.constData(), world.data(), corners.size());
    for (int i = 0; i + 2 < world.size(); i += 3) {
        world[i] -= job.centre.x();
        world[i + 1] -= job.centre.y();
        world[i + 2] -= job.centre.z();
    }
    return world;
}

// The library holds one job at a time.
std::mutex& LibraryLock() {
    static std::mutex lock;
    return lock;
}

}  // namespace

std::array<double, 3> AutoRotate::PlateSizeOf(int printerType) {
    const PrinterModel& model = PrinterModelOf(printerType);
    return {model.printableWidthMm, model.printableDepthMm, model.buildHeightMm};
}

bool AutoRotate::RunLibrary(QVector<float>& soup, const std::array<double, 3>& plate,
                            QMatrix4x4& result) {
    AutoRotateWrapper& library = AutoRotateWrapper::LoadLibrary();
    if (!library.HasOrientationExports()) {
        qWarning() << "Automatic orientation failed: the orientation library lacks an export.";
        return false;
    }
    const int candidates = library.Auto_Orientation(soup.constData(), soup.size(), plate.data());
    for (int i = 0; i < candidates; ++i) library.ConvexForNet(i);
    library.InitializeForNet();
    if (!library.IsPCA()) {
        const int generations = library.GATimes();
        for (int i = 0; i < generations; ++i) library.GAForNet(i);
        library.InitializeOfGAForNet();
    }
    library.MakeOrientationForNet();
    int step = 1;
    while (!library.OutSideTest(step) && step <= kLastSearchStep) ++step;
    const float* values = library.Orientation(0);
    const bool ok = values != nullptr && step <= kLastSearchStep;
    if (ok) {
        // 16 floats read row after row: the rotation's rows, then the
        // library's offset in the last row, which would make the matrix
        // projective; the model is set down afterwards, so only the rotation
        // is taken.
        result = QMatrix4x4(values);
        result.setRow(3, QVector4D(0, 0, 0, 1));
    }
    library.Free();
    if (!ok) qWarning() << "Automatic orientation failed: the library gave no orientation.";
    return ok;
}

OrientationJob AutoRotate::PrepareJob(const ModelObject& model) {
    OrientationJob job;
    job.plate = PlateSizeOf(PrinterSetting::Instance().GetPrinterType());
    const ModelData* data = ObjectIdList::Find(ModelDataRegistry(), model.GetId());
    const MeshData* mesh = data ? data->GetMesh() : nullptr;
    if (!mesh || !mesh->Vertices()) return job;
    job.vertices = *mesh->Vertices();
    job.matrix = model.GetMatrix();
    const BoundingBox box = model.GetModelBoundingBox();
    job.centre = box.GetMin() + box.GetHalfSize();
    return job;
}

bool AutoRotate::Propose(OrientationJob& job, QMatrix4x4& rotation) {
    if (job.vertices.isEmpty()) return false;
    QVector<float> soup = WorldSoup(job);
    const std::lock_guard<std::mutex> hold(LibraryLock());
    try {
        return RunLibrary(soup, job.plate, rotation);
    } catch (const char* message) {
        qWarning().noquote() << "Automatic orientation failed:" << message;
    } catch (const std::exception& error) {
        qWarning().noquote() << "Automatic orientation failed:" << error.what();
    } catch (...) {
        qWarning().noquote() << "Automatic orientation failed.";
    }
    return false;
}

AutoRotate::Result AutoRotate::Rotate(ModelObject* model, const ModelMatrixState& before) {
    WaitCursor cursor;
    if (!model) return FAILED;
    OrientationJob job = PrepareJob(*model);
    QMatrix4x4 proposal;
    if (!Propose(job, proposal)) return FAILED;
    return Apply(model, before, proposal);
}

AutoRotate::Result AutoRotate::Apply(ModelObject* model, const ModelMatrixState& before,
                                     const QMatrix4x4& proposal) {
    if (!model) return FAILED;
    if (model->GetRotateScaleMatrix() == proposal) return UNCHANGED;
    // The behavior turns the model about its import centre, which the
    // middle of the turned box need not keep: the box is set back over the
    // spot where it stood.
    const QVector3D stood = model->GetModelBoundingBox().GetCenter();
    model->GetBehavior()->ApplyRotation(proposal);
    model->UpdateTotalBoundingBox();
    const QVector3D turned = model->GetModelBoundingBox().GetCenter();
    model->Translate(QVector3D(stood.x() - turned.x(), stood.y() - turned.y(), 0.0f));
    model->LandToBase();
    auto* command = new MatrixChangedCommand(model, before);
    command->setText(QStringLiteral("Rotate"));
    UndoManager::Instance()->AddCommand(command, false);
    recorded_ = command;
    return ROTATED;
}
