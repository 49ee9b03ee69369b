/*
 * Answers requests for previews and images with futures, checking the address first, then a cache,
 * then the network. Both kinds of request go through get, which runs a PageFetch, repeats it once
 * under another user agent if needed and hands the last result to the request's callback. Previews
 * are kept in the journal's box, images in memory beside a table of fetches under way. init
 * belongs before the first fetchPreview, because it may empty the box that fetchPreview reads.
 */
#include "core/link_preview/link_preview_service.h"

#include "core/box/box.h"
#include "core/box/box_error.h"
#include "core/journal/hive_service.h"
#include "core/link_preview/link_address_check.h"
#include "core/link_preview/link_preview_parser.h"
#include "core/link_preview/page_fetch.h"
#include "core/settings/api_config.h"

#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QPromise>

#include <functional>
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

// May be null; both callers then go on without a cache.
Box *cacheBox(HiveService &journal) {
    return journal.sideBox(LinkPreviewService::kCacheBox);
}

// Counts encoded bytes, not characters: 85 Hangul syllables of 3 bytes make 255 and fit, 86 make
// 258 and do not. Reading and writing both ask this, and a longer address is fetched each time.
bool fitsKey(const QString &url) {
    return url.toUtf8().size() <= kMaxKeyBytes;
}

void store(HiveService &journal, const LinkPreviewData &data) {
    Box *box = cacheBox(journal);
    if (box == nullptr || !fitsKey(data.url)) {
        return;
    }
    // The write is not awaited. Its failure may be reported after `data` is gone, so the handler
    // holds its own copy of the address.
    box->put(data.url, data.toMap()).onFailed([url = data.url](const BoxError &error) {
        qCWarning(lcLinkPreview).noquote()
            << "[LinkPreviewService] cache" << url << "failed:" << error.message();
    });
}

}  // namespace

// Kept alive by the callbacks of its fetch. If the fetch is destroyed before it finishes, the last
// reference goes and QPromise's destructor cancels the future.
struct LinkPreviewService::Request {
    QPromise<LinkPreviewData> promise;
    QString url;
    QString domain;

    void finishWith(const LinkPreviewData &data) {
        promise.addResult(data);
        promise.finish();
    }
};

// Holds what both attempts have in common, so that the second can reuse the address, the limits
// and the callback.
struct LinkPreviewService::GetRequest {
    QUrl url;
    QByteArray accept;
    qint64 maxBytes;
    std::function<void(const PageFetch::Result &)> done;
};

LinkPreviewService::LinkPreviewService(HiveService &journal) : m_journal(journal) {}

// Defined here because unique_ptr needs the complete QNetworkAccessManager to delete it; the
// header only declares that class.
LinkPreviewService::~LinkPreviewService() = default;

QNetworkAccessManager *LinkPreviewService::network() {
    if (!m_network) {
        m_network = std::make_unique<QNetworkAccessManager>();
    }
    return m_network.get();
}

// Calls `done` once, with the last result. Each attempt is a new PageFetch with its own deadline,
// so a retried request can take up to 2 x 8000 ms.
void LinkPreviewService::get(const std::shared_ptr<GetRequest> &request,
                             const QByteArray &userAgent, bool mayRetry) {
    // The fetch is a child of the network manager: it never outlives this service.
    auto *fetch = new PageFetch(
        network(), request->url, userAgent, request->accept, kTimeoutMs, request->maxBytes,
        [this](const QUrl &url) { return mayFetch(url); },
        [this](const QUrl &url, const QHostAddress &address) { return mayConnect(url, address); });
    QObject::connect(fetch, &PageFetch::finished, fetch,
                     [this, request, mayRetry](const PageFetch::Result &r) {
                         // A first 403 is dropped and asked again; a second arrives with mayRetry
                         // false and goes to `done` like other results.
                         if (mayRetry && (r.status == 403 || r.status == 429)) {
                             get(request, kBrowserAgent, false);
                             return;
                         }
                         request->done(r);
                     });
}

void LinkPreviewService::fetchPage(const std::shared_ptr<Request> &request) {
    auto page = std::make_shared<GetRequest>(GetRequest{
        QUrl(request->url), kPageAccept, kMaxBodyBytes,
        [&journal = m_journal, request](const PageFetch::Result &r) {
            // A page cut at the cap counts as complete and still gives a preview. One that times
            // out may have status 200 but is not complete. The minimal preview is not stored, so
            // the next call tries again.
            if (r.status != 200 || !r.complete) {
                request->finishWith(LinkPreviewData::minimal(request->url, request->domain));
                return;
            }
            const QString html = LinkPreviewParser::decodeBody(r.body, r.contentType);
            // The image is joined to the address after redirects, while the preview keeps the
            // requested one, which is also its cache key.
            const LinkPreviewData data = LinkPreviewParser::extractPreviewData(
                request->url, request->domain, r.finalUrl, html);
            store(journal, data);
            request->finishWith(data);
        }});
    get(page, crawlerAgent(), true);
}

