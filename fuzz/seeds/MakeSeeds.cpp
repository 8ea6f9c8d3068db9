// Writes the seed corpora of the reader targets from the project's own
// writers: project and standard 3MF files from the program's 3MF writer,
// legacy project files, print jobs from the job container's writer, STL
// files and the slicer's SVG layer files, and the printer simulator's
// replies to every command and procedure, the language files, the layer
// files of the program's slicer, the simulator's discovery answers, the
// online services' replies as the tests' local server gives them and
// job-record files from the program's writer. Usage: fuzz_make_seeds
// <corpus folder>; each target's seeds go to its subfolder, named by what
// they hold, replacing files of the same name.
#include <arpa/inet.h>
#include <dlfcn.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMatrix4x4>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../targets/PrinterReplies.h"
#include "Controller/Printer/JobRecordFile.h"
#include "Controller/Printer/PrinterJobInfoWrapper.h"
#include "JovFile/ThreemfWriter.h"
#include "JovFile/ThreemfWriterMaker.h"
#include "JovFileLegacyWriter.h"
#include "LayerSweep.h"
#include "StlFacets.h"
#include "SvgLayerWriter.h"
#include "Transport.h"
#include "jovfile/JovFile.h"
#include "jovslicer/JovSlicer.h"
#include "platform/WideChar.h"
#include "testing/MeshFixtures.h"
#include "testing/PrinterSimulator.h"
#include "testing/TempFolder.h"

namespace fs = std::filesystem;
using jov::testing::Soup;

namespace {

// Set by main before the first seed is written, as Write builds its paths from it.
fs::path gRoot;
int gWritten = 0;

// Each call truncates a file left from an earlier run, so running the program again replaces seeds
// rather than adding to them.
void Write(const std::string& target, const std::string& name, const std::string& bytes) {
    const fs::path folder = gRoot / target;
    fs::create_directories(folder);
    std::ofstream(folder / name, std::ios::binary | std::ios::trunc) << bytes;
    ++gWritten;
}

// A file that can't be opened gives an empty string, the same as an empty file.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

QVector<float> ToQVector(const Soup& soup) {
    return QVector<float>(soup.corners.begin(), soup.corners.end());
}

// ---- 3MF: projects through the project writer, standard files through the
// 3MF writer itself. Each also gives a seed of its model part alone (first
// byte 1), which the target packs again.

std::uint32_t Le(const std::string& bytes, std::size_t at, int count) {
    // Reads count bytes, lowest first: 0x50 0x4B gives 0x4B50. The cast to an unsigned byte keeps
    // 0x80 and above from spreading sign bits over the result. Nothing is checked here, so callers
    // keep the range inside the string.
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i)
        value |= std::uint32_t(std::uint8_t(bytes[at + std::size_t(i)])) << (8 * i);
    return value;
}

std::uint64_t Le64(const std::string& bytes, std::size_t at) {
    // The upper half must be widened before the shift, since shifting a 32-bit value by 32 is
    // undefined.
    return Le(bytes, at, 4) | std::uint64_t(Le(bytes, at + 4, 4)) << 32;
}

