/*
 * Tests the Google, Bing, Baidu and Youdao translators against loopback fakes from FakeServices,
 * through the shared TranslatorInterface. run() blocks on each coroutine with QCoro::waitFor, and
 * errorOf turns success into "<no error>" so outcomes compare as strings. The cases cover the
 * language-pair tables, the error text produced for each bad answer shape, reuse and expiry of
 * Bing's host and tokens, Baidu's signature and cookie handling, and Youdao's key fetch and
 * decryption. Timeouts and refused connections are also checked to keep the subtitle text out of
 * error messages. All translators share one QNetworkAccessManager whose cookie jar is replaced
 * before every case.
 */
#include "fake_translation_services.h"
#include "translation/baidu_translator.h"
#include "translation/bing_translator.h"
#include "translation/google_translator.h"
#include "translation/youdao_translator.h"

#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QTcpServer>
#include <QTest>
#include <memory>

using namespace std::chrono_literals;
using FakeServices::Response;
// Registers the fake's Response type so it can be used as a QTest data column and fetched with
// QFETCH.
Q_DECLARE_METATYPE(LoopbackHttpServer::Response)

namespace {

// Blocks until the translator's coroutine finishes; ten seconds is the default timeout unless a
// case passes a shorter one.
TranslationResult run(TranslatorInterface& translator, const QString& from, const QString& to,
                      const QString& text, std::chrono::milliseconds timeout = 10s) {
    return QCoro::waitFor(translator.translate(from, to, text, timeout));
}

// A result with no error reads as "<no error>", so a successful call shows up clearly in a failed
// QCOMPARE.
QString errorOf(const TranslationResult& result) {
    return result.error().value_or(QStringLiteral("<no error>"));
}

} // namespace

class TstTranslators : public QObject {
    Q_OBJECT

    QNetworkAccessManager m_client;

private slots:
    // Each case starts without the cookies an earlier fake set on 127.0.0.1.
    void init() { m_client.setCookieJar(new QNetworkCookieJar(&m_client)); }

    void languagePairs_data();
    void languagePairs();
    void emptyTextSendsNothing();
    void resultJsonKeepsItsOrder();

    void googleTranslatesAndReportsDetectedLanguage();
    void googleFailures_data();
    void googleFailures();
    void timeOutBecomesAnErrorResultWithoutTheText();

    void bingReusesHostAndTokensUntilTheyExpire();
    void bingFailures_data();
    void bingFailures();
    void bingWithoutTokenParametersFailsUntilAPageHasThem();
    void bingRetriesHostDiscoveryAfterAnOddStatus();

    void baiduSignatureMatchesThePageScript_data();
    void baiduSignatureMatchesThePageScript();
    void baiduDetectsSignsAndSendsCookies();
    void baiduCookieRule();
    void baiduFailures_data();
    void baiduFailures();

    void youdaoDecryptsTheAnswer();
    void youdaoFailures_data();
    void youdaoFailures();
};

// The provider column holds the enum as an int; languagePairs converts it back to pick the
// translator.
void TstTranslators::languagePairs_data() {
    QTest::addColumn<int>("provider");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<bool>("supported");
    const int google = int(TranslationProvider::google), bing = int(TranslationProvider::bing),
              baidu = int(TranslationProvider::baidu), youdao = int(TranslationProvider::youdao);
    // Every provider accepts auto as source with zh-CN as target.
    for (int p : {google, bing, baidu, youdao})
        QTest::addRow("%s auto->zh-CN", qPrintable(toName(TranslationProvider(p)))) << p << "auto"
                                                                                    << "zh-CN" << true;
    QTest::newRow("google zh-Hant->ja") << google << "zh-Hant"
                                        << "ja" << true;
    // An unknown target code such as "xx" is refused.
    QTest::newRow("google auto->auto-detect") << google << "auto"
                                              << "xx" << false;
    QTest::newRow("bing zh-TW->fr-CA") << bing << "zh-TW"
                                       << "fr-CA" << true;
    QTest::newRow("bing en->zh-Hant") << bing << "en"
                                      << "zh-Hant" << true;
    // auto works only as a source, so Bing refuses it as a target.
    QTest::newRow("bing en->auto") << bing << "en"
                                   << "auto" << false;
    QTest::newRow("baidu ja->ko") << baidu << "ja"
                                  << "ko" << true;
    // Baidu and Youdao have gaps in their tables that Google and Bing do not, as the refused tr,
    // hi, ar and pl targets show.
    QTest::newRow("baidu en->tr") << baidu << "en"
                                  << "tr" << false;
    QTest::newRow("baidu en->hi") << baidu << "en"
                                  << "hi" << false;
    QTest::newRow("baidu en->ar (its code is ara)") << baidu << "en"
                                                    << "ar" << false;
    QTest::newRow("youdao en->pl") << youdao << "en"
                                   << "pl" << false;
    QTest::newRow("youdao en->tr") << youdao << "en"
                                   << "tr" << false;
    QTest::newRow("youdao zh-Hant->ar") << youdao << "zh-Hant"
                                        << "ar" << true;
}

