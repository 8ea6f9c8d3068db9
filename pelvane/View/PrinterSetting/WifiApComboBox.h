#pragma once
// The access-point list of the Wi-Fi setup: every opening of its popup asks
// for a fresh list of names first; the popup opens when they arrive.
#include <QComboBox>
#include <QStringList>

class WifiApComboBox : public QComboBox {
    Q_OBJECT

  public:
    explicit WifiApComboBox(QWidget* parent = nullptr);

    /// Only emits signalSearchApList: ShowList opens the popup.
    void showPopup() override;
    /// Replaces the entries with names and opens the popup.
    void ShowList(const QStringList& names);

  signals:
    void signalSearchApList();
};