// The model part of a package as the writer stored it (stored or deflated),
// found through the zip's central directory (lib3mf writes its zip64 form);
// empty when it is not there.
std::string ModelPart(const std::string& zip) {
    // A 32-bit field with this value says that the real number stands in the zip64 data.
    constexpr std::uint32_t kWide = 0xFFFFFFFF;
    // Searches from the back because the end record closes the package, and packed data before it
    // could hold the same four bytes by chance.
    const std::size_t end = zip.rfind(std::string("PK\x05\x06", 4));
    // The end record takes 22 bytes, and the 20 bytes before it are where a zip64 locator would
    // stand, so both must lie inside the string before they are read.
    if (end == std::string::npos || end < 20 || end + 22 > zip.size()) return {};
    std::uint64_t entries = Le(zip, end + 10, 2);
    std::uint64_t at = Le(zip, end + 16, 4);
    if (at == kWide && Le(zip, end - 20, 4) == 0x07064b50) {
        // The locator begins 20 bytes before the end record and keeps the position of the zip64
        // end record 8 bytes in, hence end - 12.
        const std::uint64_t wide = Le64(zip, end - 12);
        if (wide + 56 > zip.size()) return {};
        entries = Le64(zip, wide + 32);
        at = Le64(zip, wide + 48);
    }
    // A directory entry has 46 fixed bytes; an entry that does not fit ends the search.
    for (std::uint64_t e = 0; e < entries && at + 46 <= zip.size(); ++e) {
        const std::uint32_t method = Le(zip, at + 10, 2);
        std::uint64_t packed = Le(zip, at + 20, 4);
        std::uint64_t size = Le(zip, at + 24, 4);
        const std::size_t nameLength = Le(zip, at + 28, 2);
        const std::size_t extraLength = Le(zip, at + 30, 2);
        std::uint64_t local = Le(zip, at + 42, 4);
        // The zip64 extra field holds the values that did not fit, in order.
        for (std::size_t x = at + 46 + nameLength; x + 4 <= at + 46 + nameLength + extraLength;) {
            const std::uint32_t id = Le(zip, x, 2);
            const std::size_t length = Le(zip, x + 2, 2);
            std::size_t v = x + 4;
            if (id == 1) {
                // The order is fixed: unpacked size, packed size, header position, each present
                // only if its 32-bit field is full. If size and position are wide but packed is
                // not, the first 8 bytes are the size and the next 8 the position.
                for (std::uint64_t* field : {&size, &packed, &local}) {
                    if (*field == kWide && v + 8 <= x + 4 + length) {
                        *field = Le64(zip, v);
                        v += 8;
                    }
                }
            }
            x += 4 + length;
        }
        if (zip.compare(at + 46, nameLength, "3D/3dmodel.model") == 0 && local + 30 <= zip.size()) {
            // The local header repeats the name and has an extra field whose length may differ
            // from the directory's, so the start of the data must be worked out from the local
            // lengths.
            const std::uint64_t data = local + 30 + Le(zip, local + 26, 2) + Le(zip, local + 28, 2);
            // Refuses data that runs past the end, and parts of more than 16 MiB unpacked, before
            // any buffer is made for them.
            if (data + packed > zip.size() || size > (1u << 24)) return {};
            if (method == 0) return zip.substr(data, packed);
            std::string out(size, '\0');
            z_stream stream{};
            // Method 8 is deflate. The negative window size tells zlib that the data has no zlib
            // header or checksum, which is how zip stores it.
            if (method != 8 || inflateInit2(&stream, -MAX_WBITS) != Z_OK) return {};
            stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zip.data() + data));
            stream.avail_in = uInt(packed);
            stream.next_out = reinterpret_cast<Bytef*>(out.data());
            stream.avail_out = uInt(size);
            const int result = inflate(&stream, Z_FINISH);
            inflateEnd(&stream);
            // The output has exactly the announced size, so anything but the end of the stream
            // means damaged data or a wrong size, and the part is dropped.
            return result == Z_STREAM_END ? out : std::string();
        }
        // Name, extra field and comment follow the fixed bytes of an entry, and all three must be
        // skipped to reach the next one.
        at += 46 + nameLength + extraLength + Le(zip, at + 32, 2);
    }
    return {};
}

void WriteThreemf(const std::string& name, const std::string& package) {
    Write("threemf", name, package);
    // A package whose model part can't be found still gives the seed of the whole package; just
    // the second seed is left out.
    const std::string model = ModelPart(package);
    if (!model.empty()) Write("threemf", name + ".model", '\1' + model);
}

QString Id(int n) {
    // Pads the number to 12 decimal digits, so Id(101) ends in 000000000101. Fixed ids keep the
    // names in the scene the same from run to run.
    return QStringLiteral("{20000000-0000-0000-0000-%1}").arg(n, 12, 10, QLatin1Char('0'));
}

ProjectSupport Support(int n, bool isSymbol) {
    ProjectSupport support;
    // Adding 100 keeps the ids of supports apart from those of the models, which use small
    // numbers.
    support.id = Id(100 + n);
    support.isSymbol = isSymbol;
    support.hidden = isSymbol;
    support.visible = !isSymbol;
    support.record.length = 2.5 + n;
    // Keeps the type between 0 and 4 whatever n is.
    support.record.supType = n % 5;
    support.record.moduleId = n;
    support.record.topRadius = 0.3;
    support.record.depthAdjust = 0.2;
    support.record.bottomRadius = 0.8;
    support.modelMatrix.translate(float(n), 2, 3);
    return support;
}

