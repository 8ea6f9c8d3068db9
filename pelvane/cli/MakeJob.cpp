// make-job MODEL... --printer NAME [--layer-height H] [--dcf FILE] [--threads N]
//          [--resin R] [--quality Q] OUT
//
// Builds a print job from model files through the program's own pipeline:
// each file is read as the import reads it and placed as the program places
// a new model on the printer's platform, several models are arranged side
// by side as the program's arrange does, and the job is sliced, drawn and
// written by VexanFileWrapper in a temporary folder of its own. --resin takes
// the resin numbered R (its first material code, the layer height nearest H)
// in place of the printer's first resin, --quality the Q-th print quality of
// the resin at that height in place of the first. Exit status
// 0 on success, 1 on bad arguments (also a layer height the printer's resin
// table does not offer, a missing or invalid calibration file, a printer the
// formatting library makes no job for), 2 when a
// model cannot be read, 3 when the job fails (the error codes go to standard
// error), 4 when the models do not fit the printer's build volume.
#include <QDebug>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "Common/Formatting.h"
#include "Common/JovConfigWrapper.h"
#include "Common/JovResinSettingsWrapper.h"
#include "Common/PathHelper.h"
#include "Common/StartupObjects.h"
#include "Common/Translation.h"
#include "Controller/Model/ModelObject.h"
#include "Controller/Printer/PrinterModels.h"
#include "Controller/Scene/SceneManager.h"
#include "Controller/Scene/SceneSetting.h"
#include "Controller/View3DControl.h"
#include "Engine/Model/MeshUploader.h"
#include "IO/ImportCompleteHandler.h"
#include "IO/ImportModel.h"
#include "JovFile/ImportOutputData.h"
#include "JovFile/JovFile.h"
#include "Jovvxn/DcfFile.h"
#include "Jovvxn/DefaultResinData.h"
#include "Jovvxn/JovFileWrapper.h"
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

constexpr const char* kUsage =
    "usage: make-job MODEL... --printer NAME [--layer-height H] [--dcf FILE] [--threads N]\n"
    "                [--resin R] [--quality Q] OUT\n"
    "       make-job --help\n";

// Holds the process's job container while a job is opened, as a build does.
class ContainerHold {
  public:
    ContainerHold() : container_(JovFileWrapper::Instance()) { container_.LockContainer(); }
    ~ContainerHold() { container_.UnlockContainer(); }
    ContainerHold(const ContainerHold&) = delete;
    ContainerHold& operator=(const ContainerHold&) = delete;

  private:
    const JovFileWrapper& container_;
};

int Usage() {
    std::fputs(kUsage, stderr);
    return 1;
}

// The printers whose display names the tool takes, by type.
QList<QPair<int, QString>> PrinterNames() {
    QList<QPair<int, QString>> names;
    for (int type = 0; type <= 16; ++type) {
        const QString name = JovConfigWrapper::Instance().toPrinterName(type);
        if (!name.isEmpty()) names.append({type, name});
    }
    return names;
}

// Whether the formatting library makes print jobs for the printer: it opens
// a job of one layer for its name, which is closed again at once. Asked
// before any build (it selects the printer in the resin settings library).
bool FormattingBuilds(const QString& name) {
    try {
        const Formatting& library = Formatting::Instance();
        const ContainerHold hold;
        const QByteArray model = name.toUtf8();
        const int opened = library.API_Initial(model.constData(), 1, 0, false, 0, 0, 0);
        library.API_Close();
        return opened == 0;
    } catch (const char* message) {
        std::fprintf(stderr, "%s\n", message);
        return false;
    }
}

