/*
 * Turns a job file into shown texts and carries it on to the printer or to a copy. LoadPrintFile
 * has a pool thread read the job into a PrintInfo, which OnJobInfoRead keeps in info_ and
 * ShowJobInfo writes into the labels. A Print click runs as a chain of signals:
 * OnPrintExecute_Clicked starts the checks, OnChecksFinished collects the job records where the
 * printer type has them, and SendJob hands over to the 3D view. busy_ and sending_ tie these paths
 * together: each start needs exactly one matching end, or the page stays busy and Print stays
 * disabled.
 */
#include "View/ToolBar/ToolPrint.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QSaveFile>
#include <QScrollBar>

#include "Common/ErrorDetail.h"
#include "Common/JovConfigWrapper.h"
#include "Common/JovResinSettingsWrapper.h"
#include "Common/PathHelper.h"
#include "Common/ProgressUser.h"
#include "Common/StringHelper.h"
#include "Common/TimeExtension.h"
#include "Common/Translation.h"
#include "Common/WidgetHelper.h"
#include "Controller/Printer/PrinterControlRefactoring.h"
#include "Controller/Printer/PrinterJobInfoWrapper.h"
#include "Controller/View3DControl.h"
#include "Jovvxn/VexanFileReader.h"
#include "Setting/PrinterSetting.h"
#include "View/Fonts/CustomFont.h"
#include "View/main_jov.h"
#include "ui_ToolPrint.h"

namespace {

// Counts one running action of the page for its scope.
class BusyScope {
  public:
    // Holds a reference, so the counter must outlive the scope. The destructor takes the count
    // back on every way out of the block, early returns included.
    explicit BusyScope(int& counter) : counter_(counter) { ++counter_; }
    ~BusyScope() { --counter_; }
    // A copy would count down a second time for one count up, so copying is ruled out.
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

  private:
    int& counter_;
};

// Copies source over target through a temporary file beside the target, so
// that a failed copy leaves the file that was there, and a job saved onto
// itself stays whole.
bool CopyJobFile(const QString& source, const QString& target, QString& why) {
    QFile in(source);
    // An empty source is refused before any open, and the target is not touched until the source
    // is open.
    if (source.isEmpty() || !in.open(QIODevice::ReadOnly)) {
        why = in.errorString();
        return false;
    }
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) {
        why = out.errorString();
        return false;
    }
    QByteArray chunk;
    // Reads pieces of 1 << 20 = 1048576 bytes, so a large job is not held in memory whole. An
    // empty piece means the end of the file or a read error; the check after the loop tells them
    // apart.
    while (!(chunk = in.read(1 << 20)).isEmpty()) {
        // A short write counts as a failure just like -1, since the copy would lack bytes.
        if (out.write(chunk) != chunk.size()) {
            why = out.errorString();
            out.cancelWriting();
            return false;
        }
    }
    // Without this check a source that breaks off in the middle would be committed as a complete
    // copy.
    if (in.error() != QFileDevice::NoError) {
        why = in.errorString();
        out.cancelWriting();
        return false;
    }
    // Only commit puts the temporary file in the target's place. It can fail too, so its result
    // decides the return value.
    if (out.commit()) return true;
    why = out.errorString();
    return false;
}

// What the pool thread hands to the GUI thread, as a value of its own, so the reading code touches
// no member of the page. info keeps its defaults when code is not 0.
struct JobInfoRead {
    int code = 0;
    PrintInfo info;
};

// Reads the job at path with reader (on a pool thread): 0 and its
// information, or the reader's code.
JobInfoRead ReadJobInfo(VexanFileReader& reader, const QString& path) {
    JobInfoRead read;
    read.code = reader.Load(path);
    if (read.code != 0) return read;
    PrintJobSummary summary;
    reader.GetPrintSummary(summary);
    PrintInfo& info = read.info;
    // The one resin text fills two fields: "Grey E2" becomes the name "Grey" and the material
    // "E2".
    ToolPrintRules::SplitResinText(summary.resinText, info.resinName, info.material);
    info.qualityText = summary.qualityText;
    info.tankText = summary.tankText;
    info.layerHeightMm = double(summary.layerHeightMm);
    info.layerCount = int(summary.layerCount);
    info.xScalingPercent = summary.xScalingPercent;
    info.yScalingPercent = summary.yScalingPercent;
    info.volume = summary.volume;
    info.xSizeMm = summary.xSizeMm;
    info.ySizeMm = summary.ySizeMm;
    info.zSizeMm = summary.zSizeMm;
    info.printSeconds = summary.printSeconds;
    reader.Close();
    return read;
}

