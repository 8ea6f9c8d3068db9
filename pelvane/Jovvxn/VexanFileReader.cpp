/*
 * Makes the container library's one process-wide job usable by a single caller: a load checks for
 * the file, takes the library's lock, opens the job and translates the result into this reader's
 * codes. Only a job made for the chosen printer leaves the lock held, which locked_ records. The
 * queries pass straight to the library without checking locked_, so they make sense only between a
 * load that returned 0 and Close. The wait times are shared by the readers of the whole process.
 */
#include "Jovvxn/VexanFileReader.h"

#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <limits>

#include "Common/ErrorDetail.h"
#include "Common/JovConfigWrapper.h"
#include "Common/PathHelper.h"
#include "Jovvxn/JovFileWrapper.h"
#include "Setting/PrinterSetting.h"

namespace {

constexpr int kNotFound = 16385;
constexpr int kUnreadable = 16384;
constexpr int kOtherModel = 16394;
// With the default times a missing file costs five attempts of 1000 + 9 * 100 ms, so 9.5 seconds,
// before Load returns kNotFound.
constexpr int kWaitAttempts = 5;
constexpr int kPausesPerAttempt = 9;

// Atomic because ReadAsync's readers use them on pool threads while another thread may set them.
std::atomic<int> g_sleepMs{1000};
std::atomic<int> g_pauseMs{100};
std::atomic<int> g_lockWaitMs{120000};

// Null when the container library cannot be loaded.
JovFileWrapper* Container() {
    try {
        return &JovFileWrapper::Instance();
    } catch (const char* error) {
        qWarning() << error;
    } catch (const std::exception& error) {
        qWarning() << error.what();
    }
    return nullptr;
}

bool WaitForFile(const QString& path) {
    for (int attempt = 0; attempt < kWaitAttempts; ++attempt) {
        if (QFileInfo::exists(path)) return true;
        QThread::msleep(unsigned(g_sleepMs.load()));
        for (int i = 0; i < kPausesPerAttempt; ++i) QThread::msleep(unsigned(g_pauseMs.load()));
    }
    // One more look, for a file that appeared during the last attempt's pauses.
    return QFileInfo::exists(path);
}

// The error box names the job that could not be read.
int Noted(int code, const QString& path) {
    if (code == kUnreadable) ErrorDetail::Note(code, QDir::toNativeSeparators(path));
    return code;
}

}  // namespace

VexanFileReader::~VexanFileReader() {
    Close();
}

QString VexanFileReader::ChosenPrinterName() {
    try {
        return JovConfigWrapper::Instance().toPrinterName(
            PrinterSetting::Instance().GetPrinterType());
    } catch (const char* error) {
        qWarning() << error;
    } catch (const std::exception& error) {
        qWarning() << error.what();
    }
    return QString();
}

void VexanFileReader::SetWaitTimes(int sleepMs, int pauseMs) {
    g_sleepMs = sleepMs;
    g_pauseMs = pauseMs;
}

void VexanFileReader::SetLockWait(int waitMs) {
    g_lockWaitMs = waitMs;
}

// Tries for the lock until it has it or the lock wait is over. The limit is checked only after a
// failed try, so even a wait of 0 tries once.
bool VexanFileReader::TakeContainer(JovFileWrapper* container) {
    // A reader that loads again still holds the lock from its previous job and must not take it
    // twice, since Close releases it once.
    if (locked_) return true;
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        if (container->TryLockContainer(200) == 0) {
            locked_ = true;
            return true;
        }
        if (clock.elapsed() >= g_lockWaitMs.load()) {
            qWarning() << "The print-job container stayed busy with another job.";
            return false;
        }
    }
}

int VexanFileReader::Load(const QString& path) {
    qInfo().noquote() << "Load vxn file:" << QFileInfo(path).fileName();
    if (!WaitForFile(path)) {
        qWarning() << "vxn file not found!";
        return kNotFound;
    }
    JovFileWrapper* container = Container();
    if (!container || !TakeContainer(container)) return Noted(kUnreadable, path);
    const int result = container->Load(path);
    if (result != 0) qWarning() << "Load error code:" << result;
    return Noted(FinishLoad(result, false), path);
}

int VexanFileReader::LoadHeader(const QString& path) {
    qInfo().noquote() << "Load vxn file header:" << path;
    if (!QFileInfo::exists(path)) {
        qWarning() << "vxn file not found!";
        return kNotFound;
    }
    JovFileWrapper* container = Container();
    if (!container || !TakeContainer(container)) return Noted(kUnreadable, path);
    const int result = container->LoadHeader(path);
    if (result != 0) qWarning() << "LoadHeader error code:" << result;
    return Noted(FinishLoad(result, true), path);
}

