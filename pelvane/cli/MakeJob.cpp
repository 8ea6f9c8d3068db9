// make-job MODEL --printer NAME [--layer-height H] [--threads N] [--dcf FILE]
//          [--resin R] [--quality Q] OUT
//
// Builds a print job from one model file through the program's own
// pipeline: the file is read as the import reads it, placed as the program
// places a new model on the printer's platform, and sliced, drawn and
// written by VexanFileWrapper. --dcf names the calibration file the job
// uses (the Arvo120 vR needs one); it is copied into the program's DCF
// folder. --resin takes the resin numbered R (its first material code, the
// layer height nearest H) in place of the printer's first resin, --quality
// the Q-th print quality of the resin at that height in place of the first.
// Exit status 0 on success, 1 on bad arguments or a calibration
// file that cannot be copied, 2 when the model cannot be read, 3 when the
// job fails (the error codes go to standard error).
#include <QDebug>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "Common/JovConfigWrapper.h"
#include "Common/JovResinSettingsWrapper.h"
#include "Common/PathHelper.h"
#include "Common/StartupObjects.h"
#include "Common/Translation.h"
#include "Controller/Scene/SceneManager.h"
#include "Controller/Scene/SceneSetting.h"
#include "Controller/View3DControl.h"
#include "Engine/Model/MeshUploader.h"
#include "IO/ImportCompleteHandler.h"
#include "IO/ImportModel.h"
#include "JovFile/ImportOutputData.h"
#include "JovFile/JovFile.h"
#include "Jovvxn/DefaultResinData.h"
#include "Jovvxn/VexanFileWrapper.h"
#include "Setting/ComponentVersions.h"
#include "Setting/PrinterSetting.h"
#include "platform/Export.h"
#include "platform/HostVersion.h"

JOV_API const JovHostVersionInfo* jov_host_version_info() {
    static const JovHostVersionInfo info = {
        "12.01.15.1", {12, 1, 15, 1}, "Quorvix Inc", "Pelvane Zerin", "12.01.15.1"};
    return &info;
}

namespace {

int Usage() {
    std::fprintf(
        stderr,
        "usage: make-job MODEL --printer NAME [--layer-height H] [--threads N] [--dcf FILE] "
        "[--resin R] [--quality Q] OUT\n");
    return 1;
}

// The printer type whose display name is name; -1 when none.
int PrinterTypeOf(const QString& name) {
    for (int type = 0; type <= 16; ++type) {
        if (JovConfigWrapper::Instance().toPrinterName(type) == name) return type;
    }
    return -1;
}

// The nearest of heights to h; -1 for none.
int NearestHeight(const QList<double>& heights, double h) {
    int best = -1;
    for (int i = 0; i < heights.size(); ++i) {
        if (best < 0 || std::fabs(heights[i] - h) < std::fabs(heights[best] - h)) best = i;
    }
    return best;
}

// The printer's default resin data, with the resin numbered resinNumber
// (when not -1) and the qualityIndex-th quality; false when the printer has
// no such resin or quality.
bool ChooseResin(int printerType, double layerHeight, int resinNumber, int qualityIndex,
                 ResinData& data) {
    data = DefaultResinData(printerType, layerHeight);
    if (resinNumber < 0 && qualityIndex == 0) return true;
    JovResinSettingsWrapper& library = JovResinSettingsWrapper::Instance();
    library.Set_printertype(printerType);
    if (resinNumber >= 0 && resinNumber != data.resin) {
        QList<int> resins, codes;
        library.GetResinMaterialTypes(resins);
        if (!resins.contains(resinNumber)) return false;
        library.GetResinTypes(resinNumber, codes);
        if (codes.isEmpty()) return false;
        QList<double> heights;
        library.GetLayerHeightsAll(resinNumber, codes.first(), heights);
        const int best = NearestHeight(heights, layerHeight);
        if (best < 0) return false;
        data.resin = resinNumber;
        data.resinIndex = int(resins.indexOf(resinNumber));
        data.materialCode = codes.first();
        data.materialCodeIndex = 0;
        data.layerHeight = heights[best];
        data.layerHeightIndex = best;
        data.qualityIndex = 0;
    }
    QList<int> qualities;
    library.GetPrintQuality(data.resin, data.materialCode, data.layerHeight, qualities);
    if (qualityIndex >= qualities.size()) return false;
    data.quality = qualities[qualityIndex];
    data.qualityIndex = qualityIndex;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString model, printer, out, dcf;
    double layerHeight = 0.05;
    int threads = 0, resinNumber = -1, qualityIndex = 0;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool hasValue = i + 1 < args.size();
        bool ok = true;
        if (a == QLatin1String("--printer") && hasValue) {
            printer = args[++i];
        } else if (a == QLatin1String("--layer-height") && hasValue) {
            layerHeight = args[++i].toDouble(&ok);
            if (!ok || layerHeight <= 0) return Usage();
        } else if (a == QLatin1String("--dcf") && hasValue) {
            dcf = args[++i];
        } else if (a == QLatin1String("--resin") && hasValue) {
            resinNumber = args[++i].toInt(&ok);
            if (!ok || resinNumber < 0) return Usage();
        } else if (a == QLatin1String("--quality") && hasValue) {
            qualityIndex = args[++i].toInt(&ok);
            if (!ok || qualityIndex < 0) return Usage();
        } else if (a == QLatin1String("--threads") && hasValue) {
            threads = args[++i].toInt(&ok);
            if (!ok || threads < 1) return Usage();
        } else if (a.startsWith(QLatin1String("--"))) {
            return Usage();
        } else if (model.isEmpty()) {
            model = a;
        } else if (out.isEmpty()) {
            out = a;
        } else {
            return Usage();
        }
    }
    if (model.isEmpty() || printer.isEmpty() || out.isEmpty()) return Usage();

