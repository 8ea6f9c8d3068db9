#include "Common/ShownNumbers.h"

#include <cmath>

QLocale FieldLocale() {
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    return locale;
}

namespace {

/// Drops the minus sign of a text that shows zero ("-0,00" of -0.001).
QString WithoutNegativeZero(QString text, const QLocale& locale) {
    if (!text.startsWith(locale.negativeSign())) return text;
    for (const QChar c : text.mid(1))
        if (c != locale.zeroDigit() && c != locale.decimalPoint()) return text;
    return text.mid(1);
}

/// The text with a point put in the locale's decimal separator's place.
QString InLocaleForm(QString text, const QLocale& locale) {
    const QString point = locale.decimalPoint();
    if (point != QLatin1String(".")) text.replace(QLatin1Char('.'), point);
    return text;
}

}  // namespace

QString FieldText(double value, int decimals) {
    const QLocale locale = FieldLocale();
    return WithoutNegativeZero(locale.toString(value, 'f', decimals), locale);
}

QString ShortestFieldText(double value) {
    const QLocale locale = FieldLocale();
    return WithoutNegativeZero(locale.toString(value, 'g', 6), locale);
}

QString InFieldForm(const QString& pointText) {
    const QString point = FieldLocale().decimalPoint();
    QString text = pointText;
    for (int i = text.size() - 2; i > 0; --i)
        if (text[i] == QLatin1Char('.') && text[i - 1].isDigit() && text[i + 1].isDigit())
            text.replace(i, 1, point);
    return text;
}

std::optional<double> FieldNumber(QString text) {
    const QLocale locale = FieldLocale();
    bool ok = false;
    const double value = locale.toDouble(InLocaleForm(text, locale), &ok);
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

FieldValidator::FieldValidator(QObject* parent) : QDoubleValidator(parent) {
    setLocale(FieldLocale());
    setNotation(QDoubleValidator::StandardNotation);
}

QValidator::State FieldValidator::validate(QString& input, int& position) const {
    // The desktop's locale as it is now.
    if (locale() != FieldLocale()) const_cast<FieldValidator*>(this)->setLocale(FieldLocale());
    // A point typed on a comma desktop (the keypad's key, a pasted number).
    input = InLocaleForm(input, locale());
    return QDoubleValidator::validate(input, position);
}
