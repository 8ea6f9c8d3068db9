#include "Controller/Support/SupportAutoTask.h"

#include <QCoreApplication>

#include <QDebug>

#include <algorithm>
#include <atomic>
#include <cmath>

#include "Common/PathHelper.h"
#include "Controller/Model/ModelObject.h"
#include "Controller/Model/SceneFunctions.h"
#include "Controller/Model/SymbolObject.h"
#include "Controller/Printer/PrinterModels.h"
#include "Controller/Scene/SceneSetting.h"
#include "Controller/Support/SupportBuilder.h"
#include "Controller/Support/SupportReduceWrapper.h"
#include "Controller/Support/SupportWrapper.h"
#include "Engine/Model/MeshData.h"
#include "Engine/Model/ModelData.h"
#include "Setting/PrinterSetting.h"

namespace {
std::atomic<SupportAutoTask*> currentAutoTask{nullptr};

// Edit mode and type code of the cylinder generator.
constexpr int kEditMode = 1;
constexpr int kTypeCode = 0;
constexpr unsigned char kEasyReleaseTab = 1;
constexpr float kMarkBaseZScale = 0.6f;
}  // namespace

SupportAutoTask::SupportAutoTask(const QString& id) : GenerateTaskBase() {
    modelId = id;
    Prepare();
}

SupportAutoTask::SupportAutoTask(const QString& id, SupportWrapper& library,
                                 SupportReduceWrapper& reducer)
    : GenerateTaskBase(library, reducer) {
    modelId = id;
    Prepare();
}

SupportAutoTask::~SupportAutoTask() {
    SupportAutoTask* self = this;
    currentAutoTask.compare_exchange_strong(self, nullptr);
}

SupportAutoTask* SupportAutoTask::Current() {
    return currentAutoTask.load();
}

void SupportAutoTask::Thresholds(int printerType, int densityLevel, int out[4]) {
    // By the model's threshold row, then the density.
    static const int kRows[3][3][4] = {
        // the Zerin 1.0 and 1.0A
        {{80000, 80000, 80000, 35000}, {50000, 50000, 50000, 20000}, {20000, 20000, 20000, 5000}},
        // the Zerin Ultrafine, Brisa100 vR and Arvo100 vR
        {{70000, 60000, 65000, 35000}, {40000, 30000, 30000, 25000}, {30000, 22000, 22000, 15000}},
        // every other model
        {{50000, 40000, 45000, 35000}, {40000, 30000, 30000, 25000}, {30000, 22000, 22000, 15000}},
    };
    const int row = PrinterModelOf(printerType).supportThresholdRow;
    const int column = densityLevel == 0 ? 0 : densityLevel == 1 ? 1 : 2;
    for (int i = 0; i < 4; ++i) out[i] = kRows[row][column][i];
}

void SupportAutoTask::CopyModelTransform() {
    ModelObject* model = modelData ? modelData->GetModel() : nullptr;
    if (!model) return;
    model->GetMatrix().copyDataTo(modelTransform);
    boxMinimum = model->GetModelBoundingBox().GetMin();
}

void SupportAutoTask::Prepare() {
    newBaseZScale = 0.6f;
    modelData = ObjectIdList::Find(ModelDataRegistry(), modelId);
    CopyModelTransform();
    AutoParameters = SupportSetting::Instance().GetAutoParameter();
    workFolder = SupportSetting::Instance().GetTempFolder();
    printerType = PrinterSetting::Instance().GetPrinterType();
    Thresholds(printerType, AutoParameters.densityLevel, thresholds);
    baseType = AutoParameters.baseMode == 1 ? 1 : 0;
    haveBrim = AutoParameters.baseMode == 2 ? 1 : 0;
    const QString folder = GetApplicationDirPath();
    slicerLibraryPath = PathCombine(folder, QStringLiteral("liblayerslicer.so"));
    meshLibraryPath = PathCombine(folder, QStringLiteral("libjovmesh.so"));
    ModelObject* model = modelData ? modelData->GetModel() : nullptr;
    if (AutoParameters.liftModel && model) {
        const float height = PrinterSetting::GetModelLiftHeight(printerType);
        if (height > boxMinimum.z()) {
            model->Translate(QVector3D(0.0f, 0.0f, height - boxMinimum.z()));
            CopyModelTransform();
        }
    }
    currentAutoTask.store(this);
}