// The pair check is answered from each translator's own table, so no request is made to the unused
// address below.
void TstTranslators::languagePairs() {
    QFETCH(int, provider);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(bool, supported);
    // No fake listens here; languagePairs only calls supportsLanguagePair.
    const QUrl nowhere("http://127.0.0.1:9");
    std::unique_ptr<TranslatorInterface> translator;
    switch (TranslationProvider(provider)) {
    case TranslationProvider::google:
        translator = std::make_unique<GoogleTranslator>(&m_client, nowhere);
        break;
    case TranslationProvider::bing:
        translator = std::make_unique<BingTranslator>(&m_client, nowhere, "127.0.0.1:9");
        break;
    case TranslationProvider::baidu:
        translator = std::make_unique<BaiduTranslator>(&m_client, nowhere);
        break;
    // Any value other than the first three, Youdao in these rows, builds a Youdao translator.
    default:
        translator = std::make_unique<YoudaoTranslator>(&m_client, nowhere, nowhere);
    }
    QCOMPARE(translator->supportsLanguagePair(from, to), supported);
}

// Checks that every translator rejects blank text itself, before it opens any connection.
void TstTranslators::emptyTextSendsNothing() {
    FakeServices::Google google;
    FakeServices::Bing bing;
    FakeServices::Baidu baidu;
    FakeServices::Youdao youdao;
    GoogleTranslator g(&m_client, google.server.url());
    BingTranslator b(&m_client, bing.server.url(), "unused", "http");
    BaiduTranslator d(&m_client, baidu.server.url());
    YoudaoTranslator y(&m_client, youdao.server.url(), youdao.server.url());
    // Spaces, a newline and a tab count as empty; each result carries its own translator's
    // provider but no text and no target language.
    for (TranslatorInterface* translator : std::initializer_list<TranslatorInterface*>{&g, &b, &d, &y}) {
        const TranslationResult result = run(*translator, "auto", "en", " \n\t ");
        QCOMPARE(errorOf(result), QStringLiteral("Text cannot be empty"));
        QCOMPARE(result.provider(), translator->provider());
        QVERIFY(result.translatedText().isEmpty() && result.targetLanguage().isEmpty());
    }
    // None of the four fakes received a request, not even a key or page fetch.
    QVERIFY(google.server.requests().isEmpty() && bing.server.requests().isEmpty() &&
            baidu.server.requests().isEmpty() && youdao.server.requests().isEmpty());
}

// toJson writes its keys in a fixed order: translatedText, sourceLanguage, targetLanguage,
// provider, timestamp, error.
void TstTranslators::resultJsonKeepsItsOrder() {
    const QDateTime at(QDate(2024, 5, 6), QTime(7, 8, 9, 10));
    const QByteArray expected =
        "{\"translatedText\":\"Hallo \\\"du\\\"\",\"sourceLanguage\":\"en\",\"targetLanguage\":"
        "\"de\",\"provider\":\"bing\",\"timestamp\":\"2024-05-06T07:08:09.010\",\"error\":null}";
    QCOMPARE(TranslationResult("Hallo \"du\"", "en", "de", TranslationProvider::bing, at).toJson(), expected);
    // An error-only result has empty strings for text and languages and the error as a string.
    const QByteArray failed = TranslationResult::fromError("boom", TranslationProvider::none).toJson();
    const QByteArray start =
        "{\"translatedText\":\"\",\"sourceLanguage\":\"\",\"targetLanguage\":\"\",\"provider\":\"none\",";
    const QByteArray end = ",\"error\":\"boom\"}";
    // Only the start and end are compared, leaving out the timestamp in between.
    QVERIFY2(failed.startsWith(start) && failed.endsWith(end), failed);
}

