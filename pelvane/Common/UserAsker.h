#pragma once
// How code below the windows puts a question or a notice to the user. The
// window layer installs its asker (the program's message box) at start;
// tests install one that answers. Classes that ask take an asker of their
// own for their tests and otherwise ask through the installed one.
#include <QString>

class UserAsker {
  public:
    /// Buttons and answers, numbered as the window layer's message box.
    enum Button { NONE = 0, YES = 1, NO = 2, CANCEL = 4 };
    /// NO_ICON shows none, INFORMATION the information icon, WARNING the warning.
    enum Icon { NO_ICON = 0, WARNING = 1, INFORMATION = 2 };

    /// Texts already translated; an empty button text keeps the box's own.
    struct Question {
        QString title;
        QString subtitle;
        QString message;
        int buttons = YES;
        int icon = NO_ICON;
        QString yesText;
        QString noText;
        QString cancelText;
    };

    virtual ~UserAsker() = default;
    /// Shows the question modally; YES, NO, CANCEL, or 0 when it was closed
    /// another way before any button was pressed.
    virtual int Ask(const Question& question) = 0;

    /// The asker the window layer installed; null while none is.
    static UserAsker* Installed();
    /// Installs asker (not owned, null for none); returns the one before.
    static UserAsker* Install(UserAsker* asker);
    /// Asks through asker, or the installed one when asker is null; 0 (and a
    /// log line) when there is none, as a question closed unanswered.
    static int AskThrough(UserAsker* asker, const Question& question);
};
