// The project scan against lib3mf on the same packages: whatever the scan
// reads, lib3mf reads too, to the same objects, meshes, components, build
// items and transforms (bit for bit); everything else the scan leaves to
// lib3mf. The packages are the fuzz corpus, files of both writers and
// crafted model parts: names of other namespaces, prefixes, malformed tags
// and values lib3mf refuses or reads otherwise.
#include <Model/COM/NMR_DLLInterfaces.h>
#include <gtest/gtest.h>
#include <zip.h>

#include <QDir>
#include <QFile>

#include <bit>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "JovFile/ThreemfProjectScan.h"
#include "JovFile/ThreemfWriter.h"
#include "ThreemfTestFiles.h"
#include "testing/MeshFixtures.h"
#include "testing/TempFolder.h"

using jov::testing::TempFolder;
using namespace NMR;

namespace {

/// A transform's twelve fields as bits: -0 and 0 differ, NaN equals itself.
using Fields = std::vector<std::uint32_t>;

// Goes row by row, so field r, c lands at index 4 * r + c; both sides of the comparison pass
// through here and share that order. Comparing bits is stricter than comparing floats: 0 gives
// 0x00000000 and -0 gives 0x80000000, which == on floats would take as equal, while a NaN would
// never equal itself.
Fields Bits(const float (&m)[3][4]) {
    Fields bits;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c) bits.push_back(std::bit_cast<std::uint32_t>(m[r][c]));
    }
    return bits;
}

// One object in a form both readers can fill, so that the two results compare with ==. Object
// names are not held here, so a difference in a name alone goes unnoticed.
struct SceneObject {
    int type = 0;
    bool isComponents = false;
    std::string partNumber;
    // Flat x, y, z of each vertex in file order, three entries per vertex, held as bits for the
    // same reason as the transforms.
    std::vector<std::uint32_t> vertexBits;
    std::vector<std::uint32_t> triangles;
    // Pairs of child object id and transform in the order read; a swapped pair of components makes
    // the objects unequal.
    std::vector<std::pair<int, Fields>> components;
    // The defaulted comparison takes in each member, so a field added to the struct must be filled
    // by both FromScan and ReadByLib3mf, or objects will differ for no real reason.
    bool operator==(const SceneObject& other) const = default;
};

// Objects are keyed by id, so the order in which a reader hands them out does not matter. Build
// items stay a list, where order and repeated items count.
struct Scene {
    std::map<int, SceneObject> objects;
    std::vector<std::pair<int, Fields>> build;
    bool operator==(const Scene& other) const = default;
};

// Turns the scan's result into a Scene. Ids, indices and part numbers are taken as they are;
// floats become bits, without any tolerance.
Scene FromScan(const ThreemfScannedModel& model) {
    Scene scene;
    for (const auto& [id, scanned] : model.objects) {
        // Creates the entry on first use. The reference stays good while the loop fills it, and a
        // mesh object just leaves its component list empty, as it does on lib3mf's side.
        SceneObject& object = scene.objects[id];
        object.type = scanned.type;
        object.isComponents = scanned.isComponents;
        object.partNumber = scanned.partNumber;
        for (const float v : scanned.vertices)
            object.vertexBits.push_back(std::bit_cast<std::uint32_t>(v));
        object.triangles = scanned.triangles;
        for (const ThreemfItemEntry& entry : scanned.components)
            object.components.emplace_back(entry.objectId, Bits(entry.transform.m));
    }
    for (const ThreemfItemEntry& entry : model.build)
        scene.build.emplace_back(entry.objectId, Bits(entry.transform.m));
    return scene;
}

// Asks twice: first without a buffer to learn the length, then with a buffer of that length. A
// failed first call and a missing part number both give an empty string, which is also what a
// SceneObject starts with.
std::string PartNumber(PLib3MFModelResource* object) {
    ULONG needed = 0;
    if (lib3mf_object_getpartnumberutf8(object, nullptr, 0, &needed) != LIB3MF_OK || needed == 0)
        return {};
    // One byte more than the reported length leaves room for the terminating zero. For the three
    // characters x&y the buffer holds 4 bytes, and the resize below cuts it back to 3 when the
    // second call reports 3 again.
    std::string text(std::size_t(needed) + 1, '\0');
    lib3mf_object_getpartnumberutf8(object, text.data(), needed + 1, &needed);
    // The second call writes needed anew, so the length is capped at the buffer's size; a larger
    // number cannot make the string grow past what was fetched.
    text.resize(std::min<std::size_t>(needed, text.size()));
    return text;
}