void TstTranslators::googleTranslatesAndReportsDetectedLanguage() {
    FakeServices::Google google;
    GoogleTranslator translator(&m_client, google.server.url());
    // &, +, ?, = and accented letters test the query encoding: the fake's translation must come
    // back exactly for this text.
    const QString text = QStringLiteral("Bonjour & à+bientôt? =");
    TranslationResult result = run(translator, "auto", "zh", text);
    QCOMPARE(errorOf(result), QStringLiteral("<no error>"));
    // The "zh" target is sent to the service as "zh-CN", while the result keeps "zh" as the caller
    // gave it.
    QCOMPARE(result.translatedText(), FakeServices::translated("zh-CN", text));
    // With auto as source, the language detected in the answer is reported.
    QCOMPARE(result.sourceLanguage(), QStringLiteral("fr"));
    QCOMPARE(result.targetLanguage(), QStringLiteral("zh")); // as the caller gave it

    result = run(translator, "de", "en", "Hallo");
    QCOMPARE(result.sourceLanguage(), QStringLiteral("de"));
    // An explicit source language goes out in the sl query parameter and is reported as given.
    QCOMPARE(FakeServices::value(FakeServices::query(google.server.requests().last()), "sl"),
             QStringLiteral("de"));

    google.next = Response{200, {}, "[]"}; // an unexpected shape is an empty success
    result = run(translator, "auto", "en", "x");
    QVERIFY(!result.isError());
    QCOMPARE(result.translatedText(), QString());
}

// The error column is a prefix; parse errors append a detail that is not compared.
void TstTranslators::googleFailures_data() {
    QTest::addColumn<Response>("answer");
    QTest::addColumn<QString>("error");
    QTest::newRow("status 503") << Response{503, {}, "busy"} << "Translation failed: HTTP 503";
    // Non-JSON, empty, object-shaped and wrongly nested bodies are each reported as "Translation
    // error: " plus a detail, while a bare [] is an empty success.
    QTest::newRow("not JSON") << Response{200, {}, "<html>"} << "Translation error: ";
    QTest::newRow("empty body") << Response{200, {}, ""} << "Translation error: ";
    QTest::newRow("object, not array") << Response{200, {}, "{}"} << "Translation error: ";
    QTest::newRow("part not text") << Response{200, {}, "[[[{}]]]"} << "Translation error: ";
}

void TstTranslators::googleFailures() {
    QFETCH(Response, answer);
    QFETCH(QString, error);
    FakeServices::Google google;
    google.next = answer;
    GoogleTranslator translator(&m_client, google.server.url());
    const TranslationResult result = run(translator, "auto", "en", "hello");
    QVERIFY2(errorOf(result).startsWith(error), qPrintable(errorOf(result)));
    // A failure never carries translated text.
    QVERIFY(result.translatedText().isEmpty());
}

// A service that accepts the connection and never answers.
void TstTranslators::timeOutBecomesAnErrorResultWithoutTheText() {
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    const QUrl url(QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort()));
    GoogleTranslator google(&m_client, url);
    YoudaoTranslator youdao(&m_client, url, url);
    const QString secret = QStringLiteral("my private words");

    // With a 300 ms timeout and a server that never answers, the error reports the timeout in
    // milliseconds.
    TranslationResult result = run(google, "auto", "en", secret, 300ms);
    QCOMPARE(errorOf(result), QStringLiteral("Translation error: Request timed out after 300 ms"));
    // A key fetch that times out means no keys.
    result = run(youdao, "auto", "en", secret, 300ms);
    QCOMPARE(errorOf(result), QStringLiteral("Failed to get Youdao API keys"));

    // A refused connection: the error text names the address but not the query with the text.
    silent.close();
    // Uses the default timeout, since a refused connection fails at once.
    result = run(google, "auto", "en", secret);
    QVERIFY2(errorOf(result).startsWith("Translation error: "), qPrintable(errorOf(result)));
    // The text was part of the request, yet the error must not contain it.
    QVERIFY2(!errorOf(result).contains("private"), qPrintable(errorOf(result)));
}

