#include "../subtitles/cue_publisher_controller.h"
#include "../subtitles/video_view_window.h"
#include "fake_translation_services.h"
#include "icon_image_provider.h"
#include "provider_instance.h"
#include "shell/settings_service.h"
#include "support/quick_window_driver.h"
#include "support/test_environment.h"
#include "translation/subtitle_translation_provider.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Subtitle translation in a real window under Xvfb: the overlay over a
// controller that publishes cues, the bar's button and the dialog, with
// Google answered by a loopback stand-in.
class TestTranslationWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<FakeServices::Google> m_google;
    std::unique_ptr<SubtitleTranslationProvider> m_provider;
    std::unique_ptr<CuePublisherController> m_controller;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    QuickWindowDriver m_driver;
    QQuickItem* m_view = nullptr;

    int sent() const { return int(m_google->server.requests().size()); }

    QStringList shown(const QString& name) const {
        QStringList out;
        for (QQuickItem* item : m_driver.visibleItems(name))
            out.append(item->property("text").toString());
        return out;
    }
    QStringList originals() const { return shown(QStringLiteral("subtitleText")); }
    QString translated() const { return shown(QStringLiteral("translatedText")).value(0); }

    // For a look by eye: QUORVEL_TEST_SHOTS=DIR keeps the pictures.
    void shot(const QString& name) const {
        if (const QString dir = qEnvironmentVariable("QUORVEL_TEST_SHOTS"); !dir.isEmpty())
            m_window->grabWindow().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

    QQuickItem* button() const { return m_driver.item(QStringLiteral("subtitleTranslationButton")); }

    // Picks entry `index` of a select in the dialog through its pop-up list.
    void choose(const QString& select, int index) {
        QQuickItem* box = m_driver.item(select);
        QVERIFY(box);
        QVERIFY(m_driver.click(box));
        auto* popup = box->property("popup").value<QObject*>();
        QTRY_VERIFY(popup->property("opened").toBool());
        auto* list = popup->property("contentItem").value<QQuickItem*>();
        QQuickItem* entry = nullptr;
        QTRY_VERIFY(QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, entry),
                                              Q_ARG(int, index)) &&
                    entry);
        QVERIFY(m_driver.click(entry));
        QTRY_VERIFY(!popup->property("opened").toBool());
    }

