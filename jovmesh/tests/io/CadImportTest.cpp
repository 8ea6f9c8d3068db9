// STEP and IGES files through the import dispatch and the converter library
// that it loads from the application folder.
#include <gtest/gtest.h>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <IGESControl_Controller.hxx>
#include <IGESControl_Writer.hxx>
#include <STEPControl_Writer.hxx>

#include <dlfcn.h>

#include <cmath>

#include "IoTestSupport.h"
#include "io/MeshImport.h"
#include "platform/Paths.h"

namespace jovmesh::io {
namespace {

using testing::SoupVolume;
using testing::TempFolder;

// Makes solids with Open CASCADE, writes them as STEP or IGES and reads them back as triangles.
// The enclosed volume decides whether the import is right, since it does not depend on how the
// faces were divided. One test goes through the import function directly, the other through the
// functions exported by the shared library.
bool WriteStep(const TopoDS_Shape& shape, const std::string& path) {
    STEPControl_Writer writer;
    return writer.Transfer(shape, STEPControl_AsIs) == IFSelect_RetDone &&
           writer.Write(path.c_str()) == IFSelect_RetDone;
}

bool WriteIges(const TopoDS_Shape& shape, const std::string& path) {
    // Init registers the IGES norm and must run before the writer is made.
    IGESControl_Controller::Init();
    IGESControl_Writer writer("MM", 1);
    // A refused shape ends the expression before anything is written. Otherwise the comma runs
    // ComputeModel first, drops its result and returns that of Write.
    return writer.AddShape(shape) && (writer.ComputeModel(), writer.Write(path.c_str()));
}

TEST(CadImport, StepAndIgesFilesOfEveryExtension) {
    TempFolder folder;
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(10, 20, 30).Shape();
    const TopoDS_Shape cylinder = BRepPrimAPI_MakeCylinder(5, 10).Shape();
    struct Case {
        const char* name;
        const TopoDS_Shape* shape;
        bool step;
        double volume;
    } cases[] = {
        {"box.step", &box, true, 6000},
        {"box.STP", &box, true, 6000},
        {"cyl.stp", &cylinder, true, M_PI * 250},
        {"box.iges", &box, false, 6000},
        {"cyl.IGS", &cylinder, false, M_PI * 250},
    };
    // The expected volumes are 10 * 20 * 30 = 6000 and pi * 25 * 10, about 785.4. The 1 percent
    // margin is there for the cylinder, whose flat triangles cut inside the round wall.
    for (const Case& c : cases) {
        const std::string path = folder.Path() + "/" + c.name;
        ASSERT_TRUE(c.step ? WriteStep(*c.shape, path) : WriteIges(*c.shape, path)) << c.name;
        ImportedSoup soup;
        ASSERT_TRUE(ImportMeshFile(path, &soup, nullptr)) << c.name;
        EXPECT_GT(soup.TriangleCount(), 0u);
        EXPECT_NEAR(SoupVolume(soup.corners), c.volume, c.volume * 0.01) << c.name;
        EXPECT_TRUE(soup.colors.empty() && soup.materials.empty());
    }
}

TEST(CadImport, TheSharedLibraryLoadsTheConverterFromItsOwnFolder) {
    TempFolder folder;
    const std::string path = folder.Path() + "/box.stp";
    ASSERT_TRUE(WriteStep(BRepPrimAPI_MakeBox(1, 2, 3).Shape(), path));
    const std::string library = (jov::platform::ApplicationFolder() / "libjovmesh.so").string();
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    using Import = void (*)(const char*, float**, unsigned*);
    using Free = void (*)();
    const auto importIges = reinterpret_cast<Import>(dlsym(handle, "importFileIges"));
    const auto freeAll = reinterpret_cast<Free>(dlsym(handle, "freeAllArray"));
    ASSERT_TRUE(importIges && freeAll);
    float* soup = nullptr;
    unsigned count = 0;
    importIges(path.c_str(), &soup, &count);  // the extension decides, not the name
    ASSERT_GT(count, 0u);
    // Flat faces are met exactly by triangles, so 1 * 2 * 3 = 6 allows a tight margin.
    EXPECT_NEAR(SoupVolume(std::vector<float>(soup, soup + 9 * count)), 6.0, 1e-3);
    // Must come before dlclose, which may unload the code that this pointer refers to.
    freeAll();
    dlclose(handle);
}

}  // namespace
}  // namespace jovmesh::io
