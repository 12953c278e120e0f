/*
 * Exercises subtitle translation at three levels: TranslationService and
 * SubtitleTranslationService are driven directly and awaited with QCoro::waitFor, while
 * SubtitleTranslationProvider is driven through Rig. Rig points the Google host at a loopback
 * FakeServices::Google and counts the requests that server received. Most checks pair what the
 * provider exposes (translatedText, error, isTranslating, currentText) with that request count.
 * Caching, dropping of superseded lines and cancellation are therefore seen as requests that did
 * or did not reach the server. Replies arrive on the event loop, so any wait for a delayed answer
 * uses the QTRY_* macros or QTest::qWait.
 */
#include "fake_translation_services.h"
#include "shell/logger_service.h"
#include "shell/settings_service.h"
#include "support/test_environment.h"
#include "translation/subtitle_translation_provider.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QTest>
#include <memory>

using namespace std::chrono_literals;

namespace {

// A provider whose Google translator talks to the loopback fake.
struct Rig {
    // Declared first, so it is built before the constructor body initialises the settings and
    // logger services; aFailingTranslatorShowsOneMessage reads its log text.
    TestEnvironment environment;
    // Its URL is only known once the server exists, which is why the provider is built in the
    // constructor body rather than in a member initialiser.
    FakeServices::Google google;
    // Members are destroyed in reverse declaration order, so the provider goes before the server
    // and environment it uses.
    std::unique_ptr<SubtitleTranslationProvider> provider;

    // Settings and logger are initialised before the provider is constructed, and initialize()
    // runs after construction; storedChoices relies on initialize() reading the stored settings
    // again on each call.
    Rig() {
        SettingsService::initialize();
        LoggerService::initialize();
        TranslatorHosts hosts;
        // Only the Google host is overridden; every other translator keeps the default hosts of
        // TranslatorHosts.
        hosts.googleApi = google.server.url();
        provider = std::make_unique<SubtitleTranslationProvider>(hosts, nullptr);
        provider->initialize();
    }
    // Number of requests the loopback server has received so far, across every line posted to this
    // rig.
    int sent() const { return int(google.server.requests().size()); }
    // Maps a missing translation to "<null>" so QCOMPARE against a string prints a readable value
    // instead of failing on an empty optional.
    QString shown() const { return provider->translatedText().value_or(QStringLiteral("<null>")); }
};

} // namespace

class TstSubtitleTranslation : public QObject {
    Q_OBJECT

private slots:
    void serviceRefusesWhatItCannotServe_data();
    void serviceRefusesWhatItCannotServe();
    void cacheServesALineForOneHour();
    void aLateAnswerNeverReplacesANewerLine();
    void aBurstSendsOnlyLinesThatCanStillBeShown();
    void switchingOffDropsTheRunningRequest();
    void storedChoices();
    void aFailingTranslatorShowsOneMessage();
    void resetForANewPlayer();
    void hostsFromSettings();
};

// Each row gives a provider name, a target language and the exact expected error; an empty error
// means success, which must cost exactly one request.
void TstSubtitleTranslation::serviceRefusesWhatItCannotServe_data() {
    QTest::addColumn<QString>("provider");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("error");
    // The "none" provider is refused as disabled rather than as unavailable.
    QTest::newRow("none") << "none"
                          << "en"
                          << "Translation is disabled";
    // deepl and libretranslate have names but no translator behind them, so both are refused by
    // name.
    QTest::newRow("deepl") << "deepl"
                           << "en"
                           << "Provider not available: deepl";
    QTest::newRow("libretranslate") << "libretranslate"
                                    << "en"
                                    << "Provider not available: libretranslate";
    // Youdao exists but cannot translate auto -> hi, so the pair check refuses it before any key
    // fetch.
    QTest::newRow("youdao to hi") << "youdao"
                                  << "hi"
                                  << "Language pair not supported: auto -> hi";
    QTest::newRow("google") << "google"
                            << "de"
                            << "";
}

// Both the Google and Youdao hosts point at the same server, so a request from either translator
// would raise the count checked at the end.
void TstSubtitleTranslation::serviceRefusesWhatItCannotServe() {
    QFETCH(QString, provider);
    QFETCH(QString, to);
    QFETCH(QString, error);
    FakeServices::Google google;
    TranslatorHosts hosts;
    hosts.googleApi = google.server.url();
    hosts.youdaoDictionary = google.server.url(); // must not be asked
    TranslationService service(hosts);
    service.initialize();
    const TranslationResult result =
        QCoro::waitFor(service.translate(translationProviderFromName(provider), "auto", to, "hello"));
    QCOMPARE(result.error().value_or(QString()), error);
    // Every refused row must leave the server untouched, proving the refusal happens before the
    // network; only the Google row sends one request.
    QCOMPARE(google.server.requests().size(), error.isEmpty() ? 1 : 0);
}

