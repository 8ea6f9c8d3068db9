#pragma once
// Helpers of the number fields of the position panels: selecting a field's
// text after the current event, and reading a field's number the way its
// validator accepts it. The numbers' form is the window's (ShownNumbers.h).
#include <QString>

#include <optional>

#include "Common/ShownNumbers.h"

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
/// The number in edit when its validator accepts the text as it stands;
/// nothing for an empty, unfinished or out-of-range text.
std::optional<double> AcceptedNumber(const QLineEdit* edit);
