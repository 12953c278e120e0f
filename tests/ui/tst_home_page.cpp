/*
 * Starts the whole application once in a real window and checks the home page the way a user meets
 * it, finding items by the names passed to QuickWindowDriver and clicking or typing through that
 * driver. QTest runs the private slots in the order they are declared, and every slot shares the
 * one application created in initTestCase, so each case starts from what the earlier ones left.
 * For example, deleteAsksFirst removes the card that createTextSourceThroughTheDialog made, and
 * the menu tests expect the English texts that the locale test restores. Any QML warning fails the
 * case that raised it, and a model tester watches the source list for the whole run.
 */
#include "app_startup.h"
#include "home_controller.h"
#include "playlist/blocking_wait.h"
#include "playlist/m3u_source_service.h"
#include "quorvel_player_app.h"
#include "shell/locale_provider.h"
#include "shell/path_service.h"
#include "shell/settings_service.h"
#include "support/loopback_http_server.h"
#include "support/quick_window_driver.h"
#include "support/test_environment.h"

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QDir>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

// Drives the real window: clicks and typing go through Xvfb like a user's.
class TestHomePage : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<AppStartup> m_app;
    QQuickWindow* m_window = nullptr;

    // Has no window until initTestCase calls setWindow, so none of the helpers below may run
    // before that.
    QuickWindowDriver m_driver;

    QList<QQuickItem*> items(const QString& name) const { return m_driver.items(name); }
    QQuickItem* item(const QString& name) const { return m_driver.item(name); }
    QObject* popup(const QString& name) const { return m_driver.popup(name); }
    QList<QQuickItem*> visibleItems(const QString& name) const { return m_driver.visibleItems(name); }
    // A failed QVERIFY inside this helper returns only from the helper, although QtTest still
    // records the failure; the calling test goes on with its next step.
    void click(QQuickItem* target) { QVERIFY(m_driver.click(target)); }

    // Waits for the field to hold active focus before typing, because the keys go to whichever
    // item has focus; without the wait, the text could land in the field that had focus before.
    void type(const QString& field, const QString& text) {
        QQuickItem* target = item(field);
        QVERIFY(target);
        click(target);
        QTRY_VERIFY(target->hasActiveFocus());
        m_driver.typeText(text);
    }

    // Uses items rather than visibleItems, so toasts that are hidden or fading out still count.
    QStringList toastTexts() const {
        QStringList out;
        for (QQuickItem* toast : items("toast"))
            out.append(toast->property("text").toString());
        return out;
    }

    // Counts only visible name labels, in the order the driver returns them;
    // click(visibleItems("sourceName").value(row)) later relies on that same order.
    QStringList cardNames() const {
        QStringList out;
        for (QQuickItem* label : visibleItems("sourceName"))
            out.append(label->property("text").toString());
        return out;
    }

    // Any warning from QML (a failed binding, a type error, an unknown
    // property) fails the test that caused it.
    static void failOnQmlWarnings() {
        // Matches messages that begin with a QML location, e.g. "qrc:/Home.qml:12: ...". The
        // pattern is registered again in init, because QTest::failOnWarning lasts only for the
        // current test function.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("^(qrc|file):\\S*\\.qml:\\d+")));
    }

