#pragma once
// The logic of the printer settings popup. Showing the form fills it from the
// printer control, the print settings and the calibration-file store; hiding
// or closing it stores the print-out scale and the chosen calibration file.
// The printer families differ in whether they offer the Z-axis compensation
// and the calibration files.
#include <QObject>
#include <QString>

#include <memory>

class DcfStore;
class PrinterControlRefactoring;
class menu_PrinterSettings;

class menu_printersettings_presenter : public QObject {
    Q_OBJECT

  public:
    menu_printersettings_presenter(PrinterControlRefactoring* control,
                                   menu_PrinterSettings* window);
    ~menu_printersettings_presenter() override;

    /// The store of calibration files; the process-wide one unless a test
    /// gives another (not owned).
    void SetDcfStore(DcfStore* store) { store_ = store; }

  signals:
    void signalErrorCode(int err);

  public slots:
    void OnZGapCompensationStateChanged(bool isEnable);
    void OnWidgetVisibilityChanged(bool isShow);
    void OnDCFCurrentIndexChanged(int index);
    void OnImportDcf(QString path, int& err);
    void OnDeleteDcf(QString name);

  protected slots:
    virtual void UpdateZGapCompensation(bool connected);
    virtual bool IsDcfSupported() const;

  protected:
    PrinterControlRefactoring* control_;
    menu_PrinterSettings* window_;
    DcfStore* store_;

  private:
    void Fill();
    void Store();
};

/// Zerin 1.0A: no Z-axis compensation, no calibration files.
class menu_printersettings_presenter_Z10A : public menu_printersettings_presenter {
    Q_OBJECT
  public:
    using menu_printersettings_presenter::menu_printersettings_presenter;

  protected:
    void UpdateZGapCompensation(bool connected) override;
};

/// Arvo150 vR: as the Zerin 1.0A.
class menu_printersettings_presenter_AV150 : public menu_printersettings_presenter_Z10A {
    Q_OBJECT
  public:
    using menu_printersettings_presenter_Z10A::menu_printersettings_presenter_Z10A;
};

/// Arvo120 vR: the Z-axis compensation and the calibration files.
class menu_printersettings_presenter_AV120 : public menu_printersettings_presenter {
    Q_OBJECT
  public:
    using menu_printersettings_presenter::menu_printersettings_presenter;

  protected:
    bool IsDcfSupported() const override { return true; }
};
