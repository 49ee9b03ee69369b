/*
 * Checks link previews from address to cache: which addresses may be asked, how a title,
 * description and image are found in a page, how a body's charset is chosen, and how
 * LinkPreviewService puts these together. The address and parsing tests call static functions,
 * mostly from tables of cases. The fetch tests run against small local HTTP servers, which are
 * refused until the test access allows them, so a second server left unlisted shows whether a
 * request slipped through. Fetching needs the application, then an open journal, then an
 * initialised service, and the fixture sets them up in that order.
 */
#include "core/link_preview/link_preview_service.h"

#include "core/box/box.h"
#include "core/box/box_store.h"
#include "core/journal/hive_service.h"
#include "core/link_preview/link_address_check.h"
#include "core/link_preview/link_preview_parser.h"
#include "support/await.h"
#include "support/link_preview_test_access.h"
#include "support/local_http_server.h"

#include <QHostInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString q(const char *utf8) {
    return QString::fromUtf8(utf8);
}

// ---- Address check -------------------------------------------------------------

struct AddressCase {
    const char *url;
    bool safe;
};

class AddressCheckTest : public ::testing::TestWithParam<AddressCase> {};

TEST_P(AddressCheckTest, isSafeUrl_followsTheRules) {
    const AddressCase &c = GetParam();
    EXPECT_EQ(LinkAddressCheck::isSafeUrl(QUrl(q(c.url))), c.safe) << c.url;
}

INSTANTIATE_TEST_SUITE_P(
    Rules, AddressCheckTest,
    ::testing::Values(
        AddressCase{"http://example.com/a", true}, AddressCase{"HTTPS://Example.com/", true},
        AddressCase{"ftp://example.com/", false}, AddressCase{"file:///etc/passwd", false},
        AddressCase{"javascript:alert(1)", false}, AddressCase{"http:///nohost", false},
        AddressCase{"http://localhost/", false}, AddressCase{"http://LOCALHOST:8080/", false},
        AddressCase{"http://localhost./", false}, AddressCase{"http://127.0.0.1/", false},
        // All of 127/8 is this machine.
        AddressCase{"http://127.0.0.2/", false}, AddressCase{"http://127.1/", false},
        AddressCase{"http://0x7f.0.0.1/", false}, AddressCase{"http://2130706433/", false},
        AddressCase{"http://10.1.2.3/", false}, AddressCase{"http://11.1.2.3/", true},
        AddressCase{"http://172.15.0.1/", true}, AddressCase{"http://172.16.0.1/", false},
        AddressCase{"http://172.31.255.255/", false}, AddressCase{"http://172.32.0.1/", true},
        AddressCase{"http://192.168.0.1/", false}, AddressCase{"http://192.169.0.1/", true},
        AddressCase{"http://169.254.169.254/", false}, AddressCase{"http://169.253.0.1/", true},
        AddressCase{"http://0.0.0.0/", false}, AddressCase{"http://8.8.8.8/", true},
        // Shared address space: tailnet peers.
        AddressCase{"http://100.64.0.1/", false}, AddressCase{"http://100.100.100.100/", false},
        AddressCase{"http://100.127.255.255/", false}, AddressCase{"http://100.63.255.255/", true},
        AddressCase{"http://100.128.0.1/", true},
        // Names are names, even when they start like a private address.
        AddressCase{"http://10.example.com/", true},
        AddressCase{"http://192.168.example.org/", true}, AddressCase{"http://[::1]/", false},
        AddressCase{"http://[::]/", false}, AddressCase{"http://[fe80::1]/", false},
        AddressCase{"http://[fd12:3456::1]/", false}, AddressCase{"http://[fec0::1]/", false},
        AddressCase{"http://[::ffff:10.0.0.1]/", false},
        AddressCase{"http://[::ffff:127.0.0.1]/", false},
        AddressCase{"http://[::ffff:8.8.8.8]/", true}, AddressCase{"http://[2001:db8::1]/", true}));

// ---- Parsing -------------------------------------------------------------------

struct TitleCase {
    const char *name;
    const char *html;
    const char *title;  // nullptr: none
};

class TitleTest : public ::testing::TestWithParam<TitleCase> {};