// Checks that a translated line is reused for less than one hour, is keyed by target language as
// well as text, and that blank text is never sent.
void TstSubtitleTranslation::cacheServesALineForOneHour() {
    FakeServices::Google google;
    TranslatorHosts hosts;
    hosts.googleApi = google.server.url();
    SubtitleTranslationService service(hosts);
    service.initialize();
    // The clock is a local value captured by reference, so assigning to now moves the service's
    // time without any waiting; it starts at 10:00.
    QDateTime now(QDate(2024, 1, 1), QTime(10, 0));
    service.setClockForTesting([&now] { return now; });
    // cancelOngoingRequests runs before requestCounter() is read, so each call is tagged with the
    // counter value current after the cancel.
    const auto translate = [&](const QString& text, const QString& to = QStringLiteral("de")) {
        service.cancelOngoingRequests();
        return QCoro::waitFor(service.translateSubtitle(TranslationProvider::google, service.requestCounter(),
                                                        "auto", to, text));
    };
    QCOMPARE(translate("Hello").text.value_or(""), FakeServices::translated("de", "Hello"));
    // 59 minutes after the first fetch the entry is still fresh, so the second call is served from
    // the cache and the count stays at 1.
    now = now.addSecs(59 * 60);
    QCOMPARE(translate("Hello").text.value_or(""), FakeServices::translated("de", "Hello"));
    QCOMPARE(google.server.requests().size(), 1);
    // Same text, different target: the cache misses and a second request goes out.
    QVERIFY(translate("Hello", "fr").text); // another key
    QCOMPARE(google.server.requests().size(), 2);
    // At 11:00, exactly 60 minutes after "Hello" -> de was stored, the entry is no longer served,
    // so a third request is made.
    now = QDateTime(QDate(2024, 1, 1), QTime(11, 0));
    QVERIFY(translate("Hello").text);
    QCOMPARE(google.server.requests().size(), 3);
    // Whitespace-only text yields no translation and sends nothing, leaving the count at 3.
    QVERIFY(!translate("   ").text);
    QCOMPARE(google.server.requests().size(), 3);
}

// Checks that a slow answer for an earlier line cannot overwrite the translation of a line posted
// after it.
void TstSubtitleTranslation::aLateAnswerNeverReplacesANewerLine() {
    Rig rig;
    rig.provider->toggleEnabled();
    // next applies to one answer only; the second request gets the fake's ordinary translation.
    rig.google.next = FakeServices::Response{
        200, {}, R"([[["late first line",""]],null,"en"])", 300}; // the first answer comes late
    rig.provider->translateSubtitle("first line");
    // isTranslating turns true synchronously, before any request reaches the server.
    QVERIFY(rig.provider->isTranslating());
    // Waits until the first request is actually on the wire, so the second line really supersedes
    // a running request.
    QTRY_COMPARE(rig.sent(), 1);
    rig.provider->translateSubtitle("second line");
    rig.provider->translateSubtitle("  second line  "); // the same line, re-posted: no new request
    QTRY_VERIFY(!rig.provider->isTranslating());
    QCOMPARE(rig.shown(), FakeServices::translated("en", "second line"));
    // Two requests: the re-posted line is trimmed to the same text and adds none.
    QCOMPARE(rig.sent(), 2);
    // Gives the late first answer time to land; the shown line must still be the second one.
    QTest::qWait(50);
    QCOMPARE(rig.shown(), FakeServices::translated("en", "second line"));
}

// Posts 50 lines in one go while the first answer is slow and checks that only the running line
// and the last line are requested.
void TstSubtitleTranslation::aBurstSendsOnlyLinesThatCanStillBeShown() {
    Rig rig;
    rig.provider->toggleEnabled();
    rig.google.next = FakeServices::Response{200, {}, R"([[["slow",""]]])", 200};
    for (int i = 0; i < 50; ++i)
        rig.provider->translateSubtitle(QStringLiteral("line %1").arg(i));
    QTRY_VERIFY(!rig.provider->isTranslating());
    QCOMPARE(rig.shown(), FakeServices::translated("en", "line 49"));
    // The line on the wire when the burst began, and the last one.
    QCOMPARE(rig.sent(), 2);
    // A line seen within the hour comes back at once, without a request.
    rig.provider->translateSubtitle("line 0");
    rig.provider->translateSubtitle("line 49");
    QVERIFY(!rig.provider->isTranslating());
    QCOMPARE(rig.shown(), FakeServices::translated("en", "line 49"));
    QTRY_COMPARE(rig.sent(), 3); // "line 0" was superseded before, so never cached
}