// The radius of 3px is half the width of 6px, which rounds the ends of the bar. The arrow buttons
// are shrunk to no height, leaving just the handle.
const char kScrollBarStyle[] =
    "QScrollBar:vertical { border: none; background: #ededed; width: 6px; margin: 6px 0 6px 0;"
    " border-radius: 3px; }"
    "QScrollBar::handle:vertical { background: #6498c0; min-height: 6px; border-radius: 3px; }"
    "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { border: none; height: 0px; }"
    "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }";

}  // namespace

ToolPrint::ToolPrint(QWidget* parent)
    : QWidget(parent),
      ui_(std::make_unique<Ui::ToolPrint>()),
      saveFileName_([](QWidget* owner, const QString& caption, const QString& start,
                       const QString& filter, QString* selected) {
          // This dialog runs its own event loop until the user answers, so printer signals can
          // reach the page before it returns.
          return QFileDialog::getSaveFileName(owner, caption, start, filter, selected);
      }) {
    // The widgets exist from here on; InitializeUi connects and styles them and has to come after.
    ui_->setupUi(this);
    InitializeUi();
    // Needed before UpdateLanguage and SetConnectedText, which both use translation_ without
    // testing it.
    translation_ = Translation::Instance();
    connect(translation_, &Translation::signalLanguageChanged, this, &ToolPrint::UpdateLanguage);
    UpdateLanguage();
    // Under a parent that is not the main window there is no view: the page then shows its texts
    // but hears no printer.
    if (View3DControl* view = View()) {
        connect(view, &View3DControl::signalSendingPrintDataFinished, this,
                &ToolPrint::OnSendingPrintDataFinished);
        PrinterControlRefactoring* control = view->GetPrinterControl();
        connect(control, &PrinterControlRefactoring::signalPrinterStatusChanged, this,
                &ToolPrint::OnPrinterStatusChanged);
        connect(control, &PrinterControlRefactoring::signalConnectionChanged, this,
                &ToolPrint::OnConnectionChanged);
    }
    saveFolder_ = QDir::homePath();
    SetConnectedText(false);
    // Print stays off until a printer status that allows it arrives.
    ui_->btn_Print->setEnabled(false);
}

// Defined here, where ui_ToolPrint.h makes the type held by ui_ complete; the header just declares
// it, and unique_ptr cannot delete an incomplete type.
ToolPrint::~ToolPrint() = default;

main_jov* ToolPrint::Window() const {
    // Gives null for no parent or one of another class. View and Control pass that null on, so
    // their callers test the result before using it.
    return qobject_cast<main_jov*>(parentWidget());
}

View3DControl* ToolPrint::View() const {
    main_jov* window = Window();
    return window ? window->GetView3DControl() : nullptr;
}

PrinterControlRefactoring* ToolPrint::Control() const {
    View3DControl* view = View();
    return view ? view->GetPrinterControl() : nullptr;
}

void ToolPrint::InitializeUi() {
    MakeFramelessWithShadow(this, 15);
    connect(ui_->btn_Print, &QPushButton::clicked, this, &ToolPrint::OnPrintExecute_Clicked);
    connect(ui_->btn_Save, &QPushButton::clicked, this, &ToolPrint::OnSaveFile_Clicked);
    ui_->scrollArea->verticalScrollBar()->setStyleSheet(QLatin1String(kScrollBarStyle));
}

