#include "IO/ImportModel.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

#include "JovFile/JovFile.h"
#include "JovFile/LoadResult.h"
#include "JovFile/StlLoader.h"
#include "JovFile/VexasLoader.h"
#include "Jovvxn/VexanFileReader.h"

namespace {

// A name with bytes that are not valid in the file system's encoding reaches
// the program with replacement characters in their place: it names no file
// that can be opened.
bool CanNameAFile(const QString& path) {
    return !path.contains(QChar::ReplacementCharacter) &&
           QFile::decodeName(QFile::encodeName(path)) == path;
}

bool IsLegacyProject(const QString& path) {
    return VexasLoader::IsLegacyProjectFile(path);
}

// A project package (3MF, a ZIP archive) may by chance have the length of a
// binary STL image; its signature settles it.
bool IsZipArchive(const std::vector<char>& bytes) {
    return bytes.size() >= 4 && bytes[0] == 'P' && bytes[1] == 'K' && bytes[2] == '\x03' &&
           bytes[3] == '\x04';
}

FileFormat ImportFormatOf(const QString& path) {
    const FileFormat format = FileFormatOfSuffix(path);
    return format == FORMAT_PROJECT && IsLegacyProject(path) ? FORMAT_PROJECT_LEGACY : format;
}

// A print job's check: the reader's code, and whether its embedded model is
// a binary STL image (else a project package).
struct PrintJobModel {
    int errorCode = 0;
    bool stlImage = false;
};

PrintJobModel ReadPrintJobModel(VexanFileReader& reader, const QString& path) {
    // The container's header load does not carry the embedded model, so the
    // job is opened whole.
    PrintJobModel model;
    model.errorCode = reader.Load(path);
    if (model.errorCode != 0) return model;
    const std::vector<char> bytes = reader.ReadSTL();
    model.stlImage = !IsZipArchive(bytes) && IsBinaryStlBuffer(bytes);
    return model;
}

ImportOutputChoice PrintJobOutput(const PrintJobModel& model) {
    ImportOutputChoice choice;
    choice.format = FORMAT_PRINT_JOB;
    choice.errorCode = model.errorCode;
    if (model.errorCode != 0) return choice;
    if (model.stlImage)
        choice.output = new ImportOutputDataVertexList;
    else
        choice.output = new ImportOutputData3mfReader;
    return choice;
}

// The output of an import of path in format (a print job is loaded to see
// its embedded model).
ImportOutputChoice OutputFor(const QString& path, FileFormat format) {
    ImportOutputChoice choice;
    choice.format = format;
    switch (format) {
        case FORMAT_PRINT_JOB: {
            VexanFileReader reader;
            return PrintJobOutput(ReadPrintJobModel(reader, path));
        }
        case FORMAT_PROJECT:
        case FORMAT_FLOOR:
        case FORMAT_3MF:
            choice.output = new ImportOutputData3mfReader;
            break;
        default:
            choice.output = new ImportOutputDataVertexList;
            break;
    }
    return choice;
}

}  // namespace

ImportOutputChoice MakeImportOutput(QString path) {
    return OutputFor(path, ImportFormatOf(path));
}

int ReadImportOutput(const QString& path, const ImportOutputChoice& choice) {
    if (choice.errorCode != 0) return choice.errorCode;
    JovFile reader(choice.format);
    return reader.LoadFile(path, choice.output);
}

ImportModel::~ImportModel() {
    task_.reset();
}

bool ImportModel::Import(QString path, bool report) {
    if (!QFileInfo::exists(path)) {
        if (!CanNameAFile(path)) {
            qWarning() << "The file name cannot be encoded for the file system:" << path;
            emit signalImportFailed(UnreadableFileCode(FileFormatOfSuffix(path)));
        }
        return false;
    }
    report_ = report;
    path_ = path;
    if (task_) task_->Cancel();
    task_.reset();
    // A check still on its way is for an import this one replaces.
    ++checkRound_;
    checkPending_ = false;
    const FileFormat format = ImportFormatOf(path);
    if (format != FORMAT_PRINT_JOB) return StartTask(OutputFor(path, format));
    // A print job is checked on a pool thread (its load may wait for the
    // container); the load starts with the check's answer.
    output_.reset();
    format_ = FORMAT_PRINT_JOB;
    checkPending_ = true;
    const unsigned round = checkRound_;
    VexanFileReader::ReadAsync(
        this, [path](VexanFileReader& reader) { return ReadPrintJobModel(reader, path); },
        [this, round](const PrintJobModel& model) {
            if (round != checkRound_) return;
            checkPending_ = false;
            StartTask(PrintJobOutput(model));
        });
    return true;
}

bool ImportModel::StartTask(const ImportOutputChoice& choice) {
    output_.reset(choice.output);
    format_ = choice.format;
    if (!output_) {
        emit signalImportFailed(choice.errorCode);
        return false;
    }
    task_.reset(new FileToVerticesTask(path_, format_, output_));
    // Queued to the task itself, so that what an earlier task still had on
    // its way goes with it and never reaches the next import.
    FileToVerticesTask* task = task_.get();
    connect(task, &TransferTaskBase::signalLoadPercentage, task,
            [this](int percent) { OnLoadPercentage(percent); });
    connect(task, &TransferTaskBase::signalFailed, task,
            [this](int errorCode) { OnImportFailed(errorCode); });
    connect(task, &TransferTaskBase::signalLoadCancel, task,
            [this](int fileFormat) { OnLoadCancel(fileFormat); });
    task_->start(QThread::InheritPriority);
    return true;
}

void ImportModel::Cancel() {
    if (task_) task_->Cancel();
    if (!checkPending_) return;
    // The check's answer is dropped; the cancel is told as a load's is,
    // from the event loop.
    ++checkRound_;
    checkPending_ = false;
    const int format = format_;
    QMetaObject::invokeMethod(
        this, [this, format] { OnLoadCancel(format); }, Qt::QueuedConnection);
}

void ImportModel::OnLoadPercentage(int percent) {
    if (report_) {
        const bool project = format_ == FORMAT_PROJECT_LEGACY || format_ == FORMAT_PROJECT;
        if (percent == 100 && (project || format_ == FORMAT_3MF)) {
            emit signalImportComplete(format_, path_);
            return;
        }
        // A standard 3MF file's models are added in steps after its read:
        // the read is the first half of its progress.
        emit signalLoadPercentage(format_ == FORMAT_3MF ? percent / 2 : percent);
    }
    if (percent == 100) emit signalImportComplete(format_, path_);
}
