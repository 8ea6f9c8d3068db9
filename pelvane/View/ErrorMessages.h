#pragma once
// The program's error codes and the texts of the box that shows them.
#include <QString>

#include <functional>

/// One row of the error table.
struct ErrorEntry {
    enum Extra { NONE, REPLACE_PRINTER, APPEND_JOB_MACHINE };
    int code;
    const char* titleKey;
    const char* messageKey;
    Extra extra;
};

/// The row of code, or null for a code outside the table.
const ErrorEntry* FindErrorEntry(int code);

/// The error code a caller sends for a failed connection-library result k
/// (k + 0x2FFF); 0 for success, which is never sent.
int ConnectionErrorCode(int result);

/// What the error box shows.
struct ErrorMessage {
    QString title;     ///< text of "L_WARNING"
    QString subtitle;  ///< text of the row's title key, or of "M_UNKNOWN_ERROR"
    QString message;   ///< the code in hex (at least 4 digits), a line feed, the text
    bool usedJobMachineName = false;
};

/// Builds the box texts of code. text looks a key up in the translation
/// service; printerName replaces the first "%Printer%" of 0x4003;
/// jobMachineName follows the text of 0x400A (the caller clears it then);
/// detail (the file and the system's reason, see Common/ErrorDetail.h), when
/// given, is a line of its own below the text.
ErrorMessage BuildErrorMessage(int code, const std::function<QString(const QString&)>& text,
                               const QString& printerName, const QString& jobMachineName,
                               const QString& detail = QString());
