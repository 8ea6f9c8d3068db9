#pragma once
// Helpers of the number fields of the position panels: selecting a field's
// text after the current event, and reading a field's number the way its
// validator accepts it.
//
// The fields follow the desktop's locale: they show numbers in its form and
// accept its decimal separator as typed, and the point too ("1,5" and "1.5"
// are one and a half on a German desktop).
#include <QDoubleValidator>
#include <QLocale>
#include <QString>

#include <optional>

class QEvent;
class QLineEdit;

/// Selects all of edit's text on the next turn of the event loop, after the
/// event being handled (a focus-in would otherwise place the cursor over it).
void SelectAllLater(QLineEdit* edit);
/// Clears edit's text selection on the next turn of the event loop.
void DeselectLater(QLineEdit* edit);
/// The focus rules of a number field: a focus-in keeps its text in lastText
/// and selects it; a focus-out applies it as Enter does, or, when it was
/// left empty, gives it back lastText.
void HandleFieldFocus(QLineEdit* edit, const QEvent* event, QString& lastText);
/// The locale of the fields: the default locale, without group separators
/// (a group separator is refused as it is typed).
QLocale FieldLocale();
/// A number in the fields' form, with that many decimals.
QString FieldText(double value, int decimals);
/// The number of a field's text in either form; nothing for a text that is
/// no number.
std::optional<double> FieldNumber(QString text);
/// The number in edit when its validator accepts the text as it stands;
/// nothing for an empty, unfinished or out-of-range text.
std::optional<double> AcceptedNumber(const QLineEdit* edit);

/// A double validator in the fields' locale that takes a typed point for
/// the locale's decimal separator and writes it as that separator.
class FieldValidator : public QDoubleValidator {
  public:
    explicit FieldValidator(QObject* parent = nullptr);
    State validate(QString& input, int& position) const override;
};
