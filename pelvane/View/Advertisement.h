#pragma once
// The banner of the Pelvane edition. It is installed as an event filter on the
// main window; the banner itself comes from the maker's banner service, which
// is reached only when its host setting names one, so by default nothing shows.
#include <QObject>

class Advertisement : public QObject {
    Q_OBJECT

  public:
    explicit Advertisement(QObject* parent = nullptr);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