// Checks that Bing discovers its host once, reuses page tokens, and fetches a new page only when
// the tokens have expired.
void TstTranslators::bingReusesHostAndTokensUntilTheyExpire() {
    FakeServices::Bing bing;
    // The URL is the home page used for host discovery; "unused.invalid" is the global host, not
    // reached while discovery works.
    BingTranslator translator(&m_client, bing.server.url("/"), "unused.invalid", "http");
    TranslationResult result = run(translator, "auto", "zh-CN", "Guten Tag");
    QCOMPARE(errorOf(result), QStringLiteral("<no error>"));
    // zh-CN is sent as zh-Hans, and zh-TW below as zh-Hant.
    QCOMPARE(result.translatedText(), FakeServices::translated("zh-Hans", "Guten Tag"));
    QCOMPARE(result.sourceLanguage(), QStringLiteral("de")); // detected
    result = run(translator, "en", "zh-TW", "Good day");
    QCOMPARE(result.translatedText(), FakeServices::translated("zh-Hant", "Good day"));
    QCOMPARE(result.sourceLanguage(), QStringLiteral("en"));
    // Two translations cost one home page, one translator page and two POSTs.
    QCOMPARE(bing.count("GET", "/"), 1);
    QCOMPARE(bing.count("GET", "/translator"), 1);
    QCOMPARE(bing.count("POST", "/ttranslatev3"), 2);

    // Tokens that expire: the next call scrapes a new page and uses its tokens.
    FakeServices::Bing shortLived;
    // Tokens from this fake live for 40 ms, so the 80 ms wait below expires them.
    shortLived.lifetimeMs = "40";
    BingTranslator expiring(&m_client, shortLived.server.url("/"), "unused.invalid", "http");
    QVERIFY(!run(expiring, "en", "de", "one").isError());
    QTest::qWait(80);
    QVERIFY(!run(expiring, "en", "de", "two").isError());
    // The expired tokens force a second page scrape, while the discovered host is kept and the
    // home page is not asked again.
    QCOMPARE(shortLived.count("GET", "/translator"), 2);
    QCOMPARE(shortLived.count("GET", "/"), 1);
}

// tokensCleared says whether the failure drops the tokens, so that the next call scrapes the
// translator page again.
void TstTranslators::bingFailures_data() {
    QTest::addColumn<Response>("answer");
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("tokensCleared");
    QTest::newRow("429") << Response{429, {}, ""} << "Too many requests. Please wait and try again." << false;
    QTest::newRow("500") << Response{500, {}, ""} << "Translation failed: HTTP 500" << false;
    // Only an empty body and status code 205 clear the tokens; rate limits, HTTP errors and bad
    // shapes keep them.
    QTest::newRow("empty body") << Response{200, {}, ""} << "Empty response from Bing. Retrying..." << true;
    QTest::newRow("205") << Response{200, {}, R"({"statusCode":205})"}
                         << "Bing token expired. Please try again." << true;
    // A statusCode other than 205 with an empty errorMessage is reported by its code.
    QTest::newRow("400 code") << Response{200, {}, R"({"statusCode":400,"errorMessage":""})"}
                              << "Bing API error: statusCode 400" << false;
    QTest::newRow("no translations") << Response{200, {}, R"([{"translations":[]}])"}
                                     << "Invalid response format from Bing" << false;
    QTest::newRow("object without code")
        << Response{200, {}, R"({"a":1})"} << "Invalid response format from Bing" << false;
    QTest::newRow("not JSON") << Response{200, {}, "<html>"} << "Translation error: " << false;
}

