/*
 * Measures how long a sphere takes to become a resin print job, and what memory it needs.
 * PrepareJob slices and parses the mesh and sets up the drawing; PhasesAlone, LayersConcurrently
 * and EncodersSideBySide then take its layers through draw, scan and encode in their own ways.
 * WholeJob runs the program's pipeline on a scene instead, and PrusaSlicerSla runs an external
 * slicer on the same mesh. Their figures become benchmark counters through the SetCounters
 * overloads. The measures share the settings singletons, a cached sphere and the encode time
 * stored per printer type, so PhasesAlone must come before a job that is to show its goal.
 */
#include "PrintJobBenchSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>

#include <benchmark/benchmark.h>

#include "ProcessFigures.h"

#include <malloc.h>
#include <sys/resource.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <time.h>

#include "Common/PathHelper.h"
#include "Controller/Model/ModelObject.h"
#include "Controller/Scene/SceneManager.h"
#include "Controller/Scene/SceneSetting.h"
#include "Controller/View3DControl.h"
#include "Engine/Model/MeshUploader.h"
#include "GenerateLayerBase.h"
#include "JbigReference.h"
#include "Jovvxn/DefaultResinData.h"
#include "Jovvxn/LayerImageController.h"
#include "Jovvxn/PolygonsToPixelConvertor.h"
#include "Jovvxn/SVGFile.h"
#include "Jovvxn/SvgFileParser.h"
#include "Jovvxn/VexanFileRules.h"
#include "Jovvxn/VexanFileWrapper.h"
#include "ModelNames.h"
#include "PrinterFileInfo.h"
#include "Setting/ComponentVersions.h"
#include "Setting/PrinterSetting.h"
#include "jovcompressor/JovCompressor.h"
#include "platform/Export.h"
#include "platform/HostVersion.h"
#include "testing/MeshFixtures.h"
#include "testing/TempFolder.h"

// The struct is static, so the returned pointer stays valid after the call.
JOV_API const JovHostVersionInfo* jov_host_version_info() {
    static const JovHostVersionInfo info = {
        "12.01.15.1", {12, 1, 15, 1}, "Quorvix Inc", "Pelvane Zerin", "12.01.15.1"};
    return &info;
}

using jov::bench::ProcessCpuSeconds;
using jov::bench::ResetPeakMemory;
using jov::bench::StatusMiB;