// Checks that switching translation off cancels the request in flight and clears the visible state
// immediately.
void TstSubtitleTranslation::switchingOffDropsTheRunningRequest() {
    Rig rig;
    rig.provider->toggleEnabled();
    rig.google.next = FakeServices::Response{200, {}, R"([[["too late",""]]])", 200};
    rig.provider->translateSubtitle("a line");
    QTRY_COMPARE(rig.sent(), 1);
    // The second toggle switches off; the checks after it run without waiting, so the clearing is
    // synchronous.
    rig.provider->toggleEnabled();
    QVERIFY(!rig.provider->isTranslating());
    QVERIFY(!rig.provider->translatedText());
    QCOMPARE(rig.provider->currentText(), QString());
    // Waits well past the 200 delay of the pending answer; the dropped answer must not resurface.
    QTest::qWait(400);
    QVERIFY(!rig.provider->translatedText());
    // Switched on again, the next line is asked for; off, nothing is.
    rig.provider->translateSubtitle("ignored while off");
    // While off, translateSubtitle sends nothing, so the count stays at the single earlier
    // request.
    QCOMPARE(rig.sent(), 1);
}

void TstSubtitleTranslation::storedChoices() {
    Rig rig;
    // With nothing stored, the defaults are google, en and bilingual.
    QCOMPARE(rig.provider->provider(), TranslationProvider::google);
    QCOMPARE(rig.provider->targetLanguage(), QStringLiteral("en"));
    QCOMPARE(rig.provider->renderMode(), SubtitleTranslationRenderMode::bilingual);

    SettingsService::setString("subtitle_translation_provider", "deepl");
    SettingsService::setString("subtitle_translation_render_mode", "replace");
    SettingsService::setString("subtitle_translation_target_language", "ja");
    // initialize() re-reads all three stored choices.
    rig.provider->initialize();
    QCOMPARE(rig.provider->provider(), TranslationProvider::deepl);
    QCOMPARE(rig.provider->renderModeName(), QStringLiteral("replace"));
    QCOMPARE(rig.provider->targetLanguage(), QStringLiteral("ja"));
    // deepl has no translator: no line, no request.
    rig.provider->toggleEnabled();
    // deepl has no translator: the call ends with no text and no request.
    rig.provider->translateSubtitle("hello");
    QTRY_VERIFY(!rig.provider->isTranslating());
    QVERIFY(!rig.provider->translatedText());
    QCOMPARE(rig.sent(), 0);

    // An unknown stored provider name falls back to google on initialize().
    SettingsService::setString("subtitle_translation_provider", "future-engine");
    rig.provider->initialize();
    QCOMPARE(rig.provider->provider(), TranslationProvider::google);

    // Setting the current value writes nothing; a new one is stored and clears the line.
    SettingsService::setString("subtitle_translation_provider", "bing");
    QSignalSpy changed(rig.provider.get(), &SubtitleTranslationProvider::changed);
    rig.provider->setProvider(TranslationProvider::google);
    // The stored value is still "bing", proving setProvider with the provider already held wrote
    // nothing.
    QCOMPARE(SettingsService::getString("subtitle_translation_provider").value_or(""),
             QStringLiteral("bing"));
    QCOMPARE(changed.size(), 0);
    // Four setters, each with a new value, emit changed once apiece, giving the count of 4 below.
    rig.provider->setProviderName("youdao");
    rig.provider->setTargetLanguage("zh-CN");
    rig.provider->setRenderModeName("bilingual");
    rig.provider->setSourceLanguage("fr");
    QCOMPARE(SettingsService::getSubtitleTranslationProvider(), TranslationProvider::youdao);
    QCOMPARE(SettingsService::getSubtitleTranslationTargetLanguage(), QStringLiteral("zh-CN"));
    QCOMPARE(SettingsService::getSubtitleTranslationRenderMode(), SubtitleTranslationRenderMode::bilingual);
    QCOMPARE(changed.size(), 4);
    QCOMPARE(rig.provider->currentText(), QStringLiteral("hello")); // kept: not asked again
}

