#include "View/ToolBar/PanelFields.h"

#include <QEvent>
#include <QLineEdit>
#include <QTimer>
#include <QValidator>

// The edit is the timer's context: a field destroyed before the turn is
// left alone.
void SelectAllLater(QLineEdit* edit) {
    QTimer::singleShot(0, edit, [edit] { edit->selectAll(); });
}

void HandleFieldFocus(QLineEdit* edit, const QEvent* event, QString& lastText) {
    if (event->type() == QEvent::FocusIn) {
        lastText = edit->text();
        SelectAllLater(edit);
    } else if (event->type() == QEvent::FocusOut) {
        if (edit->text().isEmpty()) {
            edit->setText(lastText);
        } else {
            // Leaving a field applies it as Enter does.
            emit edit->returnPressed();
            DeselectLater(edit);
        }
    }
}

void DeselectLater(QLineEdit* edit) {
    QTimer::singleShot(0, edit, [edit] { edit->deselect(); });
}

QLocale FieldLocale() {
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    return locale;
}

QString FieldText(double value, int decimals) {
    return FieldLocale().toString(value, 'f', decimals);
}

namespace {

/// The text with a point put in the locale's decimal separator's place.
QString InLocaleForm(QString text, const QLocale& locale) {
    const QString point = locale.decimalPoint();
    if (point != QLatin1String(".")) text.replace(QLatin1Char('.'), point);
    return text;
}

}  // namespace

std::optional<double> FieldNumber(QString text) {
    const QLocale locale = FieldLocale();
    bool ok = false;
    const double value = locale.toDouble(InLocaleForm(text, locale), &ok);
    if (!ok) return std::nullopt;
    return value;
}

std::optional<double> AcceptedNumber(const QLineEdit* edit) {
    QString text = edit->text();
    if (const QValidator* validator = edit->validator()) {
        int position = 0;
        if (validator->validate(text, position) != QValidator::Acceptable) return std::nullopt;
    }
    return FieldNumber(text);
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