int Help() {
    std::fputs(kUsage, stdout);
    std::fputs(
        "\nBuilds a print job from one or more model files through the program's pipeline;\n"
        "several models are arranged side by side on the platform.\n\n"
        "  --printer NAME       the printer, by the name the program shows\n"
        "  --layer-height H     a layer height in mm that the printer's resin table offers\n"
        "                       (default: the offered one nearest 0.05)\n"
        "  --dcf FILE           the calibration file, needed for the Arvo120 vR\n"
        "  --threads N          layer threads (default: the machine's)\n"
        "  --resin R            the resin numbered R in place of the printer's first\n"
        "  --quality Q          the Q-th print quality of the resin (default: 0)\n\n"
        "Printers:\n",
        stdout);
    QStringList unbuilt;
    for (const auto& [type, name] : PrinterNames()) {
        if (FormattingBuilds(name))
            std::fprintf(stdout, "  \"%s\"\n", qPrintable(name));
        else
            unbuilt << name;
    }
    if (!unbuilt.isEmpty()) {
        std::fputs("\nKnown to the program, but the formatting library makes no print job for:\n",
                   stdout);
        for (const QString& name : unbuilt) std::fprintf(stdout, "  \"%s\"\n", qPrintable(name));
    }
    return 0;
}

QString HeightList(const QList<double>& heights) {
    QStringList texts;
    for (double h : heights) texts << QLocale::c().toString(h, 'g', 6);
    return texts.join(QStringLiteral(", "));
}

// The printer type whose display name is name; -1 when none.
int PrinterTypeOf(const QString& name) {
    for (const auto& [type, shown] : PrinterNames())
        if (shown == name) return type;
    return -1;
}

QString SizeText(double x, double y, double z) {
    return QStringLiteral("%1 x %2 x %3 mm")
        .arg(QLocale::c().toString(x, 'f', 1), QLocale::c().toString(y, 'f', 1),
             QLocale::c().toString(z, 'f', 1));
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

// The command line, as parsed.
struct Options {
    QStringList files;  ///< the models, then the job file
    QString printer, dcfPath, heightText;
    int threads = 0, resinNumber = -1, qualityIndex = 0;
    bool help = false;
};

// A stage's result when the run goes on; any other value is the exit status.
constexpr int kContinue = -1;

// False for arguments the tool does not take.
bool ParseArguments(const QStringList& args, Options& o) {
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool hasValue = i + 1 < args.size();
        bool ok = true;
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            o.help = true;
        } else if (a == QLatin1String("--printer") && hasValue) {
            o.printer = args[++i];
        } else if (a == QLatin1String("--layer-height") && hasValue) {
            o.heightText = args[++i];
        } else if (a == QLatin1String("--dcf") && hasValue) {
            o.dcfPath = args[++i];
        } else if (a == QLatin1String("--resin") && hasValue) {
            o.resinNumber = args[++i].toInt(&ok);
            if (!ok || o.resinNumber < 0) return false;
        } else if (a == QLatin1String("--quality") && hasValue) {
            o.qualityIndex = args[++i].toInt(&ok);
            if (!ok || o.qualityIndex < 0) return false;
        } else if (a == QLatin1String("--threads") && hasValue) {
            o.threads = args[++i].toInt(&ok);
            if (!ok || o.threads < 1) return false;
        } else if (a.startsWith(QLatin1String("--"))) {
            return false;
        } else {
            o.files.append(a);
        }
    }
    return o.help || (o.files.size() >= 2 && !o.printer.isEmpty());
}

// Loads the libraries and the English texts; answers --help; finds the
// printer, which the formatting library must make jobs for.
int StartUp(const Options& o, int& printerType) {
    try {
        BuildStartupObjects();
        ComponentVersions::Instance().Initialize();
        // The job names its resin in English, as the program writes it with
        // its texts loaded; without them the name would be the resin's key.
        Translation::Instance()->LoadLanguageFile(
            PathCombine(GetApplicationDirPath(), Translation::LanguageFileName(0)));
        if (o.help) return Help();
        printerType = PrinterTypeOf(o.printer);
    } catch (const char* message) {
        std::fprintf(stderr, "%s\n", message);
        return 3;
    }
    if (printerType < 0) {
        std::fprintf(stderr, "make-job: unknown printer \"%s\" (make-job --help lists them)\n",
                     qPrintable(o.printer));
        return 1;
    }
    if (!FormattingBuilds(o.printer)) {
        std::fprintf(stderr,
                     "make-job: the formatting library makes no print job for the %s "
                     "(make-job --help lists the printers it makes jobs for)\n",
                     qPrintable(o.printer));
        return 1;
    }
    return kContinue;
}

