/*
 * Writes the project through a target that is committed only after a complete write. The package
 * writer is made on the first save and kept for later ones. A cancel ends the save quietly, while
 * a failure is reported with its reason.
 */
#include "JovFile/ThreemfSaver.h"

#include <QDebug>

#include <algorithm>

#include "JovFile/LoadResult.h"
#include "JovFile/ReplacingFile.h"
#include "JovFile/ThreemfWriter.h"
#include "JovFile/ThreemfWriterMaker.h"

ThreemfSaver::ThreemfSaver(ThreemfWriterMaker* maker) : maker_(maker) {}

ThreemfSaver* MakeThreemfSaver(ThreemfWriterMaker* maker) {
    return new ThreemfSaver(maker);
}

void ThreemfSaver::Fail(const QString& path, const QString& reason, bool forSpace) {
    qCritical() << "Save failure.";
    ReportSaveFailure(path, reason, forSpace);
}

void ThreemfSaver::SaveFile(QString path) {
    qInfo() << "Start";
    if (!maker_) {
        Fail(path, QString(), false);
        return;
    }
    double offset = 0;
    double scale = 1;
    int last = -1;
    // Held at 99, since 100 is sent only after the commit; repeated values are dropped.
    auto report = [this, &last](int percent) {
        percent = std::min(percent, 99);
        if (percent != last) {
            last = percent;
            emit signalSavePercentage(percent);
        }
    };
    if (!writer_) {
        // Making the writer takes the first 90 percent: halfway through making shows 45, halfway
        // through writing 95. With a kept writer, writing alone spans the range.
        offset = 90;
        scale = 0.1;
        writer_ = maker_->Make([this, &report](int percent) {
            report(static_cast<int>(percent * 0.9));
            return !IsCancelled();
        });
    }
    if (IsCancelled()) return;
    // A mesh that could not be converted would leave a package without
    // build items: nothing is written.
    if (maker_->Failed() || !writer_) {
        Fail(path, QString(), false);
        return;
    }
    ReplacingFile target(path);
    if (!target.Open()) {
        Fail(path, target.ErrorString(), target.OutOfSpace());
        return;
    }
    const bool written = writer_->WriteTo(*target.Device(), [&](int percent) {
        if (percent >= 0) report(static_cast<int>(float(percent * scale + offset)));
        return !IsCancelled();
    });
    // Tested before the result, so a write stopped by the user is not reported as a failure.
    if (IsCancelled()) {
        target.Discard();
        return;
    }
    // The device keeps what its first failed write met.
    if (!written && target.Device()->error() != QFileDevice::NoError)
        target.SetErrorOf(*target.Device());
    if (!written || !target.Commit()) {
        // Reason and space flag are taken before the target is discarded.
        const QString reason = target.ErrorString();
        const bool forSpace = target.OutOfSpace();
        target.Discard();
        Fail(path, reason, forSpace);
        qInfo() << "End";
        return;
    }
    emit signalSavePercentage(100);
    qInfo() << "End";
}
