// A 3MF package on arbitrary bytes: lib3mf's read, then both parsers over
// it, as import completion uses them: the standard parser's tree, its
// leaves' triangles and world matrices, and the project parser's models,
// supports and floor marks; then the project read (the program's own scan)
// and the project parser over it. An input whose first byte is 1 holds only the
// package's model part, which the target packs into a valid package first,
// so that the fuzzer's changes reach the model instead of the zip's checks.
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

#include "../FuzzSupport.h"
#include "JovFile/ThreemfObjectParser.h"
#include "JovFile/ThreemfReader.h"
#include "JovFile/ThreemfReaderParser.h"
#include "QtQuiet.h"

namespace {

void Put(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(char(value >> (8 * i)));
}

// A zip archive of stored (uncompressed) entries.
std::string StoredZip(const std::pair<std::string_view, std::string_view> (&entries)[3]) {
    std::string zip;
    std::string directory;
    for (const auto& [name, data] : entries) {
        const auto crc =
            std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(data.data()), uInt(data.size())));
        const auto offset = std::uint32_t(zip.size());
        for (std::string* header : {&zip, &directory}) {
            const bool central = header == &directory;
            Put(*header, central ? 0x02014b50 : 0x04034b50, 4);
            if (central) Put(*header, 20, 2);  // made by
            Put(*header, 20, 2);               // needed
            Put(*header, 0, 2);                // flags
            Put(*header, 0, 2);                // stored
            Put(*header, 0, 2);                // time
            Put(*header, 0x21, 2);             // 1980-01-01
            Put(*header, crc, 4);
            Put(*header, std::uint32_t(data.size()), 4);
            Put(*header, std::uint32_t(data.size()), 4);
            Put(*header, std::uint32_t(name.size()), 2);
            Put(*header, 0, 2);  // extra
            if (central) {
                Put(*header, 0, 2);  // comment
                Put(*header, 0, 2);  // disk
                Put(*header, 0, 2);  // internal attributes
                Put(*header, 0, 4);  // external attributes
                Put(*header, offset, 4);
            }
            header->append(name);
        }
        zip.append(data);
    }
    const auto directoryOffset = std::uint32_t(zip.size());
    zip += directory;
    Put(zip, 0x06054b50, 4);
    Put(zip, 0, 4);
    Put(zip, 3, 2);
    Put(zip, 3, 2);
    Put(zip, std::uint32_t(directory.size()), 4);
    Put(zip, directoryOffset, 4);
    Put(zip, 0, 2);
    return zip;
}

std::string PackageOfModel(std::string_view model) {
    static constexpr std::string_view kTypes =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default "
        "Extension=\"rels\" "
        "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/><Default "
        "Extension=\"model\" "
        "ContentType=\"application/vnd.ms-package.3dmanufacturing-3dmodel+xml\"/></Types>";
    static constexpr std::string_view kRelations =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
        "Target=\"/3D/3dmodel.model\" Id=\"rel0\" "
        "Type=\"http://schemas.microsoft.com/3dmanufacturing/2013/01/3dmodel\"/></Relationships>";
    return StoredZip({{"[Content_Types].xml", kTypes},
                      {"_rels/.rels", kRelations},
                      {"3D/3dmodel.model", model}});
}

void ParseAsModel(JovCore::ThreemfReader& reader) {
    ThreemfObjectParser parser(&reader);
    parser.Parse();
    (void)parser.GetTriangleCount();
    for (ThreemfObject* object : parser.GetObjects(true)) {
        const QVector<float> vertices = parser.GetVertices(*object);
        if (vertices.size() % 9 != 0) std::abort();
        (void)parser.GetWorldMatrix(*object);
    }
}

void ParseAsProject(JovCore::ThreemfReader& reader) {
    ThreemfReaderParser parser(&reader);
    (void)parser.GetTotalTriangleCount();
    // One more than the items: an index outside them only clears.
    for (int i = 0; i <= parser.GetBuildItemCount(); ++i) {
        QVector<float> vertices{1, 2, 3};
        QMatrix4x4 transform;
        QMatrix4x4 rotation;
        int meshObjectId = -1;
        parser.GetModel(i, vertices, transform, rotation, meshObjectId);
        if (vertices.size() % 9 != 0) std::abort();
        (void)parser.GetTriangleCount(i);
        (void)parser.GetSupports(i);
        (void)parser.IsFloorObject(meshObjectId);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!jov::fuzz::kQtQuiet) return 0;
    std::string path;
    if (size >= 1 && data[0] == 1) {
        const std::string package =
            PackageOfModel(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
        path = jov::fuzz::WriteInput(
            "input.3mf", reinterpret_cast<const std::uint8_t*>(package.data()), package.size());
    } else {
        path = jov::fuzz::WriteInput("input.3mf", data, size);
    }
    JovCore::ThreemfReader reader;
    int last = -1;
    const bool read = reader.ReadFile(path, [&last](int percent) {
        last = percent;
        return true;
    });
    if (read != (reader.GetError() == 0)) std::abort();
    ParseAsModel(reader);
    ParseAsProject(reader);
    // The project read: the program's own scan, or lib3mf after it gives up.
    JovCore::ThreemfReader project;
    const bool projectRead = project.ReadProjectFile(path, nullptr);
    if (projectRead != (project.GetError() == 0)) std::abort();
    ParseAsProject(project);
    return 0;
}
