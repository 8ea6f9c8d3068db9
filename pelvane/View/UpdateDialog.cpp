#include "View/UpdateDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "Common/Translation.h"
#include "View/Fonts/CustomFont.h"
#include "View/PopupFrame.h"

UpdateDialog::UpdateDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("UpdateDialog");
    Translation* t = Translation::Instance();
    const PopupFrame frame = BuildPopupFrame(this, t->GetText("B_SW_UPGRADE"));
    auto* head = new QHBoxLayout;
    icon_ = new QLabel(this);
    title_ = new QLabel(this);
    head->addWidget(icon_);
    head->addWidget(title_, 1);
    version_ = new QLabel(this);
    version_->setObjectName("lb_Version");
    note_ = new QLabel(this);
    note_->setObjectName("lb_ReleaseNote");
    note_->setWordWrap(true);
    note_->setTextFormat(Qt::PlainText);
    note_->setMinimumWidth(380);
    auto* cancel = new QPushButton(t->GetText("B_CANCEL"), this);
    cancel->setObjectName("btn_Cancel");
    auto* update = new QPushButton(t->GetText("B_UPDATE"), this);
    update->setObjectName("btn_Update");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(update);
    frame.body->addLayout(head);
    frame.body->addWidget(new QLabel(t->GetText("L_NEW_VERSION_AVAILABLE"), this));
    frame.body->addWidget(version_);
    frame.body->addWidget(note_);
    frame.body->addLayout(buttons);
    CustomFont::Instance().SetFont(title_, CustomFont::Regular, 16);
    CustomFont::Instance().SetFont(note_, CustomFont::Light, 14);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(update, &QPushButton::clicked, this, &QDialog::accept);
}

void UpdateDialog::SetUpdateInfo(const QString& iconPath, const QString& title,
                                 const QString& version, const QString& releaseNote) {
    icon_->setPixmap(
        QPixmap(iconPath).scaled(48, 48, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    title_->setText(title);
    version_->setText(version);
    note_->setText(releaseNote);
}

bool UpdateDialog::AskUpdate() {
    return exec() == QDialog::Accepted;
}