private Q_SLOTS:
    void initTestCase() { QQuickStyle::setStyle(QStringLiteral("Basic")); }

    void init() {
        m_env = std::make_unique<TestEnvironment>();
        SettingsService::initialize();
        m_google = std::make_unique<FakeServices::Google>();
        TranslatorHosts hosts;
        hosts.googleApi = m_google->server.url();
        m_provider = std::make_unique<SubtitleTranslationProvider>(hosts, nullptr);
        m_provider->initialize();
        ProviderInstance<SubtitleTranslationProvider>::supply([this] { return m_provider.get(); });

        const QString failure = openVideoViewWindow(m_engine, m_window, m_driver);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        m_view = m_driver.item(QStringLiteral("view"));
        m_view->setProperty("streamType", QStringLiteral("mpd"));
        m_controller = std::make_unique<CuePublisherController>();
        m_view->setProperty("controller", QVariant::fromValue<PlayerController*>(m_controller.get()));
        // The bars stay, as while a menu of theirs is in use, so the button can be watched.
        m_view->setProperty("trackMenuHovered", true);
    }

    void cleanup() {
        m_window.reset();
        m_engine.reset();
        ProviderInstance<SubtitleTranslationProvider>::supply({});
        m_controller.reset();
        m_provider.reset();
        m_google.reset();
        m_env.reset();
    }

    void translatedLineFollowsTheChoices() {
        // No button before a subtitle was drawn; the first one offers it.
        QVERIFY(!button()->isVisible());
        m_controller->publish(QStringList{QStringLiteral("Guten Morgen")});
        QTRY_VERIFY(button()->isVisible());
        QCOMPARE(sent(), 0); // translation is off

        // Turned on while a line shows: that line is translated at once.
        m_provider->toggleEnabled();
        QTRY_COMPARE(translated(), FakeServices::translated("en", "Guten Morgen"));
        m_controller->publish(QStringList{QStringLiteral("Wie geht's?"), QStringLiteral("Gut.")});
        QTRY_COMPARE(translated(), FakeServices::translated("en", "Wie geht's?\nGut."));
        QCOMPARE(originals(), (QStringList{"Wie geht's?", "Gut."}));
        // The translated line stands above the cues, in the same look.
        QQuickItem* line = m_driver.visibleItems(QStringLiteral("translatedText")).value(0);
        QQuickItem* first = m_driver.visibleItems(QStringLiteral("subtitleText")).value(0);
        QTRY_VERIFY(line->mapToScene({0, line->height()}).y() <= first->mapToScene({0, 0}).y());
        QCOMPARE(line->property("pixelSize"), first->property("pixelSize"));
        QCOMPARE(line->property("strokeWidth"), first->property("strokeWidth"));
        shot(QStringLiteral("translation_bilingual"));
        // The same list again asks nothing.
        m_controller->publish(QStringList{QStringLiteral("Wie geht's?"), QStringLiteral("Gut.")});
        QTest::qWait(100);
        QCOMPARE(sent(), 2);

        // Replacing: only the translated line.
        m_provider->setRenderModeName(QStringLiteral("replace"));
        QTRY_COMPARE(originals(), QStringList());
        QCOMPARE(translated(), FakeServices::translated("en", "Wie geht's?\nGut."));
        // A new line shows nothing until its translation is in.
        m_google->next = FakeServices::Response{200, {}, R"([[["[en] Slowly",""]]])", 300};
        m_controller->publish(QStringList{QStringLiteral("Langsam")});
        QTRY_COMPARE(shown(QStringLiteral("translatedText")), QStringList());
        QCOMPARE(originals(), QStringList());
        QTRY_COMPARE(translated(), QStringLiteral("[en] Slowly"));

        // A translator that keeps failing: one message in the line's place.
        for (int i = 0; i < SubtitleTranslationProvider::kFailuresShown; ++i) {
            m_google->next = FakeServices::Response{503, {}, "busy"};
            m_controller->publish(QStringList{QStringLiteral("Zeile %1").arg(i)});
            // Each failure counts only once its answer is in, before the next line.
            QTRY_VERIFY(m_provider->currentText().endsWith(QString::number(i)) &&
                        !m_provider->isTranslating());
        }
        QCOMPARE(sent(), 3 + SubtitleTranslationProvider::kFailuresShown);
        QTRY_COMPARE(shown(QStringLiteral("translationError")), QStringList{"Translation failed: HTTP 503"});
        shot(QStringLiteral("translation_error"));
        QCOMPARE(translated(), QString());

        // Off: the cues as they are, no translated line, no error.
        m_provider->toggleEnabled();
        QTRY_COMPARE(originals(), QStringList{"Zeile 2"});
        QCOMPARE(translated(), QString());
        QCOMPARE(shown(QStringLiteral("translationError")), QStringList());

        // A new player takes the button away until its first subtitle.
        m_provider->resetSubtitleRendered();
        QTRY_VERIFY(!button()->isVisible());
    }

    void dialogChangesTheProviderAtOnce() {
        m_controller->publish(QStringList{QStringLiteral("Hallo")});
        QTRY_VERIFY(button()->isVisible());
        QTRY_VERIFY(button()->opacity() == 1);
        // Its row places it at the next frame.
        QSignalSpy frames(m_window.get(), &QQuickWindow::frameSwapped);
        QTRY_VERIFY(frames.size() >= 2);
        QVERIFY(m_driver.click(button()));
        QObject* dialog = m_driver.popup(QStringLiteral("subtitleTranslationDialog"));
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->property("opened").toBool());

        // Off: the lists show their values but cannot be opened.
        QQuickItem* engine = m_driver.item(QStringLiteral("engineSelect"));
        QCOMPARE(engine->property("displayText").toString(), QStringLiteral("Google Translate"));
        QCOMPARE(m_driver.item(QStringLiteral("targetLanguageSelect"))->property("displayText").toString(),
                 QStringLiteral("English (English)"));
        QVERIFY(!engine->isEnabled());
        QVERIFY(m_driver.click(m_driver.item(QStringLiteral("translationSwitch"))));
        QVERIFY(m_provider->isEnabled());
        QTRY_VERIFY(engine->isEnabled());
        QCOMPARE(engine->property("count").toInt(), 3); // Google, Bing, Youdao
        shot(QStringLiteral("translation_dialog"));

        choose(QStringLiteral("targetLanguageSelect"), 3); // after English and the two Chinese
        QCOMPARE(m_provider->targetLanguage(), QStringLiteral("ja"));
        QCOMPARE(SettingsService::getSubtitleTranslationTargetLanguage(), QStringLiteral("ja"));
        choose(QStringLiteral("sourceLanguageSelect"), 8);
        QCOMPARE(m_provider->sourceLanguage(), QStringLiteral("de"));
        choose(QStringLiteral("engineSelect"), 2);
        QCOMPARE(m_provider->provider(), TranslationProvider::youdao);
        choose(QStringLiteral("engineSelect"), 0);
        QCOMPARE(m_provider->provider(), TranslationProvider::google);

        // The overlay behind the dialog follows the display mode at once.
        m_controller->publish(QStringList{QStringLiteral("Tschüss")});
        QTRY_COMPARE(translated(), FakeServices::translated("ja", "Tschüss"));
        QCOMPARE(originals(), QStringList{"Tschüss"});
        choose(QStringLiteral("displayModeSelect"), 1);
        QCOMPARE(m_provider->renderModeName(), QStringLiteral("replace"));
        QTRY_COMPARE(originals(), QStringList());

        // Off from the dialog clears the translated line; the cues come back.
        QVERIFY(m_driver.click(m_driver.item(QStringLiteral("translationSwitch"))));
        QVERIFY(!m_provider->isEnabled());
        QTRY_COMPARE(originals(), QStringList{"Tschüss"});
        QCOMPARE(translated(), QString());

        QVERIFY(m_driver.click(m_driver.item(QStringLiteral("translationCloseButton"))));
        QTRY_VERIFY(!dialog->property("visible").toBool());
    }
};

QTEST_MAIN(TestTranslationWindow)
#include "tst_translation_window.moc"
