#include "CadFileConverter.h"

#include <IFSelect_ReturnStatus.hxx>
#include <IGESControl_Reader.hxx>
#include <Interface_Static.hxx>
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <STEPControl_Reader.hxx>
#include <Standard_Failure.hxx>
#include <TopoDS_Shape.hxx>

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

}  // namespace

std::vector<float> CadFileConverter::Convert(const std::string& path, CadFormat format) {
    try {
        SilenceToolkitMessages();
        TopoDS_Shape shape;
        if (format == CadFormat::kStep) {
            STEPControl_Reader reader;
            shape = ReadShape(reader, path);
        } else {
            IGESControl_Reader reader;
            shape = ReadShape(reader, path);
        }
        return ShapeTriangulator::Triangulate(shape);
    } catch (...) {
        // Toolkit failures and memory exhaustion read as "nothing".
        return {};
    }
}

}  // namespace jovmeshconverter
