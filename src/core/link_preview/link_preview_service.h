#pragma once

#include "core/link_preview/link_preview_data.h"

#include <QByteArray>
#include <QCache>
#include <QFuture>
#include <QHash>
#include <QHostAddress>
#include <QSet>
#include <QString>
#include <QUrl>

#include <memory>

class HiveService;
class QNetworkAccessManager;

// Previews of web links for link cards: fetched once per installation and kept in the
// "linkCache" box of the journal's store. One per application, made by the shell and
// lent to the screens; used from the user-interface thread. Fetches under way end with
// it, their futures cancelled.
class LinkPreviewService {
public:
    static inline const QString kCacheBox = QStringLiteral("linkCache");
    static inline const QString kCacheVersionKey = QStringLiteral("_cacheVersion");
    static constexpr int kCacheVersion = 3;  // raising it empties the cache on the next start
    static constexpr int kTimeoutMs = 8000;  // per request
    static constexpr qint64 kMaxBodyBytes = 2 * 1024 * 1024;   // 2 MiB of a page is read
    static constexpr qint64 kMaxImageBytes = 5 * 1024 * 1024;  // larger images are not shown
    // Fetched images kept in memory, least recently used dropped first.
    static constexpr qint64 kImageCacheBytes = 32 * 1024 * 1024;

    // Keeps its cache beside the memos of `journal`.
    explicit LinkPreviewService(HiveService &journal);
    ~LinkPreviewService();
    LinkPreviewService(const LinkPreviewService &) = delete;
    LinkPreviewService &operator=(const LinkPreviewService &) = delete;

    // Opens the cache box; a box of another version is emptied and marked with the
    // current one. Failures are logged and leave the service without a cache.
    QFuture<void> init();

    // Always a preview: the minimal one (url and domain) when the address is refused or
    // the fetch fails; only a fetched preview is cached. Fails only when a cached entry
    // cannot be read.
    QFuture<LinkPreviewData> fetchPreview(const QString &url);

    // The encoded bytes of a preview's image, fetched under the same address check,
    // user agents and time-out as pages, and kept in a bounded memory cache; requests
    // for an image already on its way share its fetch. Empty when the address is
    // refused, the fetch fails or the image is larger than kMaxImageBytes; never fails.
    QFuture<QByteArray> fetchImage(const QString &imageUrl);

private:
    friend class LinkPreviewServiceTestAccess;
    struct GetRequest;
    struct Request;

    QNetworkAccessManager *network();
    // Asks as the link-preview crawler first, and once more as a browser when the site
    // turns crawlers away (403, 429).
    void get(const std::shared_ptr<GetRequest> &request, const QByteArray &userAgent,
             bool mayRetry);
    void fetchPage(const std::shared_ptr<Request> &request);
    void finishImage(const QString &imageUrl, const QByteArray &bytes);
    bool mayFetch(const QUrl &url) const;
    bool mayConnect(const QUrl &url, const QHostAddress &address) const;

    HiveService &m_journal;
    std::unique_ptr<QNetworkAccessManager> m_network;  // made on the first fetch
    // Fetched preview images by address, cost in KiB so that the budget fits QCache's
    // integer cost; and the image fetches under way.
    QCache<QString, QByteArray> m_images{kImageCacheBytes / 1024};
    QHash<QString, QFuture<QByteArray>> m_pendingImages;
    // "host:port" origins that tests serve on loopback, by address and by any name they
    // use for it; only tests can fill it (the accessor class is defined in the test
    // sources alone).
    QSet<QString> m_testOrigins;
};
