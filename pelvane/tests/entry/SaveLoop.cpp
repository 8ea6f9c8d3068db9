// A test-only entry of the program for the kill test. It starts as the
// program does (start-up objects, then the single-instance lock of the
// edition) and saves one kind of file over and over through the program's
// own save code, alternating between two versions, until it is killed or
// has made COUNT saves (0: no end).
//
//   pelvane_test_saveloop project  REFS COUNT TARGET MODEL
//   pelvane_test_saveloop profile  REFS COUNT
//   pelvane_test_saveloop settings REFS COUNT
//
// project: the scene of MODEL (imported as the program imports it) is saved
// as the project TARGET, version 1 with its models moved 10 mm along x.
// profile: the open-mode profile "Kill test" of the Profiles folder.
// settings: the printer scale X of printer type 5, in the settings store.
//
// Standard output, one line each, flushed: "locked" once the lock is held,
// "target PATH", then "saved N" once save N (version N % 2) is in place;
// after saves 0 and 1 the file is also copied to REFS/0 and REFS/1. Exit
// status 0 when done, 1 on bad arguments, 2 when the model cannot be read,
// 3 when a save (or taking the lock) fails, 4 when another instance holds
// the lock.
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

#include <cstdio>
#include <functional>
#include <memory>

#include "Common/JovConfigWrapper.h"
#include "Common/SingleInstanceGuard.h"
#include "Common/StartupObjects.h"
#include "Controller/Printer/OpenModeData.h"
#include "Controller/Scene/SceneManager.h"
#include "Controller/Scene/SceneSetting.h"
#include "Controller/View3DControl.h"
#include "Engine/Model/MeshUploader.h"
#include "IO/ExportModel.h"
#include "IO/ImportCompleteHandler.h"
#include "IO/ImportModel.h"
#include "JovFile/ImportOutputData.h"
#include "JovFile/JovFile.h"
#include "JovFile/ProjectScene.h"
#include "JovFile/ThreemfWriterMaker.h"
#include "Setting/SettingKeys.h"
#include "platform/Export.h"
#include "platform/HostVersion.h"
#include "platform/Paths.h"

JOV_API const JovHostVersionInfo* jov_host_version_info() {
    static const JovHostVersionInfo info = {
        "12.01.15.1", {12, 1, 15, 1}, "Quorvix Inc", "Pelvane Zerin", "12.01.15.1"};
    return &info;
}

namespace {

void Say(const QString& line) {
    std::fprintf(stdout, "%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

/// The scene of a model file, read and placed as the import does.
bool LoadScene(const QString& model, SceneManager& scene) {
    ImportOutputChoice choice = MakeImportOutput(model);
    std::unique_ptr<ImportOutputDataBase> output(choice.output);
    const int loaded = ReadImportOutput(model, choice);
    ImportCompleteHandler handler(&scene);
    return loaded == 0 && handler.OnImportComplete(output.get(), choice.format, model) ==
                              ImportCompleteHandler::DONE;
}

/// The project save of the 3D view: a writer maker over the scene and an
/// export task, waited for.
bool SaveProject(const ProjectScene& scene, const QString& path) {
    auto maker = std::make_shared<ThreemfWriterMaker>(scene);
    ExportModel task(maker);
    QEventLoop loop;
    bool saved = false;
    QObject::connect(&task, &ExportBase::signalExportComplete, &loop, [&] {
        saved = true;
        loop.quit();
    });
    QObject::connect(&task, &ExportBase::signalExportFailed, &loop, [&] { loop.quit(); });
    task.Export(path, true);
    loop.exec();
    return saved;
}

OpenModeParamAV120 ProfileVersion(int version) {
    OpenModeParamAV120 record;
    record.LayerHeight = version == 0 ? QStringLiteral("0.05") : QStringLiteral("0.1");
    record.curing.CT = version == 0 ? 900 : 1250;
    record.SX = version == 0 ? 0.0 : 0.25;
    record.SmoothMode = version;
    return record;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 3) return 1;
    const QString kind = args[0];
    const QDir refs(args[1]);
    bool ok = false;
    const int count = args[2].toInt(&ok);
    if (!ok || count < 0) return 1;
    if (kind == QLatin1String("project") ? args.size() != 5 : args.size() != 3) return 1;

    try {
        BuildStartupObjects();
    } catch (const char* message) {
        std::fprintf(stderr, "%s\n", message);
        return 3;
    }
    SingleInstanceGuard guard(
        SingleInstanceGuard::KeyOf(JovConfigWrapper::Instance().GetSupportedPrinterGroup()));
    switch (guard.Acquire()) {
        case SingleInstanceGuard::Result::OtherInstanceRuns:
            return 4;
        case SingleInstanceGuard::Result::Failed:
            return 3;
        case SingleInstanceGuard::Result::Acquired:
            break;
    }
    Say(QStringLiteral("locked"));

    NullMeshUploader uploader;
    MeshUploader::SetCurrent(&uploader);
    std::unique_ptr<SceneManager> scene;
    ProjectScene versions[2];
    QString target;
    std::function<bool(int)> save;
    if (kind == QLatin1String("project")) {
        target = QFileInfo(args[3]).absoluteFilePath();
        double platform[3];
        View3DControl::PlatformSizeOf(0, platform);
        SceneSetting::Instance()->SetPlatformSize(platform[0], platform[1], platform[2]);
        scene = std::make_unique<SceneManager>();
        scene->EnsureSceneInitialized();
        if (!LoadScene(args[4], *scene)) return 2;
        versions[0] = CollectProjectScene(scene.get());
        versions[1] = versions[0];
        for (ProjectModel& model : versions[1].models) {
            QMatrix4x4 shift;
            shift.translate(10, 0, 0);
            model.position += QVector3D(10, 0, 0);
            model.modelMatrix = shift * model.modelMatrix;
        }
        save = [&](int version) { return SaveProject(versions[version], target); };
    } else if (kind == QLatin1String("profile")) {
        const QString name = QStringLiteral("Kill test");
        target = OpenModeData::Instance().ProfilePath(name);
        save = [name](int version) {
            return OpenModeData::Instance().WriteProfileAV120(name, ProfileVersion(version));
        };
    } else if (kind == QLatin1String("settings")) {
        target = QString::fromStdString(
            (jov::platform::RegistryFolder() / "HKEY_CURRENT_USER.reg").string());
        save = [](int version) {
            return JovConfigWrapper::Instance().setSettingsRegistry(
                GetScalingX(5), version == 0 ? QStringLiteral("1") : QStringLiteral("1.0025"));
        };
    } else {
        return 1;
    }
    Say(QStringLiteral("target ") + target);

    int result = 0;
    for (int n = 0; count == 0 || n < count; ++n) {
        if (!save(n % 2)) {
            result = 3;
            break;
        }
        if (n < 2) {
            const QString copy = refs.filePath(QString::number(n));
            QFile::remove(copy);
            if (!QFile::copy(target, copy)) {
                result = 3;
                break;
            }
        }
        Say(QStringLiteral("saved %1").arg(n));
    }
    if (scene) scene->ResetScene();
    scene.reset();
    MeshUploader::SetCurrent(nullptr);
    return result;
}
