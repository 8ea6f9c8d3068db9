#pragma once
// Checks of a window's visible texts: no text key left untranslated, and no
// single-line label or button text wider than its widget.
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QStringList>
#include <QWidget>

namespace pelvane_test {

/// The visible texts of widget that show a bare key or do not fit, each as
/// "object: text".
inline QStringList UnfitTexts(QWidget* widget) {
    static const QRegularExpression key(QStringLiteral("^[BLMW]_[A-Z0-9_]+:?$"));
    QStringList faults;
    const auto check = [&](QWidget* w, const QString& text, int room, bool wraps) {
        if (!w->isVisibleTo(widget) || text.isEmpty()) return;
        if (key.match(text).hasMatch())
            faults << w->objectName() + ": " + text + " (key)";
        else if (!wraps && w->fontMetrics().horizontalAdvance(text) > room)
            faults << w->objectName() + ": " + text;
    };
    for (QLabel* label : widget->findChildren<QLabel*>())
        check(label, label->text(), label->contentsRect().width() - 2 * label->margin(),
              label->wordWrap());
    for (QPushButton* button : widget->findChildren<QPushButton*>())
        check(button, button->text(), button->contentsRect().width(), false);
    return faults;
}

}  // namespace pelvane_test
