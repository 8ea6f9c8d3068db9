#pragma once
// What the support page asks of the rest of the program: the selected
// models, floor heights, support generation and clearing, the contact area,
// the printer's type and tank, and the progress window. The page holds one;
// the program's is MainWindowSupportHost, tests hand their own.
#include <QList>
#include <QString>

#include <functional>

#include "Common/ProgressUser.h"
#include "Controller/Support/SupportMode.h"
#include "Engine/Model/ModelInfo.h"

class QWidget;

class SupportPageHost {
  public:
    virtual ~SupportPageHost() = default;

    /// One record per selected object, in the scene's order; empty when
    /// nothing is selected.
    virtual QList<ModelInfo> SelectedModels() = 0;
    /// Summed height (mm) of floor blocks 1 to floor; 0 for floor <= 0.
    virtual int FloorsHeight(int floor) = 0;
    /// Starts generating supports of mode for the first selected model;
    /// false when nothing started. A started run calls finished once, from
    /// the event loop, with whether the supports were made.
    virtual bool GenerateSupport(SupportMode mode, std::function<void(bool made)> finished) = 0;
    /// Removes the supports of kind from every selected model (undoable).
    virtual void ClearSupports(SupportMode kind) = 0;
    /// Sets the contact area (0 to 10) of the first selected object's
    /// selected support (undoable).
    virtual void SetContactArea(int value) = 0;
    /// The current PrinterType; 12 without a printer.
    virtual int PrinterType() = 0;
    /// The tank type of the current print settings (0 ZQF, 1 TF, 2 none).
    virtual int TankType() = 0;
    /// Opens the cancellable, self-closing progress window (0 to 100).
    virtual void ShowProgress(ProgressUser user, const QString& title, const QString& message) = 0;
};

/// The host over the main window that is the page's parent: each call takes
/// the 3D view controller from the window anew. A parent that is no main
/// window gives empty answers and does nothing.
class MainWindowSupportHost : public SupportPageHost {
  public:
    explicit MainWindowSupportHost(QWidget* window) : window_(window) {}

    QList<ModelInfo> SelectedModels() override;
    int FloorsHeight(int floor) override;
    bool GenerateSupport(SupportMode mode, std::function<void(bool made)> finished) override;
    void ClearSupports(SupportMode kind) override;
    void SetContactArea(int value) override;
    int PrinterType() override;
    int TankType() override;
    void ShowProgress(ProgressUser user, const QString& title, const QString& message) override;

  private:
    QWidget* window_;
};
