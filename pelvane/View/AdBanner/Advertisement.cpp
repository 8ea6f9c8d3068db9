/*
 * Runs a chain of requests, one at a time, and then cycles through the images they left. The
 * registration's end handler asks for the banner list, that request's end handler starts the first
 * image, and each image's end starts the next. All steps go through Fetch and EndFetch, which
 * share one tool, one end handler and one timer, so a request may start only after the one before
 * has ended. A step that can start nothing more goes to EndLoading, which shows the cache. When
 * the registration is not started, the constructor calls ShowBanners directly.
 */
#include "View/AdBanner/Advertisement.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImageReader>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QSaveFile>
#include <QTimer>
#include <QUrlQuery>

#include "Common/JovConfigWrapper.h"
#include "Common/PathHelper.h"
#include "Common/StringHelper.h"
#include "Common/Translation.h"
#include "Network/ServiceAccess.h"
#include "Network/ServiceReplies.h"
#include "Network/WebRequestTool.h"
#include "ui_Advertisement.h"

namespace {
// The time-out is copied when a banner is built, the interval is read when its slide show starts;
// later changes do not reach either.
int g_timeoutMs = 10000;
int g_slideIntervalMs = 3000;

// Bounds on what the service may send.
constexpr qint64 kMaxReplyBytes = 1024 * 1024;
constexpr qint64 kMaxImageBytes = 16 * 1024 * 1024;

const QStringList& ImagePatterns() {
    static const QStringList patterns{QStringLiteral("*.jpg"), QStringLiteral("*.JPG")};
    return patterns;
}

// Only these two spellings count: "a.Jpg" and "a.jpeg" are both refused.
bool IsJpegName(const QString& name) {
    return name.endsWith(QLatin1String(".jpg")) || name.endsWith(QLatin1String(".JPG"));
}

/// The link index a cached banner name carries; -1 for other names.
int IndexOfCachedName(const QString& name) {
    // The reverse of CachedFileName for indexes 0 to 999: "banner_007.jpg" gives 7.
    static const QRegularExpression pattern("^banner_([0-9]{3})\\.jpg$");
    const QRegularExpressionMatch match = pattern.match(name);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// The content decides the format, not the extension, and the image is read in full rather than
// just its header.
bool Decodes(const QString& path) {
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    return !reader.read().isNull();
}

QString TargetRegion() {
    // Zeroed first, so a throw before anything is written leaves an empty region; the zero set at
    // the end guarantees that fromUtf16 finds a terminator.
    char16_t buffer[1024] = {};
    try {
        JovConfigWrapper::Instance().getSystemSettings(u"GetTargetRegion", buffer, 1024);
    } catch (const char* message) {
        qWarning() << message;
    }
    buffer[1023] = 0;
    return QString::fromUtf16(buffer);
}
}  // namespace

void Advertisement::SetRequestTimeoutMs(int ms) {
    g_timeoutMs = ms;
}

void Advertisement::SetSlideIntervalMs(int ms) {
    g_slideIntervalMs = ms;
}

QString Advertisement::CachedFileName(int index) {
    // Index 7 gives "banner_007.jpg". The padding makes the order by name equal to the order of
    // the banner list.
    return QStringLiteral("banner_%1.jpg").arg(index, 3, 10, QLatin1Char('0'));
}

Advertisement::Advertisement(QWidget* parent)
    : QWidget(parent),
      timeoutMs_(g_timeoutMs),
      form_(std::make_unique<Ui::Advertisement>()),
      fetchLimit_(new QTimer(this)) {
    form_->setupUi(this);
    if (parent) move(parent->width() / 2 - width() / 2, parent->height() - height());
    connect(form_->btn_CloseAd, &QPushButton::clicked, this, &QWidget::close);
    connect(form_->btn_AdBanner, &QPushButton::clicked, this, &Advertisement::OnAdBanner_Clicked);
    fetchLimit_->setSingleShot(true);
    connect(fetchLimit_, &QTimer::timeout, this, [this] { EndFetch(false); });
    adFolder_ = PathCombine(GetTempFolderPath(), "data/ad");
    languageFolder_ = PathCombine(adFolder_, Translation::Instance()->GetLanguageCode());
    // The folders must exist before the downloads are written and before ShowBanners moves files
    // into the language folder.
    CreateFolders();
    if (DownloadAdResource()) {
        loading_ = true;
        hide();
    } else {
        ShowBanners();
    }
}

Advertisement::~Advertisement() {
    if (timerId_) killTimer(timerId_);
    // A running request is aborted; the downloads of an unfinished run do
    // not become the next run's banners.
    delete tool_.data();
    // Dropping a QSaveFile without a commit discards its temporary file. Finished downloads are
    // removed only while loading, since after that UpdateImageCache has dealt with them.
    imageFile_.reset();
    if (loading_) RemoveImageFiles(adFolder_);
}

void Advertisement::ShowBanners() {
    // The move comes first, so that images_ holds the paths where the files finally lie.
    UpdateImageCache(adFolder_, languageFolder_);
    // Only images that decode are shown, cached ones of an earlier run too.
    for (const QString& path : ListImageFiles(languageFolder_))
        if (Decodes(path)) images_ << path;
    if (images_.isEmpty()) {
        close();
    } else {
        // loading_ is still set when EndLoading calls this and means that the constructor hid the
        // banner; on the direct path showing it is left to the owner.
        if (loading_) show();
        timerId_ = startTimer(g_slideIntervalMs, Qt::CoarseTimer);
    }
}

void Advertisement::EndLoading() {
    ShowBanners();
    // Cleared only after ShowBanners, which reads it. The signal comes last, so a listener finds
    // the outcome settled.
    loading_ = false;
    emit signalLoaded();
}

QString Advertisement::ServiceHost() const {
    return ServiceAccess::Setting(HostSettingKey());
}

void Advertisement::CreateFolders() {
    const QString temp = GetTempFolderPath();
    // mkdir makes one level only, so each parent must come before its child.
    for (const QString& folder :
         {PathCombine(temp, "data"), PathCombine(temp, "data/ad"), languageFolder_})
        if (!QDir(folder).exists()) QDir().mkdir(folder);
}

void Advertisement::Fetch(const QNetworkRequest& request, PieceHandler onPiece, EndHandler onEnd) {
    // Each request gets a fresh tool, so no signal of an earlier request can be taken for one of
    // this request.
    auto* tool = new WebRequestTool();
    tool->setParent(this);
    tool_ = tool;
    onEnd_ = std::move(onEnd);
    connect(tool, &WebRequestTool::signalResponseFinished, this, [this] { EndFetch(true); });
    connect(tool, &WebRequestTool::signalTimeOut, this, [this] {
        qWarning() << "timeout";
        EndFetch(false);
    });
    connect(tool, &WebRequestTool::signalErrorOccurred, this, [this](const QString& text) {
        qWarning().noquote() << "error : " + text;
        EndFetch(false);
    });
    connect(tool, &WebRequestTool::signalGetResponse, this, std::move(onPiece));
    // The watchdog ends the request after the time-out; this timer bounds
    // the request as well should that end not arrive.
    fetchLimit_->start(timeoutMs_ + 1000);
    // With 10000 ms the timer above is due at 11000 ms, which lets the tool's own time-out come
    // first.
    tool->Get(request, timeoutMs_);
}

void Advertisement::EndFetch(bool ended) {
    fetchLimit_->stop();
    if (tool_) {
        // This runs in the tool's own handler: it goes with the event loop,
        // and a late signal of its reply reaches no one.
        tool_->disconnect(this);
        tool_->setParent(nullptr);
        tool_->deleteLater();
        tool_ = nullptr;
    }
    // The handler is moved out and the member cleared before the call, because the handler may
    // start the next Fetch, which sets onEnd_ anew. Calling the member itself would let that
    // assignment destroy the closure while it runs. A repeated end finds no handler and does
    // nothing.
    const EndHandler next = std::move(onEnd_);
    onEnd_ = nullptr;
    if (next) next(ended);
}

bool Advertisement::DownloadAdResource() {
    const QString host = ServiceHost();
    const QString groupId = ServiceAccess::Setting(GroupIdSettingKey());
    if (host.isEmpty() || groupId.isEmpty()) return false;
    const QUrl url = ServiceAccess::ServiceUrl(host, "/JovSupport/Support/ClientRegister/JSON");
    if (url.isEmpty()) {
        qWarning() << "The gallery service host is not a host name.";
        return false;
    }
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("some/type"));
    request.setRawHeader("groupid", groupId.toLatin1());
    request.setRawHeader("sourcename", "Jovgallery");
    key_.clear();
    // Each piece is read on its own: the key comes from a reply in one piece.
    Fetch(
        request,
        [this](const QByteArray& piece) {
            if (piece.size() > kMaxReplyBytes) return;
            ParseBannerKey(piece, key_);
        },
        [this](bool) { OnRegistered(); });
    return true;
}

