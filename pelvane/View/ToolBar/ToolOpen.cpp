/*
 * Passes an open request to the parent main window; with another parent nothing happens.
 */
#include "View/ToolBar/ToolOpen.h"

#include "View/main_jov.h"

ToolOpen::ToolOpen(QWidget* parent) : QMainWindow(parent) {
    setObjectName("ToolOpen");
}

void ToolOpen::ShowOpenDialog() {
    if (auto* window = qobject_cast<main_jov*>(parentWidget())) window->ShowOpenFileDialog();
}
