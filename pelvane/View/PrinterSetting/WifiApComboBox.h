#pragma once
// The access-point list of the Wi-Fi setup: every opening of its popup asks
// for a fresh list of names first.
#include <QComboBox>
#include <QList>
#include <QString>

class WifiApComboBox : public QComboBox {
    Q_OBJECT

  public:
    explicit WifiApComboBox(QWidget* parent = nullptr);

    /// Emits signalSearchApList, replaces the entries with the names the
    /// receivers appended, then opens the popup.
    void showPopup() override;

  signals:
    /// Receivers (direct connections) append the access-point names.
    void signalSearchApList(QList<QString>& list);
};
