// Model files written by other programs, and the corpus of model files
// that PELVANE_MODEL_CORPUS names.
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include "IO/ImportModel.h"
#include "JovFile/LoadResult.h"
#include "JovFile/StlLoader.h"
#include "JovFile/ThreemfObjectParser.h"
#include "JovFile/ThreemfReaderParser.h"
#include "ModelFileTestSupport.h"
#include "testing/TimeScale.h"

using jov::testing::TempFolder;

namespace {

// A successful import is finished and not failed; when the wait times out, both flags stay false,
// so callers must test finished first. errorCode has meaning only when failed is set.
struct ImportOutcome {
    bool finished = false;
    bool failed = false;
    int errorCode = 0;
};

// Runs a real import of path and waits for its end (at most timeoutMs).
ImportOutcome RunImport(ImportModel& import, const QString& path, int timeoutMs = 120000) {
    ImportOutcome outcome;
    // Both spies must exist before Import is called, since a signal emitted during that call would
    // otherwise go unrecorded.
    QSignalSpy complete(&import, &ImportBase::signalImportComplete);
    QSignalSpy failed(&import, &ImportBase::signalImportFailed);
    // When Import returns false there is nothing to wait for. The code comes from the failure
    // signal if one was already emitted, else it is -1.
    if (!import.Import(path, true)) {
        outcome.finished = true;
        outcome.failed = true;
        outcome.errorCode = failed.isEmpty() ? -1 : failed.first().first().toInt();
        return outcome;
    }
    QElapsedTimer timer;
    timer.start();
    // Each wait runs the event loop until the complete signal arrives or 100 ms pass. A failure
    // does not end the wait early, so it is noticed at the next pass, up to about 100 ms later.
    while (complete.isEmpty() && failed.isEmpty() &&
           timer.elapsed() < jov::testing::ScaledMs(timeoutMs))
        complete.wait(100);
    outcome.finished = !complete.isEmpty() || !failed.isEmpty();
    outcome.failed = !failed.isEmpty();
    if (outcome.failed) outcome.errorCode = failed.first().first().toInt();
    return outcome;
}

// Counts triangles at nine floats each, three corners of x, y and z, summed over all arrays: 108
// floats give 12 triangles. Output of another type, or none, gives -1, which keeps it apart from
// an empty vertex list with 0.
qint64 LoadedTriangles(const ImportModel& import) {
    if (auto* list = qobject_cast<ImportOutputDataVertexList*>(import.GetOutput())) {
        qint64 floats = 0;
        for (const QVector<float>* array : *list->GetList()) floats += array->size();
        return floats / 9;
    }
    return -1;
}

// Exports one small model as ASCII and as binary STL once for the whole suite; the tests only read
// the shared files.
class OpenScadFiles : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        program_ = QStandardPaths::findExecutable(QStringLiteral("openscad"));
        // Without the program folder_ stays null, and SetUp then skips each test before File can
        // dereference it.
        if (program_.isEmpty()) return;
        folder_ = new TempFolder("openscad");
        const std::string scad = folder_->Write(
            "model.scad", "cube([10, 20, 5]);\ntranslate([30, 0, 0]) sphere(r = 4, $fn = 24);\n");
        for (const auto& [name, format] :
             {std::pair<const char*, const char*>{"ascii.stl", "asciistl"},
              {"binary.stl", "binstl"}}) {
            QProcess process;
            process.start(program_,
                          {QStringLiteral("--export-format"), QString::fromLatin1(format),
                           QStringLiteral("-o"), ToQString(folder_->File(name)), ToQString(scad)});
            // The result is not checked here; the first assertion on the file's content in each
            // test reports a missing export.
            process.waitForFinished(jov::testing::ScaledMs(60000));
        }
    }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }
    void SetUp() override {
        if (program_.isEmpty())
            GTEST_SKIP() << "openscad is not installed (Debian package openscad)";
    }
    static QString File(const char* name) { return ToQString(folder_->File(name)); }

    static inline QString program_;
    static inline TempFolder* folder_ = nullptr;
};

TEST_F(OpenScadFiles, BinaryStlLoadsTheCountOfItsHeader) {
    const QByteArray bytes = ReadAll(File("binary.stl"));
    // A binary STL starts with an 80-byte header and a 4-byte little-endian triangle count, so 84
    // bytes are needed before the count at offset 80 can be read.
    ASSERT_GE(bytes.size(), 84) << "openscad wrote no binary STL";
    EXPECT_TRUE(bytes.startsWith("OpenSCAD"));  // a header that is no "solid " line
    const quint32 count = qFromLittleEndian<quint32>(bytes.constData() + 80);
    ImportModel import;
    const ImportOutcome outcome = RunImport(import, File("binary.stl"));
    ASSERT_TRUE(outcome.finished);
    ASSERT_FALSE(outcome.failed) << outcome.errorCode;
    EXPECT_EQ(LoadedTriangles(import), qint64(count));
}

