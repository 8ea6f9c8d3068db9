#pragma once
// The print page of the tool bar: the information of the print job that
// slicing built (or that was opened), beside the printer's name, picture and
// connection state. Its print button runs the pre-print checks of the
// printer control, collects the printer's job records and sends the job; its
// save button copies the job file to a place the user chooses.
//
// The page reaches the main window, the 3D view and the printer control
// through its parent at each use. One action at a time: while a read, a
// print action or a send this page started still runs, the page starts no
// other and asks the printer nothing. GUI thread only.
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

#include "Controller/Printer/PrintRequestController.h"
#include "Controller/Printer/PrinterType.h"
#include "View/ToolBar/ToolPrintRules.h"

namespace Ui {
class ToolPrint;
}
class PrinterControlRefactoring;
class Translation;
class UserAsker;
class View3DControl;
class main_jov;

class ToolPrint : public QWidget {
    Q_OBJECT

  public:
    /// Error code of a job file that could not be copied.
    static constexpr int kErrorSaveFailed = 16390;

    /// Asks for the path to save to, as QFileDialog::getSaveFileName does
    /// (parent, caption, start path, filter, the chosen filter out); empty
    /// when the user cancelled.
    using SaveFileNameSource =
        std::function<QString(QWidget* parent, const QString& caption, const QString& start,
                              const QString& filter, QString* selectedFilter)>;

    /// parent: the main window.
    explicit ToolPrint(QWidget* parent);
    ~ToolPrint() override;

    /// Keeps path as the job to check, send and save and starts reading its
    /// job information off the GUI thread; signalPrintFileRead follows
    /// (after signalErrorOccurred with the reader's code when it cannot be
    /// read). A read started later supersedes it. A shown page shows what
    /// it read, a hidden one at its next show.
    void LoadPrintFile(const QString& path);

    /// Replaces the save dialog.
    void SetSaveFileNameSource(SaveFileNameSource source) { saveFileName_ = std::move(source); }
    /// Who answers the pre-print checks' questions (not owned); null for the
    /// installed asker.
    void SetRequestAsker(UserAsker* asker) { requestAsker_ = asker; }

    const PrintInfo& GetPrintInfo() const { return info_; }
    QString GetPrintFilePath() const { return printFilePath_; }
    QString GetSaveFolder() const { return saveFolder_; }
    /// A read, a print action or a send of this page runs.
    bool IsBusy() const { return busy_ > 0 || sending_; }
    /// A Print click's checks and job records run: its send has not started.
    bool IsPrintStarting() const { return starting_; }

    /// The quality text shown on printerType for a job's quality text and
    /// material (translated).
    static QString MakeQualityText(int printerType, const QString& qualityText,
                                   const QString& material);

  signals:
    void signalErrorOccurred(int err);
    void signalHiddenChanged(bool isHidden);
    /// The last LoadPrintFile's read ended: ok when the job information was
    /// read (the last job's stays otherwise).
    void signalPrintFileRead(bool ok);

  private slots:
    void UpdateLanguage();
    void OnPrintExecute_Clicked();
    void OnSendingPrintDataFinished();
    void OnErrorOccurred(int err);
    void OnSaveFile_Clicked();
    void OnPrinterStatusChanged(PrinterStatus status);
    void OnConnectionChanged(bool connected);
    /// The steps of Print after the click: the checks' end, then the send.
    void OnChecksFinished(bool passed);
    void SendJob();

  protected:
    void mousePressEvent(QMouseEvent*) override {}
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    void InitializeUi();
    void SetFonts();
    void SetConnectedText(bool connected);
    /// A print action that sends nothing ended: the page shows the status.
    void EndPrintAction();
    /// The end of a read of LoadPrintFile (round: which one).
    void OnJobInfoRead(unsigned round, int code, const PrintInfo& info);
    void ShowJobInfo(const PrintInfo& info);
    /// The quality row's caption and, on type 5, its tank text.
    void ShowQualityRow(const PrintInfo& info);
    main_jov* Window() const;
    View3DControl* View() const;
    PrinterControlRefactoring* Control() const;

    bool errorFlag_ = false;
    int printerType_ = PRINTER_NONE;
    QString printFilePath_;
    QString saveFolder_;
    std::unique_ptr<Ui::ToolPrint> ui_;
    PrintInfo info_;
    Translation* translation_ = nullptr;
    SaveFileNameSource saveFileName_;
    UserAsker* requestAsker_ = nullptr;
    /// Reads, print actions (from the click until the send starts) and
    /// saves of this page that run.
    int busy_ = 0;
    /// From a Print click until its send starts or it ends without one.
    bool starting_ = false;
    /// The number of the last read LoadPrintFile started.
    unsigned readRound_ = 0;
    /// A send this page started has not ended yet.
    bool sending_ = false;
};
