#include "View/ToolBar/SupportPageTips.h"

#include <QLabel>
#include <QVBoxLayout>

#include "Common/Translation.h"
#include "View/Fonts/CustomFont.h"

namespace {
const char* TitleKey(SupportTipKind kind) {
    switch (kind) {
        case SupportTipKind::Tree:
            return "L_TREE";
        case SupportTipKind::Cone:
            return "L_CONE";
        case SupportTipKind::Standard:
            return "L_STANDARD";
        case SupportTipKind::ContactArea:
            break;
    }
    return "L_CONTACT_AREA";
}
}  // namespace

QWidget* MakeSupportTip(SupportTipKind kind, QWidget* parent) {
    return new SupportPageTip(kind, parent);
}

SupportPageTip::SupportPageTip(SupportTipKind kind, QWidget* parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint), kind_(kind), title_(new QLabel(this)) {
    setObjectName("SupportPageTip");
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(240, 60);
    title_->setObjectName("label_title");
    title_->setAlignment(Qt::AlignCenter);
    title_->setStyleSheet(
        "background-color: #ffffff; color: rgb(12, 66, 110); border: 1px solid #6498c0;");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(title_);
    connect(Translation::Instance(), &Translation::signalLanguageChanged, this,
            &SupportPageTip::UpdateLanguage);
    UpdateLanguage();
}

QPoint SupportPageTip::OffsetOf(SupportTipKind kind) {
    switch (kind) {
        case SupportTipKind::Standard:
            return {290, 140};
        case SupportTipKind::Cone:
            return {290, 192};
        case SupportTipKind::Tree:
            return {290, 240};
        case SupportTipKind::ContactArea:
            break;
    }
    return {290, 293};
}

void SupportPageTip::showEvent(QShowEvent* event) {
    if (QWidget* owner = parentWidget()) move(owner->window()->pos() + OffsetOf(kind_));
    QWidget::showEvent(event);
}

void SupportPageTip::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    emit HidePopup();
}

void SupportPageTip::UpdateLanguage() {
    title_->setText(Translation::Instance()->GetText(TitleKey(kind_)));
    CustomFont::Instance().SetFont(title_, CustomFont::Regular, 14);
}