// The layer height asked for (default 0.05); only one the printer's resin
// table offers.
int ChooseLayerHeight(const Options& o, int printerType, double& layerHeight) {
    const QList<double> offered = OfferedLayerHeights(printerType);
    layerHeight = 0.05;
    if (!o.heightText.isEmpty()) {
        bool ok = false;
        layerHeight = QLocale::c().toDouble(o.heightText, &ok);
        const bool listed = ok && std::any_of(offered.cbegin(), offered.cend(), [&](double h) {
                                return std::fabs(h - layerHeight) < 1e-9;
                            });
        if (!listed) {
            std::fprintf(stderr, "make-job: the %s offers no layer height %s; it offers: %s\n",
                         qPrintable(o.printer), qPrintable(o.heightText),
                         offered.isEmpty() ? "none" : qPrintable(HeightList(offered)));
            return 1;
        }
    }
    return kContinue;
}

// The Arvo120 vR prints only with a calibration file, checked as the
// program checks one it imports; dcfPath becomes absolute.
int CheckCalibration(Options& o, int printerType) {
    const bool calibrated = PrinterModelOf(printerType).family == PrinterFamily::Av120;
    if (calibrated && o.dcfPath.isEmpty()) {
        std::fprintf(stderr, "make-job: the %s needs a calibration file: give it with --dcf FILE\n",
                     qPrintable(o.printer));
        return 1;
    }
    if (!calibrated && !o.dcfPath.isEmpty()) {
        std::fprintf(stderr, "make-job: --dcf is for the Arvo120 vR only\n");
        return 1;
    }
    if (!o.dcfPath.isEmpty()) {
        o.dcfPath = QFileInfo(o.dcfPath).absoluteFilePath();
        DcfFile check;
        if (!check.Read(o.dcfPath)) {
            std::fprintf(stderr, "make-job: %s is not a valid calibration file\n",
                         qPrintable(o.dcfPath));
            return 1;
        }
    }
    return kContinue;
}

// Reads each model as the import does; none may exceed the build volume
// (platform, in mm).
int ImportModels(SceneManager& scene, const QStringList& files, const QString& printer,
                 const double platform[3]) {
    for (const QString& model : files) {
        ImportOutputChoice choice = MakeImportOutput(model);
        std::unique_ptr<ImportOutputDataBase> output(choice.output);
        const int loaded = ReadImportOutput(model, choice);
        ImportCompleteHandler handler(&scene);
        if (loaded != 0 || handler.OnImportComplete(output.get(), choice.format, model) !=
                               ImportCompleteHandler::DONE) {
            std::fprintf(stderr, "make-job: cannot read %s (code %d)\n", qPrintable(model),
                         loaded != 0 ? loaded : handler.GetErrorCode());
            return 2;
        }
        // Larger than the build volume: the program asks to scale it down;
        // the tool does not do it behind the user's back.
        const QList<QString> ids = handler.GetModelIds();
        for (const ModelObject* object : scene.GetModelObjects(false)) {
            if (!ids.contains(object->GetId())) continue;
            const BoundingBox box = object->GetBoundingBox();
            if (box.IsEmpty()) continue;
            if (box.SizeX() > platform[0] + 1e-3 || box.SizeY() > platform[1] + 1e-3 ||
                box.SizeZ() > platform[2] + 1e-3) {
                std::fprintf(
                    stderr, "make-job: %s is %s, larger than the %s's build volume of %s\n",
                    qPrintable(model), qPrintable(SizeText(box.SizeX(), box.SizeY(), box.SizeZ())),
                    qPrintable(printer),
                    qPrintable(SizeText(platform[0], platform[1], platform[2])));
                return 4;
            }
        }
    }
    return kContinue;
}

// Arranges several models side by side; all must then lie on the platform.
int ArrangeModels(SceneManager& scene, int modelCount, const QString& printer,
                  const double platform[3]) {
    if (modelCount > 1) scene.AutoPosition();
    scene.CheckBoundary();
    for (const ModelObject* object : scene.GetVisibleObjects()) {
        if (object->GetType() != OBJECTTYPE::FLOOR && object->IsOutOfBoundary()) {
            std::fprintf(stderr, "make-job: the models do not fit side by side on the %s's %s\n",
                         qPrintable(printer),
                         qPrintable(SizeText(platform[0], platform[1], platform[2])));
            return 4;
        }
    }
    return kContinue;
}

