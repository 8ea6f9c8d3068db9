/*
 * Loads the slicer library when the object is constructed and calls its functions by name. Slice
 * turns the paths and layer height into one argument line, passes it on with the mesh arrays and
 * keeps the result in lastResult.
 */
#include "Jovvxn/SVGFile.h"

#include <QFileInfo>
#include <QLibrary>

#include "Common/PathHelper.h"
#include "Common/StringHelper.h"

namespace {

using SliceFunction = int (*)(const char*, const double*, const int*, int);
using StopFunction = void (*)();

}  // namespace

void AppendArgument(QString& line, const QString& text) {
    line += QLatin1Char(' ');
    line += text;
}

SVGFile::SVGFile(double layerHeight)
    : SVGFile(layerHeight,
              PathCombine(GetApplicationDirPath(), QStringLiteral("libjovslicer.so"))) {}

SVGFile::SVGFile(double layerHeight, const QString& path) : layerHeight(layerHeight) {
    Load(path);
}

SVGFile::~SVGFile() {
    delete library;
}

void SVGFile::Load(const QString& path) {
    libraryPath = path;
    if (!QFileInfo(libraryPath).isFile()) throw "Failed to load slicer lib.";
    delete library;
    library = new QLibrary();
    library->setFileName(libraryPath);
    if (!library->load()) {
        // A throwing constructor runs no destructor, so the library object is freed here.
        delete library;
        library = nullptr;
        throw "Failed to load slicer lib.";
    }
}

QString SVGFile::BuildArguments(double height, const QString& stlPath,
                                const QString& svgPath) const {
    // Up to six significant digits with a decimal point in any locale: 0.05 becomes "0.05", used
    // for both height options.
    const QString number = QString::number(height, 'g', 6);
    QString line;
    AppendArgument(line, QStringLiteral("-svg"));
    AppendArgument(line, QStringLiteral("-materialid 0"));
    AppendArgument(line, QStringLiteral("-print-type sla"));
    AppendArgument(line, QStringLiteral("-layer_height ") + number);
    AppendArgument(line, QStringLiteral("-first_layer_height ") + number);
    AppendArgument(line, QStringLiteral("-ojov"));
    AppendArgument(line, QuoteArgument(svgPath));
    AppendArgument(line, QuoteArgument(stlPath));
    return line;
}

bool SVGFile::Slice(const QString& stlPath, const QString& svgPath, const double* corners,
                    const int* triangleCounts, int meshCount) {
    // Set first, so that either early return below leaves -5.
    lastResult = -5;
    if (library == nullptr || !library->load()) return false;
    auto slice = reinterpret_cast<SliceFunction>(library->resolve("fnJov3r"));
    if (slice == nullptr) return false;
    // The named byte array keeps the text alive during the call.
    const QByteArray line = BuildArguments(layerHeight, stlPath, svgPath).toLocal8Bit();
    lastResult = slice(line.constData(), corners, triangleCounts, meshCount);
    return lastResult == 0;
}

// True tells only that stop_slice was called; lastResult is left to Slice.
bool SVGFile::StopSlice() {
    if (library == nullptr || !library->load()) return false;
    auto stop = reinterpret_cast<StopFunction>(library->resolve("stop_slice"));
    if (stop == nullptr) return false;
    stop();
    return true;
}
