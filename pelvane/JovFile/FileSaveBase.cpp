/*
 * Passes a failed save on to the log, the error box and the signal's receivers.
 */
#include "JovFile/FileSaveBase.h"

#include <QDebug>

#include "Common/ErrorDetail.h"
#include "JovFile/LoadResult.h"

void FileSaveBase::SaveFile(QString) {}

void FileSaveBase::ReportSaveFailure(const QString& path, const QString& reason, bool forSpace) {
    // Stored before the signal goes out, so a directly connected slot already reads this save's
    // value.
    failedForSpace_ = forSpace;
    const QString detail = ErrorDetail::OfFile(path, reason);
    qWarning().noquote() << "Save failure:" << detail;
    ErrorDetail::Note(LoadResult::kSaveFailed, detail);
    emit signalSaveFailed(LoadResult::kSaveFailed);
}
