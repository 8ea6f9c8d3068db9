#pragma once
// Numbers as the window shows them and reads them back: in the desktop's
// locale (Qt's default locale) without group separators, so "12,50" on a
// German desktop and "12.50" elsewhere. What a user types is read in that
// form, and with a point too ("1,5" and "1.5" are one and a half on a
// German desktop). Every page, dialog and message shows its numbers
// through these. Files, settings and protocol texts never do: they write
// and read with QLocale::c().
#include <QDoubleValidator>
#include <QLocale>
#include <QString>

#include <optional>

/// The default locale, without group separators (a group separator is
/// refused as it is typed).
QLocale FieldLocale();
/// A number with that many decimals; a value that shows as zero shows
/// without a minus sign ("0,00", not "-0,00").
QString FieldText(double value, int decimals);
/// A number with at most six significant digits and no trailing zeros
/// ("0,8", "3", "0,05").
QString ShortestFieldText(double value);
/// A text whose numbers are written with a point (an item of a built-in
/// list, a range hint such as "0.0 ~ 25.5") with the locale's decimal
/// separator in place of each point that stands between two digits.
QString InFieldForm(const QString& pointText);
/// The number of a text in either form; nothing for a text that is no
/// number.
std::optional<double> FieldNumber(QString text);

/// A double validator in the fields' locale that takes a typed point for
/// the locale's decimal separator and writes it as that separator.
class FieldValidator : public QDoubleValidator {
  public:
    explicit FieldValidator(QObject* parent = nullptr);
    State validate(QString& input, int& position) const override;
};
