#include "View/StartupUpdateCheck.h"

#include <QDebug>
#include <QSplashScreen>

#include "Common/JovConfigWrapper.h"
#include "Common/PathHelper.h"
#include "Network/UpdateSoftwareWrapper.h"
#include "View/UpdateDialog.h"

bool RunStartupUpdateCheck(QSplashScreen* splash) {
    UpdateSoftwareWrapper update(1);
    QString current;
    try {
        current = JovConfigWrapper::Instance().GetSoftwareVersion();
    } catch (const char* message) {
        qWarning() << message;
    }
    QString latest, releaseNote;
    if (!update.CheckNewVersionAvailable(current, latest, releaseNote)) return false;
    if (splash) splash->hide();
    UpdateDialog dialog(nullptr);
    dialog.SetUpdateInfo(GetEditionIconPath(), GetEditionTitle(), latest, releaseNote);
    return dialog.AskUpdate() && update.Update();
}
