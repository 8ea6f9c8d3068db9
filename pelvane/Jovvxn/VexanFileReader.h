#pragma once
// The program's reader of print-job files (vxn) over the container library.
// The library keeps one open container for the whole process; a reader
// holds the container's lock from a successful Load or LoadHeader until
// Close (or its destruction), so that another thread's load, a job being
// sent or written, never replaces the job between this reader's queries.
// While another thread holds the container (a job being built or sent) a
// load waits for it, at most the lock wait, then fails as unreadable.
// Use a reader on one thread: create it, load, query, close or let it go.
// The loads wait: the GUI thread reads through ReadAsync, which runs them on
// a pool thread and hands the result back queued.
#include <QFutureWatcher>
#include <QObject>
#include <QString>
#include <QVector>
#include <QtConcurrent/QtConcurrentRun>

#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

class JovFileWrapper;

/// What the print page shows of a job: the print information, the tank and
/// the model values, gathered from the container's queries.
struct PrintJobSummary {
    float layerHeightMm = 0;
    /// The resin name, a blank and the resin mode.
    QString resinText;
    /// The quality word of the job's power table ("600", "1200", "normal",
    /// "ultrafine", or empty).
    QString qualityText;
    /// The tank number in decimal (the Arvo120 vR's jobs).
    QString tankText;
    /// The user's print scale in percent above 100.
    float xScalingPercent = 0;
    float yScalingPercent = 0;
    int printSeconds = 0;
    /// The resin amount of the job.
    float volume = 0;
    short layerCount = 0;
    float xSizeMm = 0;
    float ySizeMm = 0;
    float zSizeMm = 0;
};

class VexanFileReader {
  public:
    VexanFileReader() = default;
    /// Closes the container when this reader has a job open.
    virtual ~VexanFileReader();
    VexanFileReader(const VexanFileReader&) = delete;
    VexanFileReader& operator=(const VexanFileReader&) = delete;

    /// Opens the whole file, waiting for it up to five attempts when it is
    /// not there yet: 0; 16385 not found; 16384 cannot be read (also when the
    /// container library cannot be loaded); 16394 made for another printer
    /// model (its display name goes to SetLoadedJobMachineName).
    int Load(const QString& path);
    /// The same with the header only and without waiting.
    int LoadHeader(const QString& path);
    /// Resin id (the third argument as a decimal number, 0 when it is none),
    /// resin amount and file version; named, when given, tells whether the
    /// job names a resin (the third argument is a number: 0 is a resin too).
    void GetFileArguments(unsigned int& resinId, float& resinAmount, QString& fileVersion,
                          bool* named = nullptr);
    /// The embedded model bytes (a binary STL image or a project package).
    std::vector<char> ReadSTL();
    /// The embedded binary STL's corners, nine floats a facet; progress
    /// (percent in, false to stop) may be empty.
    QVector<float> ReadModelVertices(const std::function<bool(int)>& progress);
    /// The container's thirteen print-information values without the fourth.
    void GetPrintInfo3(int& v1, QString& v2, QString& v3, float& v5, int& v6, QString& v7,
                       float& v8, float& v9, int& v10, int& v11, int& v12, int& v13);
    void GetPrintInfo2(int& v1, QString& v2, QString& v3, QString& v4, float& v5, int& v6,
                       QString& v7, float& v8, float& v9, int& v10);
    /// The loaded job's summary; fields the job lacks keep their values.
    void GetPrintSummary(PrintJobSummary& summary);
    /// Closes the job this reader opened and releases the lock; nothing
    /// when it has none open.
    void Close();

    /// The waiting of Load: sleep per attempt and the nine pauses after it,
    /// in ms (1000 and 100 unless set; tests shorten them).
    static void SetWaitTimes(int sleepMs, int pauseMs);
    /// How long a load waits for a container another thread holds, in ms
    /// (120000 unless set).
    static void SetLockWait(int waitMs);

    /// Runs read (VexanFileReader& -> result) with a reader of its own on a
    /// pool thread and returns at once; done receives the result on the
    /// thread of context (the calling one), queued. The loads compare the
    /// job with the printer chosen now. Nothing reaches done once context is
    /// gone: the read then ends on its own.
    template <typename Read, typename Done>
    static void ReadAsync(QObject* context, Read read, Done done);

  private:
    int FinishLoad(int result, bool header);
    bool TakeContainer(JovFileWrapper* container);
    /// The display name of the printer chosen in the settings (empty when
    /// the libraries cannot say).
    static QString ChosenPrinterName();
    bool locked_ = false;
    /// The printer a loaded job must be made for; asked at the load unless set.
    bool chosenSet_ = false;
    QString chosenPrinter_;
};

template <typename Read, typename Done>
void VexanFileReader::ReadAsync(QObject* context, Read read, Done done) {
    using Result = std::decay_t<decltype(read(std::declval<VexanFileReader&>()))>;
    const QString chosen = ChosenPrinterName();
    auto* watcher = new QFutureWatcher<Result>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher,
                     [watcher, done = std::move(done)]() mutable {
                         watcher->deleteLater();
                         done(watcher->result());
                     });
    watcher->setFuture(QtConcurrent::run([read = std::move(read), chosen]() mutable {
        VexanFileReader reader;
        reader.chosenSet_ = true;
        reader.chosenPrinter_ = chosen;
        return read(reader);
    }));
}
