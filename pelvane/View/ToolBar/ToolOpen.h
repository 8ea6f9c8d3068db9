#pragma once
// The open step of the tool bar: it has no page of its own and hands the
// request to the main window's open-file dialog.
#include <QMainWindow>

class ToolOpen : public QMainWindow {
    Q_OBJECT

  public:
    /// parent: the main window; the tool bar never shows this widget.
    explicit ToolOpen(QWidget* parent);

    /// Lets the user pick a file and opens it (the main window's dialog).
    void ShowOpenDialog();
};
