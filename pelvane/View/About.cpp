#include "View/About.h"

#include <QLabel>
#include <QVBoxLayout>

#include "Common/JovConfigWrapper.h"
#include "Common/PathHelper.h"
#include "Common/Translation.h"
#include "View/PopupFrame.h"

About::About(QWidget* parent) : QWidget(parent) {
    setObjectName("About");
    const PopupFrame frame = BuildPopupFrame(this, Translation::Instance()->GetText("B_ABOUT"));
    QString version;
    try {
        version = JovConfigWrapper::Instance().GetSoftwareVersion();
    } catch (const char*) {
    }
    auto* icon = new QLabel(this);
    icon->setPixmap(QPixmap(GetEditionIconPath()));
    frame.body->addWidget(icon, 0, Qt::AlignHCenter);
    frame.body->addWidget(new QLabel(GetEditionTitle(), this), 0, Qt::AlignHCenter);
    auto* versionLabel = new QLabel(version, this);
    versionLabel->setObjectName("lb_Version");
    frame.body->addWidget(versionLabel, 0, Qt::AlignHCenter);
    frame.body->addWidget(new QLabel(QStringLiteral("\u00a9 Quorvix Inc"), this), 0,
                          Qt::AlignHCenter);
    setMinimumSize(360, 240);
}