TEST_F(OpenScadFiles, AsciiStlLoadsEveryFacetInsideTheModelsBox) {
    const QByteArray text = ReadAll(File("ascii.stl"));
    ASSERT_TRUE(text.startsWith("solid ")) << "openscad wrote no ASCII STL";
    ImportModel import;
    const ImportOutcome outcome = RunImport(import, File("ascii.stl"));
    ASSERT_TRUE(outcome.finished);
    ASSERT_FALSE(outcome.failed) << outcome.errorCode;
    // Each ASCII facet opens with one "facet normal", so counting that text gives the expected
    // number without parsing the file.
    EXPECT_EQ(LoadedTriangles(import), qint64(text.count("facet normal")));
    const QVector<float> corners =
        *qobject_cast<ImportOutputDataVertexList*>(import.GetOutput())->GetList()->first();
    for (int i = 0; i < corners.size(); i += 3) {
        // The limits follow from the script with 0.001 of slack: x runs from the cube's 0 to the
        // sphere's 30 + 4 = 34, and z ends at the cube's top of 5. The sphere is centred at y = 0
        // and z = 0 and reaches below zero there, so only x has a lower limit.
        ASSERT_GE(corners[i], -0.001f);
        ASSERT_LE(corners[i], 34.001f);
        ASSERT_LE(corners[i + 2], 5.001f);
    }
}

// Every model file under PELVANE_MODEL_CORPUS (the project's own fixture
// files when it is not set) loads with the triangle count its own format
// states, or is refused with one of the loaders' errors.
TEST(ModelCorpus, EveryFileLoadsItsStatedTrianglesOrIsRefused) {
    QString root = qEnvironmentVariable("PELVANE_MODEL_CORPUS");
    // A variable that is set but empty also falls back to the fixtures.
    if (root.isEmpty()) root = QStringLiteral(PELVANE_SOURCE_DIR "/tests/data");
    const QStringList suffixes{"stl", "obj", "3mf", "stp", "igs", "vxs"};
    const QList<int> refusals{LoadResult::kStlUnreadable,  LoadResult::kStepUnreadable,
                              LoadResult::kIgesUnreadable, LoadResult::kProjectUnreadable,
                              LoadResult::kOutOfMemory,    LoadResult::kThreemfUnreadable};
    int files = 0;
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Lower-casing the suffix lets a name such as PART.STL take part.
        if (!suffixes.contains(QFileInfo(path).suffix().toLower())) continue;
        ++files;
        ImportModel import;
        const ImportOutcome outcome = RunImport(import, path);
        // A timeout ends the whole corpus run, while the EXPECT checks below record a mismatch and
        // go on to the next file.
        ASSERT_TRUE(outcome.finished) << "hangs: " << path.toStdString();
        if (outcome.failed) {
            EXPECT_TRUE(refusals.contains(outcome.errorCode))
                << path.toStdString() << " " << outcome.errorCode;
            continue;
        }
        const QString suffix = QFileInfo(path).suffix().toLower();
        if (suffix == "stl" && import.GetFileFormat() == FORMAT_STL) {
            const QByteArray bytes = ReadAll(path);
            // A binary header may itself begin with "solid ", so DetectType decides in that case.
            // ASCII files state no count and are not compared.
            if (!bytes.startsWith("solid ") ||
                StlLoader::DetectType(path) == StlLoader::BINARY_STL) {
                EXPECT_EQ(LoadedTriangles(import),
                          qint64(qFromLittleEndian<quint32>(bytes.constData() + 80)))
                    << path.toStdString();
            }
        } else if (auto* holder = qobject_cast<ImportOutputData3mfReader*>(import.GetOutput())) {
            ASSERT_NE(holder->GetReader(), nullptr);
            // The format picks the parser for the same reader: 3MF totals are compared over all
            // objects, other project files one build item at a time.
            if (import.GetFileFormat() == FORMAT_3MF) {
                ThreemfObjectParser parser(holder->GetReader());
                if (!parser.Parse()) continue;
                qint64 loaded = 0;
                for (ThreemfObject* object : parser.GetObjects(false))
                    loaded += parser.GetVertices(*object).size() / 9;
                EXPECT_EQ(loaded, parser.GetTriangleCount()) << path.toStdString();
            } else {
                ThreemfReaderParser parser(holder->GetReader());
                for (int i = 0; i < parser.GetBuildItemCount(); ++i) {
                    // Declared inside the loop so that each item's count starts from an empty
                    // array.
                    QVector<float> vertices;
                    QMatrix4x4 placement, rotation;
                    int objectId = 0;
                    parser.GetModel(i, vertices, placement, rotation, objectId);
                    EXPECT_EQ(vertices.size() / 9, parser.GetTriangleCount(i))
                        << path.toStdString() << " " << i;
                }
            }
        } else {
            // Fails only on the -1 for output that is no vertex list; zero triangles pass.
            EXPECT_GE(LoadedTriangles(import), 0) << path.toStdString();
        }
    }
    // Keeps a wrong or empty root from passing with nothing tested.
    EXPECT_GT(files, 0) << "no model file under " << root.toStdString();
}

}  // namespace