/// lib3mf's read of the package; false when lib3mf refuses it.
bool ReadByLib3mf(const std::string& path, Scene& scene) {
    PLib3MFModel* model = nullptr;
    if (lib3mf_createmodel(&model) != LIB3MF_OK) return false;
    PLib3MFModelReader* reader = nullptr;
    lib3mf_model_queryreader(model, "3mf", &reader);
    // The result is kept in a flag instead of returned at once, so that a refused package still
    // reaches the releases of the reader and the model.
    const bool read = lib3mf_reader_readfromfileutf8(reader, path.c_str()) == LIB3MF_OK;
    lib3mf_release(reader);
    // Stays null when the read failed, and the loop below tests for that. A refused package
    // therefore adds nothing to the scene and falls through to the clean-up.
    PLib3MFModelResourceIterator* objects = nullptr;
    BOOL next = false;
    if (read) lib3mf_model_getobjects(model, &objects);
    // The iterator has to be moved before the first getcurrent, as it starts in front of the first
    // object. An error from movenext ends the loop in the same way as the end of the list.
    while (objects && lib3mf_resourceiterator_movenext(objects, &next) == LIB3MF_OK && next) {
        PLib3MFModelResource* resource = nullptr;
        lib3mf_resourceiterator_getcurrent(objects, &resource);
        DWORD id = 0;
        lib3mf_resource_getresourceid(resource, &id);
        SceneObject& object = scene.objects[int(id)];
        DWORD type = 0;
        lib3mf_object_gettype(resource, &type);
        object.type = int(type);
        BOOL components = false;
        lib3mf_object_iscomponentsobject(resource, &components);
        object.isComponents = components;
        object.partNumber = PartNumber(resource);
        // An object is either a list of components or a mesh, and the getters of one kind do not
        // apply to the other, so the flag must be asked for before anything else is fetched.
        if (components) {
            DWORD count = 0;
            lib3mf_componentsobject_getcomponentcount(resource, &count);
            for (DWORD i = 0; i < count; ++i) {
                PLib3MFModelComponent* component = nullptr;
                lib3mf_componentsobject_getcomponent(resource, i, &component);
                DWORD child = 0;
                lib3mf_component_getobjectresourceid(component, &child);
                BOOL has = false;
                lib3mf_component_hastransform(component, &has);
                // Without a transform in the file this default is what gets compared, so it has to
                // match what the scan leaves in an entry whose transform attribute is absent.
                ThreemfTransform transform;
                if (has) {
                    MODELTRANSFORM given;
                    lib3mf_component_gettransform(component, &given);
                    // Copies the twelve floats in memory order, which works because both arrays
                    // are three rows of four: the seventh float, index 6, is row 1, column 2 in
                    // each.
                    std::copy(&given.m_fFields[0][0], &given.m_fFields[0][0] + 12,
                              &transform.m[0][0]);
                }
                object.components.emplace_back(int(child), Bits(transform.m));
                lib3mf_release(component);
            }
        } else {
            DWORD vertexCount = 0, triangleCount = 0;
            lib3mf_meshobject_getvertexcount(resource, &vertexCount);
            lib3mf_meshobject_gettrianglecount(resource, &triangleCount);
            std::vector<MODELMESHVERTEX> vertices(vertexCount);
            std::vector<MODELMESHTRIANGLE> triangles(triangleCount);
            // An empty mesh, such as the support in WritersPart, has no vertices, and data() of an
            // empty vector may be null, so lib3mf is not asked to fill it. The same holds for the
            // triangles below.
            if (vertexCount > 0)
                lib3mf_meshobject_getvertices(resource, vertices.data(), vertexCount, nullptr);
            if (triangleCount > 0) {
                lib3mf_meshobject_gettriangleindices(resource, triangles.data(), triangleCount,
                                                     nullptr);
            }
            for (const MODELMESHVERTEX& vertex : vertices) {
                for (const float v : vertex.m_fPosition)
                    object.vertexBits.push_back(std::bit_cast<std::uint32_t>(v));
            }
            for (const MODELMESHTRIANGLE& triangle : triangles) {
                // Appends the three indices of a triangle one after another, to match the flat
                // triangle list the scan delivers: triangle t takes entries 3t to 3t + 2.
                object.triangles.insert(object.triangles.end(), triangle.m_nIndices,
                                        triangle.m_nIndices + 3);
            }
        }
        lib3mf_release(resource);
    }
    if (objects) lib3mf_release(objects);
    PLib3MFModelBuildItemIterator* items = nullptr;
    if (read) lib3mf_model_getbuilditems(model, &items);
    // The flag left over from the object loop does no harm here, since movenext sets it before it
    // is tested.
    while (items && lib3mf_builditemiterator_movenext(items, &next) == LIB3MF_OK && next) {
        PLib3MFModelBuildItem* item = nullptr;
        lib3mf_builditemiterator_getcurrent(items, &item);
        DWORD id = 0;
        lib3mf_builditem_getobjectresourceid(item, &id);
        BOOL has = false;
        lib3mf_builditem_hasobjecttransform(item, &has);
        ThreemfTransform transform;
        if (has) {
            MODELTRANSFORM given;
            lib3mf_builditem_getobjecttransform(item, &given);
            std::copy(&given.m_fFields[0][0], &given.m_fFields[0][0] + 12, &transform.m[0][0]);
        }
        // Items are appended in the iterator's order, so this list compares equal only if the scan
        // met the build items in the same order.
        scene.build.emplace_back(int(id), Bits(transform.m));
        lib3mf_release(item);
    }
    if (items) lib3mf_release(items);
    // The model goes last, after the iterators and the objects, components and items taken from it
    // have been released.
    lib3mf_release(model);
    return read;
}