namespace printjobbench {

// The number after the name is the type that the benchmarks pass as their first argument and that
// PrinterOfType matches; the platform's width and depth follow.
const Printer kArvo120{"Arvo120vR", 5, 115.2, 64.8};
const Printer kZerin10A{"Zerin10A", 1, 128, 128};
const Printer kArvo150{"Arvo150vR", 2, 150, 150};

// A type other than 5 and 2 gives kZerin10A, so an unknown number is not reported as an error.
const Printer& PrinterOfType(long type) {
    if (type == kArvo120.type) return kArvo120;
    if (type == kArvo150.type) return kArvo150;
    return kZerin10A;
}

namespace {

// JOV_BENCH_SPHERE_TRIANGLES sets another size (the 4 M-triangle job).
std::size_t SphereTriangles() {
    const char* set = std::getenv("JOV_BENCH_SPHERE_TRIANGLES");
    // Unset, non-numeric, zero and negative values all end at the default of 1,000,000; the text
    // 4000000 gives 4,000,000 triangles.
    const long long n = set ? std::atoll(set) : 0;
    return n > 0 ? std::size_t(n) : 1000000;
}

const QVector<float>& SphereSoup() {
    // The sphere is built on the first call and shared by all later ones, so the environment
    // variable is read once and a later change has no effect. Callers fetch it before they start
    // their clocks, which keeps its making out of the figures.
    static const QVector<float> soup = [] {
        jov::testing::Soup sphere = jov::testing::SphereWithTriangles(kRadius, SphereTriangles());
        return QVector<float>(sphere.corners.begin(), sphere.corners.end());
    }();
    return soup;
}

// A calibration file of scale 1, as the Arvo120 vR needs one.
QByteArray UnitDcf() {
    QByteArray bytes("DCF1");
    bytes += "a\nb\nc\n12:34:56\ne\n";
    const unsigned values[6] = {10000, 10000, 10000, 0, 0, 0};
    // Each value is stored as two bytes, high byte first: 10000 is 0x2710 and becomes 0x27, 0x10.
    // The six values take 12 bytes.
    for (unsigned v : values) bytes += char(v >> 8), bytes += char(v & 0xff);
    bytes += "f\n";
    bytes += "***EOF***";
    return bytes;
}

// Changes process-wide settings that stay until the next call, so each measure calls this before
// it asks for resin data, image sizes or a slice. Two measures for different printers must not run
// at the same time.
void SelectPrinter(const Printer& p) {
    double platform[3];
    View3DControl::PlatformSizeOf(p.type, platform);
    SceneSetting::Instance()->SetPlatformSize(platform[0], platform[1], platform[2]);
    PrinterSetting::Instance().SetPrinterType(p.type);
    PrinterSetting::Instance().SetScale(1.0, 1.0);
    if (p.type == 5) {
        QFile dcf(PathCombine(GetDcfFolderPath(), QStringLiteral("bench.dcf")));
        if (dcf.open(QIODevice::WriteOnly)) dcf.write(UnitDcf());
        PrinterSetting::Instance().SetDcfFileName(QStringLiteral("bench.dcf"));
    }
}

// The formatting library's model name of a printer type.
std::string ModelName(const Printer& p) {
    if (p.type == kArvo120.type) return std::string(JovFormatting::kArvo120vR);
    if (p.type == kArvo150.type) return std::string(JovFormatting::kArvo150vR);
    return std::string(JovFormatting::kZerin10A);
}

// The sphere standing in the middle of the platform.
QVector<double> PlacedCorners(const Printer& p) {
    const QVector<float>& soup = SphereSoup();
    QVector<double> corners(soup.size());
    // The remainder i % 3 picks x, y or z. On the 115.2 x 64.8 platform the shift is 57.6, 32.4
    // and the radius, so a sphere centred on the origin comes to rest at height 0.
    const double shift[3] = {p.platformWidth / 2, p.platformDepth / 2, kRadius};
    for (int i = 0; i < soup.size(); ++i) corners[i] = double(soup[i]) + shift[i % 3];
    return corners;
}

}  // namespace

// A type not yet measured gets an entry of 0, which SetCounters takes as no goal to show.
// PhasesAlone writes through the returned reference; it stays valid because a std::map does not
// move its entries.
double& EncodeAloneSeconds(int printerType) {
    static std::map<int, double> seconds;
    return seconds[printerType];
}

namespace {

// The layers of the sphere sliced and parsed as the pipeline does it, and
// drawn and prepared for the encoder as the pipeline and the formatting
// library do it.
struct PreparedJob {
    jov::testing::TempFolder dir{"printjob-bench"};
    SvgFileParser parser;
    // The controller in images points to this convertor and to the parser's layers. Members are
    // destroyed in reverse order, so images goes first; keep it declared after both, and do not
    // move a filled job.
    std::unique_ptr<PolygonsToPixelConvertor> convertor;
    std::unique_ptr<LayerImageController> images;
    JovFormatting::PrinterFileInfo info;
    QSize imageSize;
    bool crops = true;
    bool t85 = false;
};

// Fills job in place because its members point to each other. Slicing and parsing are timed into
// f, the set-up of the drawing is not. On failure it returns false with error set and leaves job
// partly filled.
bool PrepareJob(const Printer& p, PreparedJob& job, PhaseFigures& f, QString& error) {
    SelectPrinter(p);
    const ResinData resin = DefaultResinData(p.type, kLayerHeight);
    const QVector<double> corners = PlacedCorners(p);
    const QString svg = QString::fromStdString(job.dir.File("sphere.svg"));
    f = PhaseFigures();
    QElapsedTimer clock;
    clock.start();
    {
        // The block ends the slicer's life before the clock is read, so its clean-up counts as
        // slicing time.
        SVGFile slicer(resin.layerHeight);
        // A triangle takes nine values, three corners of three coordinates: 9,000,000 values make
        // 1,000,000 triangles. The array has one entry because there is one model.
        const int counts[1] = {int(corners.size() / 9)};
        if (!slicer.Slice(QString(), svg, corners.constData(), counts, 1)) {
            error = QStringLiteral("the slice failed");
            return false;
        }
    }
    f.slice = clock.nsecsElapsed() * 1e-9;

    clock.restart();
    SvgFileParser& parser = job.parser;
    // The limits start beyond every coordinate, so the first corner replaces both. Only x and y
    // matter for the drawing, so the loop passes over z; its time is part of the parse figure.
    double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
    for (int i = 0; i < corners.size(); ++i) {
        if (i % 3 == 2) continue;
        lo[i % 3] = std::min(lo[i % 3], corners[i]);
        hi[i % 3] = std::max(hi[i % 3], corners[i]);
    }
    parser.SetModelOrigins({QVector3D(float(lo[0]), float(lo[1]), 0.0f)});
    parser.SetLowResolutionLimit(GetLowResolutionLimit(p.type));
    if (!parser.Parse({svg}, UseLowResolution(p.type, resin.layerHeight, resin.materialCode))) {
        error = QStringLiteral("the parse failed");
        return false;
    }
    f.parse = clock.nsecsElapsed() * 1e-9;
    f.layers = parser.GetLayerCount();

    // The drawing as the pipeline sets it up.
    job.imageSize = VexanFileWrapper::GetImageSize(p.type, resin.quality);
    const int multiplier = VexanFileWrapper::GetMultiplier(p.type, resin.quality);
    const double offset[2] = {0, 0};
    const QSizeF area(p.platformWidth, p.platformDepth);
    // Types 1 and 2 take the LSU convertor and are not rotated; type 5 takes the plain one and is.
    // The same flag also decides the image setting below.
    const bool lsu = p.type == 1 || p.type == 2;
    if (lsu)
        job.convertor = std::make_unique<PolygonsToPixelConvertor_LSU>(
            area, job.imageSize, lo, hi, QSizeF(1, 1), QSizeF(1, 1), multiplier, offset);
    else
        job.convertor = std::make_unique<PolygonsToPixelConvertor>(
            area, job.imageSize, lo, hi, QSizeF(1, 1), QSizeF(1, 1), multiplier, offset);
    job.convertor->SetScaleCompensation(1.0, 1.0);
    job.images = std::make_unique<LayerImageController>(&parser.GetLayers(), job.convertor.get());
    // The first argument is true for type 5 at any quality, but for types 1 and 2 only at quality
    // 2. The 0 is the argument that the layer image benchmark varies as its blur.
    job.images->SetImageSetting(!lsu || resin.quality == 2, 0, 3);
    job.images->SetRotate(!lsu);

    // The raster as the formatting library builds it for this model.
    const std::string model = ModelName(p);
    job.info.LoadForModel(model);
    // Without cropping, PrepareLayer hands on every row of the image; with it, only the range that
    // the scan found.
    job.crops = model != JovFormatting::kArvo120vR;
    job.t85 = JovFormatting::UsesJbig85(model);
    f.width = job.imageSize.width();
    f.height = job.imageSize.height();
    return true;
}

// The image of one layer as the formatting library hands it to its encoder,
// or null for an empty layer, which the library does not encode; drawn are
// the rows the draw gives it, as the job's draws do.
const unsigned char* PrepareLayer(const PreparedJob& job, const QImage& image,
                                  JovFormatting::LayerRaster& raster, const DrawnRows& drawn) {
    // When the draw knows which rows it touched, only those are scanned; otherwise the whole image
    // is, rows 0 to 3023 for a height of 3024. The raster is reused from layer to layer, so
    // callers finish with the returned image before they prepare the next.
    JovFormatting::LayerRowInfo rows = JovFormatting::GenerateLayerBase::ScanLayerRows(
        image.constBits(), image.width(), image.height(), job.info.imageMode, false, raster,
        image.depth() / 8, job.crops, drawn.known ? drawn.first : 0,
        drawn.known ? drawn.last : image.height() - 1);
    // With the full range set here the last row cannot lie before the first, so for this model
    // even a blank layer is encoded and null is not returned.
    if (!job.crops) {
        rows.firstRow = 0;
        rows.lastRow = image.height() - 1;
    }
    std::size_t size = 0, header = 0;
    const unsigned char* prepared = JovFormatting::GenerateLayerBase::BuildLayerImage(
        raster, rows.firstRow, rows.lastRow, size, header);
    // A last row before the first marks an empty layer. Equal numbers, such as 5 and 5, mean one
    // row, which is encoded.
    return rows.lastRow < rows.firstRow ? nullptr : prepared;
}

// Counts only the time the calling thread spent on a processor, not its waits. A span is the
// difference of two readings, and both must be taken on the thread being measured.
double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

}  // namespace

// Takes the layers one after another on the calling thread and adds up wall time per step. If a
// layer fails, the sums so far stay in f and no encode time is stored for the printer.
bool PhasesAlone(const Printer& p, PhaseFigures& f, QString& error) {
    PreparedJob job;
    if (!PrepareJob(p, job, f, error)) return false;
    const LayerImageController& images = *job.images;
    const bool t85 = job.t85;
    QElapsedTimer clock;
    jov::testing::TempFolder& dir = job.dir;
    const QSize imageSize = job.imageSize;

    QFile out(QString::fromStdString(dir.File("layers.bin")));
    if (!out.open(QIODevice::WriteOnly)) {
        error = QStringLiteral("no layer file");
        return false;
    }
    QImage image(imageSize, QImage::Format_Grayscale8);
    // One raster for all layers, as each writer thread keeps one.
    JovFormatting::LayerRaster raster;
    // Carries the touched rows from each Draw to the PrepareLayer that follows it, so the two
    // calls must stay paired and in this order.
    DrawnRows drawn;
    qint64 encodedBytes = 0;
    for (int i = 0; i < f.layers; ++i) {
        clock.restart();
        images.Draw(i, image, &drawn);
        f.draw += clock.nsecsElapsed() * 1e-9;

        clock.restart();
        const unsigned char* prepared = PrepareLayer(job, image, raster, drawn);
        f.scan += clock.nsecsElapsed() * 1e-9;
        // An empty layer has already added to the draw and scan times, but adds nothing to
        // encoding, writing or the size.
        if (prepared == nullptr) continue;  // the library encodes no empty layer

        clock.restart();
        unsigned encoded = 0;
        unsigned char* bytes =
            t85 ? encode_jbig85(prepared, &encoded) : encode_jbig(prepared, &encoded);
        f.encode += clock.nsecsElapsed() * 1e-9;
        if (bytes == nullptr) {
            error = QStringLiteral("a layer did not encode");
            return false;
        }

        clock.restart();
        out.write(reinterpret_cast<const char*>(bytes), qint64(encoded));
        f.write += clock.nsecsElapsed() * 1e-9;
        encodedBytes += encoded;
        // The bytes come from the encoder and go back through its own free function, once the
        // write has used them.
        free_memory(bytes);
    }
    clock.restart();
    // QFile buffers its writes, so the last bytes may leave only here; without this span the write
    // time would miss them.
    out.flush();
    out.close();
    f.write += clock.nsecsElapsed() * 1e-9;
    f.encodedMiB = double(encodedBytes) / (1 << 20);
    // Stored only after every layer has encoded, so a broken run cannot set a goal that is too
    // small.
    EncodeAloneSeconds(p.type) = f.encode;
    return true;
}

// Shares the layers of one prepared job among threads. Wall time starts after the preparation and
// ends when the slowest thread is done; CPU time is kept per thread and step and summed at the
// end, so the threads need no lock.
bool LayersConcurrently(const Printer& p, int threads, ConcurrentFigures& c, QString& error) {
    PreparedJob job;
    PhaseFigures f;
    if (!PrepareJob(p, job, f, error)) return false;
    c = ConcurrentFigures();
    c.layers = f.layers;
    std::atomic<int> next{0};
    std::atomic<bool> failed{false};
    // Sized before any thread starts, since each thread holds a reference to its own entry and
    // growth would move them. A count of 0 or less still gives one entry.
    std::vector<ConcurrentFigures> perThread(std::size_t(std::max(threads, 1)));
    QElapsedTimer clock;
    clock.start();
    auto work = [&](ConcurrentFigures& t) {
        QImage image(job.imageSize, QImage::Format_Grayscale8);
        JovFormatting::LayerRaster raster;
        DrawnRows drawn;
        // The atomic counter gives each layer to exactly one thread, and a thread that is ahead
        // simply takes more. Each thread draws one number past the end before it stops: 10 layers
        // and 4 threads leave next at 14. After a failure the others finish their current layer
        // and stop.
        for (int i = next++; i < f.layers && !failed; i = next++) {
            double at = ThreadCpuSeconds();
            // All threads draw through the one controller, so Draw must remain callable from
            // several at once; the image, raster and row range belong to the thread.
            job.images->Draw(i, image, &drawn);
            double now = ThreadCpuSeconds();
            t.drawCpu += now - at;
            at = now;
            const unsigned char* prepared = PrepareLayer(job, image, raster, drawn);
            now = ThreadCpuSeconds();
            t.scanCpu += now - at;
            if (prepared == nullptr) continue;
            at = now;
            unsigned encoded = 0;
            unsigned char* bytes =
                job.t85 ? encode_jbig85(prepared, &encoded) : encode_jbig(prepared, &encoded);
            t.encodeCpu += ThreadCpuSeconds() - at;
            if (bytes == nullptr) failed = true;
            free_memory(bytes);
        }
    };
    std::vector<std::thread> team;
    // Starts at 1 because the calling thread does the work of entry 0 itself: 4 threads mean three
    // started here.
    for (std::size_t k = 1; k < perThread.size(); ++k)
        team.emplace_back(work, std::ref(perThread[k]));
    work(perThread[0]);
    // The sums below read the other threads' entries, which is allowed only after they have been
    // joined.
    for (std::thread& t : team) t.join();
    c.wall = clock.nsecsElapsed() * 1e-9;
    for (const ConcurrentFigures& t : perThread) {
        c.drawCpu += t.drawCpu;
        c.scanCpu += t.scanCpu;
        c.encodeCpu += t.encodeCpu;
    }
    if (failed) error = QStringLiteral("a layer did not encode");
    return !failed;
}

// Encodes each layer twice from the same prepared bytes, with the program's encoder and with the
// reference, and compares the results. A differing layer is counted and the run goes on; only an
// encoder that returns nothing ends it.
bool EncodersSideBySide(const Printer& p, EncoderFigures& e, QString& error) {
    PreparedJob job;
    PhaseFigures f;
    if (!PrepareJob(p, job, f, error)) return false;
    e = EncoderFigures();
    QImage image(job.imageSize, QImage::Format_Grayscale8);
    JovFormatting::LayerRaster raster;
    DrawnRows drawn;
    for (int i = 0; i < f.layers; ++i) {
        job.images->Draw(i, image, &drawn);
        const unsigned char* prepared = PrepareLayer(job, image, raster, drawn);
        if (prepared == nullptr) continue;
        // The header's row bits and row count, as the encoders read them.
        const char* text = reinterpret_cast<const char*>(prepared);
        char* end = nullptr;
        // Three leading characters are skipped, then come the width, one separator, the row count
        // and one more separator. With 1920 and 1080 there, bits starts two bytes after the last
        // digit's own position minus one, straight behind the single separator.
        const unsigned long widthBits = std::strtoul(text + 3, &end, 10);
        const unsigned long rows = std::strtoul(end + 1, &end, 10);
        const unsigned char* bits = reinterpret_cast<const unsigned char*>(end + 1);

        double at = ThreadCpuSeconds();
        unsigned encoded = 0;
        unsigned char* bytes =
            job.t85 ? encode_jbig85(prepared, &encoded) : encode_jbig(prepared, &encoded);
        double now = ThreadCpuSeconds();
        e.ours += now - at;
        if (bytes == nullptr) {
            error = QStringLiteral("a layer did not encode");
            return false;
        }
        at = now;
        const std::vector<unsigned char> reference =
            job.t85 ? ReferenceT85(bits, widthBits, rows) : ReferenceT82(bits, widthBits, rows);
        e.jbigkit += ThreadCpuSeconds() - at;
        // The sizes are compared first, so memcmp runs only when both buffers hold that many
        // bytes.
        if (reference.size() != encoded || std::memcmp(reference.data(), bytes, encoded) != 0)
            ++e.differing;
        free_memory(bytes);
        ++e.layers;
        // A layer of 1920 bits by 1080 rows adds 2.0736 megapixels.
        e.megapixels += double(widthBits) * double(rows) * 1e-6;
        e.encodedMiB += double(encoded) / (1 << 20);
    }
    return true;
}

// Returns 1 after a good run, 0 when the program is not installed and -1 on failure with error
// set, so the caller can tell a skipped row from a broken one.
int PrusaSlicerSla(const Printer& p, ReferenceFigures& r, QString& error) {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("prusa-slicer"));
    if (program.isEmpty()) return 0;
    SelectPrinter(p);
    const ResinData resin = DefaultResinData(p.type, kLayerHeight);
    const QSize pixels = VexanFileWrapper::GetImageSize(p.type, resin.quality);
    jov::testing::TempFolder dir("prusa-sla-bench");
    const std::string stl = dir.File("sphere.stl");
    const QVector<float>& soup = SphereSoup();
    jov::testing::Soup sphere;
    sphere.corners.assign(soup.begin(), soup.end());
    // The sphere is written where it was built; the --center argument below puts it in the middle
    // of the bed.
    if (!jov::testing::WriteBinaryStl(stl, sphere)) {
        error = QStringLiteral("cannot write the sphere");
        return -1;
    }
    const QString out = QString::fromStdString(dir.File("sphere.sl1"));
    const QString w = QString::number(p.platformWidth), h = QString::number(p.platformDepth);
    // For the Arvo120 vR the bed shape becomes 0x0,115.2x0,115.2x64.8,0x64.8 and the centre
    // 57.6,32.4.
    const QStringList args = {
        QStringLiteral("--export-sla"),
        QStringLiteral("--printer-technology"),
        QStringLiteral("SLA"),
        QStringLiteral("--bed-shape"),
        QStringLiteral("0x0,%1x0,%1x%2,0x%2").arg(w, h),
        QStringLiteral("--display-width"),
        w,
        QStringLiteral("--display-height"),
        h,
        QStringLiteral("--display-pixels-x"),
        QString::number(pixels.width()),
        QStringLiteral("--display-pixels-y"),
        QString::number(pixels.height()),
        QStringLiteral("--display-orientation"),
        QStringLiteral("landscape"),
        QStringLiteral("--layer-height"),
        QString::number(kLayerHeight),
        QStringLiteral("--no-supports-enable"),
        QStringLiteral("--no-pad-enable"),
        QStringLiteral("--center"),
        QStringLiteral("%1,%2").arg(p.platformWidth / 2).arg(p.platformDepth / 2),
        QStringLiteral("--output"),
        out,
        QString::fromStdString(stl)};
    rusage before{}, after{};
    // This counter covers only children that have ended and been waited for. The second reading
    // therefore comes after waitForFinished, and the difference removes the CPU time of earlier
    // children.
    getrusage(RUSAGE_CHILDREN, &before);
    QElapsedTimer clock;
    clock.start();
    QProcess slicer;
    // Puts error output into the same stream, so the message built on failure can quote it.
    slicer.setProcessChannelMode(QProcess::MergedChannels);
    slicer.start(program, args);
    // Waits at most 1,800,000 ms, half an hour; false also covers a program that did not start.
    const bool ended = slicer.waitForFinished(30 * 60 * 1000);
    r.wall = clock.nsecsElapsed() * 1e-9;
    getrusage(RUSAGE_CHILDREN, &after);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
    r.cpu = seconds(after.ru_utime) - seconds(before.ru_utime) + seconds(after.ru_stime) -
            seconds(before.ru_stime);
    r.outputMiB = double(QFile(out).size()) / (1 << 20);
    // Kilobytes; the largest of the children waited for, the slicer alone here.
    r.peakMiB = double(after.ru_maxrss) / 1024;
    // A zero exit code is not enough: the output file must exist too. The message keeps the last
    // 300 bytes of what the slicer printed.
    if (!ended || slicer.exitStatus() != QProcess::NormalExit || slicer.exitCode() != 0 ||
        !QFile::exists(out)) {
        error = QStringLiteral("prusa-slicer failed: ") +
                QString::fromLocal8Bit(slicer.readAll().right(300));
        return -1;
    }
    return 1;
}

