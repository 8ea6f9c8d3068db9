// The calibration (DCF) file reader on arbitrary bytes.
#include <QString>

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "../FuzzSupport.h"
#include "Jovvxn/DcfFile.h"
#include "QtQuiet.h"

// Writes the input to a file, has a DcfFile read it, and aborts if a successful read leaves an
// over-long text or a non-finite scale.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!jov::fuzz::kQtQuiet) return 0;
    const QString path = QString::fromStdString(jov::fuzz::WriteInput("input.dcf", data, size));
    DcfFile dcf;
    // A refused file passes; the fields are checked only after a successful read.
    if (dcf.Read(path)) {
        for (const QByteArray* text :
             {&dcf.text1, &dcf.text2, &dcf.text3, &dcf.hardwareId, &dcf.text5}) {
            if (text->size() > DcfFile::kMaxTextBytes) std::abort();
        }
        if (!std::isfinite(dcf.scaleX) || !std::isfinite(dcf.scaleY)) std::abort();
    }
    return 0;
}