private Q_SLOTS:
    void init() { failOnQmlWarnings(); }

    // initTestCase runs outside init, so it registers the warning pattern itself to catch warnings
    // raised while the window loads.
    void initTestCase() {
        failOnQmlWarnings();
        m_env = std::make_unique<TestEnvironment>();
        m_app = std::make_unique<AppStartup>();
        // window() is read only after start() has succeeded.
        QVERIFY(m_app->start());
        m_window = m_app->window();
        m_driver.setWindow(m_window);
        // Items are looked up only once the window is exposed; before that, the lookups and clicks
        // have nothing on screen to hit.
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        QTRY_VERIFY(item("homePage"));
        // The empty state proves that no source exists yet, which the exact card lists in the
        // later cases depend on.
        QTRY_VERIFY(item("emptyState") && item("emptyState")->isVisible());
        auto* home = m_window->findChild<HomeController*>(QStringLiteral("homeController"));
        QVERIFY(home);
        // The tester is parented to the model itself, so it lives as long as the model and checks
        // every later change to it, reporting failures through QtTest.
        new QAbstractItemModelTester(home->sources(), QAbstractItemModelTester::FailureReportingMode::QtTest,
                                     home->sources());
    }

    // The application is reset before the environment it was started in.
    void cleanupTestCase() {
        m_app.reset();
        m_env.reset();
    }

    void createTextSourceThroughTheDialog() {
        // Opens the dialog in text mode directly; the create menu itself is checked later.
        QMetaObject::invokeMethod(item("topAppBar"), "createRequested", Q_ARG(QString, "text"));
        QQuickItem* dialogSubmit = nullptr;
        // The assignment inside QTRY_VERIFY is retried until the button both exists and is
        // visible.
        QTRY_VERIFY((dialogSubmit = item("submitButton")) && dialogSubmit->isVisible());

        // An empty submit must stop at the first check, which is the name.
        click(dialogSubmit);
        QTRY_COMPARE(item("errorText")->property("text").toString(),
                     QStringLiteral("Please enter source name"));

        type("nameField", "Evening news");
        // The playlist text is set as a property rather than typed, so its newlines and quotes
        // reach the field exactly as written.
        item("textArea")
            ->setProperty("text",
                          "#EXTM3U\n#EXTINF:-1 group-title=\"News\",Evening\nhttp://127.0.0.1:9/a.m3u8\n");
        // Adds a header row so that the two fields typed next exist.
        click(item("addHeaderButton"));
        type("headerNameField", "X-Demo");
        type("headerValueField", "1");
        click(item("submitButton"));

        QTRY_VERIFY(toastTexts().contains(QStringLiteral("Source \"Evening news\" created successfully")));
        QTRY_COMPARE(cardNames(), QStringList{"Evening news"});
        // A source made from text shows its settings chip but has no refresh button and no cached
        // chip.
        QVERIFY(visibleItems("settingsChip").size() == 1);
        QVERIFY(visibleItems("refreshButton").isEmpty());
        QVERIFY(visibleItems("cachedChip").isEmpty());
    }

    void cancellingTheDialogChangesNothing() {
        // The count before opening the dialog lets the test prove that Cancel adds no toast.
        const int toasts = toastTexts().size();
        QMetaObject::invokeMethod(item("topAppBar"), "createRequested", Q_ARG(QString, "url"));
        QTRY_VERIFY(item("cancelButton") && item("cancelButton")->isVisible());
        click(item("cancelButton"));
        // The dialog is a popup rather than a QQuickItem, so its visibility is read as a property.
        QTRY_VERIFY(!popup("createSourceDialog")->property("visible").toBool());
        QCOMPARE(toastTexts().size(), toasts);
    }

    void deleteAsksFirst() {
        // value(0) yields nullptr when no delete button is shown, and the click then fails. The
        // first round cancels, and the second round deletes.
        click(visibleItems("deleteButton").value(0));
        QTRY_VERIFY(item("cancelDeleteButton") && item("cancelDeleteButton")->isVisible());
        click(item("cancelDeleteButton"));
        QTRY_VERIFY(!popup("deleteConfirmDialog")->property("visible").toBool());
        QCOMPARE(cardNames(), QStringList{"Evening news"});

        click(visibleItems("deleteButton").value(0));
        QTRY_VERIFY(item("confirmDeleteButton")->isVisible());
        click(item("confirmDeleteButton"));
        QTRY_VERIFY(toastTexts().contains(QStringLiteral("Source \"Evening news\" deleted")));
        QTRY_VERIFY(cardNames().isEmpty());
    }

    void openingAFailingSourceReportsIt() {
        // The path points into the test data directory, and nothing is written there.
        const QString missing = m_env->dataHome() + "/missing.m3u";
        blockingWait(M3USourceService::createSource("Gone", M3USourceType::localFile, missing, std::nullopt,
                                                    QStringLiteral("http://127.0.0.1:9/e.xml"),
                                                    std::nullopt));
        // The source was written straight through the service, so the controller must reload
        // before the card appears.
        QMetaObject::invokeMethod(m_window->findChild<QObject*>("homeController"), "reload");
        QTRY_COMPARE(cardNames(), QStringList{"Gone"});
        // The EPG address given at creation is what shows this chip.
        QCOMPARE(visibleItems("epgChip").size(), 1);

        QTest::qWait(50);
        click(visibleItems("sourceName").value(0));
        // The pattern requires some reason after "Load failed: ", not just the prefix.
        QTRY_VERIFY(!toastTexts().filter(QRegularExpression("^Load failed: .+")).isEmpty());
        QTRY_VERIFY(!popup("busyDialog")->property("visible").toBool());
        // A failed open leaves the card in place.
        QCOMPARE(cardNames(), QStringList{"Gone"});
    }

    // An online source: refreshing downloads it again; opening a large one
    // shows the busy dialog, keeps the window responsive and reaches the player.
    void refreshAndOpenAnOnlineSource() {
        // Builds 100000 entries in which each pair shares one name. For example, i=0 and i=1 both
        // give "Channel 0" in group G0, and i=600 gives "Channel 300", again in G0. That makes
        // 50000 distinct names in 300 groups, and every address is different.
        QByteArray playlist = "#EXTM3U\n";
        for (int i = 0; i < 100000; ++i)
            playlist += "#EXTINF:-1 group-title=\"G" + QByteArray::number((i / 2) % 300) + "\",Channel " +
                        QByteArray::number(i / 2) + "\nhttp://127.0.0.1:9/" + QByteArray::number(i) +
                        ".m3u8\n";
        // Every request receives the same body, captured by reference from the playlist above.
        LoopbackHttpServer server([&](const LoopbackHttpServer::Request&) {
            return LoopbackHttpServer::Response{200, {{"Content-Type", "audio/x-mpegurl"}}, playlist};
        });
        // The user agent "Tester/2" is checked later in the request's headers.
        const M3USource created = blockingWait(M3USourceService::createSource(
            "Big list", M3USourceType::onlineUrl, server.url("/big.m3u").toString(),
            QStringLiteral("Tester/2"), std::nullopt, std::nullopt));
        QMetaObject::invokeMethod(m_window->findChild<QObject*>("homeController"), "reload");
        QTRY_VERIFY(cardNames().contains("Big list"));

        // The row is taken from cardNames so that the later click on visibleItems("sourceName")
        // hits the same card.
        const int row = int(cardNames().indexOf("Big list"));
        click(visibleItems("refreshButton").value(0));
        QTRY_VERIFY(toastTexts().contains(QStringLiteral("Cache updated successfully")));
        // Exactly one request is expected, and it is the refresh; opening the source later must
        // not add another.
        QCOMPARE(server.requests().size(), 1);
        QCOMPARE(server.requests().first().value("User-Agent"), QByteArray("Tester/2"));
        QTRY_COMPARE(visibleItems("cachedChip").size(), 1);
        QTRY_VERIFY(!popup("busyDialog")->property("visible").toBool());

        // The cached copy is used: opening sends no request.
        QObject* home = m_window->findChild<QObject*>("homeController");
        // home is only a QObject here, so the spy names the signal with the SIGNAL macro.
        QSignalSpy busy(home, SIGNAL(busyTextChanged()));
        QSignalSpy frames(m_window, &QQuickWindow::frameSwapped);
        click(visibleItems("sourceName").value(row));
        // If the player page does not appear, the failure message shows every toast and the number
        // of busy-text changes.
        QTRY_VERIFY2_WITH_TIMEOUT(
            item("playerPage"),
            qPrintable(toastTexts().join(" | ") + " busy=" + QString::number(busy.count())), 30000);
        // The loading dialog came and went, and the spinner kept being drawn.
        QVERIFY(busy.count() >= 2);
        QCOMPARE(home->property("busyText").toString(), QString());
        // More than one swapped frame shows that the window kept rendering while the list was
        // loading.
        QVERIFY(frames.count() > 1);
        QCOMPARE(server.requests().size(), 1);
        // The home page's notifications stay behind.
        QTRY_VERIFY(toastTexts().isEmpty());
        // The player opens the channel browser over every merged channel.
        QTRY_VERIFY(popup("channelBrowser") && popup("channelBrowser")->property("opened").toBool());
        // The 100000 entries share 50000 names, which is the count that the browser reports.
        QTRY_COMPARE(item("channelCount")->property("text").toString(), QStringLiteral("50000 channels"));
        QTRY_VERIFY(!item("pageStack")->property("busy").toBool());
        QTRY_VERIFY(!popup("busyDialog")->property("visible").toBool());
        QMetaObject::invokeMethod(popup("channelBrowser"), "close");
        QTRY_VERIFY(!popup("channelBrowser")->property("visible").toBool());
        click(item("closeButton"));
        // A depth of 1 means that the player page is gone and the home page is back.
        QTRY_COMPARE(item("pageStack")->property("depth").toInt(), 1);
        Q_UNUSED(created);
    }

    // A download that stalls shows how far it got; Cancel closes the dialog,
    // opens nothing, reports nothing and leaves no cached copy behind.
    void cancellingADownloadLeavesNothing() {
        QByteArray start = "#EXTM3U\n";
        // Grows the body until it reaches at least 1048576 bytes.
        while (start.size() < 1024 * 1024)
            start += "#EXTINF:-1,Channel\nhttp://127.0.0.1:9/a\n";
        // Promises far more than it sends, so the download waits mid-way.
        LoopbackHttpServer server([&](const LoopbackHttpServer::Request&) {
            // Announces 20971520 bytes while sending about 1 MiB. 20971520 / 1048576 = 20.0 and
            // 1048576 / 1048576 = 1.0, which matches "1.0 of 20.0 MB" and a progress of 0.05
            // below.
            return LoopbackHttpServer::Response{200, {{"Content-Length", "20971520"}}, start};
        });
        blockingWait(M3USourceService::createSource("Stalled list", M3USourceType::onlineUrl,
                                                    server.url("/stalled.m3u").toString(), std::nullopt,
                                                    std::nullopt, std::nullopt));
        QMetaObject::invokeMethod(m_window->findChild<QObject*>("homeController"), "reload");
        QTRY_VERIFY(cardNames().contains("Stalled list"));
        // Earlier toasts may lie over the card, and the page stack takes no
        // clicks while it moves.
        QTRY_VERIFY_WITH_TIMEOUT(toastTexts().isEmpty(), 10000);
        // The page stack takes no clicks while it is still moving.
        QTRY_VERIFY(!item("pageStack")->property("busy").toBool());
        const QDir cache(PathService::getM3UCacheDirectory());
        // The list of files taken before the open is compared after Cancel, to prove that no
        // cached copy is left.
        const QStringList cachedBefore = cache.entryList(QDir::Files);

        // Earlier cases leave other cards behind, so the card is picked by its name.
        QQuickItem* card = nullptr;
        for (QQuickItem* label : visibleItems("sourceName"))
            if (label->property("text").toString() == QLatin1String("Stalled list"))
                card = label;
        click(card);
        QObject* busy = popup("busyDialog");
        QTRY_COMPARE_WITH_TIMEOUT(busy->property("text").toString(),
                                  QStringLiteral("Downloading... 1.0 of 20.0 MB"), 20000);
        // What has arrived is read already: the bar stands at a twentieth.
        QTRY_VERIFY(qAbs(busy->property("progress").toReal() - 0.05) < 0.001);
        QVERIFY(item("busyProgressBar")->isVisible());
        QVERIFY(item("busyCancel")->isVisible());
        click(item("busyCancel"));
        QTRY_VERIFY(!busy->property("visible").toBool());
        // Gives anything that would follow the cancel (a page, a toast or a file) time to appear
        // before the checks.
        QTest::qWait(300);
        QVERIFY(!item("playerPage"));
        QCOMPARE(toastTexts(), QStringList());
        QCOMPARE(cache.entryList(QDir::Files), cachedBefore);
        // After the cancel, the stored source must still have no cache path.
        for (const M3USource& stored : blockingWait(M3USourceService::getAllSources()))
            if (stored.name() == QLatin1String("Stalled list"))
                QVERIFY(!stored.cacheFilePath());
    }

    // Each entry of the create menu shows its whole text, in every language.
    void createMenuFitsItsLongestItem_data() {
        // One row per language, and each row switches the provider before checking.
        QTest::addColumn<QString>("locale");
        QTest::newRow("en") << "en";
        QTest::newRow("zh_CN") << "zh_CN";
        QTest::newRow("zh_TW") << "zh_TW";
    }

    void createMenuFitsItsLongestItem() {
        QFETCH(QString, locale);
        // Waits until the page stack is idle, since it ignores clicks while it moves.
        QTRY_VERIFY(!item("pageStack")->property("busy").toBool());
        LocaleProvider* provider = m_app->root()->localeProvider();
        if (locale == "zh_CN")
            provider->setSimplifiedChinese();
        else if (locale == "zh_TW")
            provider->setTraditionalChinese();
        else
            provider->setEnglish();
        QTRY_VERIFY(item("createSourceButton") && item("createSourceButton")->isVisible());
        click(item("createSourceButton"));
        // All three menu entries must be laid out and visible before their widths are checked.
        QTRY_COMPARE(visibleItems("menuItemLabel").size(), 3);
        for (QQuickItem* label : visibleItems("menuItemLabel")) {
            // On failure, the message names the entry whose text was cut off.
            QVERIFY2(!label->property("truncated").toBool(), qPrintable(label->property("text").toString()));
            QVERIFY(label->width() >= label->implicitWidth());
        }
        // A press beside the menu (on the title) closes it.
        QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, QPoint(150, 36));
        QTRY_VERIFY(visibleItems("menuItemLabel").isEmpty());
        // Restores English, because the next case looks up the English label "Online M3U Link".
        provider->setEnglish();
    }

    // A screen reader chooses "Online M3U Link" through the accessibility
    // press action; the dialog's address field has a visible label.
    void menuItemsAnswerTheAccessiblePressAction() {
        click(item("createSourceButton"));
        QQuickItem* label = nullptr;
        // The lambda runs on each retry, and its result is assigned to label until a match is
        // visible.
        QTRY_VERIFY(label = [&]() -> QQuickItem* {
            for (QQuickItem* l : visibleItems("menuItemLabel"))
                if (l->property("text").toString() == "Online M3U Link")
                    return l;
            return nullptr;
        }());
        // The label's grandparent is the menu entry that carries the accessible interface.
        QQuickItem* entry = label->parentItem()->parentItem();
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(entry);
        QVERIFY(accessible && accessible->actionInterface());
        QCOMPARE(accessible->role(), QAccessible::MenuItem);
        QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Online M3U Link"));
        QVERIFY(
            accessible->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
        // Triggers the entry through accessibility rather than a click, in the way a screen reader
        // would.
        accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_VERIFY(item("urlField") && item("urlField")->isVisible());
        QTRY_VERIFY(visibleItems("menuItemLabel").isEmpty());
        QQuickItem* fieldLabel = item("urlFieldLabel");
        QVERIFY(fieldLabel && fieldLabel->isVisible());
        QCOMPARE(fieldLabel->property("text").toString(), QStringLiteral("Playlist address"));
        // The label must sit above the field in scene coordinates.
        QVERIFY(fieldLabel->mapToScene({0, 0}).y() < item("urlField")->mapToScene({0, 0}).y());
        click(item("cancelButton"));
        QTRY_VERIFY(!popup("createSourceDialog")->property("visible").toBool());
    }

    // English comes last, so the case leaves the window in English.
    void languageSwitchRedrawsTexts_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("createText");
        QTest::newRow("zh_CN") << "zh_CN" << QStringLiteral("创建源");
        QTest::newRow("zh_TW") << "zh_TW" << QStringLiteral("建立來源");
        QTest::newRow("en") << "en" << QStringLiteral("Create Source");
    }

    void languageSwitchRedrawsTexts() {
        QFETCH(QString, locale);
        QFETCH(QString, createText);
        LocaleProvider* provider = m_app->root()->localeProvider();
        if (locale == "zh_CN")
            provider->setSimplifiedChinese();
        else if (locale == "zh_TW")
            provider->setTraditionalChinese();
        else
            provider->setEnglish();
        // QTRY_COMPARE waits, because the texts change only once the language switch has
        // propagated.
        QTRY_COMPARE(item("createSourceButton")->property("text").toString(), createText);
    }
};

int main(int argc, char* argv[]) {
    // The graphics API has to be chosen before QGuiApplication and any window are created.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    TestHomePage test;
    // qExec parses the usual QtTest options from argc and argv, such as the name of a single
    // function to run.
    return QTest::qExec(&test, argc, argv);
}
#include "tst_home_page.moc"
