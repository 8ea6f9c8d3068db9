// A 3MF package on arbitrary bytes: lib3mf's read, then both parsers over
// it, as import completion uses them: the standard parser's tree, its
// leaves' triangles and world matrices, and the project parser's models,
// supports and floor marks.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "../FuzzSupport.h"
#include "JovFile/ThreemfObjectParser.h"
#include "JovFile/ThreemfReader.h"
#include "JovFile/ThreemfReaderParser.h"
#include "QtQuiet.h"

namespace {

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
    const std::string path = jov::fuzz::WriteInput("input.3mf", data, size);
    JovCore::ThreemfReader reader;
    int last = -1;
    const bool read = reader.ReadFile(path, [&last](int percent) {
        last = percent;
        return true;
    });
    if (read != (reader.GetError() == 0)) std::abort();
    ParseAsModel(reader);
    ParseAsProject(reader);
    return 0;
}