ProjectModel Model(int n, const QString& meshId, bool floor) {
    ProjectModel model;
    model.id = Id(n);
    model.meshId = meshId;
    model.meshName = floor ? QStringLiteral("/program/plate.floor")
                           : QStringLiteral("/models/part%1.stl").arg(n);
    model.floorBlock = floor;
    model.position = QVector3D(float(n) * 12, -4, 1);
    model.rotationMatrix.rotate(float(30 * n), 0, 0, 1);
    model.modelMatrix.translate(model.position);
    // Multiplying the rotation in from the right makes it act first, so the model turns about its
    // own origin and is then moved to its position.
    model.modelMatrix *= model.rotationMatrix;
    return model;
}

void WriteProject(const std::string& name, const ProjectScene& scene) {
    jov::testing::TempFolder folder("seeds");
    const std::string path = folder.File("project.vxs");
    ThreemfWriterMaker maker(scene);
    JovCore::ThreemfWriter* writer = maker.Make([](int) { return true; });
    // A seed is written only if the maker gives a writer and the file could be written. It is read
    // back here because the temporary folder goes away with this function.
    if (writer && writer->WriteFile(path, {})) WriteThreemf(name, ReadAll(path));
}

void WriteStandard(const std::string& name, bool nested) {
    jov::testing::TempFolder folder("seeds");
    const std::string path = folder.File("model.3mf");
    JovCore::ThreemfWriter writer;
    // An indexed tetrahedron and a box made of two triangles a side.
    writer.AddModelMeshObject("tetra", {0, 0, 0, 4, 0, 0, 0, 4, 0, 0, 0, 4},
                              {0, 2, 1, 0, 1, 3, 1, 2, 3, 0, 3, 2});
    writer.AddMeshObject("plate", {0, 0, 0, 10, 0, 0, 10, 10, 0, 0, 10, 0}, {0, 1, 2, 0, 2, 3});
    ThreemfTransform moved;
    // The fourth column holds the shift, here 5 along x and -2 along y, with the rest left as the
    // transform starts out.
    moved.m[0][3] = 5;
    moved.m[1][3] = -2;
    if (nested) {
        // Objects are added before the components that name them. "pair" joins the two meshes and
        // "group" holds "pair" again, so the reader meets components inside components and a mesh
        // used at two depths.
        writer.AddComponentsObject("pair", {});
        writer.AddComponent("pair", "tetra", moved);
        writer.AddComponent("pair", "plate", ThreemfTransform::Identity());
        writer.AddComponentsObject("group", {{QStringLiteral("k"), QStringLiteral("v")}});
        writer.AddComponent("group", "pair", moved);
        writer.AddComponent("group", "tetra", ThreemfTransform::Identity());
        writer.AddBuildItem("group", moved);
    }
    writer.AddBuildItem("tetra", ThreemfTransform::Identity());
    // The same object is placed twice with different transforms, so one mesh must yield two
    // models.
    writer.AddBuildItem("tetra", moved);
    if (writer.WriteFile(path, {})) WriteThreemf(name, ReadAll(path));
}

void WriteThreemfSeeds() {
    const QString box = QStringLiteral("{00000000-0000-0000-0000-00000000000b}");
    const QString tetra = QStringLiteral("{00000000-0000-0000-0000-00000000000a}");
    const QString floor = QStringLiteral("{00000000-0000-0000-0000-00000000000f}");
    // The scene grows from seed to seed: meshes stay in it, while the list of models is replaced
    // as a whole each time.
    ProjectScene scene;
    WriteProject("project_empty.vxs", scene);
    scene.meshes.insert(box, ToQVector(jov::testing::Box(0, 0, 0, 4, 3, 2)));
    scene.models = {Model(1, box, false)};
    WriteProject("project_one_model.vxs", scene);
    scene.meshes.insert(tetra, ToQVector(jov::testing::Tetrahedron(4)));
    scene.meshes.insert(floor, ToQVector(jov::testing::Box(-6, -4, 0, 6, 4, 0.5f)));
    ProjectModel supported = Model(2, tetra, false);
    supported.supports = {Support(1, true), Support(2, false), Support(3, false)};
    ProjectModel hidden = Model(4, box, false);
    hidden.visible = false;
    // Models 1, 3 and 4 use the same box mesh, model 4 is hidden, model 2 carries supports and
    // model 5 is the floor.
    scene.models = {Model(1, box, false), supported, Model(3, box, false), hidden,
                    Model(5, floor, true)};
    WriteProject("project_shared_supports_floor.vxs", scene);
    WriteStandard("model_two_items.3mf", false);
    WriteStandard("model_nested_components.3mf", true);
}