// What the scan did with a package. kScanGaveUp covers each result other than kRead and says
// nothing about whether lib3mf can read the file.
enum class Outcome { kScanRead, kScanGaveUp };

/// The scan's read of the package, checked against lib3mf's: a package the
/// scan reads must read to the same scene by lib3mf.
Outcome ScanAgainstLib3mf(const std::string& path) {
    ThreemfScannedModel scanned;
    const auto result = ThreemfProjectScan::Read(path, scanned, nullptr);
    // A cancelled scan would otherwise be counted as giving up below, and would quietly satisfy a
    // crafted part that expects kScanGaveUp.
    EXPECT_NE(result, ThreemfProjectScan::Result::kCancelled);
    // Nothing is left to compare once the scan gives up, so lib3mf is not run at all. Callers that
    // need the scan to succeed must check the returned outcome or count it.
    if (result != ThreemfProjectScan::Result::kRead) return Outcome::kScanGaveUp;
    Scene byLib3mf;
    // These are EXPECT and not ASSERT checks because gtest's ASSERT macros return without a value
    // and so cannot stand in a function that returns an Outcome. After a refusal the scene
    // comparison still runs, against an empty scene.
    EXPECT_TRUE(ReadByLib3mf(path, byLib3mf)) << "the scan reads a package lib3mf refuses";
    EXPECT_TRUE(FromScan(scanned) == byLib3mf) << "the scan reads another scene than lib3mf";
    return Outcome::kScanRead;
}

/// A package around one model part, as both writers lay it out.
bool WritePackage(const std::string& path, const std::string& model) {
    static const std::string kTypes =
        R"(<?xml version="1.0" encoding="UTF-8"?>)"
        R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
        R"(<Default Extension="rels" )"
        R"(ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
        R"(<Default Extension="model" )"
        R"(ContentType="application/vnd.ms-package.3dmanufacturing-3dmodel+xml"/></Types>)";
    // The Target names the part with a leading slash, while the zip entry below is written without
    // one; both must otherwise spell the same path, or a reader cannot find the model through the
    // relationship.
    static const std::string kRelations =
        R"(<?xml version="1.0" encoding="UTF-8"?>)"
        R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
        R"(<Relationship Target="/3D/3dmodel.model" Id="rel0" )"
        R"(Type="http://schemas.microsoft.com/3dmanufacturing/2013/01/3dmodel"/></Relationships>)";
    int error = 0;
    // Truncating drops what an earlier package left at this path, which the mutation test relies
    // on, as it writes each of its parts to one file.
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) return false;
    const std::pair<const char*, const std::string*> entries[] = {{"[Content_Types].xml", &kTypes},
                                                                  {"_rels/.rels", &kRelations},
                                                                  {"3D/3dmodel.model", &model}};
    for (const auto& [name, text] : entries) {
        // With a last argument of 0 libzip neither copies nor frees the bytes, so they must live
        // until zip_close. They do: two texts are static, and the model belongs to the caller for
        // the whole call.
        zip_source_t* source = zip_source_buffer(archive, text->data(), text->size(), 0);
        // The archive takes over the source only when the add succeeds; after a failure it has to
        // be freed here. zip_discard then drops the archive without writing a file.
        if (!source || zip_file_add(archive, name, source, ZIP_FL_OVERWRITE) < 0) {
            if (source) zip_source_free(source);
            zip_discard(archive);
            return false;
        }
    }
    // libzip writes the package in zip_close, so its result stands for the whole file and not just
    // for the closing.
    return zip_close(archive) == 0;
}

// Returns the bytes unchanged, zero bytes included. A file that cannot be opened looks like an
// empty one, so callers test for empty.
std::string ReadBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll().toStdString();
}

// Also serves as search text: it occurs once in WritersPart, so replacing it changes the root's
// namespace declaration and nothing else.
const char* const kCore = "http://schemas.microsoft.com/3dmanufacturing/core/2015/02";
const char* const kProduction = "http://schemas.microsoft.com/3dmanufacturing/production/2015/06";