TEST_P(TitleTest, extractPreviewData_picksTheTitle) {
    const TitleCase &c = GetParam();
    const LinkPreviewData data = LinkPreviewParser::extractPreviewData(
        q("https://a.example/p"), q("a.example"), QUrl(q("https://a.example/p")), q(c.html));
    // A null title in the table means no title at all, which differs from an empty one. The
    // explicit optional gives both arms of the conditional a common type.
    EXPECT_EQ(data.title, c.title ? std::optional<QString>(q(c.title)) : std::nullopt) << c.name;
}

// A tag with property before content beats one written the other way round, and the later of two
// such tags wins. The title element serves when no og:title matches; its text is trimmed, while
// og:title keeps its spaces. Named entities that are unknown or lack the semicolon stay as
// written, and so do numbers that are no valid character: 0, the surrogate D800 and values beyond
// Unicode's range.
INSTANTIATE_TEST_SUITE_P(
    Tags, TitleTest,
    ::testing::Values(
        TitleCase{"forward", R"(<meta property="og:title" content="Fwd">)", "Fwd"},
        TitleCase{"reverse", R"(<meta content='Rev' property='og:title'>)", "Rev"},
        TitleCase{
            "forwardBeatsReverse",
            R"(<meta content="Rev" property="og:title"><meta property="og:title" content="Fwd">)",
            "Fwd"},
        TitleCase{
            "lastForwardWins",
            R"(<meta property="og:title" content="One"><meta property="og:title" content="Two">)",
            "Two"},
        TitleCase{"ogTitleNotTrimmed", R"(<META PROPERTY="og:title" CONTENT=" Spaced ">)",
                  " Spaced "},
        TitleCase{"titleElementTrimmed", "<head><title lang=en>  Page  </title></head>", "Page"},
        TitleCase{"subPropertyIgnored",
                  R"(<meta property="og:title:x" content="No"><title>T</title>)", "T"},
        TitleCase{"entities", "<title> Tom &amp; Jerry&#39;s &#x263A; &copy; &NBSP;&bogus </title>",
                  "Tom & Jerry's \u263A &copy; \u00A0&bogus"},
        TitleCase{"badCodePointsStay", "<title>&#0; &#xD800; &#99999999999;</title>",
                  "&#0; &#xD800; &#99999999999;"},
        TitleCase{"none", "<p>nothing</p>", nullptr}));

TEST(LinkPreviewParserTest, imageAddress_madeAbsoluteWherePossible) {
    const QUrl page(q("https://news.example:8443/a/b"));
    EXPECT_EQ(LinkPreviewParser::absoluteImageUrl(q("//cdn.example/i.png"), page),
              q("https://cdn.example/i.png"));
    EXPECT_EQ(LinkPreviewParser::absoluteImageUrl(q("/i.png"), page),
              q("https://news.example/i.png"));
    // A path without a leading slash comes back unresolved; fetchImage gives empty bytes for such
    // an address.
    EXPECT_EQ(LinkPreviewParser::absoluteImageUrl(q("i.png"), page), q("i.png"));
    EXPECT_EQ(LinkPreviewParser::absoluteImageUrl(q("http://x/i.png"), page), q("http://x/i.png"));
    const LinkPreviewData data = LinkPreviewParser::extractPreviewData(
        q("u"), q("d"), page,
        q(R"(<meta property="og:image" content="/i.png?a=1&amp;b=2"><meta property="og:description" content="D &lt;3">)"));
    EXPECT_EQ(data.imageUrl, q("https://news.example/i.png?a=1&b=2"));
    EXPECT_EQ(data.description, q("D <3"));
}

struct CharsetCase {
    const char *name;
    const char *contentType;
    QByteArray body;
    const char *expectedTitle;
};

const QByteArray kEucKrHangul("\xC7\xD1\xB1\xDB");  // "한글" in EUC-KR
// The same two syllables in UTF-8, three bytes each against two in EUC-KR, so a wrong choice of
// charset gives a different title.
const QByteArray kUtf8Hangul("\xED\x95\x9C\xEA\xB8\x80");

class CharsetTest : public ::testing::TestWithParam<CharsetCase> {};

TEST_P(CharsetTest, decodeBody_usesTheDeclaredCharset) {
    const CharsetCase &c = GetParam();
    const QString html = LinkPreviewParser::decodeBody(c.body, q(c.contentType));
    EXPECT_EQ(LinkPreviewParser::parseTitleTag(html), q(c.expectedTitle)) << c.name;
}