// ---- Legacy project files.

void CylinderEntries(LegacyWriter& w, int count) {
    // Seven floats and two raw bytes make an entry of 30 bytes, the size that the segment headers
    // announce for cylinders.
    for (int i = 0; i < count; ++i) w.Floats({0.4f, float(i), 1, 2, 0, 0, -1}).Raw(2);
}

void WriteLegacySeeds() {
    const Soup tetra = jov::testing::Tetrahedron(4);
    const Soup box = jov::testing::Box(0, 0, 0, 3, 2, 1);
    Write("legacy_project", "empty_index.vxs",
          LegacyWriter().Segment(0xBA, 3).Marker(0xCB).Word(0).Bytes());
    Write("legacy_project", "one_mesh.vxs",
          LegacyWriter(0x10).Mesh(tetra).EmptySupport().Marker(0xED).Bytes());

    // Two meshes with every kind of support segment.
    LegacyWriter w;
    w.Segment(0xBB, 2).Mesh(tetra);
    // The first word is the length of what follows: 8 bytes for the next two words plus two
    // entries of 30, so 68. The second holds the entry size in its upper half, and the third is
    // the number of entries.
    w.Marker(0xCB).Word(8 + 2 * 30).Word(245 | 30u << 16).Word(2);
    CylinderEntries(w, 2);
    // Three doubles, six floats and two raw bytes make 24 + 24 + 2 = 50 bytes an entry.
    w.Marker(0xCB).Word(8 + 50).Word(501 | 50u << 16).Word(1);
    w.Double(0.5).Double(1.5).Double(2.5).Floats({1, 2, 3, 0, 0, -1}).Raw(2);
    // One word, four doubles, five points of three floats and two raw bytes make 4 + 32 + 60 + 2 =
    // 98 bytes an entry.
    w.Marker(0xCB).Word(8 + 98).Word(757 | 98u << 16).Word(1);
    w.Word(3).Double(0.1).Double(0.2).Double(0.3).Double(0.4);
    for (int v = 0; v < 5; ++v) w.Floats({float(v), 1, 2});
    w.Raw(2);
    w.Base(1);
    // This form has no word for the entry size, so the length is 4 bytes for the count plus one
    // entry of 30.
    w.Marker(0xCB).Word(4 + 30).Word(1);  // the older cylinder form
    CylinderEntries(w, 1);
    w.Segment(0xDA, 1).Segment(0xBD, 0).Mesh(box).Base(2).Marker(0xED);
    Write("legacy_project", "two_meshes_all_supports.vxs", w.Bytes());
    Write("support_core", "two_meshes_all_supports.vxs", w.Bytes());

    // Raw entries for the readers: kind byte, stored count, entries.
    auto entries = [](std::uint8_t kind, std::uint32_t count, LegacyWriter body) {
        std::string bytes(1, char(kind));
        LegacyWriter counted;
        counted.Word(count);
        // The first four bytes of each writer's output are cut off, so that the stored count
        // follows the kind byte directly.
        bytes += counted.Bytes().substr(4);
        return bytes + body.Bytes().substr(4);
    };
    LegacyWriter cylinders;
    CylinderEntries(cylinders, 3);
    Write("support_core", "cylinders.bin", entries(0, 3, cylinders));
    // Announces five entries and holds three, so the reader runs out of data in the middle of the
    // list.
    Write("support_core", "cylinders_short.bin", entries(0, 5, cylinders));
    LegacyWriter cones;
    cones.Double(0.5).Double(1.5).Double(2.5).Floats({1, 2, 3, 0, 0, -1}).Raw(2);
    Write("support_core", "cone.bin", entries(1, 1, cones));
    LegacyWriter trees;
    trees.Word(4).Double(0.1).Double(0.2).Double(0.3).Double(0.4);
    for (int v = 0; v < 5; ++v) trees.Floats({float(v), 1, 2});
    trees.Raw(2);
    Write("support_core", "tree.bin", entries(2, 1, trees));
}

