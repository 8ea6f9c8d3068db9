#include "View/TooltipCone.h"

#include <QMovie>

#include "Common/Translation.h"
#include "View/Fonts/CustomFont.h"
#include "View/TooltipTexts.h"
#include "ui_TooltipCone.h"

TooltipCone::TooltipCone(QWidget* parent)
    : QWidget(parent), form_(std::make_unique<Ui::Form_TooltipCone>()) {
    form_->setupUi(this);
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    movie_ = TooltipTexts::MakeMovie(":/gif/references/cone_support_tooltip.gif", this);
    form_->lb_Gif->setMovie(movie_);
    translation_ = Translation::Instance();
    connect(translation_, &Translation::signalLanguageChanged, this, &TooltipCone::UpdateLanguage);
    UpdateLanguage();
}

TooltipCone::~TooltipCone() = default;

void TooltipCone::UpdateLanguage() {
    TooltipTexts::Apply(this,
                        {
                            {"lb_Title", "L_TOOLTIP_INSTRUCTIONS", CustomFont::Medium, 14},
                            {"lb_Step1", "L_TOOLTIP_CONESTEP1", CustomFont::Regular, 12},
                            {"lb_Step2", "L_TOOLTIP_CONESTEP2", CustomFont::Regular, 12},
                            {"lb_Notes", "L_TOOLTIP_NOTES", CustomFont::Regular, 12},
                            {"lb_Note1", "L_TOOLTIP_CONENOTE1", CustomFont::Light, 12},
                            {"lb_Note2", "L_TOOLTIP_CONENOTE2", CustomFont::Light, 12},
                            {"lb_Note3", "L_TOOLTIP_CONENOTE3", CustomFont::Light, 12},
                        },
                        *translation_);
}

int TooltipCone::MeasuredTipHeight() const {
    const QStringList texts =
        TooltipTexts::TextsOf({"L_TOOLTIP_CONESTEP1", "L_TOOLTIP_CONESTEP2", "L_TOOLTIP_NOTES",
                               "L_TOOLTIP_CONENOTE1", "L_TOOLTIP_CONENOTE2", "L_TOOLTIP_CONENOTE3"},
                              *translation_);
    return TooltipTexts::HeightForMeasured(TooltipTexts::MeasuredHeight(texts, 338));
}

void TooltipCone::showEvent(QShowEvent* event) {
    setFixedHeight(MeasuredTipHeight());
    TooltipTexts::PlaceBesideParent(this, kOffsetX, kOffsetY);
    movie_->start();
    QWidget::showEvent(event);
}

void TooltipCone::hideEvent(QHideEvent* event) {
    emit HidePopup();
    movie_->stop();
    QWidget::hideEvent(event);
}
