#include "core/link_preview/link_preview_service.h"

#include "core/box/box.h"
#include "core/box/box_error.h"
#include "core/journal/hive_service.h"
#include "core/link_preview/link_address_check.h"
#include "core/link_preview/link_preview_parser.h"
#include "core/link_preview/page_fetch.h"
#include "core/settings/api_config.h"

#include <QCache>
#include <QCoreApplication>
#include <QHash>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QPromise>

#include <memory>
#include <stdexcept>

namespace {

Q_LOGGING_CATEGORY(lcLinkPreview, "tarno.linkpreview")

constexpr qsizetype kMaxKeyBytes = 255;  // box keys hold at most 255 UTF-8 bytes

const QByteArray kPageAccept = "text/html,application/xhtml+xml;q=0.9,*/*;q=0.8";
const QByteArray kImageAccept = "image/*,*/*;q=0.8";

const QByteArray kBrowserAgent =
    "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/120.0.0.0 Safari/537.36";

// Sites that serve link-preview crawlers a page full of Open Graph tags.
QByteArray crawlerAgent() {
    QByteArray agent = "facebookexternalhit/1.1";
    const QUrl info = ApiConfig::crawlerInfoUrl();
    if (info.isValid() && !info.isEmpty()) {
        agent += " (+" + info.toEncoded() + ')';
    }
    return agent;
}

QNetworkAccessManager *network() {
    static QPointer<QNetworkAccessManager> manager;
    if (!manager) {
        manager = new QNetworkAccessManager(QCoreApplication::instance());
    }
    return manager;
}

Box *cacheBox() {
    return HiveService::sideBox(LinkPreviewService::kCacheBox);
}

bool fitsKey(const QString &url) {
    return url.toUtf8().size() <= kMaxKeyBytes;
}

struct Request {
    QPromise<LinkPreviewData> promise;
    QString url;
    QString domain;
    PageFetch::UrlCheck mayVisit;
    PageFetch::AddressCheck mayConnect;
};

// Fetched preview images by address, and the fetches under way. User-interface thread.
struct ImageStore {
    // Cost in KiB, so that the budget fits QCache's integer cost.
    QCache<QString, QByteArray> images{LinkPreviewService::kImageCacheBytes / 1024};
    QHash<QString, QFuture<QByteArray>> pending;
};

ImageStore &imageStore() {
    static ImageStore store;
    return store;
}

void finishWith(const std::shared_ptr<Request> &request, const LinkPreviewData &data) {
    request->promise.addResult(data);
    request->promise.finish();
}

void store(const LinkPreviewData &data) {
    Box *box = cacheBox();
    if (box == nullptr || !fitsKey(data.url)) {
        return;
    }
    box->put(data.url, data.toMap()).onFailed([url = data.url](const BoxError &error) {
        qCWarning(lcLinkPreview).noquote()
            << "[LinkPreviewService] cache" << url << "failed:" << error.message();
    });
}

struct GetRequest {
    QUrl url;
    QByteArray accept;
    qint64 maxBytes;
    PageFetch::UrlCheck mayVisit;
    PageFetch::AddressCheck mayConnect;
    std::function<void(const PageFetch::Result &)> done;
};

// Asks as the link-preview crawler first, and once more as a browser when the site
// turns crawlers away (403, 429).
void get(const std::shared_ptr<GetRequest> &request, const QByteArray &userAgent, bool mayRetry) {
    auto *fetch = new PageFetch(network(), request->url, userAgent, request->accept,
                                LinkPreviewService::kTimeoutMs, request->maxBytes,
                                request->mayVisit, request->mayConnect);
    QObject::connect(fetch, &PageFetch::finished, fetch,
                     [request, mayRetry](const PageFetch::Result &r) {
                         if (mayRetry && (r.status == 403 || r.status == 429)) {
                             get(request, kBrowserAgent, false);
                             return;
                         }
                         request->done(r);
                     });
}

void fetch(const std::shared_ptr<Request> &request) {
    auto page = std::make_shared<GetRequest>(GetRequest{
        QUrl(request->url), kPageAccept, LinkPreviewService::kMaxBodyBytes, request->mayVisit,
        request->mayConnect, [request](const PageFetch::Result &r) {
            if (r.status != 200 || !r.complete) {
                finishWith(request, LinkPreviewData::minimal(request->url, request->domain));
                return;
            }
            const QString html = LinkPreviewParser::decodeBody(r.body, r.contentType);
            const LinkPreviewData data = LinkPreviewParser::extractPreviewData(
                request->url, request->domain, r.finalUrl, html);
            store(data);
            finishWith(request, data);
        }});
    get(page, crawlerAgent(), true);
}

}  // namespace

