/*
 * Builds simple solids, writes them out as STEP or IGES files and measures the triangle soups that
 * come back. The byte helpers let a test load a written file, damage it and store it again. The
 * STEP unit is a process-wide toolkit setting, so it is changed just for one write and then put
 * back.
 */
#include "CadFixtures.h"

#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <IGESControl_Controller.hxx>
#include <IGESControl_Writer.hxx>
#include <Interface_Static.hxx>
#include <STEPControl_Controller.hxx>
#include <STEPControl_Writer.hxx>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace jovmeshconverter::testing {

TopoDS_Shape MakeBox(double dx, double dy, double dz) {
    return BRepPrimAPI_MakeBox(dx, dy, dz).Shape();
}

TopoDS_Shape MakeCylinder(double radius, double height) {
    return BRepPrimAPI_MakeCylinder(radius, height).Shape();
}

bool WriteStep(const TopoDS_Shape& shape, const std::string& path, const char* unit) {
    // The unit is taken when the writer is made, and the parameter exists
    // only once the controller is initialised.
    STEPControl_Controller::Init();
    if (!Interface_Static::SetCVal("write.step.unit", unit)) return false;
    bool ok = false;
    {
        STEPControl_Writer writer;
        // A failed transfer skips the write but still reaches the line that restores the unit.
        ok = writer.Transfer(shape, STEPControl_AsIs) == IFSelect_RetDone &&
             writer.Write(path.c_str()) == IFSelect_RetDone;
    }
    Interface_Static::SetCVal("write.step.unit", "MM");
    return ok;
}

bool WriteIges(const TopoDS_Shape& shape, const std::string& path, const char* unit) {
    IGESControl_Controller::Init();
    IGESControl_Writer writer(unit, 1);  // BRep entities
    if (!writer.AddShape(shape)) return false;
    writer.ComputeModel();
    return writer.Write(path.c_str());
}

std::string ReadBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    // The temporary stream is destroyed at the end of the statement, so the file is flushed and
    // closed before the function returns.
    std::ofstream(path, std::ios::binary) << bytes;
}

double SoupVolume(const float* s, unsigned triangles) {
    double sum = 0;
    for (unsigned t = 0; t < triangles; ++t, s += 9) {
        const double ax = s[0], ay = s[1], az = s[2], bx = s[3], by = s[4], bz = s[5], cx = s[6],
                     cy = s[7], cz = s[8];
        // The triple product a . (b x c) is six times the signed volume of the tetrahedron from
        // the origin to the triangle. Corners (1,0,0), (0,1,0), (0,0,1) add 1, which is 1/6 after
        // the division. Over a closed surface the parts outside the solid cancel, so the origin
        // may lie anywhere.
        sum += ax * (by * cz - bz * cy) - ay * (bx * cz - bz * cx) + az * (bx * cy - by * cx);
    }
    return sum / 6.0;
}

}  // namespace jovmeshconverter::testing