// Runs after an error or a time-out too: what counts is whether a usable key was received, not how
// the request ended.
void Advertisement::OnRegistered() {
    // The key travels as a header: only printable ASCII is taken.
    static const QRegularExpression printable("^[\\x20-\\x7e]+$");
    if (key_ != QString() && printable.match(key_).hasMatch() && GetImageURL(key_)) return;
    EndLoading();
}

bool Advertisement::ParseBannerList(const QByteArray& json, QList<QPair<QString, QString>>& links) {
    // The leading :: selects the free function; without it this member would call itself.
    return ::ParseBannerList(json, links);
}

bool Advertisement::GetImageURL(const QString& key) {
    QUrlQuery query;
    query.addQueryItem("region", TargetRegion());
    query.addQueryItem("targetlang", "eu_en");
    query.addQueryItem("targetpage", "software");
    query.addQueryItem("bannerType", "CycleBanner");
    const QUrl url =
        ServiceAccess::ServiceUrl(ServiceHost(), "/JovGallery/Gallery/BANNER/JSON", query);
    if (url.isEmpty()) return false;
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("some/type"));
    request.setRawHeader("key", key.toLatin1());
    listBuffer_.clear();
    Fetch(
        request,
        [this](const QByteArray& piece) {
            // A piece that would take the buffer over the limit is left out, so the buffer never
            // grows beyond kMaxReplyBytes.
            if (listBuffer_.size() + piece.size() > kMaxReplyBytes) return;
            listBuffer_ += piece;
            // The whole reply so far; a buffer that does not parse yet waits for more.
            ParseBannerList(listBuffer_, links_);
        },
        [this](bool) {
            listBuffer_.clear();
            // Works from whatever links_ holds, also after an error or a time-out; with an empty
            // list no download starts and loading ends here.
            if (!DownloadAdImages(links_)) EndLoading();
        });
    return true;
}