/// A part in the writer's layout: a mesh, a support, a components object
/// with two transformed components, two build items (one transformed) and
/// UUIDs of the production extension.
std::string WritersPart() {
    // The exact spelling matters, since the crafted parts find their places by searching for
    // pieces of this text; changing a space or an attribute's order here can make Replaced fail.
    // Object 3 comes after objects 1 and 2 that it refers to, and object 1 is used both as a
    // component and as a build item.
    return std::string(R"(<?xml version="1.0" encoding="utf-8"?>)") + R"(<model xmlns=")" + kCore +
           R"(" unit="millimeter" xml:lang="en-US" xmlns:p=")" + kProduction + R"(">)" +
           "\n<resources>\n"
           R"(<object id="1" name="ball" type="model" )"
           R"(p:UUID="4a6c1e1f-0d4e-4d2c-9a58-0c1b7c1d0001"><mesh><vertices>)"
           R"(<vertex x="0" y="0" z="0" /><vertex x="10.5" y="0" z="0" />)"
           R"(<vertex x="0" y="7.25" z="0" /><vertex x="0" y="0" z="-3.125" /></vertices>)"
           R"(<triangles><triangle v1="0" v2="1" v3="2" /><triangle v1="0" v2="3" v3="1" />)"
           R"(<triangle v1="1" v2="3" v3="2" /></triangles></mesh></object>)"
           "\n"
           R"(<object id="2" name="s" partnumber="Length:3&amp;#SupType:1#" type="support" )"
           R"(p:UUID="4a6c1e1f-0d4e-4d2c-9a58-0c1b7c1d0002"><mesh><vertices></vertices>)"
           R"(<triangles></triangles></mesh></object>)"
           "\n"
           R"(<object id="3" partnumber="transformR:1 0 0 0 1 0 0 0 1 0 0 0#" type="model" )"
           R"(p:UUID="4a6c1e1f-0d4e-4d2c-9a58-0c1b7c1d0003"><components>)"
           R"(<component objectid="1" transform="0 1 0 -1 0 0 0 0 1 4 5.5 -6" )"
           R"(p:UUID="4a6c1e1f-0d4e-4d2c-9a58-0c1b7c1d0004" />)"
           R"(<component objectid="2" p:UUID="4a6c1e1f-0d4e-4d2c-9a58-0c1b7c1d0005" />)"
           R"(</components></object>)"
           "\n</resources>\n"
           R"(<build p:UUID="4a6c1e1f-0d4e-4d2c-9a58-0c1b7c1d0006">)"
           R"(<item objectid="3" transform="1 0 0 0 1 0 0 0 1 12.25 -4.5 7" )"
           R"(p:UUID="4a6c1e1f-0d4e-4d2c-9a58-0c1b7c1d0007" />)"
           R"(<item objectid="1" p:UUID="4a6c1e1f-0d4e-4d2c-9a58-0c1b7c1d0008" />)"
           "</build>\n</model>\n";
}

// Changes the first match only: a replaced end tag of vertices belongs to the mesh of object 1,
// not to the support. A piece that is not found fails the test, because the part would otherwise
// be tested unchanged under a wrong name.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    if (at == std::string::npos) ADD_FAILURE() << "no " << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// Moves on past the inserted text, so a replacement that contains the searched text does not loop
// forever. The search text must not be empty. Matches inside longer words count too: id="1" is
// also the end of objectid="1", so renumbering object 1 to 7 carries its references along. No
// match is no failure here, unlike in Replaced.
std::string ReplacedAll(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

/// Every element of the part under the prefix c, declared for the core
/// namespace instead of the default one.
std::string PrefixedCore(const std::string& part) {
    std::string out;
    for (std::size_t i = 0; i < part.size(); ++i) {
        out += part[i];
        // The XML declaration must keep its name, so a bracket followed by a question mark gets no
        // prefix. Comments, CDATA sections and document types are not told apart from elements, so
        // the part passed in must hold none.
        if (part[i] != '<' || i + 1 >= part.size() || part[i + 1] == '?') continue;
        // In an end tag the prefix belongs after the slash. The slash is copied here and skipped
        // in the loop, so that /mesh becomes /c:mesh and not c:/mesh.
        if (part[i + 1] == '/') {
            out += '/';
            ++i;
        }
        out += "c:";
    }
    // Without this the prefix c would be undeclared. Attributes keep their names, which leaves the
    // UUIDs under the production prefix p.
    return Replaced(out, std::string("xmlns=\"") + kCore, std::string("xmlns:c=\"") + kCore);
}

// One row of the table below: the name appears in failure messages, and the expected outcome is
// exact, so giving up on a part that should be read fails just as reading one that should be left.
struct CraftedPart {
    const char* name;
    std::string model;
    Outcome expected;
};

}  // namespace

