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
}  // namespace

ImportOutputChoice MakeImportOutput(QString path) {
    ImportOutputChoice choice;
    choice.format = FileFormatOfSuffix(path);
    if (choice.format == FORMAT_PROJECT && IsLegacyProject(path))
        choice.format = FORMAT_PROJECT_LEGACY;
    switch (choice.format) {
        case FORMAT_PRINT_JOB: {
            // The container's header load does not carry the embedded
            // model, so the job is opened whole.
            VexanFileReader reader;
            choice.errorCode = reader.Load(path);
            if (choice.errorCode != 0) break;
            const std::vector<char> model = reader.ReadSTL();
            if (!IsZipArchive(model) && IsBinaryStlBuffer(model))
                choice.output = new ImportOutputDataVertexList;
            else
                choice.output = new ImportOutputData3mfReader;
            break;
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
    const ImportOutputChoice choice = MakeImportOutput(path);
    if (task_) task_->Cancel();
    task_.reset();
    output_.reset(choice.output);
    format_ = choice.format;
    if (!output_) {
        emit signalImportFailed(choice.errorCode);
        return false;
    }
    task_.reset(new FileToVerticesTask(path, format_, output_));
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
}

void ImportModel::OnLoadPercentage(int percent) {
    if (report_) {
        const bool project = format_ == FORMAT_PROJECT_LEGACY || format_ == FORMAT_PROJECT;
        if (percent == 100 && project) {
            emit signalImportComplete(format_, path_);
            return;
        }
        emit signalLoadPercentage(percent);
    }
    if (percent == 100) emit signalImportComplete(format_, path_);
}
