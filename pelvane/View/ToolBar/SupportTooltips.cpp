/*
 * Builds a small pop-up with the tool's translated name and places it beside the main window. The
 * kind fixed at construction selects both the title key and the offset. Showing moves the pop-up
 * to its place first, hiding emits HidePopup, and a language change only sets the label's text and
 * font again.
 */
#include "View/ToolBar/SupportTooltips.h"

#include <QLabel>
#include <QVBoxLayout>

#include "Common/Translation.h"
#include "View/Fonts/CustomFont.h"

namespace {
const char* TitleKey(SupportTooltipKind kind) {
    switch (kind) {
        case SupportTooltipKind::Tree:
            return "L_TREE";
        case SupportTooltipKind::Cone:
            return "L_CONE";
        case SupportTooltipKind::Standard:
            return "L_STANDARD";
        case SupportTooltipKind::ContactArea:
            // Leaving the switch here lets ContactArea share the final return, which also gives a
            // value outside the enum a title.
            break;
    }
    return "L_CONTACT_AREA";
}
}  // namespace

QWidget* MakeSupportTooltip(SupportTooltipKind kind, QWidget* parent) {
    return new SupportTooltipPopup(kind, parent);
}

SupportTooltipPopup::SupportTooltipPopup(SupportTooltipKind kind, QWidget* parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint), kind_(kind), title_(new QLabel(this)) {
    setObjectName("SupportTooltipPopup");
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
            &SupportTooltipPopup::UpdateLanguage);
    // The signal reports later changes only, so the first text is set by hand.
    UpdateLanguage();
}

QPoint SupportTooltipPopup::OffsetOf(SupportTooltipKind kind) {
    switch (kind) {
        case SupportTooltipKind::Standard:
            return {290, 140};
        case SupportTooltipKind::Cone:
            return {290, 192};
        case SupportTooltipKind::Tree:
            return {290, 240};
        case SupportTooltipKind::ContactArea:
            break;
    }
    return {290, 293};
}

void SupportTooltipPopup::showEvent(QShowEvent* event) {
    // The position is taken anew at each show, so the pop-up follows a moved main window: with the
    // window at (100, 50), Cone appears at (390, 242). Without a parent it is not moved.
    if (QWidget* owner = parentWidget()) move(owner->window()->pos() + OffsetOf(kind_));
    QWidget::showEvent(event);
}

void SupportTooltipPopup::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    emit HidePopup();
}

void SupportTooltipPopup::UpdateLanguage() {
    title_->setText(Translation::Instance()->GetText(TitleKey(kind_)));
    CustomFont::Instance().SetFont(title_, CustomFont::Regular, 14);
}