// The crafted parts: those in the writer's layout, spelt in any way lib3mf
// reads the same, are read by the scan; anything else is left to lib3mf.
TEST(ProjectScanAgreement, CraftedPartsReadAsLib3mfReadsThemOrGoToIt) {
    const std::string part = WritersPart();
    // Starts from the unchanged part each time, so the rows do not affect one another; a row that
    // needs two changes wraps the result in another Replaced.
    const auto with = [&part](const std::string& from, const std::string& to) {
        return Replaced(part, from, to);
    };
    // Ends right after the closing quote of the namespace, so that further declarations can be
    // appended to it, as the next line does for the prefix q.
    const std::string root = std::string(R"(<model xmlns=")") + kCore + "\"";
    const std::string foreign = root + R"( xmlns:q="urn:example:other")";
    // Must match the last build item of WritersPart character for character. Rows either replace
    // it or put it back behind an inserted element.
    const std::string item =
        R"(<item objectid="1" p:UUID="4a6c1e1f-0d4e-4d2c-9a58-0c1b7c1d0008" />)";
    const std::string lastVertex = R"(<vertex x="0" y="0" z="-3.125" />)";
    const std::string lastTriangle = R"(<triangle v1="1" v2="3" v3="2" />)";
    // The two rounding rows use a number just above 1 + 2^-24, the midpoint between 1 and the next
    // float. Converted straight to a float it rounds up to 1 + 2^-23. Converted to a double first,
    // it becomes the midpoint itself, and the tie then goes to the even neighbour, 1. The scan has
    // to take the first way for coordinates and the second for transforms to match lib3mf bit for
    // bit.
    const CraftedPart parts[] = {
        {"the writer's layout", part, Outcome::kScanRead},
        {"the core namespace under a prefix", PrefixedCore(part), Outcome::kScanRead},
        {"the core namespace by prefix and by default",
         Replaced(Replaced(with(root, root + " xmlns:c=\"" + kCore + "\""), "<build ", "<c:build "),
                  "</build>", "</c:build>"),
         Outcome::kScanRead},
        {"the production namespace under another prefix",
         ReplacedAll(with("xmlns:p=", "xmlns:prod="), " p:UUID", " prod:UUID"), Outcome::kScanRead},
        {"no XML declaration", part.substr(part.find("<model")), Outcome::kScanRead},
        {"a byte order mark", "\xEF\xBB\xBF" + part, Outcome::kScanRead},
        {"comments and text between elements",
         with("<resources>", "<resources><!-- <item objectid=\"1\"/> -->text"), Outcome::kScanRead},
        {"single quotes and spaces around =", with(R"(v1="0" v2="1")", "v1 = '0' v2= '1'"),
         Outcome::kScanRead},
        {"an end tag spelt with the core prefix",
         Replaced(with(root, root + " xmlns:c=\"" + kCore + "\""), "</components>",
                  "</c:components>"),
         Outcome::kScanRead},
        {"a coordinate that rounds up to the next float",
         with(R"(x="10.5")", R"(x="1.0000000596046447753906258")"), Outcome::kScanRead},
        {"a transform value whose double rounds down",
         with(R"(transform="0 1 0)", R"(transform="1.0000000596046447753906258 1 0)"),
         Outcome::kScanRead},
        {"a transform with spaces around its numbers",
         with(R"("1 0 0 0 1 0 0 0 1 12.25)", R"("  1 0  0 0 1 0 0 0 1 12.25)"), Outcome::kScanRead},
        {"references in a part number and a name",
         with(R"(name="ball")", R"(name="a&lt;b&gt;&quot;&apos;" partnumber="x&amp;y")"),
         Outcome::kScanRead},

        {"an item of another namespace",
         Replaced(with(root, foreign), item, R"(<q:item objectid="3" />)" + item),
         Outcome::kScanGaveUp},
        {"a triangle of another namespace",
         Replaced(with(root, foreign), lastTriangle,
                  R"(<q:triangle v1="2" v2="1" v3="0" />)" + lastTriangle),
         Outcome::kScanGaveUp},
        {"a vertex of another namespace",
         Replaced(with(root, foreign), lastVertex,
                  R"(<q:vertex x="5" y="5" z="5" />)" + lastVertex),
         Outcome::kScanGaveUp},
        {"an object of another namespace",
         Replaced(with(root, foreign), "</resources>",
                  R"(<q:object id="9"><q:mesh /></q:object></resources>)"),
         Outcome::kScanGaveUp},
        {"an undeclared prefix", with(item, R"(<q:item objectid="1" />)"), Outcome::kScanGaveUp},
        {"another root namespace", with(kCore, "urn:example:other"), Outcome::kScanGaveUp},
        {"a root in no namespace", with(std::string(" xmlns=\"") + kCore + "\"", ""),
         Outcome::kScanGaveUp},
        {"the core namespace's draft",
         with(kCore, "http://schemas.microsoft.com/3dmanufacturing/2013/01"), Outcome::kScanGaveUp},
        {"a default namespace declared on an item",
         with(item, R"(<item xmlns="urn:example:other" objectid="1" />)"), Outcome::kScanGaveUp},
        {"a prefix declared on the build",
         with("<build ", R"(<build xmlns:q="urn:example:other" )"), Outcome::kScanGaveUp},
        {"attributes on an end tag", with("</vertices>", R"(</vertices foo="1">)"),
         Outcome::kScanGaveUp},
        {"a space in an end tag", with("</object>", "</object >"), Outcome::kScanGaveUp},
        // lib3mf numbers the objects 1, 2, 3 (and their references) anew.
        {"object ids out of file order", ReplacedAll(part, R"(id="1")", R"(id="7")"),
         Outcome::kScanGaveUp},
        {"a space between / and >", with(lastVertex, R"(<vertex x="0" y="0" z="-3.125" / >)"),
         Outcome::kScanGaveUp},
        {"a CDATA section", with("</vertices>", "<![CDATA[ x ]]></vertices>"),
         Outcome::kScanGaveUp},
        {"a processing instruction", with("</vertices>", "<?page 1?></vertices>"),
         Outcome::kScanGaveUp},
        {"a second XML declaration", with("<model", R"(<?xml version="1.0"?><model)"),
         Outcome::kScanGaveUp},
        {"a declaration of another encoding", with("utf-8", "iso-8859-1"), Outcome::kScanGaveUp},
        {"a document type", with("<model", "<!DOCTYPE model><model"), Outcome::kScanGaveUp},
        {"a name of two prefixes", with(item, R"(<a:b:item objectid="1" />)"),
         Outcome::kScanGaveUp},
        {"an attribute given twice",
         with(R"(<item objectid="1")", R"(<item objectid="1" objectid="3")"), Outcome::kScanGaveUp},
        {"a character reference in a part number",
         with(R"(partnumber="Length:3&amp;)", R"(partnumber="Length:&#51;&amp;)"),
         Outcome::kScanGaveUp},
        {"an unknown reference in a name", with(R"(name="ball")", R"(name="a&b")"),
         Outcome::kScanGaveUp},
        {"a malformed UUID", with("0c1b7c1d0008", "0c1b7c1d000g"), Outcome::kScanGaveUp},
        {"a UUID given twice", with("0c1b7c1d0008", "0c1b7c1d0001"), Outcome::kScanGaveUp},
        {"a UUID of another namespace",
         Replaced(with(root, foreign), R"(<item objectid="1" )",
                  R"(<item objectid="1" q:UUID="x" )"),
         Outcome::kScanGaveUp},
        {"a tab in a transform", with("0 1 4 5.5", "0 1\t4 5.5"), Outcome::kScanGaveUp},
        {"a coordinate beyond a float", with(R"(x="10.5")", R"(x="1e39")"), Outcome::kScanGaveUp},
    };
    TempFolder folder("project-scan-agreement");
    int n = 0;
    for (const CraftedPart& crafted : parts) {
        SCOPED_TRACE(crafted.name);
        const std::string path = folder.File("crafted" + std::to_string(n++) + ".3mf");
        // A package that could not be written says nothing about either reader, so the test stops
        // here instead of reporting a misleading outcome.
        ASSERT_TRUE(WritePackage(path, crafted.model));
        EXPECT_EQ(ScanAgainstLib3mf(path), crafted.expected);
    }
}