void TstTranslators::bingFailures() {
    QFETCH(Response, answer);
    QFETCH(QString, error);
    QFETCH(bool, tokensCleared);
    FakeServices::Bing bing;
    BingTranslator translator(&m_client, bing.server.url("/"), "unused.invalid", "http");
    bing.next = answer;
    const TranslationResult result = run(translator, "auto", "en", "hallo");
    QVERIFY2(errorOf(result).startsWith(error), qPrintable(errorOf(result)));
    // The next call works, with fresh tokens only where the answer cleared them.
    QVERIFY(!run(translator, "auto", "en", "hallo").isError());
    QCOMPARE(bing.count("GET", "/translator"), tokensCleared ? 2 : 1);
}

// A translator page without token parameters fails every call, and tokens are never cached from
// such a page.
void TstTranslators::bingWithoutTokenParametersFailsUntilAPageHasThem() {
    FakeServices::Bing bing;
    bing.pageHasParams = false;
    BingTranslator translator(&m_client, bing.server.url("/"), "unused.invalid", "http");
    // Two failed attempts, and no translation POST is ever made without tokens.
    for (int i = 0; i < 2; ++i)
        QCOMPARE(errorOf(run(translator, "en", "de", "x")),
                 QStringLiteral("Failed to obtain Bing API tokens"));
    QCOMPARE(bing.count("POST", "/ttranslatev3"), 0);
    bing.pageHasParams = true;
    QVERIFY(!run(translator, "en", "de", "x").isError());
    // Three scrapes: the two failed ones and the one that finally found the parameters.
    QCOMPARE(bing.count("GET", "/translator"), 3);
}

// An odd status leaves the host unknown: this call uses the global host,
// and the next one asks the home page again.
void TstTranslators::bingRetriesHostDiscoveryAfterAnOddStatus() {
    FakeServices::Bing bing;
    // The home page answers 404, so host discovery fails while the server stays reachable.
    bing.homeStatus = 404;
    // The global host points back at the same fake, so translations still succeed through it.
    const QString global = QStringLiteral("127.0.0.1:%1").arg(bing.server.port());
    BingTranslator translator(&m_client, bing.server.url("/"), global, "http");
    QVERIFY(!run(translator, "en", "de", "x").isError());
    QVERIFY(!run(translator, "en", "de", "y").isError());
    // Each of the two calls under 404 asks the home page again.
    QCOMPARE(bing.count("GET", "/"), 2);
    bing.homeStatus = 200;
    QVERIFY(!run(translator, "en", "de", "z").isError());
    QVERIFY(!run(translator, "en", "de", "w").isError());
    // After a 200, one more home fetch finds the host and the next call reuses it: 3 home requests
    // in total.
    QCOMPARE(bing.count("GET", "/"), 3);

    // An unreachable home page falls back to the global host for good.
    FakeServices::Bing other;
    // Listening and then closing gives a local port on which connections are refused.
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const QUrl gone(QStringLiteral("http://127.0.0.1:%1/").arg(closed.serverPort()));
    closed.close();
    // The global host is the second fake, which serves all the translations here.
    BingTranslator fallback(&m_client, gone, QStringLiteral("127.0.0.1:%1").arg(other.server.port()), "http");
    QVERIFY(!run(fallback, "en", "de", "x").isError());
    QVERIFY(!run(fallback, "en", "de", "y").isError());
    // Both calls went to the global host and shared one token page, so the unreachable home page
    // was not retried.
    QCOMPARE(other.count("GET", "/translator"), 1);
}

// Each row pairs a text with a gtk; the translator's signature must match FakeServices::baiduSign
// for the same inputs.
void TstTranslators::baiduSignatureMatchesThePageScript_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("gtk");
    QTest::newRow("hello") << "hello"
                           << "320305.131321201";
    QTest::newRow("chinese") << QStringLiteral("你好，世界") << "320305.131321201";
    QTest::newRow("long") << QString(200, QLatin1Char('z')) << "431039.159886140";
    // An emoji is a surrogate pair in QString, which the signature must handle the same way the
    // reference does.
    QTest::newRow("emoji surrogates") << QStringLiteral("ok 😀") << "5.7";
}

void TstTranslators::baiduSignatureMatchesThePageScript() {
    QFETCH(QString, text);
    QFETCH(QString, gtk);
    QCOMPARE(BaiduTranslator::_generateSign(text, gtk), FakeServices::baiduSign(text, gtk));
}

