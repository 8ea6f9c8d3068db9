#pragma once
// A 3D view shown at 1000 x 600 for the GL benchmarks, with its settings and
// data in a folder of its own.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWindow>

#include <cstdlib>
#include <memory>
#include <string>

#include "Controller/View3DControl.h"

namespace benchview {

/// Points the settings and data folders into folder, then shows a view and
/// waits (up to 2 s) until it is exposed with a valid GL context.
inline std::unique_ptr<View3DControl> ShowView(const std::string& folder) {
    setenv("JOV_REGISTRY_DIR", (folder + "/registry").c_str(), 1);
    setenv("JOV_DATA_DIR", (folder + "/data").c_str(), 1);
    auto view = std::make_unique<View3DControl>();
    view->resize(1000, 600);
    view->show();
    QElapsedTimer shown;
    shown.start();
    while (shown.elapsed() < 2000 &&
           !(view->windowHandle() && view->windowHandle()->isExposed() && view->isValid()))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return view;
}

}  // namespace benchview
