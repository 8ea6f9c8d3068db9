#pragma once
// 3MF files for the tests, written straight through lib3mf's C interface
// (not through the program's writer), and a few helpers around them.
#include <QMatrix4x4>
#include <QVector>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "testing/MeshFixtures.h"

class Lib3mfFileBuilder {
  public:
    Lib3mfFileBuilder();
    ~Lib3mfFileBuilder();
    Lib3mfFileBuilder(const Lib3mfFileBuilder&) = delete;
    Lib3mfFileBuilder& operator=(const Lib3mfFileBuilder&) = delete;

    /// A mesh object of the soup (corners merged exactly); returns its id.
    int AddMesh(const jov::testing::Soup& soup, int type = 1);
    /// A components object of (object id, transform) pairs; returns its id.
    int AddComponents(const std::vector<std::pair<int, QMatrix4x4>>& components);
    void AddBuildItem(int objectId, const QMatrix4x4& transform);
    /// A build item without a transform attribute.
    void AddBuildItem(int objectId);
    bool Write(const std::string& path);

  private:
    void* Find(int objectId);
    void** model_ = nullptr;
};

namespace JovCore {
class ThreemfWriter;
}
/// The writer's tables written through lib3mf's own writer, as the project
/// writer wrote them before it had a package writer of its own.
bool WriteWithLib3mf(const JovCore::ThreemfWriter& writer, const std::string& path);
/// The text of a package's model part with every UUID value made zeros;
/// empty when it cannot be read.
std::string ModelPartWithoutUuids(const std::string& path);

/// One object of a 3MF file as lib3mf reads it, in resource order.
struct Lib3mfObjectInfo {
    int id = 0;
    std::string name;
    int type = 1;
    bool isComponents = false;
    std::string partNumber;
    int triangles = 0;
    /// Components: the child ids, in order.
    std::vector<int> children;
};
struct Lib3mfFileInfo {
    bool read = false;
    std::vector<Lib3mfObjectInfo> objects;
    /// Build items: (object id, has a transform other than the identity).
    std::vector<std::pair<int, bool>> items;
};
Lib3mfFileInfo ReadLib3mfFile(const std::string& path);

/// The soup moved by a matrix that maps column vectors.
QVector<float> Transformed(const jov::testing::Soup& soup, const QMatrix4x4& matrix);
QVector<float> ToQVector(const jov::testing::Soup& soup);
/// Largest coordinate difference of two arrays of equal size; infinity
/// when the sizes differ.
float MaxDifference(const QVector<float>& a, const QVector<float>& b);
/// A rotation by angles (degrees) about x, y and z, then a translation.
QMatrix4x4 Placement(float ax, float ay, float az, float dx, float dy, float dz);