    int printerType = -1;
    try {
        BuildStartupObjects();
        ComponentVersions::Instance().Initialize();
        // The job names its resin in English, as the program writes it with
        // its texts loaded; without them the name would be the resin's key.
        Translation::Instance()->LoadLanguageFile(
            PathCombine(GetApplicationDirPath(), Translation::LanguageFileName(0)));
        printerType = PrinterTypeOf(printer);
    } catch (const char* message) {
        std::fprintf(stderr, "%s\n", message);
        return 3;
    }
    if (printerType < 0) {
        std::fprintf(stderr, "make-job: unknown printer \"%s\"\n", qPrintable(printer));
        return 1;
    }

    NullMeshUploader uploader;
    MeshUploader::SetCurrent(&uploader);
    double platform[3];
    View3DControl::PlatformSizeOf(printerType, platform);
    SceneSetting::Instance()->SetPlatformSize(platform[0], platform[1], platform[2]);
    PrinterSetting::Instance().SetPrinterType(printerType);
    PrinterSetting::Instance().SetScale(1.0, 1.0);
    if (!dcf.isEmpty()) {
        const QString name = QFileInfo(dcf).fileName();
        const QString copy = PathCombine(GetDcfFolderPath(), name);
        QFile::remove(copy);
        if (!QFile::copy(dcf, copy)) {
            std::fprintf(stderr, "make-job: cannot use the calibration file %s\n", qPrintable(dcf));
            return 1;
        }
        PrinterSetting::Instance().SetDcfFileName(name);
    }
    auto scene = std::make_unique<SceneManager>();
    scene->EnsureSceneInitialized();

    QElapsedTimer clock;
    clock.start();
    ImportOutputChoice choice = MakeImportOutput(model);
    std::unique_ptr<ImportOutputDataBase> output(choice.output);
    int loaded = choice.errorCode;
    if (loaded == 0) {
        JovFile reader(choice.format);
        loaded = reader.LoadFile(model, output.get());
    }
    ImportCompleteHandler handler(scene.get());
    if (loaded != 0 || handler.OnImportComplete(output.get(), choice.format, model) !=
                           ImportCompleteHandler::DONE) {
        std::fprintf(stderr, "make-job: cannot read %s (code %d)\n", qPrintable(model),
                     loaded != 0 ? loaded : handler.GetErrorCode());
        return 2;
    }
    std::fprintf(stderr, "import: %lld ms\n", static_cast<long long>(clock.restart()));

    ResinData resin;
    if (!ChooseResin(printerType, layerHeight, resinNumber, qualityIndex, resin)) {
        std::fprintf(stderr, "make-job: the printer has no such resin or quality\n");
        return 1;
    }
    VexanFileWrapper wrapper(scene.get(), printerType, resin);
    if (threads > 0) wrapper.SetThreadCount(threads);
    QList<int> errors;
    QObject::connect(&wrapper, &VexanFileWrapper::signalErrorOccurred, &app,
                     [&errors](int code) { errors.append(code); });
    QEventLoop loop;
    bool aborted = true;
    VexanFilePhase lastPhase = VexanFilePhase::Non;
    wrapper.SetProgressCallback([&](VexanFilePhase phase, int) {
        if (phase != lastPhase) {
            QMetaObject::invokeMethod(
                &app,
                [phase, &clock] {
                    std::fprintf(stderr, "phase %d at %lld ms\n", int(phase),
                                 static_cast<long long>(clock.elapsed()));
                },
                Qt::QueuedConnection);
            lastPhase = phase;
        }
        return true;
    });
    wrapper.SetFinishedCallback([&](bool failed) {
        aborted = failed;
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    const QString target = QFileInfo(out).absoluteFilePath();
    if (wrapper.SaveVxnAsync(target)) loop.exec();
    QCoreApplication::processEvents();
    std::fprintf(stderr, "job: %lld ms\n", static_cast<long long>(clock.elapsed()));
    for (int code : errors) std::fprintf(stderr, "make-job: error 0x%04X\n", unsigned(code));
    scene->ResetScene();
    scene.reset();
    MeshUploader::SetCurrent(nullptr);
    if (aborted || !errors.isEmpty()) return 3;
    return 0;
}
