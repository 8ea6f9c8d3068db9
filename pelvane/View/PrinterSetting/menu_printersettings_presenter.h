#pragma once
// The logic of the printer settings window, one variant per printer family.
#include <QObject>

class PrinterControlRefactoring;
class menu_PrinterSettings;

class menu_printersettings_presenter : public QObject {
    Q_OBJECT

  public:
    menu_printersettings_presenter(PrinterControlRefactoring* control,
                                   menu_PrinterSettings* window);

  signals:
    void signalErrorCode(int code);

  protected:
    PrinterControlRefactoring* control_;
    menu_PrinterSettings* window_;
};

class menu_printersettings_presenter_Z10A : public menu_printersettings_presenter {
    Q_OBJECT
  public:
    using menu_printersettings_presenter::menu_printersettings_presenter;
};

class menu_printersettings_presenter_AV150 : public menu_printersettings_presenter {
    Q_OBJECT
  public:
    using menu_printersettings_presenter::menu_printersettings_presenter;
};

class menu_printersettings_presenter_AV120 : public menu_printersettings_presenter {
    Q_OBJECT
  public:
    using menu_printersettings_presenter::menu_printersettings_presenter;
};