// The header and the page can disagree. A Latin-1 header gives way to a meta charset of utf-8, but
// is used when the page declares nothing: byte E9 then reads as é. A header with euc-kr is enough
// alone. With no charset, or an unknown one, the body is read as UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Charsets, CharsetTest,
    ::testing::Values(
        CharsetCase{"headerUtf8", "text/html; charset=UTF-8", "<title>" + kUtf8Hangul + "</title>",
                    "한글"},
        CharsetCase{"headerLatin1MetaUtf8", "text/html; charset=ISO-8859-1",
                    "<meta charset=\"utf-8\"><title>" + kUtf8Hangul + "</title>", "한글"},
        CharsetCase{"metaEucKr", "text/html",
                    "<meta charset=euc-kr><title>" + kEucKrHangul + "</title>", "한글"},
        CharsetCase{
            "metaContentEucKr", "",
            "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=EUC-KR\"><title>" +
                kEucKrHangul + "</title>",
            "한글"},
        CharsetCase{"euckrSpelling", "",
                    "<meta charset='euckr'><title>" + kEucKrHangul + "</title>", "한글"},
        CharsetCase{"headerEucKrOnly", "text/html;charset=euc-kr",
                    "<title>" + kEucKrHangul + "</title>", "한글"},
        CharsetCase{"headerLatin1Only", "text/html; charset=iso-8859-1", "<title>caf\xE9</title>",
                    "café"},
        CharsetCase{"undeclaredIsUtf8", "text/html", "<title>" + kUtf8Hangul + "</title>", "한글"},
        CharsetCase{"unknownCharsetIsUtf8", "text/html; charset=x-nonsense",
                    "<title>" + kUtf8Hangul + "</title>", "한글"}));

// ---- Fetching and the cache --------------------------------------------------------

class LinkPreviewFetchTest : public ::testing::Test {
protected:
    // Order matters: test mode comes before anything asks for a standard path, and the journal is
    // opened before previews.init, which works on a box in the journal's store. The server is on
    // the loopback address, which the address check refuses, so it has to be allowed explicitly.
    void SetUp() override {
        QStandardPaths::setTestModeEnabled(true);
        journal.init(dir.path());
        await(previews.init());
        LinkPreviewServiceTestAccess::allow(previews, server);
    }
    void TearDown() override { journal.close(); }
    Box &cache() { return *journal.store().box(LinkPreviewService::kCacheBox); }
    // Waits for the future and passes on an exception it carries, which the unreadable cache entry
    // test relies on.
    LinkPreviewData fetch(const QString &url) { return await(previews.fetchPreview(url), 20000); }

    // First: the server's listening socket needs the application's event dispatcher.
    QCoreApplication &app = testApplication();
    // Members are destroyed in reverse order: previews goes before the journal it was built on,
    // and the directory is removed after both.
    QTemporaryDir dir;
    HiveService journal;
    LocalHttpServer server;
    LinkPreviewService previews{journal};
};

QByteArray page(const QByteArray &title) {
    return LocalHttpServer::response(
        200, "<html><head><meta property=\"og:title\" content=\"" + title + "\"></head></html>");
}

TEST_F(LinkPreviewFetchTest, refusedAddress_givesMinimalPreviewAtOnce) {
    for (const char *url :
         {"http://10.0.0.7/x", "http://192.168.1.1/", "not a url", "http://[::1]:1/"}) {
        QFuture<LinkPreviewData> future = previews.fetchPreview(q(url));
        // A refusal needs no event loop. The assert also matters for the next line, since result()
        // on an unfinished future would block this thread.
        ASSERT_TRUE(future.isFinished()) << url;
        const LinkPreviewData data = future.result();
        EXPECT_EQ(data.url, q(url));
        EXPECT_FALSE(data.title);
    }
    EXPECT_EQ(previews.fetchPreview(q("not a url")).result().domain, q("not a url"));
    EXPECT_EQ(previews.fetchPreview(q("http://10.0.0.7/x")).result().domain, q("10.0.0.7"));
}

