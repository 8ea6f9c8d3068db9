#pragma once
// The program's binding of automatic orientation: one process-wide object,
// built before main. Building it loads nothing; the orientation library is
// loaded when a model is first oriented.
#include <QObject>

class AutoRotateWrapper : public QObject {
    Q_OBJECT

  public:
    AutoRotateWrapper() = default;

    /// The process-wide object.
    static AutoRotateWrapper& Instance();
};
