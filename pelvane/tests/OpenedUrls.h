#pragma once
// Catches the web addresses the program opens in the desktop's browser
// while it lives (http and https), instead of starting a browser.
#include <QList>
#include <QObject>
#include <QUrl>

namespace pelvane_test {

class OpenedUrls : public QObject {
    Q_OBJECT

  public:
    OpenedUrls();
    ~OpenedUrls() override;
    const QList<QUrl>& Urls() const { return urls_; }

  public slots:
    void Open(const QUrl& url);

  private:
    QList<QUrl> urls_;
};

}  // namespace pelvane_test