TEST_F(LinkPreviewFetchTest, tooManyRequests_retriesAsBrowser_andCachesTheSecondAnswer) {
    // n counts the requests for this route from 1, so the first answer is 429 and the later ones
    // are the page.
    server.route(q("/p"), [](int n) {
        return n == 1 ? LocalHttpServer::response(429, "slow down") : page("Hello");
    });
    const QString url = server.url(q("/p"));

    const LinkPreviewData data = fetch(url);
    EXPECT_EQ(data.title, q("Hello"));
    EXPECT_EQ(data.domain, q("127.0.0.1"));
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_TRUE(server.requests()[0].userAgent.startsWith("facebookexternalhit/1.1"));
    EXPECT_TRUE(server.requests()[1].userAgent.startsWith("Mozilla/5.0 (Macintosh;"));

    ASSERT_TRUE(cache().get(url));
    EXPECT_EQ(LinkPreviewData::fromMap(*cache().get(url)), data);
    EXPECT_EQ(fetch(url), data);
    EXPECT_EQ(server.requests().size(), 2);
}

TEST_F(LinkPreviewFetchTest, failedFetch_isMinimal_andNotCached) {
    server.route(q("/gone"),
                 [](int) { return LocalHttpServer::response(500, "<title>x</title>"); });
    server.route(q("/twice"), [](int) { return LocalHttpServer::response(403, "no"); });
    for (const char *path : {"/gone", "/twice", "/missing"}) {
        const QString url = server.url(q(path));
        EXPECT_EQ(fetch(url), LinkPreviewData::minimal(url, q("127.0.0.1"))) << path;
        EXPECT_FALSE(cache().get(url)) << path;
    }
    // 403 is retried once, 500 and 404 are not.
    EXPECT_EQ(server.requests().size(), 4);
}

TEST_F(LinkPreviewFetchTest, eucKrPage_readsKoreanTitle) {
    server.route(q("/kr"), [](int) {
        return LocalHttpServer::response(
            200, "<meta charset=\"euc-kr\"><title>" + kEucKrHangul + "</title>", "text/html");
    });
    EXPECT_EQ(fetch(server.url(q("/kr"))).title, q("한글"));
}

TEST_F(LinkPreviewFetchTest, redirects_areCheckedLikeTheFirstAddress) {
    LocalHttpServer allowed;
    LocalHttpServer unlisted;
    LinkPreviewServiceTestAccess::allow(previews, allowed);
    allowed.route(q("/final"), [](int) { return page("Arrived"); });
    unlisted.route(q("/secret"), [](int) { return page("Secret"); });
    server.route(q("/to-private"),
                 [](int) { return LocalHttpServer::redirect(q("http://10.0.0.1/admin")); });
    server.route(q("/to-loopback"),
                 [&](int) { return LocalHttpServer::redirect(unlisted.url(q("/secret"))); });
    server.route(q("/to-allowed"),
                 [&](int) { return LocalHttpServer::redirect(allowed.url(q("/final"))); });

    for (const char *path : {"/to-private", "/to-loopback"}) {
        const QString url = server.url(q(path));
        EXPECT_EQ(fetch(url), LinkPreviewData::minimal(url, q("127.0.0.1"))) << path;
    }
    // An empty list shows that the target is checked before a request is sent; looking at the
    // address after the answer would be too late.
    EXPECT_TRUE(unlisted.requests().isEmpty());
    EXPECT_EQ(fetch(server.url(q("/to-allowed"))).title, q("Arrived"));
}

