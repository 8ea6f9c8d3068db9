#pragma once
// Settings of the chosen printer: print scale, calibration file, thumbnails
// and the lift height of models before automatic supports.
#include <QIcon>
#include <QSizeF>
#include <QString>

#include <atomic>
#include <functional>

#include "Controller/Printer/PrinterType.h"

class PrinterSetting {
  public:
    static PrinterSetting& Instance();

    /// Reads the scale of the current printer type (default "1" each). A
    /// type without scale settings keeps the scale 1.0 and reads nothing.
    void LoadSetting();
    /// Writes the scale ('g', 6 digits); a type without scale settings
    /// stores nothing.
    void SaveSetting() const;

    int GetPrinterType() const { return printerType_; }
    void SetPrinterType(int printerType) { printerType_ = printerType; }
    QSizeF GetScale() const { return scale_; }
    void SetScale(double x, double y) { scale_ = QSizeF(x, y); }

    static double ScaleToPercentage(double scale) { return (scale - 1.0) * 100.0; }
    static double PercentageToScale(double percent) { return percent / 100.0 + 1.0; }

    const QString& GetDcfFileName() const { return dcfFileName_; }
    /// Stores a changed name and calls the callback with it.
    void SetDcfFileName(const QString& name);
    void SetDcfFileChangedCallback(std::function<void(QString)> callback) {
        dcfChanged_ = std::move(callback);
    }

    /// Set by the print settings; read by print-job production.
    bool GetSolidMode() const { return solidMode_; }
    void SetSolidMode(bool on) { solidMode_ = on; }
    bool GetSmoothMode() const { return smoothMode_; }
    void SetSmoothMode(bool on) { smoothMode_ = on; }

    static QString PrinterThumbnailPath(int printerType);
    static QIcon GetPrinterThumbnail(int printerType);
    /// The model's lift height: 4.5 mm for the types 4, 5, 6 and 8, else 6 mm.
    static float GetModelLiftHeight(int printerType);

  private:
    PrinterSetting() = default;

    std::function<void(QString)> dcfChanged_;
    int printerType_ = PRINTER_NONE;  // until the printer control sets one
    QSizeF scale_{0.0, 0.0};
    QString dcfFileName_;
    std::atomic<bool> solidMode_{false};
    std::atomic<bool> smoothMode_{false};
};