QFuture<void> LinkPreviewService::init() {
    try {
        Box &box = HiveService::openSideBox(kCacheBox);
        const std::optional<BoxValue> version = box.get(kCacheVersionKey);
        if (version && version->kind() == BoxValue::Kind::integer &&
            version->toInt() == kCacheVersion) {
            return QtFuture::makeReadyFuture();
        }
        box.clear();
        return box.put(kCacheVersionKey, kCacheVersion).onFailed([](const BoxError &error) {
            qCWarning(lcLinkPreview).noquote()
                << "[LinkPreviewService] init: writing the cache version failed:"
                << error.message();
        });
    } catch (const BoxError &error) {
        qCWarning(lcLinkPreview).noquote()
            << "[LinkPreviewService] init: opening the cache failed:" << error.message();
        return QtFuture::makeReadyFuture();
    }
}

QFuture<LinkPreviewData> LinkPreviewService::fetchPreview(const QString &url) {
    auto request = std::make_shared<Request>();
    request->url = url;
    request->mayVisit = &LinkPreviewService::mayFetch;
    request->mayConnect = &LinkPreviewService::mayConnect;
    QFuture<LinkPreviewData> future = request->promise.future();
    request->promise.start();

    const QUrl parsed(url, QUrl::StrictMode);
    const bool parses = parsed.isValid() && !parsed.host().isEmpty();
    request->domain = parses ? parsed.host() : url;
    if (!parses || !mayFetch(parsed)) {
        finishWith(request, LinkPreviewData::minimal(url, request->domain));
        return future;
    }

    if (Box *box = cacheBox(); box != nullptr && fitsKey(url)) {
        if (const std::optional<BoxValue> cached = box->get(url); cached && !cached->isNull()) {
            const std::optional<LinkPreviewData> data = LinkPreviewData::fromMap(*cached);
            if (!data) {
                request->promise.setException(std::make_exception_ptr(
                    std::runtime_error("LinkPreviewService: unreadable cache entry")));
                request->promise.finish();
                return future;
            }
            finishWith(request, *data);
            return future;
        }
    }

    fetch(request);
    return future;
}

QFuture<QByteArray> LinkPreviewService::fetchImage(const QString &imageUrl) {
    const QUrl parsed(imageUrl, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty() || !mayFetch(parsed)) {
        return QtFuture::makeReadyFuture(QByteArray());
    }
    ImageStore &store = imageStore();
    if (const QByteArray *cached = store.images.object(imageUrl)) {
        return QtFuture::makeReadyFuture(*cached);
    }
    if (const auto pending = store.pending.constFind(imageUrl); pending != store.pending.cend()) {
        return *pending;
    }
    auto promise = std::make_shared<QPromise<QByteArray>>();
    promise->start();
    QFuture<QByteArray> future = promise->future();
    store.pending.insert(imageUrl, future);
    // One byte over the cap tells an image cut at the cap from one that fits.
    auto image = std::make_shared<GetRequest>(GetRequest{
        parsed, kImageAccept, kMaxImageBytes + 1, &LinkPreviewService::mayFetch,
        &LinkPreviewService::mayConnect, [imageUrl, promise](const PageFetch::Result &r) {
            QByteArray bytes;
            if (r.status == 200 && r.complete && r.body.size() <= kMaxImageBytes) {
                bytes = r.body;
            } else {
                qCInfo(lcLinkPreview).noquote()
                    << "[LinkPreviewService] image" << imageUrl << "not loaded: status" << r.status
                    << (r.complete ? "" : "(incomplete)") << r.body.size() << "bytes";
            }
            ImageStore &store = imageStore();
            store.pending.remove(imageUrl);
            if (!bytes.isEmpty()) {
                store.images.insert(imageUrl, new QByteArray(bytes),
                                    std::max<qsizetype>(1, bytes.size() / 1024));
            }
            promise->addResult(bytes);
            promise->finish();
        }});
    get(image, crawlerAgent(), true);
    return future;
}

bool LinkPreviewService::mayFetch(const QUrl &url) {
    if (LinkAddressCheck::isSafeUrl(url)) {
        return true;
    }
    const QSet<QString> &origins = testOrigins();
    return !origins.isEmpty() &&
           origins.contains(url.host().toLower() + QLatin1Char(':') + QString::number(url.port()));
}

bool LinkPreviewService::mayConnect(const QUrl &url, const QHostAddress &address) {
    if (!LinkAddressCheck::isRefusedAddress(address)) {
        return true;
    }
    const QSet<QString> &origins = testOrigins();
    return !origins.isEmpty() &&
           origins.contains(address.toString() + QLatin1Char(':') + QString::number(url.port()));
}

QSet<QString> &LinkPreviewService::testOrigins() {
    static QSet<QString> origins;
    return origins;
}