bool Advertisement::DownloadAdImages(QList<QPair<QString, QString>> links) {
    // A separate list from links_, which stays for the clicks. Both must keep the same order, as
    // one index serves both.
    downloads_ = std::move(links);
    nextImage_ = 0;
    return DownloadNextImage();
}

bool Advertisement::DownloadNextImage() {
    while (nextImage_ < downloads_.size()) {
        // Advanced before the checks, so a skipped entry is not tried again. The index stays the
        // place in the list: for a jpg, a png and a jpg the files are banner_000.jpg and
        // banner_002.jpg, and the second still finds its link at 2.
        const int index = nextImage_++;
        const QUrl url = QUrl(downloads_[index].first, QUrl::TolerantMode);
        // Only JPEG banners are ever shown; others are not fetched.
        if (!IsJpegName(url.fileName())) continue;
        const QString target = PathCombine(adFolder_, CachedFileName(index));
        QDir().mkpath(QFileInfo(target).absolutePath());
        // The bytes go to a temporary file beside the target, which becomes
        // the banner only when the whole image arrived and decodes.
        imageFile_ = std::make_unique<QSaveFile>(target);
        if (!imageFile_->open(QIODevice::WriteOnly)) {
            imageFile_.reset();
            continue;
        }
        received_ = 0;
        tooLarge_ = false;
        Fetch(
            QNetworkRequest(url),
            [this](const QByteArray& piece) {
                received_ += piece.size();
                // Past the limit the remaining pieces are dropped, and OnImageEnded discards the
                // file.
                if (received_ > kMaxImageBytes) tooLarge_ = true;
                if (!tooLarge_ && imageFile_) imageFile_->write(piece);
            },
            [this, target](bool ended) { OnImageEnded(target, ended); });
        return true;
    }
    return false;
}