// The fuzz corpus and the crash files: the packages, and the model parts
// (inputs beginning with byte 1) in a package of their own.
TEST(ProjectScanAgreement, TheFuzzCorpusReadsAsLib3mfReadsIt) {
    TempFolder folder("project-scan-agreement");
    const QString fuzz = QStringLiteral(PELVANE_SOURCE_DIR "/../fuzz/");
    int files = 0, read = 0;
    for (const QString& corpus : {fuzz + "corpus/threemf", fuzz + "crashes/threemf"}) {
        const QDir dir(corpus);
        // Sorted by name, so the numbered part files below go to the same inputs on each run. A
        // missing folder gives an empty list and no error.
        for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
            SCOPED_TRACE(name.toStdString());
            std::string path = dir.filePath(name).toStdString();
            const std::string bytes = ReadBytes(dir.filePath(name));
            // The leading byte is a marker and not XML, so it is cut off before the rest is
            // packed. Other inputs are handed to both readers from where they lie.
            if (!bytes.empty() && bytes[0] == '\1') {
                path = folder.File("part" + std::to_string(files) + ".3mf");
                ASSERT_TRUE(WritePackage(path, bytes.substr(1)));
            }
            ++files;
            read += ScanAgainstLib3mf(path) == Outcome::kScanRead;
        }
    }
    // Guards against a moved or empty corpus, with which the loop above would pass without having
    // compared anything.
    EXPECT_GE(files, 10);
    // The project seeds, as packages and as model parts.
    EXPECT_GE(read, 6);
}