// Names that resolve to this machine: typed, reached by a redirect, or as a page's image.
TEST_F(LinkPreviewFetchTest, namesOfThisMachine_areRefusedWhereverTheyComeFrom) {
    LocalHttpServer unlisted;
    unlisted.route(q("/secret"), [](int) { return page("Secret"); });
    unlisted.route(q("/secret.png"),
                   [](int) { return LocalHttpServer::response(200, "pic", "image/png"); });
    const QString machine = QHostInfo::localHostName();
    for (const QString &host :
         QStringList{q("localhost"), q("localhost."), machine, machine + u'.', machine.toUpper()}) {
        const QString origin = q("http://") + host + u':' + QString::number(unlisted.port());
        const QString secret = origin + q("/secret");
        // QUrl turns the host into lower case, so the expected domain comes from it and not from
        // host as spelled in the list.
        EXPECT_EQ(fetch(secret), LinkPreviewData::minimal(secret, QUrl(secret).host()))
            << host.toStdString();

        const QString hop = q("/to-") + host;
        server.route(hop, [&](int) { return LocalHttpServer::redirect(secret); });
        const QString hopUrl = server.url(hop);
        EXPECT_EQ(fetch(hopUrl), LinkPreviewData::minimal(hopUrl, q("127.0.0.1")))
            << host.toStdString();

        // The path differs per host because a successful preview is cached by address. With one
        // shared path the second pass would get the first pass's preview and its old image
        // address.
        const QString card = q("/card-") + host;
        const QString image = origin + q("/secret.png");
        server.route(card, [&](int) {
            return LocalHttpServer::response(
                200, "<meta property=\"og:image\" content=\"" + image.toUtf8() + "\">");
        });
        const LinkPreviewData data = fetch(server.url(card));
        // The page's image address is passed on unchanged even when it is refused; the refusal
        // comes only when the image is fetched.
        ASSERT_EQ(data.imageUrl, image);
        EXPECT_TRUE(await(previews.fetchImage(image)).isEmpty()) << host.toStdString();
    }
    EXPECT_TRUE(unlisted.requests().isEmpty());
}

TEST_F(LinkPreviewFetchTest, allowedName_isFetchedAtItsAddress_underItsName) {
    LocalHttpServer named;
    LinkPreviewServiceTestAccess::allowName(previews, q("localhost"), named);
    named.route(q("/hop"), [](int) { return LocalHttpServer::redirect(q("/p")); });
    named.route(q("/p"), [](int) { return page("Named"); });
    const QString origin = q("localhost:") + QString::number(named.port());

    const LinkPreviewData data = fetch(q("http://") + origin + q("/hop"));
    EXPECT_EQ(data.title, q("Named"));
    ASSERT_EQ(named.requests().size(), 2);
    for (const LocalHttpServer::Request &request : named.requests()) {
        // The connection goes to the address behind the name, but the server must still see the
        // name and port that were asked for, on the first request and after the redirect.
        EXPECT_EQ(request.host, origin.toUtf8());
    }
}

TEST_F(LinkPreviewFetchTest, body_isReadUpToTwoMebibytes) {
    // 3 MiB of padding passes the limit in both pages. In /head the title comes first and is found
    // although the body is cut; in /tail it starts after 3 MiB, beyond what is read. A long page
    // is thus cut, not refused, unlike a long image.
    const QByteArray padding(3 * 1024 * 1024, ' ');
    server.route(q("/head"), [&](int) {
        return LocalHttpServer::response(200, "<title>Early</title>" + padding);
    });
    server.route(q("/tail"), [&](int) {
        return LocalHttpServer::response(200, padding + "<title>Late</title>");
    });
    EXPECT_EQ(fetch(server.url(q("/head"))).title, q("Early"));
    const LinkPreviewData late = fetch(server.url(q("/tail")));
    EXPECT_FALSE(late.title);
}

TEST_F(LinkPreviewFetchTest, fetchImage_sharesFetches_keepsImages_andRetriesAsBrowser) {
    const QByteArray picture("\x89PNG pretend picture bytes");
    server.route(q("/pic.png"),
                 [&](int) { return LocalHttpServer::response(200, picture, "image/png"); });
    server.route(q("/guarded.png"), [&](int n) {
        return n == 1 ? LocalHttpServer::response(403, "no")
                      : LocalHttpServer::response(200, picture, "image/png");
    });
    const QString url = server.url(q("/pic.png"));

    QFuture<QByteArray> first = previews.fetchImage(url);
    // Asked before anything has waited for the first, so both have to share one request, as the
    // count of 1 below shows.
    QFuture<QByteArray> second = previews.fetchImage(url);
    EXPECT_EQ(await(first), picture);
    EXPECT_EQ(await(second), picture);
    QFuture<QByteArray> cached = previews.fetchImage(url);
    ASSERT_TRUE(cached.isFinished());
    EXPECT_EQ(cached.result(), picture);
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_TRUE(server.requests()[0].userAgent.startsWith("facebookexternalhit/1.1"));

    EXPECT_EQ(await(previews.fetchImage(server.url(q("/guarded.png")))), picture);
    ASSERT_EQ(server.requests().size(), 3);
    EXPECT_TRUE(server.requests()[2].userAgent.startsWith("Mozilla/5.0 (Macintosh;"));
}

