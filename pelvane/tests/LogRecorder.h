#pragma once
// The program's log lines, recorded for a test.
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace pelvane_test {

/// Records every log line of the program while it lives.
class LogRecorder {
  public:
    LogRecorder() {
        Lines().clear();
        previous_ = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& line) { Lines() << line; });
    }
    ~LogRecorder() { qInstallMessageHandler(previous_); }
    /// The lines so far, one text.
    QString All() const { return Lines().join('\n'); }
    /// The lines so far.
    QStringList List() const { return Lines(); }

  private:
    static QStringList& Lines() {
        static QStringList lines;
        return lines;
    }
    QtMessageHandler previous_;
};

}  // namespace pelvane_test
