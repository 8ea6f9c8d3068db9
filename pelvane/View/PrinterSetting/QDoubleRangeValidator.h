#pragma once
// A double validator for which a text out of range is Invalid, never
// Intermediate, so a line edit refuses the keystroke that would make it.
// The empty text and a lone "-" are Intermediate; a text is judged only by
// its count of decimals and its value in the validator's locale (the
// notation setting is not consulted).
#include <QDoubleValidator>

class QDoubleRangeValidator : public QDoubleValidator {
  public:
    explicit QDoubleRangeValidator(QObject* parent = nullptr);
    ~QDoubleRangeValidator() override;

    State validate(QString& input, int& pos) const override;
};