TEST_F(LinkPreviewFetchTest, fetchImage_refusedFailedOrTooLarge_isEmpty) {
    LocalHttpServer unlisted;
    unlisted.route(q("/secret.png"), [](int) { return LocalHttpServer::response(200, "pic"); });
    // One byte over the limit gives nothing, while exactly the limit is returned whole, so the
    // limit itself is allowed.
    const QByteArray tooLarge(LinkPreviewService::kMaxImageBytes + 1, 'x');
    const QByteArray largest(LinkPreviewService::kMaxImageBytes, 'x');
    server.route(q("/large.png"), [&](int) { return LocalHttpServer::response(200, tooLarge); });
    server.route(q("/largest.png"), [&](int) { return LocalHttpServer::response(200, largest); });
    server.route(q("/broken.png"), [](int) { return LocalHttpServer::response(500, "oops"); });
    server.route(q("/to-unlisted.png"),
                 [&](int) { return LocalHttpServer::redirect(unlisted.url(q("/secret.png"))); });

    // In order: a private address, one that isn't absolute, an unlisted port, a body over the
    // limit, a 500, a 404 and a redirect to the unlisted server. The caller gets the same empty
    // bytes for each.
    for (const QString &url :
         {q("http://10.0.0.1/pic.png"), q("relative.png"), unlisted.url(q("/secret.png")),
          server.url(q("/large.png")), server.url(q("/broken.png")), server.url(q("/missing.png")),
          server.url(q("/to-unlisted.png"))}) {
        EXPECT_TRUE(await(previews.fetchImage(url)).isEmpty()) << url.toStdString();
    }
    EXPECT_TRUE(unlisted.requests().isEmpty());
    EXPECT_EQ(await(previews.fetchImage(server.url(q("/largest.png")))).size(),
              LinkPreviewService::kMaxImageBytes);
    // A failure is not kept: the next request asks again.
    await(previews.fetchImage(server.url(q("/broken.png"))));
    qsizetype brokenAsked = 0;
    for (const LocalHttpServer::Request &request : server.requests()) {
        brokenAsked += request.path == q("/broken.png") ? 1 : 0;
    }
    // One request came from the loop and one from the repeat. A kept failure would leave 1, and a
    // retry on 500 would give more than 2.
    EXPECT_EQ(brokenAsked, 2);
}

TEST_F(LinkPreviewFetchTest, unreadableCacheEntry_failsTheRequest) {
    const QString url = server.url(q("/x"));
    // The map has just the url, too little to read a preview from. The error reaches the caller
    // and no request is sent, so such an entry is not replaced by a fresh fetch.
    await(cache().put(url, BoxValue(BoxMap{{BoxValue("url"), BoxValue(url)}})));
    EXPECT_THROW(fetch(url), std::exception);
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST(LinkPreviewCacheTest, init_emptiesOtherVersions_andKeepsItsOwn) {
    testApplication();
    QTemporaryDir dir;
    const QString key = q("https://example.com/");
    const BoxValue entry = LinkPreviewData::minimal(key, q("example.com")).toMap();
    HiveService journal;
    for (const int version : {2, 3}) {
        LinkPreviewService previews(journal);
        journal.init(dir.path());
        Box *box = journal.store().openBox(LinkPreviewService::kCacheBox);
        // Written straight into the box, so init finds a cache with a chosen version. Closing and
        // reopening the journal afterwards makes it work on what was stored, not on a box left
        // open.
        await(box->putAll({{LinkPreviewService::kCacheVersionKey, version}, {key, entry}}));
        journal.close();

        journal.init(dir.path());
        await(previews.init());
        Box *reopened = journal.store().box(LinkPreviewService::kCacheBox);
        EXPECT_EQ(reopened->get(LinkPreviewService::kCacheVersionKey)->toInt(), 3) << version;
        // For version 2 the box is emptied and keeps just the new version number, length 1. For
        // version 3 the entry stays beside it, length 2.
        EXPECT_EQ(reopened->containsKey(key), version == 3) << version;
        EXPECT_EQ(reopened->length(), version == 3 ? 2 : 1) << version;
        journal.close();
    }
}

}  // namespace