// Parts of the writer's layout and of the corpus changed a few bytes at a
// time (pieces of markup, references, numbers, namespaces inserted; bytes
// dropped or replaced), in a fixed sequence: what the scan reads of them,
// lib3mf reads the same.
TEST(ProjectScanAgreement, MutatedPartsReadAsLib3mfReadsThemOrGoToIt) {
    std::vector<std::string> parts = {WritersPart(), PrefixedCore(WritersPart())};
    const QString corpus = QStringLiteral(PELVANE_SOURCE_DIR "/../fuzz/corpus/threemf/");
    for (const char* name : {"project_one_model.vxs.model", "model_nested_components.3mf.model"}) {
        const std::string bytes = ReadBytes(corpus + name);
        // An unreadable file comes back empty, and substr(1) of an empty string would throw.
        ASSERT_FALSE(bytes.empty());
        parts.push_back(bytes.substr(1));
    }
    // These are std::string and not plain character pointers because of the piece that is a single
    // zero byte, which a C string would lose. Some numbers sit at limits: 4294967295 is the
    // largest 32-bit unsigned value, and 2147483648 is one more than the largest signed one.
    const std::string pieces[] = {
        "<",
        ">",
        "/",
        "\"",
        "'",
        " ",
        "\t",
        "\n",
        "\r",
        ":",
        "q:",
        "c:",
        "=",
        "</",
        "/>",
        " / >",
        std::string(1, '\0'),
        "\xFF",
        "\xEF\xBB\xBF",
        "&amp;",
        "&lt;",
        "&quot;",
        "&#49;",
        "-",
        "+",
        ".",
        "0",
        "1",
        "9",
        "00",
        "e5",
        "E-3",
        "e-50",
        "1e9",
        "1e10",
        "4294967295",
        "2147483648",
        R"( xmlns:q="urn:q")",
        R"( xmlns="urn:q")",
        "<!-- x -->",
        "<![CDATA[x]]>",
        "<?pi?>",
        R"(<?xml version="1.0"?>)",
        R"( x="1")",
        R"( name="n")",
        R"( unit="inch")",
        R"( xml:lang="x")",
        R"( type="other")",
        R"( partnumber="a&amp;b")",
        R"(id="2")",
        R"(objectid="2")",
        R"( p:UUID="4a6c1e1f-0d4e-4d2c-9a58-0c1b7c1d0009")",
        R"( transform="1 0 0 0 1 0 0 0 1 0 0 0")",
        R"(<item objectid="1"/>)",
        "</item>",
        R"(<q:item objectid="1"/>)",
        R"(<vertex x="1" y="2" z="3"/>)",
        R"(<triangle v1="0" v2="1" v3="2"/>)",
        "<vertices/>",
        "<mesh/>",
        "</object >",
        R"(<object id="9" type="model"><mesh><vertices/><triangles/></mesh></object>)"};
    // The standard fixes the output of mt19937 for a given seed, and the code takes remainders
    // instead of a library distribution, whose results may differ between implementations. Adding
    // a part or a piece, or changing a part's length, alters the choices that follow.
    std::mt19937 random(20261218);
    TempFolder folder("project-scan-agreement");
    const std::string path = folder.File("mutated.3mf");
    int read = 0;
    for (int n = 0; n < 2000; ++n) {
        std::string text = parts[random() % std::size(parts)];
        // Makes one to three changes, each applied to the result of the one before, so a later
        // change can fall inside a piece just inserted.
        for (int changes = 1 + int(random() % 3); changes > 0; --changes) {
            // The end of the text is a valid position too: an insertion there appends, and an
            // erase there removes nothing.
            const std::size_t at = random() % (text.size() + 1);
            switch (random() % 4) {
                // Two of the four cases insert, so about half of the changes add a piece, and a
                // quarter each erase or overwrite.
                case 0:
                case 1:
                    text.insert(at, pieces[random() % std::size(pieces)]);
                    break;
                case 2:
                    // Removes one to five bytes; near the end of the text erase stops at the last
                    // byte.
                    text.erase(at, 1 + random() % 5);
                    break;
                default:
                    // The end position has no byte to overwrite, so the text then stays as it is.
                    // The new byte lies between 0 and 127; bytes above that come from the pieces.
                    if (at < text.size()) text[at] = char(random() % 128);
            }
        }
        // Prints the whole mutated part with a failure, which can then be reproduced without
        // running the sequence up to it.
        SCOPED_TRACE(text);
        ASSERT_TRUE(WritePackage(path, text));
        read += ScanAgainstLib3mf(path) == Outcome::kScanRead;
        // One disagreement is enough to look into, and each further one would print another whole
        // part.
        if (HasFailure()) break;
    }
    // Changes inside values, text and whitespace leave many parts readable.
    EXPECT_GE(read, 100);
}

