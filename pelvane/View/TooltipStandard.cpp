#include "View/TooltipStandard.h"

#include <QMovie>

#include "Common/Translation.h"
#include "View/Fonts/CustomFont.h"
#include "View/TooltipTexts.h"
#include "ui_TooltipStandard.h"

TooltipStandard::TooltipStandard(QWidget* parent)
    : QWidget(parent), form_(std::make_unique<Ui::Form_TooltipStandard>()) {
    form_->setupUi(this);
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    movie_ = TooltipTexts::MakeMovie(":/gif/references/standard_support_tooltip.gif", this);
    form_->lb_Gif->setMovie(movie_);
    translation_ = Translation::Instance();
    connect(translation_, &Translation::signalLanguageChanged, this,
            &TooltipStandard::UpdateLanguage);
    UpdateLanguage();
}

TooltipStandard::~TooltipStandard() = default;

void TooltipStandard::UpdateLanguage() {
    TooltipTexts::Apply(this,
                        {
                            {"lb_Title", "L_TOOLTIP_INSTRUCTIONS", CustomFont::Medium, 14},
                            {"lb_Step1", "L_TOOLTIP_STANDARDSTEP1", CustomFont::Regular, 12},
                            {"lb_Step2", "L_TOOLTIP_STANDARDSTEP2", CustomFont::Regular, 12},
                            {"lb_Step3", "L_TOOLTIP_STANDARDSTEP3", CustomFont::Regular, 12},
                        },
                        *translation_);
}

void TooltipStandard::showEvent(QShowEvent* event) {
    TooltipTexts::PlaceBesideParent(this, kOffsetX, kOffsetY);
    movie_->start();
    QWidget::showEvent(event);
}

void TooltipStandard::hideEvent(QHideEvent* event) {
    emit HidePopup();
    movie_->stop();
    QWidget::hideEvent(event);
}
