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

std::optional<double> AcceptedNumber(const QLineEdit* edit) {
    QString text = edit->text();
    if (const QValidator* validator = edit->validator()) {
        int position = 0;
        if (validator->validate(text, position) != QValidator::Acceptable) return std::nullopt;
    }
    return FieldNumber(text);
}
