#include "CadFileConverter.h"

#include <sys/stat.h>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeSolid.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepLib.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <IFSelect_ReturnStatus.hxx>
#include <IGESControl_Reader.hxx>
#include <Interface_Static.hxx>
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <STEPControl_Reader.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Shape.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>

#include <algorithm>
#include <cmath>
#include <mutex>

#include "ShapeTriangulator.h"

namespace jovmeshconverter {
namespace {

/// The toolkits print their progress; this library reports through its result.
void SilenceToolkitMessages() {
    static std::once_flag once;
    std::call_once(once, [] {
        const Handle(Message_Messenger)& messenger = Message::DefaultMessenger();
        if (!messenger.IsNull()) messenger->ChangePrinters().Clear();
    });
}

template <typename Reader>
TopoDS_Shape ReadShape(Reader& reader, const std::string& path) {
    // Lengths come out in millimetres whatever unit the file uses.
    Interface_Static::SetCVal("xstep.cascade.unit", "MM");
    if (reader.ReadFile(path.c_str()) != IFSelect_RetDone) return {};
    if (reader.TransferRoots() <= 0) return {};
    return reader.OneShape();
}

// Sewing joins edges closer than this share of the shape's size (at least
// the toolkit's own precision).
constexpr double kRelativeSewingTolerance = 1e-6;
constexpr double kMinimumSewingTolerance = 1e-6;

double SewingTolerance(const TopoDS_Shape& shape) {
    Bnd_Box box;
    BRepBndLib::Add(shape, box, false);
    double tolerance = kMinimumSewingTolerance;
    if (!box.IsVoid()) {
        const double diagonal = std::sqrt(box.SquareExtent());
        if (std::isfinite(diagonal))
            tolerance = std::max(tolerance, diagonal * kRelativeSewingTolerance);
    }
    // Edges the file itself states as that far apart still meet.
    const double stated = BRep_Tool::MaxTolerance(shape, TopAbs_VERTEX);
    if (std::isfinite(stated)) tolerance = std::max(tolerance, 2 * stated);
    return tolerance;
}

}  // namespace

TopoDS_Shape CadFileConverter::SewLooseFaces(const TopoDS_Shape& shape) {
    if (shape.IsNull()) return shape;
    int loose = 0;
    for (TopExp_Explorer e(shape, TopAbs_FACE, TopAbs_SHELL); e.More(); e.Next()) ++loose;
    if (loose < 2) return shape;
    BRepBuilderAPI_Sewing sewing(SewingTolerance(shape));
    for (TopExp_Explorer e(shape, TopAbs_FACE, TopAbs_SHELL); e.More(); e.Next())
        sewing.Add(e.Current());
    sewing.Perform();
    const TopoDS_Shape sewn = sewing.SewedShape();
    if (sewn.IsNull()) return shape;

    BRep_Builder builder;
    TopoDS_Compound result;
    builder.MakeCompound(result);
    // What already stood in shells stays as it was.
    for (TopExp_Explorer e(shape, TopAbs_SHELL); e.More(); e.Next())
        builder.Add(result, e.Current());
    // A closed sewn shell is turned so that it bounds a finite solid: its
    // triangles then face outward whatever the faces' own orientation was.
    bool anyShell = false;
    for (TopExp_Explorer e(sewn, TopAbs_SHELL); e.More(); e.Next()) {
        anyShell = true;
        const TopoDS_Shell& shell = TopoDS::Shell(e.Current());
        if (BRep_Tool::IsClosed(shell)) {
            BRepBuilderAPI_MakeSolid maker(shell);
            if (maker.IsDone()) {
                TopoDS_Solid solid = maker.Solid();
                if (BRepLib::OrientClosedSolid(solid)) {
                    builder.Add(result, solid);
                    continue;
                }
            }
        }
        builder.Add(result, shell);
    }
    for (TopExp_Explorer e(sewn, TopAbs_FACE, TopAbs_SHELL); e.More(); e.Next())
        builder.Add(result, e.Current());
    if (!anyShell) return shape;
    return result;
}

bool CadFileConverter::IsRegularFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::vector<float> CadFileConverter::Convert(const std::string& path, CadFormat format) {
    try {
        // A FIFO or device would block the reader or never end.
        if (!IsRegularFile(path)) return {};
        SilenceToolkitMessages();
        TopoDS_Shape shape;
        if (format == CadFormat::kStep) {
            STEPControl_Reader reader;
            shape = ReadShape(reader, path);
        } else {
            IGESControl_Reader reader;
            shape = ReadShape(reader, path);
        }
        return ShapeTriangulator::Triangulate(SewLooseFaces(shape));
    } catch (...) {
        // Toolkit failures and memory exhaustion read as "nothing".
        return {};
    }
}

}  // namespace jovmeshconverter