// Slices, draws and writes the job to out, waiting in an event loop for the
// build's end; then frees the scene's models.
int BuildJob(QGuiApplication& app, std::unique_ptr<SceneManager>& scene, const Options& o,
             int printerType, double layerHeight, const QString& out, QElapsedTimer& clock) {
    ResinData resin;
    if (!ChooseResin(printerType, layerHeight, o.resinNumber, o.qualityIndex, resin)) {
        std::fprintf(stderr, "make-job: the printer has no such resin or quality\n");
        return 1;
    }
    VexanFileWrapper wrapper(scene.get(), printerType, resin);
    if (o.threads > 0) wrapper.SetThreadCount(o.threads);
    if (!o.dcfPath.isEmpty()) wrapper.SetDcfPath(o.dcfPath);
    QList<int> errors;
    QObject::connect(&wrapper, &VexanFileWrapper::signalErrorOccurred, &app,
                     [&errors](int code) { errors.append(code); });
    QEventLoop loop;
    bool aborted = true;
    // Progress is reported from the build's worker as well as from here.
    std::atomic<VexanFilePhase> lastPhase{VexanFilePhase::Non};
    wrapper.SetProgressCallback([&](VexanFilePhase phase, int) {
        if (lastPhase.exchange(phase) != phase) {
            QMetaObject::invokeMethod(
                &app,
                [phase, &clock] {
                    std::fprintf(stderr, "phase %d at %lld ms\n", int(phase),
                                 static_cast<long long>(clock.elapsed()));
                },
                Qt::QueuedConnection);
        }
        return true;
    });
    // The end comes queued after the build's errors and phases, which the
    // loop has then shown.
    QObject::connect(
        &wrapper, &VexanFileWrapper::signalFinished, &loop,
        [&](bool failed) {
            aborted = failed;
            loop.quit();
        },
        Qt::QueuedConnection);
    const QString target = QFileInfo(out).absoluteFilePath();
    if (wrapper.SaveVxnAsync(target)) loop.exec();
    std::fprintf(stderr, "job: %lld ms\n", static_cast<long long>(clock.elapsed()));
    for (int code : errors) std::fprintf(stderr, "make-job: error 0x%04X\n", unsigned(code));
    scene->ResetScene();
    scene.reset();
    MeshUploader::SetCurrent(nullptr);
    if (aborted || !errors.isEmpty()) return 3;
    return 0;
}

// The stages in order, each of which may end the run with its status.
int Run(QGuiApplication& app, Options o) {
    int printerType = -1;
    if (const int status = StartUp(o, printerType); status != kContinue) return status;
    const QString out = o.files.takeLast();
    double layerHeight = 0.05;
    if (const int status = ChooseLayerHeight(o, printerType, layerHeight); status != kContinue)
        return status;
    if (const int status = CheckCalibration(o, printerType); status != kContinue) return status;

    NullMeshUploader uploader;
    MeshUploader::SetCurrent(&uploader);
    double platform[3];
    View3DControl::PlatformSizeOf(printerType, platform);
    SceneSetting::Instance()->SetPlatformSize(platform[0], platform[1], platform[2]);
    PrinterSetting::Instance().SetPrinterType(printerType);
    PrinterSetting::Instance().SetScale(1.0, 1.0);
    auto scene = std::make_unique<SceneManager>();
    // Every way out frees the scene's models, as the end of a job does.
    struct SceneRelease {
        std::unique_ptr<SceneManager>& scene;
        ~SceneRelease() {
            if (scene) scene->ResetScene();
            scene.reset();
            MeshUploader::SetCurrent(nullptr);
        }
    } release{scene};
    scene->EnsureSceneInitialized();

    QElapsedTimer clock;
    clock.start();
    if (const int status = ImportModels(*scene, o.files, o.printer, platform); status != kContinue)
        return status;
    if (const int status = ArrangeModels(*scene, int(o.files.size()), o.printer, platform);
        status != kContinue)
        return status;
    std::fprintf(stderr, "import: %lld ms\n", static_cast<long long>(clock.restart()));
    return BuildJob(app, scene, o, printerType, layerHeight, out, clock);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    Options options;
    if (!ParseArguments(app.arguments().mid(1), options)) return Usage();
    return Run(app, std::move(options));
}
