#pragma once
// A help popup of the support page: a looping animation beside a headline
// and numbered steps. It is shown by the support page and closes as a popup
// does (a click outside, Escape); every hide emits HidePopup(). What the
// popups differ in (animation, place, label table, height rule) is data: a
// Page. Each popup is a subclass that owns its designer form.
#include <QPoint>
#include <QWidget>

#include <vector>

#include "View/TooltipTexts.h"

class QMovie;
class Translation;

class SupportTooltip : public QWidget {
    Q_OBJECT

  public:
    struct Page {
        /// The animation's resource path.
        const char* movie;
        /// Offset of the tip from the parent's position when shown.
        QPoint offset;
        std::vector<TooltipTexts::Row> rows;
        /// The texts whose wrapped height sets the tip's height when shown,
        /// laid out measureWidth wide; none: the form's own height.
        std::vector<const char*> measuredKeys;
        int measureWidth = 0;
    };

    /// A hidden frameless popup; parent is the main window, whose position
    /// the tip is placed from.
    SupportTooltip(QWidget* parent, Page page);
    ~SupportTooltip() override;

    /// The height the tip takes when shown in the current language (pages
    /// with measured keys only).
    int MeasuredTipHeight() const;

  signals:
    void HidePopup();

  public slots:
    void UpdateLanguage();

  protected:
    /// The subclass calls it once its form is set up on this widget.
    void Start();

    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    Page page_;
    Translation* translation_ = nullptr;
    QMovie* movie_ = nullptr;
};
