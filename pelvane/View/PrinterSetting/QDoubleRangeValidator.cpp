/*
 * Judges a text in steps: unfinished forms first, then the count of decimals, then the number and
 * its range. The text itself may be rewritten on the way.
 */
#include "View/PrinterSetting/QDoubleRangeValidator.h"

QDoubleRangeValidator::QDoubleRangeValidator(QObject* parent) : QDoubleValidator(parent) {}

QDoubleRangeValidator::~QDoubleRangeValidator() = default;

QValidator::State QDoubleRangeValidator::validate(QString& input, int& /*pos*/) const {
    if (input.isEmpty() || input == QLatin1String("-")) return Intermediate;
    const QLocale& numbers = locale();
    // A typed point stands for a comma desktop's decimal separator.
    if (numbers.decimalPoint() != QLatin1Char('.'))
        input.replace(QLatin1Char('.'), numbers.decimalPoint());
    const int point = input.indexOf(numbers.decimalPoint());
    // With decimals() at 1, "2.55" has two characters after the separator and fails here; "2.5"
    // goes on.
    if (point >= 0 && input.size() - point - 1 > decimals()) return Invalid;
    bool ok = false;
    const double value = numbers.toDouble(input, &ok);
    if (!ok) return Invalid;
    if (value < bottom() || value > top()) return Invalid;
    return Acceptable;
}