void TstTranslators::baiduDetectsSignsAndSendsCookies() {
    QCOMPARE(BaiduTranslator::_generateSign("hello", "320305.131321201"), QStringLiteral("54706.276099"));
    // A gtk without "." yields the signature "0.0".
    QCOMPARE(BaiduTranslator::_generateSign("hello", "320305"), QStringLiteral("0.0"));

    FakeServices::Baidu baidu;
    BaiduTranslator translator(&m_client, baidu.server.url());
    // A two-line text is translated line by line and joined with "\n"; the ja target is sent as
    // "jp".
    TranslationResult result = run(translator, "auto", "ja", "line one\nline two");
    QCOMPARE(errorOf(result), QStringLiteral("<no error>"));
    QCOMPARE(result.translatedText(),
             FakeServices::translated("jp", "line one") + '\n' + FakeServices::translated("jp", "line two"));
    // With auto as source, the detected language is reported.
    QCOMPARE(result.sourceLanguage(), QStringLiteral("en"));
    // The page is fetched again for every call; an explicit language skips detection.
    result = run(translator, "zh-TW", "en", "你好");
    // zh-TW as source is reported in Baidu's own code "cht".
    QCOMPARE(result.sourceLanguage(), QStringLiteral("cht"));
    int pages = 0, detections = 0;
    for (const auto& request : baidu.server.requests()) {
        pages += FakeServices::path(request) == "/";
        detections += FakeServices::path(request) == "/langdetect";
    }
    // The page is fetched once per call, but detection is asked only for the call with auto as
    // source.
    QCOMPARE(pages, 2);
    QCOMPARE(detections, 1);

    // A gtk without "." signs with "0.0", which the fake accepts only then.
    baidu.gtk = "320305";
    QVERIFY(!run(translator, "en", "de", "x").isError());
}

void TstTranslators::baiduCookieRule() {
    BaiduTranslator translator(&m_client, QUrl("http://127.0.0.1:9"));
    // Entries are split on commas and newlines while an expires date keeps its comma; an entry
    // without "=" such as "junk" is ignored.
    translator._parseCookies("A=1; path=/, B=2; expires=Thu, 31-Dec-37 23:55:55 GMT; path=/, junk");
    translator._parseCookies("C=x=y; path=/\nA=3; path=/");
    // A later value replaces an earlier one (A=3 over A=1), and the entry C=x=y, whose value holds
    // another "=", is left out.
    QCOMPARE(translator._buildCookieString(), QStringLiteral("A=3; B=2"));
}

// pageHasTokens false makes the page fetch fail before any translation request; the blocked suffix
// is added to API errors.
void TstTranslators::baiduFailures_data() {
    QTest::addColumn<Response>("answer");
    QTest::addColumn<bool>("pageHasTokens");
    QTest::addColumn<QString>("error");
    const QString blocked = ". Note: Baidu may block automated requests. Try Google or Bing instead.";
    QTest::newRow("no tokens") << Response{} << false
                               << "Failed to get Baidu tokens. Service may be unavailable.";
    QTest::newRow("502") << Response{502, {}, ""} << true << "Translation failed: HTTP 502";
    QTest::newRow("error object") << Response{200, {}, R"({"error":997,"errmsg":"未知错误"})"} << true
                                  << "Baidu API error 997: 未知错误" + blocked;
    // An error field of null falls back to errno, and a missing message reads "Unknown error".
    QTest::newRow("errno without message") << Response{200, {}, R"({"error":null,"errno":1022})"} << true
                                           << "Baidu API error 1022: Unknown error" + blocked;
    QTest::newRow("other shape")
        << Response{200, {}, R"({"trans_result":{"data":[]}})"} << true
        << "Invalid response format. Baidu API may have changed. Try Google or Bing instead.";
    QTest::newRow("not JSON") << Response{200, {}, "<html>"} << true << "Translation error: ";
}