// ---- Print jobs, through the container's writer.

void WriteJob(const std::string& name, int layers, bool full) {
    jov::testing::TempFolder folder("seeds");
    const std::string path = folder.File("job.vxn");
    // The container's functions take no handle and work on one shared job: Create comes first,
    // then the settings and layers, then GenerateFile. Close ends the job before the next one is
    // made.
    Create("tool 1.0", "t2", "info", "v1", 1, layers, 5, 6, 7, full ? 0 : 1, "Zerin 1.0", 3, 0.05f,
           2, "fine", 1);
    SetFile(jov::Utf8ToUtf16(path));
    SetTempDir(jov::Utf8ToUtf16(folder.Path()));
    const Soup tetra = jov::testing::Tetrahedron(4);
    // The length is given in bytes, not in floats.
    SetSTL(tetra.corners.data(), unsigned(tetra.corners.size() * sizeof(float)), 1, 2, 3, 4, 5, 6,
           7, 8, 9);
    if (full) {
        const unsigned char preview[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
        SetPreImg(preview, sizeof preview);
        SetPowerTable("Resin A", "R100", 1, 2, 3, 4, 5, 0.05f, "fine", 1, true);
        SetPowerTable("Resin B", "R200", 6, 7, 8, 9, 10, 0.1f, "draft", 0, false);
        SetFileVersion("1.2.3");
        SetModulesVersion("a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l");
        SetHWID("HW1");
        SetProjectKey("P1", "key");
        SetMaterialID("M7");
    }
    // Last layer first: the container writes them in index order.
    for (int i = layers - 1; i >= 0; --i) {
        // Length and content both depend on the index, so layers can't be mixed up unnoticed:
        // layer 2 is six bytes of value 2.
        const std::vector<unsigned char> data(std::size_t(4 + i), static_cast<unsigned char>(i));
        WriteLayer2(i, unsigned(data.size()), i, i + 2, 5, 6, 10 * i, data.data(), {1, 2},
                    {300, 400}, {0.5f}, nullptr);
    }
    if (GenerateFile(12.5, 3.25, 100) == 0) Write("job", name, ReadAll(path));
    // Runs whether or not the file was made, so a failed job does not reach into the next one.
    Close();
}

void WriteJobSeeds(const fs::path& source) {
    WriteJob("one_layer.vxn", 1, false);
    WriteJob("three_layers_tables.vxn", 3, true);
    const fs::path fixture = source / "external/jovfile/tests/data/three-layers.vxn";
    // The fixture is optional: without it in the source folder the other job seeds are still
    // complete.
    if (fs::exists(fixture)) Write("job", "fixture_three_layers.vxn", ReadAll(fixture.string()));
}

// ---- STL files and the slicer's layer files.

void WriteSlicerSeeds() {
    jov::testing::TempFolder folder("seeds");
    const std::pair<const char*, Soup> models[] = {
        {"tetra", jov::testing::Tetrahedron(1.5f)},
        {"box", jov::testing::Box(0, 0, 0.05f, 2, 1, 0.6f)},
        {"lshape", jov::testing::LShape(1, 0.4f)},
        {"torus", jov::testing::Torus(2, 0.3f, 8, 5)},
    };
    for (const auto& [name, soup] : models) {
        const std::string stl = folder.File(std::string(name) + ".stl");
        if (!jov::testing::WriteBinaryStl(stl, soup)) continue;
        const std::string bytes = ReadAll(stl);
        // The STL seed is stored before the model is parsed and cut, so it stays even if one of
        // those steps fails and the layer files are skipped.
        Write("layer_slicer", std::string(name) + ".stl", bytes);
        std::vector<layerslicer::Facet> facets;
        std::string error;
        layerslicer::SliceResult slices;
        if (!layerslicer::ParseBinaryStl(reinterpret_cast<const unsigned char*>(bytes.data()),
                                         bytes.size(), facets, error) ||
            !layerslicer::SliceFacets(facets, 0.1, slices, error)) {
            continue;
        }
        std::ostringstream polygons, mesh, segments;
        layerslicer::WritePolygonsSvg(polygons, slices);
        layerslicer::WriteMeshSvg(mesh, facets);
        layerslicer::WriteSegmentsSvg(segments, slices);
        // The first byte names the kind of layer file: 0 for polygons, 1 for the mesh and 2 for
        // segments. It is added as a character, so the zero byte is kept and does not end the
        // string.
        Write("layer_svg", std::string(name) + "_polygons.svg", '\0' + polygons.str());
        Write("layer_svg", std::string(name) + "_mesh.svg", '\1' + mesh.str());
        Write("layer_svg", std::string(name) + "_segments.svg", '\2' + segments.str());
    }
}

// ---- The printer simulator's replies.

// Passes each request to the simulator over TCP and records its replies.
class RecordingConnection final : public Jov::Connect::IConnect {
  public:
    // A failed connection leaves transport_ null, and each later call then gives an empty reply
    // instead of an error.
    explicit RecordingConnection(unsigned short port)
        : transport_(Jov::Connect::TcpTransport::Open("127.0.0.1", port, 1000, 300)) {}
    // An empty request or a failed write returns before the recording, so the script holds just
    // what was read after a successful send.
    std::string Execute(const std::string& request) override {
        if (request.empty() || !transport_) return {};
        if (!transport_->Write(request.data(), request.size())) return {};
        return Record(transport_->ReadReply());
    }
    std::string Receive() override { return transport_ ? Record(transport_->ReadReply()) : ""; }
    // Does nothing, so procedures that wait between steps run through at once.
    void Pause(std::chrono::milliseconds) override {}
    const std::string& Script() const { return script_; }
    /// The replies as they came over the connection.
    const std::string& Wire() const { return wire_; }

  private:
    // Keeps each reply twice: whole in wire_, and cut at its first NUL in script_. The caller gets
    // the cut form, so it acts here on the same text that the seed will later play back.
    std::string Record(std::string reply) {
        wire_ += reply;
        // A reply holds no NUL of its own: the target ends it there.
        reply = reply.substr(0, reply.find('\0'));
        // NUL stands between replies, so "a" followed by "b" is stored as a, NUL, b.
        if (!script_.empty()) script_ += '\0';
        script_ += reply;
        return reply;
    }
    std::unique_ptr<Jov::Connect::TcpTransport> transport_;
    std::string script_;
    std::string wire_;
};

void WriteReplySeeds() {
    jov::testing::PrinterSimulator printer;
    if (!printer.Start()) {
        std::fprintf(stderr, "the printer simulator does not start\n");
        return;
    }
    std::set<std::string> seen;
    auto keep = [&seen](const std::string& name, std::string bytes) {
        if (seen.insert(bytes).second) Write("printer_replies", name, bytes);
    };
    for (unsigned which = 0; which < jov::fuzz::CommandCount(); ++which) {
        for (unsigned parameters : {0u, 1u, 2u, 10u, 11u}) {
            // A new connection for each run keeps the replies of one command out of the script of
            // the next.
            RecordingConnection connection(printer.TcpPort());
            jov::fuzz::RunCommand(connection, which, parameters);
            // A script that is empty or made of separators alone holds no reply worth keeping.
            if (connection.Script().find_first_not_of('\0') == std::string::npos) continue;
            // Three bytes lead the script: 0 for a command, its number and its parameter choice.
            // Procedures below use 1, their number and 0. The braces build the string from single
            // characters, so zero bytes survive.
            keep("command" + std::to_string(which) + "_" + std::to_string(parameters),
                 std::string{'\0', char(which), char(parameters)} + connection.Script());
        }
    }
    const auto& procedures = jov::fuzz::Procedures();
    std::set<std::string> wires;
    for (unsigned which = 0; which < procedures.size(); ++which) {
        RecordingConnection connection(printer.TcpPort());
        procedures[which](connection);
        keep("procedure" + std::to_string(which),
             std::string{'\1', char(which), '\0'} + connection.Script());
        // The same bytes for the framing, sent in pieces of 1 to 4096
        // bytes, some discarded after the first reply.
        if (!connection.Wire().empty() && wires.insert(connection.Wire()).second) {
            // The low bits run from 0 to 12 and the top bit is set for each fifth procedure:
            // number 10 gives 10 | 0x80 = 0x8A.
            const char control = char((which % 13) | (which % 5 == 0 ? 0x80 : 0));
            Write("reply_framing", "procedure" + std::to_string(which),
                  control + connection.Wire());
        }
    }
    printer.Stop();
}

// ---- The simulator's answers to the discovery datagram.

void WriteDiscoverySeeds() {
    jov::testing::PrinterSimulator::Options options;
    options.serial = "MZPRQMT13KVL00001";
    options.twinTcpPorts = {40001, 7};
    jov::testing::PrinterSimulator printer(options);
    if (!printer.Start()) return;
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(printer.UdpPort());
    target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The closing NUL of the literal is not sent, hence the sizeof minus one below.
    static const char kProbe[] = "F195\r\n";
    int count = 0;
    if (fd >= 0 && ::sendto(fd, kProbe, sizeof kProbe - 1, 0, reinterpret_cast<sockaddr*>(&target),
                            sizeof target) > 0) {
        // Takes up to three answers and gives up after two seconds without one, so a silent
        // simulator can't hold the program for good.
        for (pollfd p{fd, POLLIN, 0}; ::poll(&p, 1, 2000) > 0 && count < 3; p.revents = 0) {
            char datagram[1500];
            const ssize_t n = ::recv(fd, datagram, sizeof datagram, 0);
            if (n <= 0) break;
            // The length comes from recv, since a datagram is not closed by a NUL and may hold
            // one.
            Write("discovery", "answer" + std::to_string(count++),
                  std::string(datagram, std::size_t(n)));
        }
    }
    if (fd >= 0) ::close(fd);
    printer.Stop();
}

// ---- The language files.

void WriteLanguageSeeds(const fs::path& source) {
    for (const char* name : {"en.xml", "de.xml", "ja.xml", "zh.xml"}) {
        const fs::path file = source / "pelvane/languages" / name;
        if (fs::exists(file)) Write("translation", name, ReadAll(file.string()));
    }
}

// ---- The layer files of the program's slicer, of models the tests use.

void WriteSvgLayerSeeds(const fs::path& programFolder) {
    // The slicer as the program loads it, from the program's folder.
    void* library = ::dlopen((programFolder / "libjovslicer.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    // The function's type is taken from its declaration, so the cast follows the header if the
    // signature changes, while the address comes from the loaded library.
    const auto slice =
        library ? reinterpret_cast<decltype(&fnJov3r)>(::dlsym(library, "fnJov3r")) : nullptr;
    if (!slice) {
        std::fprintf(stderr, "the slicer library does not load\n");
        return;
    }
    jov::testing::TempFolder folder("seeds");
    const std::pair<const char*, Soup> models[] = {
        {"box", jov::testing::Box(0, 0, 0, 20, 10, 3)},
        {"lshape", jov::testing::LShape(10, 4)},
        {"torus", jov::testing::Torus(12, 3, 24, 12)},
        {"tetra", jov::testing::Tetrahedron(8)},
    };
    int k = 0;
    for (const auto& [name, soup] : models) {
        const std::string path = folder.File(std::string(name) + ".svg");
        // The slicer reads corners as doubles, so the floats of the mesh are widened first. This
        // copy and the counts must outlive the call.
        const std::vector<double> corners(soup.corners.begin(), soup.corners.end());
        const int counts[] = {int(soup.TriangleCount())};
        // The output path stands in quotes because the folder for temporary files may have a space
        // in its name.
        const std::string args =
            "-layer_height 0.5 -first_layer_height 0.25"
            " -fp_max_width 4; -fp_max_single_area 50; -ojov \"" +
            path + "\"";
        // A model that fails is skipped without raising k, so the first bytes of the written seeds
        // stay consecutive multiples.
        if (slice(args.c_str(), corners.data(), counts, 1) != kJovSlicerOk) continue;
        // Low resolution, origins and thresholds as the first byte picks.
        Write("svg_layers", std::string(name) + ".svg", char(k * 0x2b) + ReadAll(path));
        ++k;
    }
}

// ---- The online services' replies, as the tests' local server gives them.

void WriteServiceSeeds() {
    // Has the length of a SHA-256 written in hex, and "a" is a valid hex digit, so it passes for a
    // checksum in form.
    const std::string sha(64, 'a');
    const std::pair<const char*, std::string> replies[] = {
        {"update_record",
         "\0"
         R"({"version":"12.1.16.0","description":"Release note","url":)"
         R"("https://127.0.0.1:8443/setup","sha256":")" +
             sha + R"("})"},
        {"firmware_record_engine",
         "\1"
         R"({"version":"1.0.4","url":"https://127.0.0.1:8443/fw/image.bin","sha256":")" +
             sha + R"(","minSoftwareVersion":"12.01.15.1","target":"engine"})"},
        {"firmware_record_panel",
         "\1"
         R"({"version":"2.3","url":"https://127.0.0.1:8443/fw/x","sha256":")" +
             sha + R"(","target":"panel"})"},
        {"banner_key",
         "\2"
         R"({"retCode":0,"retMessage":"access-key-1"})"},
        {"banner_key_refused",
         "\2"
         R"({"retCode":5,"retMessage":"k"})"},
        {"banner_list",
         "\3"
         R"({"bannerImageList":[[{"imageFile":"https://127.0.0.1:8443/img/a.jpg",)"
         R"("imageLink":"https://example.com/a"}],null,[{"imageFile":)"
         R"("https://127.0.0.1:8443/img/b.JPG?v=2","imageLink":"https://example.com/b"}],)"
         R"([{"imageFile":"https://127.0.0.1:8443/img/a.jpg","imageLink":"https://example.com/again"}]]})"},
        {"login_denied",
         "\4"
         R"({"retCode":1,"retMessage":"denied"})"},
    };
    for (const auto& [name, bytes] : replies) Write("service_replies", name, bytes);
}

// ---- Job-record files from the program's writer.

void WriteJobRecordSeeds() {
    jov::testing::TempFolder folder("seeds");
    const QString path = QString::fromStdString(folder.File("JobRecords.dat"));
    const QString key = PrinterJobInfoWrapper::DefaultRecordKey();
    QStringList records;
    for (int index = 1; index <= 3; ++index) {
        const QJsonObject record{
            {"SerialNumber", "SN0001"},
            {"PrinterType", 4},
            {"JobIndex", index},
            {"Collected", "2026-12-18T06:00:00Z"},
            {"Info1", QJsonObject{{"X", 120}, {"Y", 68}, {"Z", 150}, {"L", 400}, {"R", "R1"}}},
            {"Info2", QJsonObject{{"P", 1}, {"T", 3600}, {"K", 2}, {"Q", 0}}}};
        // The compact form puts the whole record on one line.
        records << QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact));
        // A failed store ends the function, as the later seeds build on the same file.
        if (!JobRecordFile::Store(path, key, records.last())) return;
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            Write("job_records", "records" + std::to_string(index) + ".dat",
                  file.readAll().toStdString());
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_make_seeds <corpus folder>\n");
        return 2;
    }
    gRoot = argv[1];
    // The source folder comes from a macro set by the build, so the fixture and language files are
    // found from any working directory.
    const fs::path source = fs::path(JOV_SOURCE_DIR);
    WriteThreemfSeeds();
    WriteLegacySeeds();
    WriteJobSeeds(source);
    WriteSlicerSeeds();
    WriteReplySeeds();
    WriteDiscoverySeeds();
    WriteLanguageSeeds(source);
    // A bare program name is resolved against the working directory, so the program has to be
    // started by its path for the slicer library beside it to be found.
    WriteSvgLayerSeeds(fs::absolute(argv[0]).parent_path());
    WriteServiceSeeds();
    WriteJobRecordSeeds();
    // Writers that can't run leave their seeds out without changing the exit status, so this
    // number is the sign of a partial run.
    std::printf("%d seeds written\n", gWritten);
    return 0;
}
