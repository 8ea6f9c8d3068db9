/*
 * Stateless helpers for the support tips: they fill labels by object name, measure wrapped texts
 * to derive a height, place a tip and load its animation. Fonts come from the shared CustomFont
 * instance, texts from the translation passed in.
 */
#include "View/TooltipTexts.h"

#include <QFontMetrics>
#include <QLabel>
#include <QMovie>
#include <QWidget>

#include "Common/Translation.h"
#include "View/Fonts/CustomFont.h"

namespace TooltipTexts {

void Apply(QWidget* tip, const std::vector<Row>& rows, const Translation& translation) {
    const CustomFont& fonts = CustomFont::Instance();
    // A row whose label is not found in the tip is skipped, in both passes.
    for (const Row& row : rows)
        if (auto* label = tip->findChild<QLabel*>(row.label))
            fonts.SetFont(label, row.fontKind, row.pixelSize, 0, false);
    for (const Row& row : rows)
        if (auto* label = tip->findChild<QLabel*>(row.label))
            label->setText(translation.GetText(row.key));
}

int MeasuredHeight(const QStringList& texts, int width) {
    const QFontMetrics metrics(CustomFont::Instance().GetFont(CustomFont::Regular, 12));
    int sum = 0;
    for (const QString& text : texts)
        sum += metrics.boundingRect(QRect(0, 0, width, 1000), Qt::TextWordWrap, text).height();
    return sum;
}

// An empty text list measures 0 and gives 310; a sum of 240 still gives 310, and 241 gives 311.
int HeightForMeasured(int measuredSum) {
    return measuredSum > 240 ? measuredSum + 70 : 310;
}

QStringList TextsOf(const std::vector<const char*>& keys, const Translation& translation) {
    QStringList texts;
    for (const char* key : keys) texts << translation.GetText(key);
    return texts;
}

void PlaceBesideParent(QWidget* tip, int dx, int dy) {
    // A tip without a parent stays where it is.
    if (QWidget* parent = tip->parentWidget()) tip->move(parent->pos() + QPoint(dx, dy));
}

QMovie* MakeMovie(const char* resource, QObject* owner) {
    return new QMovie(QString::fromLatin1(resource), QByteArray(), owner);
}

}  // namespace TooltipTexts