// Maps the library's result: 99 is not found, 0 and 1 go on to the machine name, the rest is
// unreadable. A result of 1 gives kOtherModel whatever the name says.
int VexanFileReader::FinishLoad(int result, bool header) {
    JovFileWrapper& container = JovFileWrapper::Instance();
    int code = 0;
    if (result == 99) {
        code = kNotFound;
    } else if (result != 0 && result != 1) {
        code = kUnreadable;
    } else {
        const QString machine = container.GetMachineName();
        // ReadAsync sets the name beforehand on the calling thread, so a settings change during
        // the read does not alter the comparison.
        const QString chosen = chosenSet_ ? chosenPrinter_ : ChosenPrinterName();
        // The one way out that keeps the lock: the job stays open for the queries until Close.
        if (result == 0 && machine == chosen) return 0;
        if (result == 0 && !header) qWarning() << "vxn file type mismatch!";
        SetLoadedJobMachineName(machine);
        code = kOtherModel;
    }
    // Nothing of a failed load is read: the lock goes at once, so that it
    // never outlives this thread's use of the container.
    container.UnlockContainer();
    locked_ = false;
    return code;
}

void VexanFileReader::GetFileArguments(unsigned int& resinId, float& resinAmount,
                                       QString& fileVersion, bool* named) {
    if (named) *named = false;
    JovFileWrapper* container = Container();
    if (!container) return;
    int layers = 0, seconds = 0, quality = 0, modelValue = 0, total = 0;
    float height = 0;
    QString resin, formatVersion;
    container->GetFileArguments(layers, seconds, resin, resinAmount, height, quality, modelValue,
                                total, formatVersion, fileVersion);
    // The text "12" gives 12 and named true, "0" gives 0 and named true, and an empty or
    // non-numeric text gives 0 and named false.
    bool ok = false;
    const uint value = resin.toUInt(&ok, 10);
    resinId = ok ? value : 0;
    if (named) *named = ok;
}

std::vector<char> VexanFileReader::ReadSTL() {
    JovFileWrapper* container = Container();
    return container ? container->ReadSTL() : std::vector<char>();
}

QVector<float> VexanFileReader::ReadModelVertices(const std::function<bool(int)>& progress) {
    JovFileWrapper* container = Container();
    return container ? container->ReadSTLVertices(progress) : QVector<float>();
}

void VexanFileReader::GetPrintInfo3(int& v1, QString& v2, QString& v3, float& v5, int& v6,
                                    QString& v7, float& v8, float& v9, int& v10, int& v11, int& v12,
                                    int& v13) {
    JovFileWrapper* container = Container();
    if (!container) return;
    QString dropped;
    container->GetPrintInfo3(v1, v2, v3, dropped, v5, v6, v7, v8, v9, v10, v11, v12, v13);
}

void VexanFileReader::GetPrintInfo2(int& v1, QString& v2, QString& v3, QString& v4, float& v5,
                                    int& v6, QString& v7, float& v8, float& v9, int& v10) {
    JovFileWrapper* container = Container();
    if (container) container->GetPrintInfo2(v1, v2, v3, v4, v5, v6, v7, v8, v9, v10);
}

void VexanFileReader::GetPrintSummary(PrintJobSummary& summary) {
    JovFileWrapper* container = Container();
    if (!container) return;
    int layers = 0, quality = 0, value3 = 0, value5 = 0, value6 = 0, value7 = 0;
    float height = 0, seconds = 0, amount = 0;
    QString resin, model, tool, word;
    container->GetPrintInfo3(layers, resin, model, tool, height, quality, word, seconds, amount,
                             value3, value5, value6, value7);
    int calibrated = 0;
    QString name, tank, hardwareId, word2;
    float height2 = 0, seconds2 = 0, amount2 = 0;
    // Asked for the tank. layers goes into this query too, so layerCount below takes what it
    // leaves there.
    container->GetPrintInfo2(layers, name, tank, hardwareId, height2, quality, word2, seconds2,
                             amount2, calibrated);
    summary.layerHeightMm = height;
    summary.resinText = resin;
    summary.qualityText = word;
    summary.tankText = tank;
    // float(INT_MAX) rounds up to 2147483648, so the comparison catches too large a value before
    // the cast to int. Below that the fraction is cut, 90.7 giving 90, and negative or NaN times
    // give 0.
    summary.printSeconds = seconds >= float(std::numeric_limits<int>::max())
                               ? std::numeric_limits<int>::max()
                           : seconds > 0 ? int(seconds)
                                         : 0;
    summary.volume = amount;
    // Clamped before narrowing: 40000 layers show as 32767 instead of wrapping to a negative
    // count.
    summary.layerCount = short(std::clamp(layers, 0, int(std::numeric_limits<short>::max())));
    const QVector<float> values = container->GetModelValues();
    // Index 7 is the highest read, so a shorter list leaves the sizes and scales as the caller had
    // them.
    if (values.size() >= 8) {
        summary.xSizeMm = values[0];
        summary.ySizeMm = values[1];
        summary.zSizeMm = values[2];
        summary.xScalingPercent = values[6];
        summary.yScalingPercent = values[7];
    }
}

void VexanFileReader::Close() {
    // Only the reader that holds the open job closes it: a reader without
    // one must neither wait for nor end another caller's job.
    if (!locked_) return;
    JovFileWrapper& container = JovFileWrapper::Instance();
    // Closed while still locked: after the unlock another thread may have its own job open, and
    // Close would end that one.
    container.Close();
    container.UnlockContainer();
    locked_ = false;
}