void ToolPrint::SetFonts() {
    const CustomFont& font = CustomFont::Instance();
    for (QWidget* caption : std::initializer_list<QWidget*>{
             ui_->lb_StatusT, ui_->lb_ResinT, ui_->lb_MaterialT, ui_->lb_QualityT, ui_->lb_LayerHT,
             ui_->lb_LayersT, ui_->lb_VolumeT, ui_->lb_DimensionHT, ui_->lb_XSclingT,
             ui_->lb_YSclingT, ui_->lb_TimeT})
        font.SetFont(caption, CustomFont::Light, 12);
    for (QWidget* title :
         std::initializer_list<QWidget*>{ui_->label_Print, ui_->lb_XH, ui_->lb_YH, ui_->lb_ZH})
        font.SetFont(title, CustomFont::Light, 14);
    for (QWidget* value : std::initializer_list<QWidget*>{
             ui_->lb_PrinterName, ui_->lb_Status, ui_->lb_Resin, ui_->lb_Material, ui_->lb_Quality,
             ui_->lb_LayerH, ui_->lb_Layers, ui_->lb_Volume, ui_->lb_XValue, ui_->lb_YValue,
             ui_->lb_ZValue, ui_->lb_XScling, ui_->lb_YScling, ui_->lb_Time, ui_->btn_Print,
             ui_->btn_Save})
        font.SetFont(value, CustomFont::Regular, 14);
}

void ToolPrint::UpdateLanguage() {
    SetFonts();
    // Looks a key up in the current language; translation_ is read at each call.
    const auto text = [this](const char* key) { return translation_->GetText(QLatin1String(key)); };
    ui_->label_Print->setText(text("W_PRINT"));
    ui_->btn_Print->setText(text("B_PRINT").toUpper());
    ui_->btn_Save->setText(text("B_SAVE").toUpper());
    // These captions get a colon after the translated text. The quality caption is left out
    // because ShowQualityRow chooses between two texts for it.
    const struct {
        QLabel* label;
        const char* key;
    } captions[] = {{ui_->lb_StatusT, "L_STATUS"},         {ui_->lb_ResinT, "L_RESIN"},
                    {ui_->lb_MaterialT, "L_MATERIAL"},     {ui_->lb_LayerHT, "L_LAYERHEIGHT"},
                    {ui_->lb_LayersT, "L_LAYERS"},         {ui_->lb_TimeT, "L_ESTIMATED_TIME"},
                    {ui_->lb_VolumeT, "L_VOLUME"},         {ui_->lb_XSclingT, "L_XAXIS_SCALING"},
                    {ui_->lb_YSclingT, "L_YAXIS_SCALING"}, {ui_->lb_DimensionHT, "L_DIMENSION"}};
    for (const auto& caption : captions)
        caption.label->setText(text(caption.key) + QLatin1Char(':'));
    // The shown values depend on the language as well, so they are made again from info_ without
    // reading the job file.
    ui_->lb_Material->setText(
        JovResinSettingsWrapper::ShownResinName(info_.resinName, printerType_));
    ui_->lb_Quality->setText(MakeQualityText(printerType_, info_.qualityText, info_.material));
    // Has to follow the quality text: on a printer that shows its tank it overwrites lb_Quality
    // with the tank text.
    ShowQualityRow(info_);
    PrinterControlRefactoring* control = Control();
    SetConnectedText(control && control->IsConnected());
}

QString ToolPrint::MakeQualityText(int printerType, const QString& qualityText,
                                   const QString& material) {
    // Works without a page, so it takes the shared translation and not the translation_ member.
    return Translation::Instance()->GetText(
        ToolPrintRules::QualityKey(printerType, qualityText, material));
}

void ToolPrint::ShowQualityRow(const PrintInfo& info) {
    // For a tank printer both caption and value are replaced; for the others the value that the
    // caller has just set stays.
    if (ToolPrintRules::ShowsTank(printerType_)) {
        ui_->lb_QualityT->setText(translation_->GetText(QStringLiteral("L_TANK_TYPE")));
        ui_->lb_Quality->setText(ToolPrintRules::TankText(
            info.tankText, translation_->GetText(QStringLiteral("L_ZQFTM"))));
    } else {
        ui_->lb_QualityT->setText(translation_->GetText(QStringLiteral("L_QUALITY")));
    }
}