void TstSubtitleTranslation::aFailingTranslatorShowsOneMessage() {
    Rig rig;
    rig.provider->toggleEnabled();
    QStringList errors;
    // Records each error as changed fires, skipping a repeat of the last recorded one; on an empty
    // list errors.value(-1) is an empty QString, so the first error is always taken.
    connect(rig.provider.get(), &SubtitleTranslationProvider::changed, this, [&] {
        if (!rig.provider->error().isEmpty() && errors.value(errors.size() - 1) != rig.provider->error())
            errors.append(rig.provider->error());
    });
    // Six consecutive failures, each with a fresh line and a fresh 500 answer.
    for (int i = 0; i < 6; ++i) {
        rig.google.next = FakeServices::Response{500, {}, "down"};
        rig.provider->translateSubtitle(QStringLiteral("private line %1").arg(i));
        QTRY_VERIFY(!rig.provider->isTranslating());
        // The error stays hidden for the first kFailuresShown - 1 failures and is shown from
        // failure number kFailuresShown onward.
        QCOMPARE(rig.provider->error().isEmpty(), i < SubtitleTranslationProvider::kFailuresShown - 1);
    }
    // However many failures follow, the message appears once, because it does not change between
    // them.
    QCOMPARE(errors, QStringList{"Translation failed: HTTP 500"});
    // One success clears the error.
    rig.provider->translateSubtitle("works again");
    QTRY_VERIFY(rig.provider->translatedText());
    QCOMPARE(rig.provider->error(), QString());
    // Subtitles can be personal: none of them reached the log.
    QVERIFY(!rig.environment.logText().contains("private line"));
    // The log still records that translation keeps failing, only without the subtitle text.
    QVERIFY(rig.environment.logText().contains("keeps failing"));
}

void TstSubtitleTranslation::resetForANewPlayer() {
    Rig rig;
    QSignalSpy changed(rig.provider.get(), &SubtitleTranslationProvider::changed);
    // A second markSubtitleRendered changes nothing, so changed fires only once.
    rig.provider->markSubtitleRendered();
    rig.provider->markSubtitleRendered();
    QCOMPARE(changed.size(), 1);
    rig.provider->toggleEnabled();
    rig.provider->translateSubtitle("line");
    QTRY_VERIFY(rig.provider->translatedText());
    // resetSubtitleRendered clears the rendered flag, switches translation off and drops the
    // translated and current text in one call.
    rig.provider->resetSubtitleRendered();
    QVERIFY(!rig.provider->hasRenderedSubtitle() && !rig.provider->isEnabled() &&
            !rig.provider->translatedText());
    QCOMPARE(rig.provider->currentText(), QString());
}

// A stand-in host named in the settings is used; anything but a web address is not.
void TstSubtitleTranslation::hostsFromSettings() {
    Rig rig;
    const QUrl fake = rig.google.server.url();
    // Only an http URL is accepted from settings; the file: site and the ftp scheme set below are
    // rejected.
    SettingsService::setString(QStringLiteral("translator_google_api"), fake.toString());
    SettingsService::setString(QStringLiteral("translator_baidu_site"), QStringLiteral("file:///etc"));
    SettingsService::setString(QStringLiteral("translator_bing_scheme"), QStringLiteral("ftp"));
    // fromSettings keeps the default for every rejected value, as the two comparisons with a
    // default TranslatorHosts show.
    const TranslatorHosts hosts = TranslatorHosts::fromSettings();
    QCOMPARE(hosts.googleApi, fake);
    QCOMPARE(hosts.baiduSite, TranslatorHosts{}.baiduSite);
    QCOMPARE(hosts.bingScheme, TranslatorHosts{}.bingScheme);

    // A provider built from these hosts reaches the loopback server, proving the Google URL from
    // settings is the one used.
    SubtitleTranslationProvider provider(hosts, nullptr);
    provider.initialize();
    provider.toggleEnabled();
    provider.translateSubtitle(QStringLiteral("Hallo"));
    QTRY_COMPARE(provider.translatedText().value_or(QString()), FakeServices::translated("en", "Hallo"));
}

// QTEST_GUILESS_MAIN runs the tests without a GUI application, since nothing here is drawn.
QTEST_GUILESS_MAIN(TstSubtitleTranslation)
#include "tst_subtitle_translation.moc"
