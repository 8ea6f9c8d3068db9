/*
 * Runs one version check on a helper object whose signals drive the rest: the check's result
 * either ends the run or opens the dialog, and acceptance there starts the update. While the
 * context lives, every outcome handled here goes through one closing step that releases the helper
 * and reports to the caller.
 */
#include "View/StartupUpdateCheck.h"

#include <QDebug>
#include <QPointer>
#include <QSplashScreen>

#include "Common/JovConfigWrapper.h"
#include "Common/PathHelper.h"
#include "Network/UpdateSoftwareWrapper.h"
#include "View/UpdateDialog.h"

void StartStartupUpdateCheck(QSplashScreen* splash, QObject* context,
                             std::function<void(bool)> done) {
    // A child of the context: the check ends with it.
    auto* update = new UpdateSoftwareWrapper(1);
    update->setParent(context);
    const auto end = [update, done](bool installerStarted) {
        // Deletion is deferred because this runs inside a signal of the helper itself.
        update->deleteLater();
        if (done) done(installerStarted);
    };
    QObject::connect(
        update, &UpdateSoftwareWrapper::signalCheckFinished, update,
        [update, end, shown = QPointer<QSplashScreen>(splash)](bool newer, const QString& latest,
                                                               const QString& releaseNote) {
            if (!newer) {
                end(false);
                return;
            }
            // The splash may be destroyed before the answer comes; the QPointer is then null.
            if (shown) shown->hide();
            UpdateDialog dialog(nullptr);
            dialog.SetUpdateInfo(GetEditionIconPath(), GetEditionTitle(), latest, releaseNote);
            if (!dialog.AskUpdate()) {
                end(false);
                return;
            }
            // Connected before the update starts, so that even an immediate end is heard.
            QObject::connect(update, &UpdateSoftwareWrapper::signalUpdateFinished, update, end);
            update->StartUpdate();
        });
    QString current;
    try {
        current = JovConfigWrapper::Instance().GetSoftwareVersion();
    } catch (const char* message) {
        // After a failed read the check still starts, with current left empty.
        qWarning() << message;
    }
    update->StartCheck(current);
}
