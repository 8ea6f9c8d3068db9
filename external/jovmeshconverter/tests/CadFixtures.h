#pragma once
// STEP and IGES fixtures written by the toolkit itself into a temp folder.
#include <string>

#include <TopoDS_Shape.hxx>

#include "testing/TempFolder.h"

namespace jovmeshconverter::testing {

using jov::testing::TempFolder;

TopoDS_Shape MakeBox(double dx, double dy, double dz);
TopoDS_Shape MakeCylinder(double radius, double height);

/// Writes shape as STEP (AP214) or IGES (BRep entities); false on failure.
/// unit is the file's length unit: "MM" or "INCH" for STEP, "MM" or "IN" for IGES.
bool WriteStep(const TopoDS_Shape& shape, const std::string& path, const char* unit = "MM");
bool WriteIges(const TopoDS_Shape& shape, const std::string& path, const char* unit = "MM");

/// The whole file at path (empty when unreadable).
std::string ReadBytes(const std::string& path);

/// Writes bytes to path.
void WriteBytes(const std::string& path, const std::string& bytes);

/// Signed volume of a closed soup (9 floats per triangle): positive when the
/// triangles face outward.
double SoupVolume(const float* soup, unsigned triangles);

}  // namespace jovmeshconverter::testing