// Builds a scene with the sphere, saves it through the pipeline and waits in a local event loop.
// The wrapper lives in an inner block because it holds a pointer to the scene and must be gone
// before the scene is torn down.
bool WholeJob(const Printer& p, int threads, JobFigures& f, QString& error, int tall) {
    SelectPrinter(p);
    NullMeshUploader uploader;
    MeshUploader::SetCurrent(&uploader);
    auto scene = std::make_unique<SceneManager>();
    scene->EnsureSceneInitialized();
    QString id;
    QVector<float> soup = SphereSoup();
    if (tall > 1) {
        // Indices 2, 5, 8 and so on are heights. Writing detaches this vector from the cached one,
        // so SphereSoup keeps its round sphere for later runs.
        for (int i = 2; i < soup.size(); i += 3) soup[i] *= float(tall);
    }
    scene->AddMesh(soup, QStringLiteral("sphere.stl"), id, false, 0);
    // Lets go of this vector before the starting memory is read, so a stretched copy held here
    // does not count towards it.
    soup = QVector<float>();
    auto* model = static_cast<ModelObject*>(scene->Objects().FindById(id));
    // Moves the centre of the bounding box to the middle of the platform at a height of radius
    // times tall, the stretched sphere's half height, so its base lies at 0.
    model->Translate(
        QVector3D(float(p.platformWidth / 2), float(p.platformDepth / 2), kRadius * float(tall)) -
        model->GetBoundingBox().GetCenter());
    const ResinData resin = DefaultResinData(p.type, kLayerHeight);
    jov::testing::TempFolder dir("printjob-bench");
    const QString target = QString::fromStdString(dir.File("sphere.vxn"));
    f = JobFigures();
    bool ok = false;
    {
        VexanFileWrapper wrapper(scene.get(), p.type, resin);
        wrapper.SetThreadCount(threads);
        // Starts as true, so only a finish callback that reports no abort can make the job count
        // as done.
        bool failed = true;
        QList<int> errors;
        QObject::connect(&wrapper, &VexanFileWrapper::signalErrorOccurred,
                         [&errors](int code) { errors.append(code); });
        QEventLoop loop;
        wrapper.SetFinishedCallback([&](bool aborted) {
            failed = aborted;
            // The queued call waits as an event for the loop's own thread. A finish that comes
            // from another thread, or before exec has begun, therefore still ends the loop.
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
        // Returns freed heap to the system, so memory left from earlier runs does not raise the
        // starting size. The peak is reset after that and before the job, as VmHWM is read at its
        // end.
        malloc_trim(0);
        f.startMiB = StatusMiB("VmRSS:");
        ResetPeakMemory();
        const double cpuBefore = ProcessCpuSeconds();
        QElapsedTimer clock;
        clock.start();
        // The resident size sampled through the job: the peak of each phase.
        std::atomic<bool> sampling{true};
        // Indexed by the wrapper's phase, so the phase values must stay within 0 to 3.
        double phasePeak[4] = {0, 0, 0, 0};
        std::thread sampler([&] {
            // Reads the size about every 10 ms, so a shorter peak can be missed here while VmHWM
            // still shows it.
            while (sampling) {
                const double rss = StatusMiB("VmRSS:");
                double& peak = phasePeak[int(wrapper.GetPhase())];
                peak = std::max(peak, rss);
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
        const bool started = wrapper.SaveVxnAsync(target);
        // The loop runs only for a job that started; otherwise no finish would come to end it.
        if (started) loop.exec();
        sampling = false;
        // The sampler uses the wrapper and phasePeak, so it must have stopped before the peaks are
        // read and the wrapper is destroyed, also when the job did not start.
        sampler.join();
        f.slicePeakMiB = phasePeak[int(VexanFilePhase::Slicing)];
        f.formatPeakMiB = phasePeak[int(VexanFilePhase::Formatting)];
        if (started) {
            f.whole = clock.nsecsElapsed() * 1e-9;
            f.cpu = ProcessCpuSeconds() - cpuBefore;
            f.peakMiB = StatusMiB("VmHWM:");
            const VexanFileWrapper::Timings t = wrapper.GetTimings();
            f.save = t.save;
            f.slice = t.slice;
            f.parse = t.parse;
            f.write = t.write;
            f.saveWait = t.saveWait;
            f.layers = t.layers;
            f.pack = t.pack;
            f.jobMiB = double(QFile(target).size()) / (1 << 20);
            ok = !failed && errors.isEmpty();
            if (!ok) error = QStringLiteral("the job failed");
        } else {
            error = QStringLiteral("the job did not start");
        }
    }
    scene->ResetScene();
    scene.reset();
    // No event loop runs at this point, so objects marked for deferred deletion are deleted by
    // hand. The uploader is on this stack frame and is unset last, once the scene is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    MeshUploader::SetCurrent(nullptr);
    return ok;
}

namespace {
// run(printer, figures, error) once an iteration, then the counters.
template <typename Figures, typename Run>
bool MeasureEachIteration(benchmark::State& state, Figures& figures, Run run) {
    // The first benchmark argument must be the printer type. The measures used here reset their
    // figures on each run, so the counters show the last iteration, and a failed one sets none.
    const Printer& printer = PrinterOfType(state.range(0));
    QString error;
    for (auto _ : state) {
        if (!run(printer, figures, error)) {
            state.SkipWithError(error.toStdString().c_str());
            return false;
        }
    }
    SetCounters(state, figures);
    return true;
}
}  // namespace

bool MeasurePhasesAlone(benchmark::State& state) {
    PhaseFigures figures;
    return MeasureEachIteration(state, figures, PhasesAlone);
}

bool MeasureEncodersSideBySide(benchmark::State& state, EncoderFigures& figures) {
    return MeasureEachIteration(state, figures, EncodersSideBySide);
}

void SetCounters(benchmark::State& state, const PhaseFigures& f) {
    state.counters["layers"] = f.layers;
    state.counters["image_w"] = f.width;
    state.counters["image_h"] = f.height;
    state.counters["slice_s"] = f.slice;
    state.counters["parse_s"] = f.parse;
    state.counters["draw_s"] = f.draw;
    state.counters["scan_s"] = f.scan;
    state.counters["encode_s"] = f.encode;
    state.counters["write_s"] = f.write;
    state.counters["encoded_MiB"] = f.encodedMiB;
}

// Pass 0 as encodeAlone to leave out the goal, as the tall sphere's job does.
void SetCounters(benchmark::State& state, const JobFigures& f, double encodeAlone) {
    state.counters["whole_s"] = f.whole;
    // CPU time of all threads: the work whatever the machine's load.
    state.counters["cpu_s"] = f.cpu;
    state.counters["save_s"] = f.save;
    state.counters["slice_s"] = f.slice;
    state.counters["parse_s"] = f.parse;
    state.counters["write_s"] = f.write;
    state.counters["save_wait_s"] = f.saveWait;
    state.counters["layers_s"] = f.layers;
    state.counters["pack_s"] = f.pack;
    state.counters["job_MiB"] = f.jobMiB;
    // The process holds the scene and its 1 M-triangle model throughout:
    // its resident size at the start of the job, the peak, and the growth.
    state.counters["start_MiB"] = f.startMiB;
    state.counters["peak_MiB"] = f.peakMiB;
    state.counters["growth_MiB"] = f.peakMiB - f.startMiB;
    state.counters["slice_peak_MiB"] = f.slicePeakMiB;
    state.counters["format_peak_MiB"] = f.formatPeakMiB;
    if (encodeAlone > 0) {
        // Goal at 8 threads: whole <= 1.5 x encoding alone / 8.
        const double goal = 1.5 * encodeAlone / 8;
        // With 16 s of encoding alone the goal is 3 s, and a job of 3.6 s shows 1.2; above 1
        // misses it. The divisor stays 8 at every thread count, so runs with fewer threads are
        // held to the same goal.
        state.counters["goal_s"] = goal;
        state.counters["whole_over_goal"] = f.whole / goal;
    }
}

void SetCounters(benchmark::State& state, const ConcurrentFigures& c) {
    state.counters["layers"] = c.layers;
    state.counters["wall_s"] = c.wall;
    state.counters["draw_cpu_s"] = c.drawCpu;
    state.counters["scan_cpu_s"] = c.scanCpu;
    state.counters["encode_cpu_s"] = c.encodeCpu;
    // A sum over all threads, so it can exceed the wall time: four threads busy for 2 s give about
    // 8 s.
    state.counters["cpu_s"] = c.drawCpu + c.scanCpu + c.encodeCpu;
}

void SetCounters(benchmark::State& state, const EncoderFigures& e) {
    state.counters["layers"] = e.layers;
    state.counters["megapixels"] = e.megapixels;
    state.counters["encoded_MiB"] = e.encodedMiB;
    state.counters["ours_s"] = e.ours;
    state.counters["jbigkit_s"] = e.jbigkit;
    // When no layer was encoded the times are 0, and the rates are given as 0 rather than divided
    // by it.
    state.counters["ours_Mpx_per_s"] = e.ours > 0 ? e.megapixels / e.ours : 0;
    state.counters["jbigkit_Mpx_per_s"] = e.jbigkit > 0 ? e.megapixels / e.jbigkit : 0;
    // Goal: at least 4.
    state.counters["speedup"] = e.ours > 0 ? e.jbigkit / e.ours : 0;
    state.counters["differing_layers"] = e.differing;
}

// The time and peak counters carry the same names as a job's, so the two rows can be read side by
// side.
void SetCounters(benchmark::State& state, const ReferenceFigures& r) {
    state.counters["whole_s"] = r.wall;
    state.counters["cpu_s"] = r.cpu;
    state.counters["output_MiB"] = r.outputMiB;
    state.counters["peak_MiB"] = r.peakMiB;
}

int RunBenchmarks(int argc, char** argv) {
    // The slicer's team follows OMP_NUM_THREADS (8 unless set).
    setenv("OMP_NUM_THREADS", "8", 0);
    // A last argument of 0 keeps a value the user has set, while the 1 below replaces it, so a run
    // does not use the user's own folders. All of this must precede QApplication, which reads the
    // platform name when it is made.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Settings, calibration files and temporary files of this run only.
    jov::testing::TempFolder scratch("printjob-bench-data");
    setenv("JOV_REGISTRY_DIR", (scratch.Path() + "/registry").c_str(), 1);
    setenv("JOV_DATA_DIR", (scratch.Path() + "/data").c_str(), 1);
    QApplication app(argc, argv);
    ComponentVersions::Instance().Initialize();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace printjobbench
