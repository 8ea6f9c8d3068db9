#pragma once
// Whether the texts a widget shows fit the room its style draws them in:
// labels (word-wrapped ones by height too), push buttons with their icon and
// the style's margins, check boxes and radio buttons beside their indicator,
// each item of a combo box in its edit field, group box titles and tabs.
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTextDocument>
#include <QToolButton>

#include <cmath>
#include <vector>

namespace pelvane_test {

/// A text that needs more room than its widget gives it.
struct TextCut {
    QString part;  ///< "text", "title", "item 2", "tab 0"
    QString text;
    int needed;   ///< pixels the text takes
    int room;     ///< pixels the widget leaves for it
    bool height;  ///< the lines of a word-wrapped text run out of height
};

namespace text_fit_detail {

inline int TextWidth(const QFontMetrics& metrics, const QString& text) {
    return metrics.size(Qt::TextShowMnemonic, text).width();
}

inline void Need(std::vector<TextCut>& cuts, const QString& part, const QString& text, int needed,
                 int room, bool height = false) {
    if (needed > room) cuts.push_back({part, text, needed, room, height});
}

inline void Label(const QLabel* label, std::vector<TextCut>& cuts) {
    const QString text = label->text();
    if (text.trimmed().isEmpty()) return;
    QRect room = label->contentsRect();
    const int margin = label->margin();
    room.adjust(margin, margin, -margin, -margin);
    int indent = label->indent();
    if (indent < 0 && label->frameWidth() > 0)
        indent = label->fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2;
    if (indent > 0) room.setWidth(room.width() - indent);
    const bool rich = label->textFormat() == Qt::RichText ||
                      (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
    int width = 0;
    if (rich) {
        QTextDocument document;
        document.setDefaultFont(label->font());
        document.setDocumentMargin(0);
        document.setHtml(text);
        if (label->wordWrap()) document.setTextWidth(room.width());
        width = int(std::ceil(document.idealWidth()));
    } else {
        const QRect bounds = label->fontMetrics().boundingRect(
            QRect(0, 0, label->wordWrap() ? room.width() : 1 << 20, 1 << 20),
            int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0), text);
        width = bounds.width();
    }
    Need(cuts, QStringLiteral("text"), text, width, room.width());
    // The lines of a word-wrapped label as the label itself lays them out.
    if (label->wordWrap())
        Need(cuts, QStringLiteral("text"), text, label->heightForWidth(label->width()),
             label->height(), true);
}

/// The room the style leaves for the label of a button, a check box or a
/// radio button, and the width of its text with the icon beside it.
inline void Button(const QAbstractButton* button, std::vector<TextCut>& cuts) {
    const QString text = button->text();
    if (text.trimmed().isEmpty()) return;
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = text;
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    QStyle::SubElement contents = QStyle::SE_PushButtonContents;
    if (qobject_cast<const QCheckBox*>(button)) {
        contents = QStyle::SE_CheckBoxContents;
    } else if (qobject_cast<const QRadioButton*>(button)) {
        contents = QStyle::SE_RadioButtonContents;
    } else if (const auto* push = qobject_cast<const QPushButton*>(button)) {
        if (push->isFlat()) option.features |= QStyleOptionButton::Flat;
        if (push->autoDefault()) option.features |= QStyleOptionButton::AutoDefaultButton;
        if (push->isDefault()) option.features |= QStyleOptionButton::DefaultButton;
        if (push->menu()) option.features |= QStyleOptionButton::HasMenu;
    } else if (const auto* tool = qobject_cast<const QToolButton*>(button)) {
        if (tool->toolButtonStyle() == Qt::ToolButtonIconOnly) return;
        if (tool->toolButtonStyle() == Qt::ToolButtonTextUnderIcon) option.icon = QIcon();
    }
    const QRect room = button->style()->subElementRect(contents, &option, button);
    int needed = TextWidth(button->fontMetrics(), text);
    if (!option.icon.isNull()) needed += option.iconSize.width() + 4;
    Need(cuts, QStringLiteral("text"), text, needed, room.width());
}

inline void Combo(const QComboBox* combo, std::vector<TextCut>& cuts) {
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    option.frame = combo->hasFrame();
    option.iconSize = combo->iconSize();
    option.currentText = combo->currentText();
    const QRect room = combo->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                      QStyle::SC_ComboBoxEditField, combo);
    for (int i = 0; i < combo->count(); ++i) {
        const QString text = combo->itemText(i);
        int needed = combo->fontMetrics().horizontalAdvance(text);
        if (!combo->itemIcon(i).isNull()) needed += combo->iconSize().width() + 4;
        Need(cuts, QStringLiteral("item %1").arg(i), text, needed, room.width());
    }
}

inline void GroupTitle(const QGroupBox* box, std::vector<TextCut>& cuts) {
    if (box->title().trimmed().isEmpty()) return;
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.lineWidth = 1;
    option.textAlignment = box->alignment();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    if (box->isFlat()) option.features |= QStyleOptionFrame::Flat;
    if (box->isCheckable()) option.subControls |= QStyle::SC_GroupBoxCheckBox;
    QStyle* style = box->style();
    const QRect label =
        style->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
    int start = label.left();
    if (box->isCheckable())
        start = std::min(
            start,
            style->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxCheckBox, box)
                .left());
    Need(cuts, QStringLiteral("title"), box->title(), label.right() + 1 - std::max(start, 0),
         box->width() - std::max(start, 0));
}

/// A tab's text rectangle as the style places it in the tab, from the tab
/// bar's own style option.
class TabLayout : public QTabBar {
  public:
    static QRect TextRect(const QTabBar* bar, int index) {
        QStyleOptionTab option;
        const auto init = &TabLayout::initStyleOption;
        (bar->*init)(&option, index);
        return bar->style()->subElementRect(QStyle::SE_TabBarTabText, &option, bar);
    }
};

inline void Tabs(const QTabBar* bar, std::vector<TextCut>& cuts) {
    for (int i = 0; i < bar->count(); ++i) {
        // A tab drawn without room (a bar used as a page switcher) shows nothing.
        if (!bar->isTabVisible(i) || bar->tabRect(i).isEmpty()) continue;
        const QString text = bar->tabText(i);
        if (text.trimmed().isEmpty()) continue;
        Need(cuts, QStringLiteral("tab %1").arg(i), text, TextWidth(bar->fontMetrics(), text),
             TabLayout::TextRect(bar, i).width());
    }
}

}  // namespace text_fit_detail

/// The texts of widget (not of its children) that do not fit it.
inline std::vector<TextCut> CutTexts(const QWidget* widget) {
    std::vector<TextCut> cuts;
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        text_fit_detail::Label(label, cuts);
    } else if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        text_fit_detail::Button(button, cuts);
    } else if (const auto* combo = qobject_cast<const QComboBox*>(widget)) {
        text_fit_detail::Combo(combo, cuts);
    } else if (const auto* box = qobject_cast<const QGroupBox*>(widget)) {
        text_fit_detail::GroupTitle(box, cuts);
    } else if (const auto* bar = qobject_cast<const QTabBar*>(widget)) {
        text_fit_detail::Tabs(bar, cuts);
    }
    return cuts;
}

}  // namespace pelvane_test
