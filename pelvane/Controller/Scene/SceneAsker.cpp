/*
 * Shows the question in a modal message box with the caller's button texts and hands back the
 * box's result.
 */
#include "Controller/Scene/SceneAsker.h"

#include "View/AskMessageBox.h"

int MessageBoxAsker::Ask(const QString& title, const QString& subtitle, const QString& message,
                         const QString& yesText, const QString& noText) {
    AskMessageBox box(title, subtitle, message, kYes | kNo, 0, nullptr);
    box.SetYesButtonText(yesText);
    box.SetNoButtonText(noText);
    return box.Exec();
}