void TstTranslators::baiduFailures() {
    QFETCH(Response, answer);
    QFETCH(bool, pageHasTokens);
    QFETCH(QString, error);
    FakeServices::Baidu baidu;
    baidu.pageHasTokens = pageHasTokens;
    baidu.next = answer;
    BaiduTranslator translator(&m_client, baidu.server.url());
    const QString message = errorOf(run(translator, "en", "zh-CN", "hello"));
    QVERIFY2(message.startsWith(error), qPrintable(message));
    // Parse errors end with the same advice to try Google or Bing.
    if (error.startsWith("Translation error"))
        QVERIFY(message.endsWith(". Try Google or Bing instead."));
}

// Checks that Youdao fetches keys, sends the configured Referer and decrypts a multi-line answer.
void TstTranslators::youdaoDecryptsTheAnswer() {
    FakeServices::Youdao youdao;
    // The second URL sets the Referer; the request carries it without the trailing slash.
    YoudaoTranslator translator(&m_client, youdao.server.url(), QUrl("https://web.example/"));
    const TranslationResult result = run(translator, "auto", "zh-Hant", "first\nsecond");
    QCOMPARE(errorOf(result), QStringLiteral("<no error>"));
    // Each line is translated separately and joined with "\n"; zh-Hant is sent as zh-CHT.
    QCOMPARE(result.translatedText(), FakeServices::translated("zh-CHT", "first") + '\n' +
                                          FakeServices::translated("zh-CHT", "second"));
    // Youdao reports no detected language, so the source stays "auto".
    QCOMPARE(result.sourceLanguage(), QStringLiteral("auto"));
    QCOMPARE(youdao.server.requests().value(0).value("Referer"), QByteArray("https://web.example"));
    // Fresh keys for every translation.
    QVERIFY(!run(translator, "en", "ja", "x").isError());
    // Four requests: one key fetch and one translation for each of the two calls.
    QCOMPARE(youdao.server.requests().size(), 4);
}

// plain is the JSON the fake encrypts as its answer; a nonzero keyCode makes the key fetch fail.
void TstTranslators::youdaoFailures_data() {
    QTest::addColumn<Response>("answer");
    QTest::addColumn<QByteArray>("plain");
    QTest::addColumn<int>("keyCode");
    QTest::addColumn<QString>("error");
    QTest::newRow("keys refused") << Response{} << QByteArray() << 50 << "Failed to get Youdao API keys";
    QTest::newRow("500") << Response{500, {}, ""} << QByteArray() << 0 << "Translation failed: HTTP 500";
    QTest::newRow("bad Base64") << Response{200, {}, "not*base64!"} << QByteArray() << 0
                                << "Failed to decrypt Youdao response";
    QTest::newRow("empty body") << Response{200, {}, ""} << QByteArray() << 0
                                << "Failed to decrypt Youdao response";
    // Valid Base64 encrypted under other keys fails the same way as a body that is not Base64 at
    // all.
    QTest::newRow("wrong key") << Response{200, {}, FakeServices::aesEncrypt("{}", "other", "other")}
                               << QByteArray() << 0 << "Failed to decrypt Youdao response";
    QTest::newRow("code 40") << Response{} << QByteArray(R"({"code":40})") << 0
                             << "Youdao translation failed with code: 40";
    // A decrypted answer without a code reports the code as "null".
    QTest::newRow("no code") << Response{} << QByteArray(R"({"translateResult":[[{"tgt":"x"}]]})") << 0
                             << "Youdao translation failed with code: null";
}

void TstTranslators::youdaoFailures() {
    QFETCH(Response, answer);
    QFETCH(QByteArray, plain);
    QFETCH(int, keyCode);
    QFETCH(QString, error);
    FakeServices::Youdao youdao;
    youdao.keyCode = keyCode;
    // A row sets next only when its status is not 200 or it has a body; the empty-body row has
    // neither, so it is picked out by its data tag.
    if (answer.status != 200 || !answer.body.isEmpty() || QByteArray(QTest::currentDataTag()) == "empty body")
        youdao.next = answer;
    if (!plain.isEmpty())
        youdao.nextPlain = plain;
    YoudaoTranslator translator(&m_client, youdao.server.url(), youdao.server.url());
    // The whole message is compared, not a prefix.
    QCOMPARE(errorOf(run(translator, "en", "zh-CN", "hello")), error);
}

QTEST_GUILESS_MAIN(TstTranslators)
#include "tst_translators.moc"
