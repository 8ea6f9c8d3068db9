#include "View/TooltipContactArea.h"

#include <QMovie>

#include "Common/Translation.h"
#include "View/Fonts/CustomFont.h"
#include "View/TooltipTexts.h"
#include "ui_TooltipContactArea.h"

TooltipContactArea::TooltipContactArea(QWidget* parent)
    : QWidget(parent), form_(std::make_unique<Ui::Form_TooltipContactArea>()) {
    form_->setupUi(this);
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    movie_ = TooltipTexts::MakeMovie(":/gif/references/contact_support_tooltip.gif", this);
    form_->lb_Gif->setMovie(movie_);
    translation_ = Translation::Instance();
    connect(translation_, &Translation::signalLanguageChanged, this,
            &TooltipContactArea::UpdateLanguage);
    UpdateLanguage();
}

TooltipContactArea::~TooltipContactArea() = default;

void TooltipContactArea::UpdateLanguage() {
    TooltipTexts::Apply(this,
                        {
                            {"lb_Title", "L_TOOLTIP_INSTRUCTIONS", CustomFont::Medium, 14},
                            {"lb_Step1", "L_TOOLTIP_CONTACTSTEP1", CustomFont::Regular, 12},
                            {"lb_Step2", "L_TOOLTIP_CONTACTSTEP2", CustomFont::Regular, 12},
                        },
                        *translation_);
}

void TooltipContactArea::showEvent(QShowEvent* event) {
    TooltipTexts::PlaceBesideParent(this, kOffsetX, kOffsetY);
    movie_->start();
    QWidget::showEvent(event);
}

void TooltipContactArea::hideEvent(QHideEvent* event) {
    emit HidePopup();
    movie_->stop();
    QWidget::hideEvent(event);
}
