/*
 * Checks which reader ImportMeshFile picks for a path and what comes back when nothing can be
 * read. Past the first test, files, folders or FIFOs are made in a temporary folder and their
 * paths go to ImportMeshFile, or straight to ReadStlFile, after which the returned flag is
 * compared with the soup. Several tests pass one soup through a run of calls, so triangles left
 * over from an earlier result would show up.
 */
#include "io/MeshImport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "IoTestSupport.h"
#include "io/ObjWriter.h"
#include "testing/MeshFixtures.h"

namespace jovmesh::io {
namespace {

using testing::BinaryStl;
using testing::TempFolder;

// The last dot of the whole path counts, not that of the file name: "/dir.v2/file" gives
// "v2/file", slash included. No dot, or a dot at the very end, gives an empty string, and a
// leading dot still starts an extension.
TEST(FileExtension, TakesTheTextAfterTheLastDotLowerCased) {
    struct Case {
        const char* path;
        const char* ext;
    } cases[] = {
        {"a.STL", "stl"},
        {"/x/b.Stl", "stl"},
        {"c.stl.bak", "bak"},
        {"noext", ""},
        {"/dir.v2/file", "v2/file"},
        {"d.", ""},
        {"e.StEp", "step"},
        {".obj", "obj"},
    };
    for (const Case& c : cases) EXPECT_EQ(FileExtension(c.path), c.ext) << c.path;
}

TEST(ImportMeshFile, ChoosesTheReaderByExtension) {
    TempFolder folder;
    const auto box = jov::testing::Box(0, 0, 0, 1, 1, 1);
    // A box has six faces of two triangles, which is where the 12 in the table comes from.
    const std::string stl = BinaryStl(box.corners);
    const std::string obj = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
    const std::string wrl = "#VRML V2.0 utf8\nShape { geometry Box { } }\n";
    const std::string x3d = "<X3D><Scene><Shape><Box/></Shape></Scene></X3D>";
    struct Case {
        const char* name;
        const std::string* bytes;
        std::size_t triangles;
        bool colourBytes;
    } cases[] = {
        {"m.stl", &stl, 12, false},
        {"m.STL", &stl, 12, false},
        {"m.Stl", &stl, 12, false},
        {"m.stl.bak", &stl, 0, false},
        {"noextension", &stl, 0, false},
        {"m.obj", &obj, 1, true},
        {"m.OBJ", &obj, 1, true},
        {"m.wrl", &wrl, 12, false},
        {"m.x3d", &x3d, 12, false},
        {"m.txt", &stl, 0, false},
        // A mesh of another kind under a mesh extension reads as that kind.
        {"wrong.obj", &stl, 0, false},
    };
    // A count of 0 in the table also means that the call must return false. The colour column
    // tells the readers apart: the OBJ rows fill colorBytes, while the STL, VRML and X3D rows
    // leave it empty.
    for (const Case& c : cases) {
        ImportedSoup soup;
        const bool ok = ImportMeshFile(folder.Write(c.name, *c.bytes), &soup, nullptr);
        EXPECT_EQ(ok, c.triangles > 0) << c.name;
        EXPECT_EQ(soup.TriangleCount(), c.triangles) << c.name;
        EXPECT_EQ(!soup.colorBytes.empty(), c.colourBytes) << c.name;
    }
}

TEST(ImportMeshFile, DotInAFolderNameMatchesNoReader) {
    TempFolder folder;
    std::filesystem::create_directory(folder.Path() + "/models.stl");
    // The file holds a valid STL, but its last dot is in the folder name, so the extension is
    // "stl/box" and matches nothing. Success here would mean the content had been looked at in
    // spite of the name.
    const std::string path = folder.Path() + "/models.stl/box";
    std::ofstream(path, std::ios::binary) << BinaryStl(jov::testing::Box(0, 0, 0, 1, 1, 1).corners);
    ImportedSoup soup;
    EXPECT_FALSE(ImportMeshFile(path, &soup, nullptr));
}

TEST(ImportMeshFile, FoldersFifosAndMissingFilesGiveNothing) {
    TempFolder folder;
    for (const char* name : {"d.stl", "d.obj", "d.wrl", "d.x3d", "d.step", "d.iges"}) {
        const std::string folderPath = folder.Path() + "/" + name;
        std::filesystem::create_directory(folderPath);
        // A FIFO nobody writes to would block a reader for ever.
        const std::string fifoPath = folder.Path() + "/fifo." + name;
        // Without the FIFO the second call below would merely repeat the missing-file case, so a
        // failure here ends the test.
        ASSERT_EQ(mkfifo(fifoPath.c_str(), 0600), 0);
        ImportedSoup soup;
        EXPECT_FALSE(ImportMeshFile(folderPath, &soup, nullptr)) << name;
        EXPECT_FALSE(ImportMeshFile(fifoPath, &soup, nullptr)) << name;
        EXPECT_FALSE(ImportMeshFile(folderPath + ".missing." + name, &soup, nullptr)) << name;
        EXPECT_EQ(soup.TriangleCount(), 0u) << name;
    }
    ImportedSoup soup;
    const std::string fifoStl = folder.Path() + "/fifo.stl";
    EXPECT_FALSE(ReadStlFile(fifoStl, &soup, nullptr));
}

TEST(ImportMeshFile, StlProgressAndDegenerateResults) {
    TempFolder folder;
    int progress = 0;
    ImportedSoup soup;
    const std::string box =
        folder.Write("b.stl", BinaryStl(jov::testing::Box(0, 0, 0, 1, 1, 1).corners));
    EXPECT_TRUE(ReadStlFile(box, &soup, &progress));
    EXPECT_EQ(progress, 48);
    // An OBJ of one triangle on a single point names one vertex three times.
    EXPECT_FALSE(ImportMeshFile(folder.Write("d.obj", "v 1 1 1\nf 1 1 1\n"), &soup, nullptr));
    // The soup still held the box from the STL read above, so this also shows that a failed import
    // empties it.
    EXPECT_EQ(soup.TriangleCount(), 0u);
    // A null soup together with an unreadable file must give false.
    EXPECT_FALSE(ImportMeshFile(folder.Write("x.stl", "x"), nullptr, nullptr));
}

TEST(ImportMeshFile, StepWithoutTheConverterOrWithGarbageGivesNothing) {
    TempFolder folder;
    ImportedSoup soup;
    EXPECT_FALSE(ImportMeshFile(folder.Write("g.step", "not a step file"), &soup, nullptr));
    EXPECT_FALSE(ImportMeshFile(folder.Write("g.igs", "not an iges file"), &soup, nullptr));
    EXPECT_EQ(soup.TriangleCount(), 0u);
}

TEST(ImportMeshFile, WriterAndReadersAgreeUnderAGermanLocale) {
    // Declared first, so that the writer and the reader both run while it is alive. A decimal
    // comma on either side would break the round trip.
    testing::GermanLocale german;
    if (!german.Active()) GTEST_SKIP() << "no German locale installed";
    TempFolder folder;
    ObjMesh mesh;
    // These values are exact in binary and need at most two decimals, so the text form loses
    // nothing and the corners can be compared with plain equality.
    mesh.positions = {0.5f, 0, 0, 1.5f, 0, 0, 0, 2.25f, 0};
    ObjFacet facet{};
    for (int k = 0; k < 3; ++k) {
        facet.vertex[k] = k;
        facet.texcoord[k] = -1;
    }
    for (auto& c : facet.colors) c = 255;
    facet.material = -1;
    mesh.facets = {facet};
    const std::string path = folder.Path() + "/g.obj";
    ASSERT_TRUE(WriteObjFile(path, mesh));
    ImportedSoup soup;
    ASSERT_TRUE(ImportMeshFile(path, &soup, nullptr));
    EXPECT_EQ(soup.corners, (std::vector<float>{0.5f, 0, 0, 1.5f, 0, 0, 0, 2.25f, 0}));
}

}  // namespace
}  // namespace jovmesh::io
