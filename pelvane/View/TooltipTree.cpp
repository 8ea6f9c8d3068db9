#include "View/TooltipTree.h"

#include <QMovie>

#include "Common/Translation.h"
#include "View/Fonts/CustomFont.h"
#include "View/TooltipTexts.h"
#include "ui_TooltipTree.h"

TooltipTree::TooltipTree(QWidget* parent)
    : QWidget(parent), form_(std::make_unique<Ui::Form_TooltipTree>()) {
    form_->setupUi(this);
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    movie_ = TooltipTexts::MakeMovie(":/gif/references/tree_support_tooltip.gif", this);
    form_->lb_Gif->setMovie(movie_);
    translation_ = Translation::Instance();
    connect(translation_, &Translation::signalLanguageChanged, this, &TooltipTree::UpdateLanguage);
    UpdateLanguage();
}

TooltipTree::~TooltipTree() = default;

void TooltipTree::UpdateLanguage() {
    TooltipTexts::Apply(this,
                        {
                            {"lb_Title", "L_TOOLTIP_TREE", CustomFont::Medium, 14},
                            {"lb_Step1", "L_TOOLTIP_TREESTEP1", CustomFont::Regular, 12},
                            {"lb_Step1_1", "L_TOOLTIP_TREESTEP1_1", CustomFont::Light, 12},
                            {"lb_Step1_2", "L_TOOLTIP_TREESTEP1_2", CustomFont::Light, 12},
                            {"lb_Step1_3", "L_TOOLTIP_TREESTEP1_3", CustomFont::Light, 12},
                            {"lb_Step2", "L_TOOLTIP_TREESTEP2", CustomFont::Regular, 12},
                            {"lb_Step2_1", "L_TOOLTIP_TREESTEP2_1", CustomFont::Light, 12},
                            {"lb_Step2_2", "L_TOOLTIP_TREESTEP2_2", CustomFont::Light, 12},
                            {"lb_Step2_3", "L_TOOLTIP_TREESTEP2_3", CustomFont::Light, 12},
                            {"lb_Notes", "L_TOOLTIP_NOTES", CustomFont::Regular, 12},
                            {"lb_Note1", "L_TOOLTIP_TREENOTE1", CustomFont::Light, 12},
                            {"lb_Note2", "L_TOOLTIP_TREENOTE2", CustomFont::Light, 12},
                            {"lb_Note3", "L_TOOLTIP_TREENOTE3", CustomFont::Light, 12},
                        },
                        *translation_);
}

int TooltipTree::MeasuredTipHeight() const {
    const QStringList texts = TooltipTexts::TextsOf(
        {"L_TOOLTIP_NOTES", "L_TOOLTIP_TREENOTE1", "L_TOOLTIP_TREENOTE2", "L_TOOLTIP_TREENOTE3",
         "L_TOOLTIP_TREESTEP1", "L_TOOLTIP_TREESTEP1_1", "L_TOOLTIP_TREESTEP1_2",
         "L_TOOLTIP_TREESTEP1_3", "L_TOOLTIP_TREESTEP2", "L_TOOLTIP_TREESTEP2_1",
         "L_TOOLTIP_TREESTEP2_2", "L_TOOLTIP_TREESTEP2_3"},
        *translation_);
    return TooltipTexts::HeightForMeasured(TooltipTexts::MeasuredHeight(texts, 339));
}

void TooltipTree::showEvent(QShowEvent* event) {
    setFixedHeight(MeasuredTipHeight());
    TooltipTexts::PlaceBesideParent(this, kOffsetX, kOffsetY);
    movie_->start();
    QWidget::showEvent(event);
}

void TooltipTree::hideEvent(QHideEvent* event) {
    emit HidePopup();
    movie_->stop();
    QWidget::hideEvent(event);
}