void Advertisement::OnImageEnded(const QString& target, bool ended) {
    // Taken out of the member, which DownloadNextImage fills again for the next image before this
    // file goes.
    const std::unique_ptr<QSaveFile> file = std::move(imageFile_);
    if (!ended || tooLarge_) {
        // After cancelWriting the commit does not replace the target but drops the temporary file.
        file->cancelWriting();
        file->commit();
    } else if (file->commit() && !Decodes(target)) {
        // Decoding needs the committed file, so one that fails is removed afterwards, before
        // UpdateImageCache could take it for a new banner.
        QFile::remove(target);
    }
    if (!DownloadNextImage()) EndLoading();
}

QStringList Advertisement::ListImageFiles(const QString& folder) const {
    QStringList files;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(ImagePatterns(), QDir::Files)) {
        const QString path = PathCombine(folder, name);
        if (QFile::exists(path)) files << path;
    }
    return files;
}

void Advertisement::RemoveImageFiles(const QString& folder) {
    for (const QString& path : ListImageFiles(folder)) QFile::remove(path);
}

void Advertisement::UpdateImageCache(const QString& adFolder, const QString& languageFolder) {
    const QStringList downloaded = ListImageFiles(adFolder);
    // Without a download the old cache stays. Otherwise it is emptied first, since QFile::rename
    // does not overwrite and old banners would mix with the new ones.
    if (downloaded.isEmpty()) return;
    RemoveImageFiles(languageFolder);
    for (const QString& path : downloaded)
        QFile::rename(path, PathCombine(languageFolder, GetFileName(path)));
    // Removes what could not be moved, so that it is not taken for a new download later.
    RemoveImageFiles(adFolder);
}

void Advertisement::AdSlideShow() {
    if (images_.isEmpty() || position_ >= images_.size()) return;
    form_->btn_AdBanner->setIcon(QIcon(images_[position_]));
    // shown_ is the image on display, position_ the next one: with three images, showing 2 sets
    // position_ back to 0.
    shown_ = position_;
    ++position_;
    if (position_ == images_.size()) position_ = 0;
}

void Advertisement::timerEvent(QTimerEvent*) {
    AdSlideShow();
}

void Advertisement::OnAdBanner_Clicked() {
    // The link of the banner on show; cached banners of an earlier run have
    // no link in this run's list.
    if (shown_ < 0 || shown_ >= images_.size()) return;
    // The index comes from the file name, not from the place in images_, because skipped and
    // undecodable banners leave gaps there.
    const int index = IndexOfCachedName(GetFileName(images_[shown_]));
    if (index < 0 || index >= links_.size()) return;
    const QUrl link(links_[index].second, QUrl::TolerantMode);
    // The link comes from the service's reply, so only web addresses are handed to the desktop.
    if (link.scheme() != "https" && link.scheme() != "http") return;
    QDesktopServices::openUrl(link);
}

bool Advertisement::eventFilter(QObject*, QEvent* event) {
    // Keeps the banner at the lower edge of the watched object: at a new height of 900 a banner
    // 100 high moves to y = 800. The false result lets the object handle the event as well.
    if (event->type() == QEvent::Resize)
        move(x(), static_cast<QResizeEvent*>(event)->size().height() - height());
    return false;
}
