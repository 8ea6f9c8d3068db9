#include "JovFile/AutoRotate.h"

#include <QCursor>
#include <QDebug>
#include <QGuiApplication>

#include <exception>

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

// The model's triangles in world coordinates, three floats a corner.
QVector<float> WorldSoup(const ModelObject& model, const MeshData& mesh) {
    QVector<float> corners;
    const QVector<QVector3D>* vertices = mesh.Vertices();
    if (!vertices) return corners;
    corners.reserve(vertices->size() * 3);
    for (const QVector3D& v : *vertices) corners << v.x() << v.y() << v.z();
    QVector<float> world(corners.size());
    ModelObjectToolProvider::Instance().GetTool()->ToWorldCoordinate(
        model.GetMatrix(), corners.constData(), world.data(), corners.size());
    return world;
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

AutoRotate::Result AutoRotate::Rotate(ModelObject* model, const ModelMatrixState& before) {
    WaitCursor cursor;
    if (!model) return FAILED;
    ModelData* data = ObjectIdList::Find(ModelDataRegistry(), model->GetId());
    if (!data || !data->GetMesh()) return FAILED;

    const std::array<double, 3> plate = PlateSizeOf(PrinterSetting::Instance().GetPrinterType());
    QVector<float> soup = WorldSoup(*model, *data->GetMesh());
    const BoundingBox box = model->GetModelBoundingBox();
    const QVector3D centre = box.GetMin() + box.GetHalfSize();
    for (int i = 0; i + 2 < soup.size(); i += 3) {
        soup[i] -= centre.x();
        soup[i + 1] -= centre.y();
        soup[i + 2] -= centre.z();
    }

    QMatrix4x4 proposal;
    try {
        if (!RunLibrary(soup, plate, proposal)) return FAILED;
    } catch (const char* message) {
        qWarning().noquote() << "Automatic orientation failed:" << message;
        return FAILED;
    } catch (const std::exception& error) {
        qWarning().noquote() << "Automatic orientation failed:" << error.what();
        return FAILED;
    }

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
