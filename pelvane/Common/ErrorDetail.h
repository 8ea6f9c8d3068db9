#pragma once
// What the error box adds below the text of a code: the file and the
// system's reason of the failure last reported with that code. The code
// that meets the failure notes it (on any thread) just before it sends the
// code; the main window takes it when it shows the box.
#include <QString>

namespace ErrorDetail {

/// Notes detail for code, replacing what was noted before; an empty detail
/// clears it.
void Note(int code, const QString& detail);
/// The detail noted for code, which is cleared; empty when none is.
QString Take(int code);
/// "<path>: <reason>", or the path alone without a reason.
QString OfFile(const QString& path, const QString& reason);

}  // namespace ErrorDetail
