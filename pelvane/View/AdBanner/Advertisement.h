#pragma once
// The banner strip at the bottom centre of the main window. At construction
// it registers with the maker's gallery service, reads the current banner
// list, downloads the banner images and replaces the cache of the current
// language with them; then it shows the cached banners one after the other,
// every 3 seconds. A click opens the shown banner's page in the browser.
// Without cached banners it closes itself. The requests run one after the
// other in the event loop; the banner stays hidden until they ended.
//
// Settings (empty by default: no request is made, cached banners still
// show): "GalleryServiceHost" ("host" or "host:port", reached over HTTPS)
// and "GalleryClientGroupId" (the program's client group identifier).
//
// Downloads are kept under names the banner makes ("banner_000.jpg", ... in
// the order of the banner list), never under a name from the reply, and only
// when the whole image arrived and decodes. When nothing new decodes, the
// cache stays as it was.
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class QNetworkRequest;
class QSaveFile;
class QTimer;
class WebRequestTool;
namespace Ui {
class Advertisement;
}

class Advertisement : public QWidget {
    Q_OBJECT

  public:
    /// Starts the requests (each bounded by the time-out) and returns; without
    /// a service set it shows the cache or closes before it returns.
    explicit Advertisement(QWidget* parent);
    ~Advertisement() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

    /// Image address and link address of each banner, in reply order.
    const QList<QPair<QString, QString>>& Links() const { return links_; }
    /// The banner files the slide show cycles through.
    const QStringList& Images() const { return images_; }
    /// Index of the next image to show.
    int Position() const { return position_; }

    static QString HostSettingKey() { return QStringLiteral("GalleryServiceHost"); }
    static QString GroupIdSettingKey() { return QStringLiteral("GalleryClientGroupId"); }
    /// The milliseconds given to every request (10000 unless a test sets it).
    static void SetRequestTimeoutMs(int ms);
    /// The slide-show interval (3000 ms unless a test sets it).
    static void SetSlideIntervalMs(int ms);

    /// The banner list of a banner reply: pairs in order, duplicates of an
    /// image address dropped; false when the text is not one JSON object.
    static bool ParseBannerList(const QByteArray& json, QList<QPair<QString, QString>>& links);
    /// The name a downloaded banner is stored under.
    static QString CachedFileName(int index);

  signals:
    /// Once, from the event loop, when the requests made at construction
    /// ended and the banner shows the cache or closed; not when it made none.
    void signalLoaded();

  public slots:
    void OnAdBanner_Clicked();
    void AdSlideShow();

  protected:
    void timerEvent(QTimerEvent* event) override;

  private:
    using PieceHandler = std::function<void(const QByteArray&)>;
    /// Told whether the request ended without a time-out or an error.
    using EndHandler = std::function<void(bool ended)>;

    void CreateFolders();
    /// These are false when they started no request.
    bool DownloadAdResource();
    bool GetImageURL(const QString& key);
    bool DownloadAdImages(QList<QPair<QString, QString>> links);
    bool DownloadNextImage();
    void OnRegistered();
    void OnImageEnded(const QString& target, bool ended);
    /// Takes the downloads into the cache and starts the slide show, or closes.
    void ShowBanners();
    void EndLoading();
    void UpdateImageCache(const QString& adFolder, const QString& languageFolder);
    QStringList ListImageFiles(const QString& folder) const;
    void RemoveImageFiles(const QString& folder);
    /// Sends the GET through a tool of its own; each piece of the body goes
    /// to onPiece, and onEnd follows from the event loop once the request
    /// ended, failed or timed out.
    void Fetch(const QNetworkRequest& request, PieceHandler onPiece, EndHandler onEnd);
    void EndFetch(bool ended);
    QString ServiceHost() const;

    int timeoutMs_;
    std::unique_ptr<Ui::Advertisement> form_;
    QList<QPair<QString, QString>> links_;
    QStringList images_;
    int position_ = 0;
    int shown_ = -1;
    QString languageFolder_;
    QString adFolder_;
    int timerId_ = 0;

    // The running request and the state of the download steps.
    QPointer<WebRequestTool> tool_;
    QTimer* fetchLimit_;
    EndHandler onEnd_;
    bool loading_ = false;
    QString key_;
    QByteArray listBuffer_;
    QList<QPair<QString, QString>> downloads_;
    int nextImage_ = 0;
    std::unique_ptr<QSaveFile> imageFile_;
    qint64 received_ = 0;
    bool tooLarge_ = false;
};
