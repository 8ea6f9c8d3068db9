/*
 * Builds print-job files for tests to open. WriteJob drives one formatting session from
 * API_Initial to API_Close, calling AddParameters ahead of each layer's image; WriteProjectJob
 * feeds it the bytes of a file. BuildTetraJob instead writes an STL with BinaryStl and hands it to
 * a separate builder process. The session calls carry no job handle, so their order alone ties
 * parameters and layers to a job.
 */
#include "PrintJobFixture.h"

#include <QFile>
#include <QProcess>
#include <QtEndian>

#include <cstring>
#include <vector>

#include "Common/PathHelper.h"
#include "jovformatting/JovFormatting.h"
#include "testing/TimeScale.h"

namespace printjob {

QByteArray BinaryStl(const QVector<float>& soup) {
    const int facets = soup.size() / 9;
    // An 80-byte header, a 4-byte count and 50 bytes a facet: 12 facets take 84 + 600 = 684 bytes.
    // The zero fill serves as header, normals and attribute words.
    std::vector<char> bytes(84 + 50 * std::size_t(facets), '\0');
    qToLittleEndian<quint32>(quint32(facets), bytes.data() + 80);
    for (int i = 0; i < facets; ++i) {
        // The extra 12 skips the facet's normal.
        char* facet = bytes.data() + 84 + 50 * i + 12;
        for (int k = 0; k < 9; ++k) {
            // The float's bit pattern goes through an integer so that its byte order can be fixed
            // on any host.
            quint32 bits;
            const float v = soup[9 * i + k];
            std::memcpy(&bits, &v, 4);
            qToLittleEndian<quint32>(bits, facet + 4 * k);
        }
    }
    return QByteArray(bytes.data(), int(bytes.size()));
}

void AddParameters(const QString& model, int layer) {
    if (model == QLatin1String("Zerin 1.0A")) {
        API_AddPrintParameterLSU(100 + layer, 2, 3, 0, 0, 0, 0, 0, 0, 10, 1);
    } else if (model == QLatin1String("Arvo150 vR")) {
        API_AddPrintParameterAV150vR(100 + layer, 2, 3, 4, 5, 6, 7, 8, 9, 10, 10, 0, 0, 0x44, 0,
                                     0x44, 0, 25, 25);
    } else if (model == QLatin1String("Arvo120 vR")) {
        // This call and the fallback below differ only in their last argument, and neither uses
        // the layer number.
        API_AddPrintParameterAV120vR(1000, 4, 50, 0, 4, 0, 0, 4, 50, 0, 0, 10.0, 200, 1, 1, 1);
    } else {
        API_AddPrintParameterDLP(1000, 4, 50, 0, 4, 0, 0, 4, 50, 0, 0, 10.0, 200, 1, 1, 0);
    }
}

bool WriteJob(const QString& path, const char* printerModel, const QByteArray& model,
              int layerCount) {
    // After this return, failures are carried in ok instead, so that API_Close is reached on each
    // path.
    if (API_Initial(printerModel, layerCount, 0, false, 0, 0, 0) != 0) return false;
    bool ok = API_SetFile(reinterpret_cast<const jov_wchar*>(path.utf16())) == 0 &&
              API_SetSTL2(model.constData(), unsigned(model.size()), 10, 10, 10, 5, 5, 10, 0, 0,
                          -100) == 0 &&
              API_SetThreadNumber(1) == 0;
    API_SetResin("L_CLEAR A1", "A1", 0, 0.05f, 0);
    // A small lit square in the middle of an image large enough for every
    // model.
    const int width = 3552, height = 3552;
    std::vector<unsigned char> image(std::size_t(width) * height * 4, 255);
    // Rows 1756 to 1795 and columns 0 to 39; only the first of a pixel's four bytes is cleared.
    for (int y = height / 2 - 20; y < height / 2 + 20; ++y) {
        for (int x = 0; x < 40; ++x) image[(std::size_t(y) * width + x) * 4] = 0;
    }
    for (int i = 0; ok && i < layerCount; ++i) {
        AddParameters(QString::fromLatin1(printerModel), i);
        ok = API_GenerateLayerDataThread3(i, 0, image.data(), int(image.size()), nullptr) == 0 &&
             API_WaitAllThreads2(60000) == 0;
    }
    ok = ok && API_GeneratePrintFile() == 0;
    API_Close();
    return ok;
}

bool WriteProjectJob(const QString& path, const char* printerModel, const QString& projectPath) {
    QFile project(projectPath);
    if (!project.open(QIODevice::ReadOnly)) return false;
    return WriteJob(path, printerModel, project.readAll());
}

QString BuildTetraJob(const QString& folder, const QString& jobPath) {
    const QString stl = folder + "/tetra.stl";
    QFile file(stl);
    if (!file.open(QIODevice::WriteOnly)) return QStringLiteral("cannot write ") + stl;
    // Four facets, 36 floats, over the corners at the origin, 10 along x, 10 along y and 5 along
    // z.
    file.write(BinaryStl({0, 0, 0, 10, 0, 0, 0,  10, 0, 0,  0, 0, 0, 10, 0, 0, 0,  5,
                          0, 0, 0, 0,  0, 5, 10, 0,  0, 10, 0, 0, 0, 0,  5, 0, 10, 0}));
    // Flushes the buffered bytes before the other process reads the file.
    file.close();
    QProcess builder;
    builder.start(PathCombine(GetApplicationDirPath(), "pelvane-make-job"),
                  {stl, "--printer", "Zerin Ultrafine", jobPath});
    // Also false when the builder could not be started. A builder still running is killed when
    // QProcess is destroyed.
    if (!builder.waitForFinished(jov::testing::ScaledMs(60000)))
        return QStringLiteral("the job builder did not end");
    // The exit code means something only after a normal exit, so the status is tested first.
    if (builder.exitStatus() != QProcess::NormalExit || builder.exitCode() != 0)
        return QString::fromLocal8Bit(builder.readAllStandardError());
    return QString();
}

}  // namespace printjob
