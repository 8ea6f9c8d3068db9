#pragma once
// Support for the window tests: a scratch registry and data folder per test,
// answering modal boxes from a timer, and screenshots for reviewers.
#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "resources/Resources.h"
#include "testing/TempFolder.h"

namespace pelvane_test {

/// Counts the tests' scratch environments; a box watcher of an earlier test
/// stops instead of answering a box of a later one.
inline int& TestGeneration() {
    static int generation = 0;
    return generation;
}

/// Points the registry store and the data folder at a fresh folder for the
/// whole test and registers the built-in images. Must be made before the
/// first use of the configuration library in the test process.
class ScratchEnvironment {
  public:
    ScratchEnvironment() : folder_("pelvane-window") {
        ++TestGeneration();
        setenv("JOV_REGISTRY_DIR", (folder_.Path() + "/registry").c_str(), 1);
        setenv("JOV_DATA_DIR", (folder_.Path() + "/data").c_str(), 1);
        InitBuiltInResources();
    }
    const std::string& Path() const { return folder_.Path(); }
    QString File(const QString& name) const {
        return QString::fromStdString(folder_.Path()) + "/" + name;
    }

  private:
    jov::testing::TempFolder folder_;
};

/// The first visible top-level widget of class T (a box, a dialog).
template <typename T>
T* FindTopLevel() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<T*>(widget); found && found->isVisible()) return found;
    return nullptr;
}

/// Polls every 10 ms until a visible top-level T exists, then runs act on it
/// once. Returns a flag that tells whether act ran.
template <typename T>
std::shared_ptr<bool> WhenShown(std::function<void(T*)> act, int timeoutMs = 5000) {
    auto ran = std::make_shared<bool>(false);
    // The application owns the timer: one whose test ended before it fired
    // again is deleted with the application instead of leaking.
    auto timer = new QTimer(qApp);
    auto elapsed = std::make_shared<int>(0);
    const int generation = TestGeneration();
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act, ran, elapsed, timeoutMs, generation] {
        *elapsed += 10;
        if (generation != TestGeneration()) {
            timer->stop();
            timer->deleteLater();
        } else if (T* widget = FindTopLevel<T>()) {
            timer->stop();
            timer->deleteLater();
            *ran = true;
            act(widget);
        } else if (*elapsed > timeoutMs) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
    return ran;
}

/// Clicks the push button of that object name inside widget.
inline void ClickButton(QWidget* widget, const char* name) {
    if (auto* button = widget->findChild<QPushButton*>(name)) button->click();
}

/// Counts the paint events a widget receives while it lives.
class PaintCounter : public QObject {
  public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int Count() const { return count_; }

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++count_;
        return false;
    }

  private:
    int count_ = 0;
};

/// Saves a picture of widget as <build dir>/test-screenshots/<name>.png.
inline bool SaveScreenshot(QWidget* widget, const QString& name) {
    const QString folder = QCoreApplication::applicationDirPath() + "/../test-screenshots";
    QDir().mkpath(folder);
    return widget->grab().save(folder + "/" + name + ".png");
}

}  // namespace pelvane_test
