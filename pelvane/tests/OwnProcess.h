#pragma once
// Tests that need a process of their own: the connection library reads its
// settings once per process, when it is first loaded, so a test that needs
// settings of its own runs in place only when it is the one test of its
// process (as under CTest). In a run of many tests it starts this test
// program again for itself alone and reports that run's result here.
#include <QByteArray>
#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>

#include "Common/PathHelper.h"
#include "testing/TempFolder.h"
#include "testing/TimeScale.h"

namespace pelvane_test {

/// The environment the test program started with: call once at the start of
/// main, before it changes anything.
inline QProcessEnvironment StartEnvironment() {
    static const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    return environment;
}

/// Whether the library of that base name ("jovconnect") is loaded from the
/// application folder.
inline bool LibraryLoaded(const char* baseName) {
    const QString path =
        PathCombine(GetApplicationDirPath(), QStringLiteral("lib%1.so").arg(baseName));
    void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_LAZY | RTLD_NOLOAD);
    if (handle) dlclose(handle);
    return handle != nullptr;
}

/// Whether the current test is the only one this process runs.
inline bool AloneInProcess() {
    return testing::UnitTest::GetInstance()->test_to_run_count() == 1;
}

/// Whether RunInOwnProcess started this process.
inline bool IsOwnProcess() {
    return qEnvironmentVariableIsSet("PELVANE_TEST_OWN_PROCESS");
}

/// Runs the current test in a new process of this test program, with the
/// start environment and only this test selected, within timeoutMs. Its
/// failures become one failure here, with the run's output; the properties
/// it recorded are recorded here too.
inline void RunInOwnProcess(int timeoutMs) {
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    const QString name = QStringLiteral("%1.%2").arg(test->test_suite_name(), test->name());
    jov::testing::TempFolder folder("own-process");
    const QString xml = QString::fromStdString(folder.Path()) + "/result.xml";

    QProcessEnvironment environment = StartEnvironment();
    for (const char* inherited : {"GTEST_OUTPUT", "GTEST_REPEAT", "GTEST_SHUFFLE", "GTEST_FILTER"})
        environment.remove(QString::fromLatin1(inherited));
    environment.insert(QStringLiteral("PELVANE_TEST_OWN_PROCESS"), QStringLiteral("1"));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=" + name, "--gtest_output=xml:" + xml});
    ASSERT_TRUE(child.waitForStarted(jov::testing::ScaledMs(10000)))
        << child.errorString().toStdString();
    if (!child.waitForFinished(jov::testing::ScaledMs(timeoutMs))) {
        child.kill();
        child.waitForFinished(jov::testing::ScaledMs(5000));
        ADD_FAILURE() << name.toStdString() << " did not end within " << timeoutMs << " ms";
    }
    const QString output = QString::fromLocal8Bit(child.readAll());

    // The run's own lines from its start, less the platform's drawing notes.
    QStringList lines;
    const qsizetype start = output.indexOf(QStringLiteral("[ RUN      ]"));
    for (const QString& line : output.mid(std::max<qsizetype>(start, 0)).split('\n'))
        if (!line.startsWith(QLatin1String("qt.qpa.")) &&
            !line.startsWith(QLatin1String("QOpenGL")))
            lines << line;
    const bool passed = child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 &&
                        output.contains(QStringLiteral("[  PASSED  ] 1 test."));
    EXPECT_TRUE(passed) << name.toStdString() << " in a process of its own (exit code "
                        << child.exitCode() << "):\n"
                        << lines.join('\n').toStdString();
    for (const QString& line : lines)
        if (line.startsWith(QLatin1String("Longest "))) qInfo().noquote() << line;

    QFile file(xml);
    if (!file.open(QIODevice::ReadOnly)) return;
    QXmlStreamReader reader(&file);
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == QLatin1String("property"))
            testing::Test::RecordProperty(
                reader.attributes().value(QLatin1String("name")).toString().toStdString(),
                reader.attributes().value(QLatin1String("value")).toString().toStdString());
    }
}

}  // namespace pelvane_test
