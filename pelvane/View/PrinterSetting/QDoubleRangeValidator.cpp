#include "View/PrinterSetting/QDoubleRangeValidator.h"

QDoubleRangeValidator::QDoubleRangeValidator(QObject* parent) : QDoubleValidator(parent) {}

QDoubleRangeValidator::~QDoubleRangeValidator() = default;

QValidator::State QDoubleRangeValidator::validate(QString& input, int& /*pos*/) const {
    if (input.isEmpty() || input == QLatin1String("-")) return Intermediate;
    const QLocale& numbers = locale();
    const int point = input.indexOf(numbers.decimalPoint());
    if (point >= 0 && input.size() - point - 1 > decimals()) return Invalid;
    bool ok = false;
    const double value = numbers.toDouble(input, &ok);
    if (!ok) return Invalid;
    if (value < bottom() || value > top()) return Invalid;
    return Acceptable;
}