void ToolPrint::SetConnectedText(bool connected) {
    ui_->lb_Status->setText(translation_->GetText(connected ? QStringLiteral("L_CONNECTED")
                                                            : QStringLiteral("L_UNCONNECTED")));
    // Every status report comes here: the label is polished again only on a change.
    const QString style = ToolPrintRules::ConnectionStyle(connected);
    if (ui_->lb_Status->styleSheet() != style) ui_->lb_Status->setStyleSheet(style);
}

void ToolPrint::LoadPrintFile(const QString& path) {
    // The path changes at once, info_ only when the read succeeds, so for a while the two can
    // belong to different jobs.
    printFilePath_ = path;
    // Counted as running until its answer: the page starts no other action.
    ++busy_;
    // The callback carries its own copy of this number, to be compared with the latest one when
    // the answer comes.
    const unsigned round = ++readRound_;
    // The first function runs off the GUI thread and holds just a copy of the path. The second one
    // may use the page's members and widgets.
    VexanFileReader::ReadAsync(
        this, [path](VexanFileReader& reader) { return ReadJobInfo(reader, path); },
        [this, round](const JobInfoRead& read) { OnJobInfoRead(round, read.code, read.info); });
}

void ToolPrint::OnJobInfoRead(unsigned round, int code, const PrintInfo& info) {
    // Comes before the round test because each read counted itself once. With two loads in a row
    // busy_ is 2: the answer of round 1 makes it 1 and is dropped, as 1 is not 2; the answer of
    // round 2 makes it 0 and is used.
    --busy_;
    // A later read supersedes this one: only its answer counts.
    if (round != readRound_) return;
    if (code != 0) {
        errorFlag_ = true;
        emit signalErrorOccurred(code);
    } else {
        info_ = info;
        // A hidden page needs no update here: showEvent fills the labels from info_, after it has
        // fetched the printer type.
        if (isVisible()) ShowJobInfo(info_);
    }
    // The status and Print follow the printer again, once no action runs.
    if (!IsBusy()) {
        PrinterControlRefactoring* control = Control();
        if (control) OnPrinterStatusChanged(PrinterStatus(control->GetPrinterStatus()));
    }
    // Sent last, so a receiver that calls GetPrintInfo already finds the new information, and an
    // error has been reported before it.
    emit signalPrintFileRead(code == 0);
}

void ToolPrint::ShowJobInfo(const PrintInfo& info) {
    using namespace ToolPrintRules;
    // The texts for material, quality and tank depend on printerType_, which showEvent sets before
    // it calls this.
    ui_->lb_LayerH->setText(LayerHeightText(info.layerHeightMm));
    ui_->lb_Layers->setText(QString::number(info.layerCount));
    // The job's resin text is the material's name and the resin's code
    // ("Grey E2"): shown under the captions the slice page and the print
    // settings give them.
    ui_->lb_Material->setText(
        JovResinSettingsWrapper::ShownResinName(info.resinName, printerType_));
    ui_->lb_Quality->setText(MakeQualityText(printerType_, info.qualityText, info.material));
    ui_->lb_Resin->setText(info.material);
    ui_->lb_Time->setText(TimeExtension::SecondToString(info.printSeconds));
    ui_->lb_Volume->setText(VolumeText(info.volume));
    ui_->lb_XScling->setText(ScalingText(info.xScalingPercent));
    ui_->lb_YScling->setText(ScalingText(info.yScalingPercent));
    ui_->lb_XValue->setText(SizeText(info.xSizeMm));
    ui_->lb_YValue->setText(SizeText(info.ySizeMm));
    ui_->lb_ZValue->setText(SizeText(info.zSizeMm));
    ShowQualityRow(info);
}

