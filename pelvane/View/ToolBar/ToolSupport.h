#pragma once
// The support page: generates and edits the supports of the selected models.
//
// This build shows the page's title only; its support tools come with the
// support work.
#include <QWidget>

#include "Controller/Support/SupportMode.h"

class QLabel;

class ToolSupport : public QWidget {
    Q_OBJECT

  public:
    /// parent: the main window.
    explicit ToolSupport(QWidget* parent);

    /// Switches the support mode and reports it; works while hidden too.
    void SetSupportMode(SupportMode mode);
    /// Re-reads the selected models.
    void RefreshForSelection();

    /// Set by the tool bar: the next show keeps the current mode instead of
    /// opening in AUTO; that show clears it.
    bool keepModeOnShow = false;

  signals:
    void signalSuppotModeChanegd(SupportMode mode);

  protected:
    void mousePressEvent(QMouseEvent*) override {}
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    QLabel* title_ = nullptr;
    SupportMode mode_ = NOTSUPPORT;
};