QFuture<void> LinkPreviewService::init() {
    try {
        Box &box = m_journal.openSideBox(kCacheBox);
        const std::optional<BoxValue> version = box.get(kCacheVersionKey);
        // The kind is checked before toInt. A box without a mark, or marked 2, fails this test and
        // is emptied.
        if (version && version->kind() == BoxValue::Kind::integer &&
            version->toInt() == kCacheVersion) {
            return QtFuture::makeReadyFuture();
        }
        // Clearing comes before marking; the other way round would wipe the mark and empty the box
        // again on the next start.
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

// Each early return finishes the promise first, so the caller gets a future that is already done.
// Two calls for one uncached address each start a fetch, since pages have no table of pending
// requests.
QFuture<LinkPreviewData> LinkPreviewService::fetchPreview(const QString &url) {
    auto request = std::make_shared<Request>();
    request->url = url;
    QFuture<LinkPreviewData> future = request->promise.future();
    request->promise.start();

    const QUrl parsed(url, QUrl::StrictMode);
    const bool parses = parsed.isValid() && !parsed.host().isEmpty();
    // Text without a host, such as "notes", becomes its own domain and ends in the minimal
    // preview. This also keeps the text of kCacheVersionKey from being looked up as a page.
    request->domain = parses ? parsed.host() : url;
    if (!parses || !mayFetch(parsed)) {
        request->finishWith(LinkPreviewData::minimal(url, request->domain));
        return future;
    }

    if (Box *box = cacheBox(m_journal); box != nullptr && fitsKey(url)) {
        if (const std::optional<BoxValue> cached = box->get(url); cached && !cached->isNull()) {
            const std::optional<LinkPreviewData> data = LinkPreviewData::fromMap(*cached);
            if (!data) {
                // The error reaches the caller through the future and is not thrown from here.
                request->promise.setException(std::make_exception_ptr(
                    std::runtime_error("LinkPreviewService: unreadable cache entry")));
                request->promise.finish();
                return future;
            }
            request->finishWith(*data);
            return future;
        }
    }

    fetchPage(request);
    return future;
}

QFuture<QByteArray> LinkPreviewService::fetchImage(const QString &imageUrl) {
    const QUrl parsed(imageUrl, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty() || !mayFetch(parsed)) {
        return QtFuture::makeReadyFuture(QByteArray());
    }
    // The cache owns this object and may drop it on a later insert, so the bytes are copied into
    // the future at once.
    if (const QByteArray *cached = m_images.object(imageUrl)) {
        return QtFuture::makeReadyFuture(*cached);
    }
    if (const auto pending = m_pendingImages.constFind(imageUrl);
        pending != m_pendingImages.cend()) {
        return *pending;
    }
    auto promise = std::make_shared<QPromise<QByteArray>>();
    promise->start();
    QFuture<QByteArray> future = promise->future();
    // Registered before the fetch starts, so that later calls for the same address find it.
    m_pendingImages.insert(imageUrl, future);
    // One byte over the cap tells an image cut at the cap from one that fits.
    auto image = std::make_shared<GetRequest>(GetRequest{
        parsed, kImageAccept, kMaxImageBytes + 1,
        [this, imageUrl, promise](const PageFetch::Result &r) {
            QByteArray bytes;
            // The cap is 5,242,880 bytes. A body of that size passes; a larger one is cut at
            // 5,242,881, still counts as complete, and is rejected by its size.
            if (r.status == 200 && r.complete && r.body.size() <= kMaxImageBytes) {
                bytes = r.body;
            } else {
                qCInfo(lcLinkPreview).noquote()
                    << "[LinkPreviewService] image" << imageUrl << "not loaded: status" << r.status
                    << (r.complete ? "" : "(incomplete)") << r.body.size() << "bytes";
            }
            // Runs before the promise finishes, so a continuation asking for the same image finds
            // the cached bytes or starts a new fetch, not the old pending entry.
            finishImage(imageUrl, bytes);
            promise->addResult(bytes);
            promise->finish();
        }});
    get(image, crawlerAgent(), true);
    return future;
}

void LinkPreviewService::finishImage(const QString &imageUrl, const QByteArray &bytes) {
    m_pendingImages.remove(imageUrl);
    // Empty results are not kept, so a failed image can be tried again.
    if (!bytes.isEmpty()) {
        // The cache takes ownership. Cost is in whole KiB, at least 1: 500 bytes would otherwise
        // round to 0 and not count against the budget of 32,768.
        m_images.insert(imageUrl, new QByteArray(bytes),
                        std::max<qsizetype>(1, bytes.size() / 1024));
    }
}

// Asked here before a request and by PageFetch for each address it visits, redirect targets
// included.
bool LinkPreviewService::mayFetch(const QUrl &url) const {
    if (LinkAddressCheck::isSafeUrl(url)) {
        return true;
    }
    // port() is -1 when the address names none, so an origin with a real port matches only
    // addresses that spell it out.
    return !m_testOrigins.isEmpty() &&
           m_testOrigins.contains(url.host().toLower() + QLatin1Char(':') +
                                  QString::number(url.port()));
}

bool LinkPreviewService::mayConnect(const QUrl &url, const QHostAddress &address) const {
    if (!LinkAddressCheck::isRefusedAddress(address)) {
        return true;
    }
    // Looks up the numeric address, not the host name, so a test origin must be listed in that
    // form too.
    return !m_testOrigins.isEmpty() &&
           m_testOrigins.contains(address.toString() + QLatin1Char(':') +
                                  QString::number(url.port()));
}