void ToolPrint::showEvent(QShowEvent*) {
    move(108, 57);
    PrinterControlRefactoring* control = Control();
    // Fetched again at each show, and before ShowJobInfo, whose texts depend on it. Without a
    // control the type is PRINTER_NONE.
    printerType_ = control ? control->GetPrinterType() : PRINTER_NONE;
    ui_->lb_PrinterName->setText(JovConfigWrapper::PrinterNameOf(printerType_));
    ui_->lb_PrinterImage->setPixmap(
        PrinterSetting::GetPrinterThumbnail(printerType_).pixmap(QSize(48, 64)));
    ShowJobInfo(info_);
    SetConnectedText(control && control->IsConnected());
    ui_->frame_Quality->setVisible(ToolPrintRules::QualityRowVisible(printerType_));
    // ShowJobInfo still fills the layer count, but its row is not shown.
    ui_->frame_Layers->hide();
    emit signalHiddenChanged(false);
}

void ToolPrint::hideEvent(QHideEvent*) {
    emit signalHiddenChanged(true);
}

// Besides the printer's own reports, OnConnectionChanged and OnJobInfoRead call this directly, so
// the rule for the label and the Print button stands in one place.
void ToolPrint::OnPrinterStatusChanged(PrinterStatus status) {
    // The checks' text stays while they run, unless the printer is gone.
    if (!starting_ || status == PRINTER_STATUS_UNCONNECTED)
        SetConnectedText(status != PRINTER_STATUS_UNCONNECTED);
    // Not while an action or a send of this page runs: the end of the send
    // restarts the status timer, whose report enables the button again.
    ui_->btn_Print->setEnabled(ToolPrintRules::PrintButtonEnabled(status) && !IsBusy());
}

void ToolPrint::OnConnectionChanged(bool connected) {
    // A lost printer needs no question, also while this page is busy.
    if (!connected) {
        // This status gets past the test of starting_, so the label changes even while the checks
        // run.
        OnPrinterStatusChanged(PRINTER_STATUS_UNCONNECTED);
        return;
    }
    // The printer is not asked while this page's checks or send talk to it.
    if (IsBusy()) return;
    PrinterControlRefactoring* control = Control();
    if (!control) return;
    OnPrinterStatusChanged(PrinterStatus(control->GetPrinterStatus()));
}

void ToolPrint::OnErrorOccurred(int err) {
    // Set for code 0 too: SendJob then stops the print although no error signal goes out.
    errorFlag_ = true;
    if (err != 0) emit signalErrorOccurred(err);
}

void ToolPrint::OnPrintExecute_Clicked() {
    PrinterControlRefactoring* control = Control();
    // The button may still look enabled while a read runs, since LoadPrintFile does not disable
    // it; the click is dropped here.
    if (!control || !Window() || IsBusy()) return;
    // Held until the send starts or the checks end: the page shows the check
    // and Print cannot be pressed again.
    ++busy_;
    starting_ = true;
    // Cleared for each click, so a read or save that failed earlier does not stop this print. An
    // error from here on does, when SendJob looks at the flag.
    errorFlag_ = false;
    ui_->btn_Print->setEnabled(false);
    ui_->lb_Status->setText(translation_->GetText(QStringLiteral("L_PRINT_CHECKING")));
    // The page is its parent, so a request still running goes away with the page. Both signals are
    // connected before Start, so that an end during Start is heard.
    auto* request = new PrintRequestController(control, printFilePath_, this);
    connect(request, &PrintRequestController::signalErrorOccurred, this,
            &ToolPrint::OnErrorOccurred);
    connect(request, &PrintRequestController::signalFinished, this, [this, request](bool passed) {
        // The request is still sending this signal, so it may not be deleted on the spot.
        request->deleteLater();
        OnChecksFinished(passed);
    });
    request->SetAsker(requestAsker_);
    request->Start();
}

void ToolPrint::EndPrintAction() {
    // Gives back the count taken by the Print click. A click ends either here or in SendJob's
    // handover to sending_; going through both would take busy_ one too low.
    --busy_;
    starting_ = false;
    PrinterControlRefactoring* control = Control();
    const int status = control ? control->GetPrinterStatus() : PRINTER_STATUS_UNCONNECTED;
    SetConnectedText(status != PRINTER_STATUS_UNCONNECTED);
    // A read may have started during the checks; its end then sets the button.
    if (!IsBusy()) ui_->btn_Print->setEnabled(ToolPrintRules::PrintButtonEnabled(status));
}

