/*
 * Plays a help popup from its page data. Start ties the animation and the translated labels to the
 * form the subclass has already built; showing sizes and places the popup before playback begins,
 * and hiding stops it. Start has to run before the first show, which uses both the movie and the
 * translation.
 */
#include "View/SupportTooltip.h"

#include <QLabel>
#include <QMovie>

#include "Common/Translation.h"

SupportTooltip::SupportTooltip(QWidget* parent, Page page)
    : QWidget(parent), page_(std::move(page)) {}

SupportTooltip::~SupportTooltip() = default;

void SupportTooltip::Start() {
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    movie_ = TooltipTexts::MakeMovie(page_.movie, this);
    // The form must contain a QLabel named lb_Gif, since the search result is used unchecked.
    findChild<QLabel*>(QStringLiteral("lb_Gif"))->setMovie(movie_);
    translation_ = Translation::Instance();
    connect(translation_, &Translation::signalLanguageChanged, this,
            &SupportTooltip::UpdateLanguage);
    UpdateLanguage();
}

void SupportTooltip::UpdateLanguage() {
    TooltipTexts::Apply(this, page_.rows, *translation_);
}

int SupportTooltip::MeasuredTipHeight() const {
    const QStringList texts = TooltipTexts::TextsOf(page_.measuredKeys, *translation_);
    return TooltipTexts::HeightForMeasured(TooltipTexts::MeasuredHeight(texts, page_.measureWidth));
}

void SupportTooltip::showEvent(QShowEvent* event) {
    // Measured afresh at each show, because the language may have changed since the last one.
    if (!page_.measuredKeys.empty()) setFixedHeight(MeasuredTipHeight());
    TooltipTexts::PlaceBesideParent(this, page_.offset.x(), page_.offset.y());
    movie_->start();
    QWidget::showEvent(event);
}

void SupportTooltip::hideEvent(QHideEvent* event) {
    emit HidePopup();
    movie_->stop();
    QWidget::hideEvent(event);
}