void SupportAutoTask::ProgressCallback(float percent, char* cancel) {
    ReportLibraryProgress(currentAutoTask.load(), percent, cancel);
}

void SupportAutoTask::run() {
    foundPoints = 0;
    unsupportedPoints = 0;
    newBaseZScale = BaseZScale(printerType);
    const MeshData* mesh = modelData ? modelData->GetMesh() : nullptr;
    const QByteArray image =
        ModelImage(mesh && mesh->Vertices() ? *mesh->Vertices() : QVector<QVector3D>(), Reducer());

    SupportWrapper& library = Library();
    const SceneSetting* scene = SceneSetting::Instance();
    library.SP3_Create(kEditMode, kTypeCode, AutoParameters.innerSupport ? 1 : 0, newBaseZScale,
                       kEasyReleaseTab, baseType, haveBrim, float(scene->PlatformWidth()),
                       float(scene->PlatformDepth()), &SupportAutoTask::ProgressCallback);
    library.SP3_SetModelAndTrans(image.constData(), modelTransform);
    library.SP3_AddSupportPointAuto(AutoParameters.densityLevel,
                                    AutoParameters.contactDiameter * 0.5, thresholds, workFolder,
                                    slicerLibraryPath, meshLibraryPath, nullptr);
    if (stopRequested.load()) {
        library.SP3_Release();
        return;
    }
    const int found = std::max(0, library.SP3_GetSupportPointsCount());

    unsigned count = 0;
    library.SP3_GenSupportDataWOMesh(&count);
    QList<Support_VXS> records;
    for (unsigned j = 0; j < count; ++j) {
        if (stopRequested.load()) {
            library.SP3_Release();
            return;
        }
        Support_VXS record;
        double firstValue = 0.0;
        library.SP3_GetSupportDataWOMesh(int(j), &record.kind, &firstValue, &record.length,
                                         &record.topRadius, &record.bottomRadius, record.transform);
        records.append(record);
    }

    QList<QVector3D> positions;
    QList<QVector3D> directions;
    QList<double> radii;
    const int points = library.SP3_GetSupportPointsCount();
    // The build drops the points it cannot support: the user hears of them.
    foundPoints = found;
    unsupportedPoints = std::max(0, found - std::max(0, points));
    if (unsupportedPoints > 0)
        qWarning().noquote() << QStringLiteral(
                                    "SupportAutoTask: %1 of %2 points left without support")
                                    .arg(unsupportedPoints)
                                    .arg(found);
    for (int i = 0; i < points; ++i) {
        double position[3] = {};
        double direction[3] = {};
        double radius = 0.0;
        library.SP3_GetSupportPoint(i, position, direction, &radius);
        positions.append(QVector3D(float(position[0]), float(position[1]), float(position[2])));
        directions.append(QVector3D(float(direction[0]), float(direction[1]), float(direction[2])));
        radii.append(radius);
    }
    library.SP3_Release();

    const SupportBuilder builder;
    QList<QVector<float>*> meshes;
    for (const Support_VXS& record : records) {
        if (stopRequested.load()) {
            qDeleteAll(meshes);
            return;
        }
        meshes.append(builder.BuildRecordMesh(&record, kEditMode, kTypeCode, nullptr));
    }

    const QString generationId = CreateUuidString();
    HandOverRecords(records, meshes, generationId);
    qDeleteAll(meshes);

    for (int i = 0; i < positions.size(); ++i) {
        if (stopRequested.load()) return;
        Support_VXS record;
        builder.BuildPointSymbolRecord(&record, &positions[i], &directions[i], radii[i], nullptr);
        QString symbolId;
        emit signalGenSymbolObjectTask(modelId, record, directions[i], symbolId);
        QVector<float>* mark = builder.BuildMesh(kEditMode, 1, &record, nullptr, kMarkBaseZScale);
        emit signalGenSupportMeshTask(modelId, symbolId, mark);
        RunInGuiThread([&] {
            SupportData* data = ObjectIdList::Find(SupportDataRegistry(), modelId);
            SymbolObject* symbol = nullptr;
            if (data && !symbolId.isEmpty() && data->FindSymbolObject(symbolId, symbol))
                symbol->AddMappingId(generationId);
        });
        delete mark;
    }

    if (stopRequested.load()) return;
    SupportAutoTask* current = currentAutoTask.load();
    if (current) emit current->signalGenPercentageTask(100.0f);
}