void ToolPrint::OnChecksFinished(bool passed) {
    PrinterControlRefactoring* control = Control();
    main_jov* window = Window();
    // The window and the control are looked up again because time has passed since the click.
    if (!passed || !control || !window) return EndPrintAction();
    // Stops the status polling before the records and the send use the printer.
    // OnSendingPrintDataFinished starts it again.
    control->StopStatusTimer();
    window->ShowProgressBar(PRINT, translation_->GetText(QStringLiteral("W_PRINT")),
                            translation_->GetText(QStringLiteral("L_PRINTING")), 0, 100, true,
                            true);
    // Printer types without job records go straight on to the send.
    if (!PrinterJobInfoWrapper::HasJobRecords(control->GetPrinterType())) return SendJob();
    // Errors met on the way set errorFlag_, and signalRecordsDone leads to SendJob, which reads
    // it. The object deletes itself after signalFinished.
    auto* records = new PrinterJobInfoWrapper(control, this);
    connect(records, &PrinterJobInfoWrapper::signalErrorOccurred, this,
            &ToolPrint::OnErrorOccurred);
    connect(records, &PrinterJobInfoWrapper::signalRecordsDone, this, &ToolPrint::SendJob);
    connect(records, &PrinterJobInfoWrapper::signalFinished, records, &QObject::deleteLater);
    records->Start();
}

void ToolPrint::SendJob() {
    main_jov* window = Window();
    View3DControl* view = View();
    if (!window || !view) return EndPrintAction();
    window->SetTotalLayerAndTime(info_.layerCount, info_.printSeconds);
    // Catches errors reported by the checks or the records, even when these went on to their end.
    if (errorFlag_) return EndPrintAction();
    ui_->btn_Print->setEnabled(false);
    SetConnectedText(true);
    // Set first: a send that ends at once has cleared it again on return.
    sending_ = true;
    // The page passes from busy_ to sending_ without a gap: with busy_ at 1, sending_ is already
    // true when busy_ falls to 0, so IsBusy stays true throughout.
    --busy_;
    starting_ = false;
    // A refused send is ended here by hand, or IsBusy would stay true and block the next click.
    if (!view->SendPrintFile()) {
        sending_ = false;
        qWarning() << "Failed to send printing data.";
    }
}

void ToolPrint::OnSendingPrintDataFinished() {
    sending_ = false;
    main_jov* window = Window();
    PrinterControlRefactoring* control = Control();
    // Polling resumes only while the side bar is visible.
    if (window && control && window->IsSideBarVisible()) control->StartStatusTimer();
}

void ToolPrint::OnSaveFile_Clicked() {
    View3DControl* view = View();
    if (!view || busy_ > 0) return;
    // Covers the dialog as well: a status report that arrives while it is open finds the page busy
    // and leaves Print disabled.
    BusyScope busy(busy_);
    const QString name = view->MakeJobFileName();
    const QString filter = QStringLiteral("%1 | *.vxn").arg(QStringLiteral("vxn-Files"));
    QString selected;
    QString path = saveFileName_(this, translation_->GetText(QStringLiteral("B_SAVE_FILE_STL")),
                                 PathCombine(saveFolder_, name), filter, &selected);
    // On cancel nothing has changed yet, neither the saved folder nor the cursor.
    if (path.isEmpty()) return;
    // When the dialog names no chosen filter, the one offered to it is used.
    path = EnsureFileSuffix(path, selected.isEmpty() ? filter : selected, QStringLiteral("*"));
    // Override cursors stack up, so this one needs the restore at the end; the lines between must
    // not return early.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString why;
    if (!CopyJobFile(printFilePath_, path, why)) {
        errorFlag_ = true;
        // The error box names the file and why it could not be written.
        ErrorDetail::Note(kErrorSaveFailed,
                          ErrorDetail::OfFile(QDir::toNativeSeparators(path), why));
        // Sent after the note is stored, so that whoever shows the error can find the details.
        emit signalErrorOccurred(kErrorSaveFailed);
    }
    // Also kept after a failed copy: the next dialog opens in the folder the user chose last.
    saveFolder_ = QFileInfo(path).absolutePath();
    QApplication::restoreOverrideCursor();
}