// Files of the program's package writer and of lib3mf's writer, of
// real-shaped meshes with components and transformed build items.
TEST(ProjectScanAgreement, BothWritersFilesReadAsLib3mfReadsThem) {
    TempFolder folder("project-scan-agreement");
    const jov::testing::Soup bunny = jov::testing::Bunny(20, 40, 30);
    const jov::testing::Soup nut = jov::testing::HexNut(10, 4, 3, 24);

    Lib3mfFileBuilder builder;
    // The ids returned by the builder are what the components and build items below refer to, so
    // the meshes have to be added first.
    const int a = builder.AddMesh(bunny);
    const int b = builder.AddMesh(nut, 2);
    const int group = builder.AddComponents(
        {{a, Placement(10, 20, 33.3f, 1.5f, -2, 3)}, {b, Placement(0, 0, 90, -7, 0, 0.25f)}});
    builder.AddBuildItem(group, Placement(0, 0, 45, 12.25f, -4.1f, 7.3f));
    builder.AddBuildItem(a);
    const std::string byLib3mf = folder.File("lib3mf.3mf");
    ASSERT_TRUE(builder.Write(byLib3mf));
    // Demands a read and not just agreement: if the scan gave up on lib3mf's own layout, the
    // comparison would be skipped and nothing else here would show it.
    EXPECT_EQ(ScanAgainstLib3mf(byLib3mf), Outcome::kScanRead);

    JovCore::ThreemfWriter writer;
    // Gives each corner a vertex of its own, without merging equal ones: one triangle has nine
    // floats and gets the indices 0, 1, 2. Both outputs are overwritten in full, so the same two
    // vectors serve for the bunny and then the nut.
    const auto flat = [](const jov::testing::Soup& soup, std::vector<float>& vertices,
                         std::vector<std::uint32_t>& triangles) {
        vertices.assign(soup.corners.begin(), soup.corners.end());
        triangles.resize(soup.corners.size() / 3);
        for (std::size_t i = 0; i < triangles.size(); ++i) triangles[i] = std::uint32_t(i);
    };
    std::vector<float> vertices;
    std::vector<std::uint32_t> triangles;
    flat(bunny, vertices, triangles);
    // The names given to the objects here are the keys by which AddComponent and AddBuildItem
    // refer to them below.
    ASSERT_TRUE(writer.AddModelMeshObject("bunny", vertices, triangles));
    flat(nut, vertices, triangles);
    ASSERT_TRUE(writer.AddMeshObject("floor", vertices, triangles));
    ASSERT_TRUE(writer.AddSupportObject("support", {{"Length", "3.5"}, {"SupType", "1"}}));
    ASSERT_TRUE(writer.AddComponentsObject("group", {{"transformR", "1 0 0 0 1 0 0 0 1 0 0 0"}}));
    // Used for a component and for a build item, so both places carry a transform with a negative
    // diagonal entry. One third has no finite decimal form, so the two readers must turn the
    // printed digits into the same float.
    ThreemfTransform shifted;
    shifted.m[0][3] = 12.5f;
    shifted.m[1][1] = -1;
    shifted.m[2][3] = 1.0f / 3.0f;
    ASSERT_TRUE(writer.AddComponent("group", "bunny", shifted));
    ASSERT_TRUE(writer.AddComponent("group", "support", ThreemfTransform::Identity()));
    ASSERT_TRUE(writer.AddComponent("group", "floor", ThreemfTransform::Identity()));
    ASSERT_TRUE(writer.AddBuildItem("group", shifted));
    ASSERT_TRUE(writer.AddBuildItem("bunny", ThreemfTransform::Identity()));
    const std::string ours = folder.File("ours.vxs");
    ASSERT_TRUE(writer.WriteFile(ours, nullptr));
    // Compares the two readings with each other, not with the meshes and transforms handed to the
    // writer, so a value written wrongly but read alike would not show up here.
    EXPECT_EQ(ScanAgainstLib3mf(ours), Outcome::kScanRead);
}
