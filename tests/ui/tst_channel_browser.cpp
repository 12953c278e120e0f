/*
 * Drives the QML ChannelBrowser inside an ApplicationWindow built from an inline host document.
 * Playlists are parsed, merged into channels with routes and wrapped in a PlayerSession, which is
 * set as the browser's "session" property. Helpers find items by objectName, read rows, texts and
 * badges, and send synthetic mouse and key events to the window, so each check reads what QML has
 * actually laid out. initTestCase creates the engine, image cache and window once; every test then
 * goes through open or reopen, which close a visible drawer and call show with a view state, a
 * current channel and a route.
 */
#include "channel_browser_model.h"
#include "icon_image_provider.h"
#include "network_image_cache.h"
#include "on_air_titles.h"
#include "player_session.h"
#include "playlist/blocking_wait.h"
#include "playlist/database_service.h"
#include "playlist/m3u_parser.h"
#include "support/loopback_http_server.h"
#include "support/test_environment.h"

#include <QAbstractItemModelTester>
#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QJSValue>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Statically linked QML plugins are only registered when imported like this; without these lines
// the host's "import Quorvel.Player" could not be resolved.
Q_IMPORT_QML_PLUGIN(Quorvel_ProvidersPlugin)
Q_IMPORT_QML_PLUGIN(Quorvel_ControlsPlugin)
Q_IMPORT_QML_PLUGIN(Quorvel_PlayerPlugin)

namespace {

// The browser's objectName "browser" is how initTestCase finds it. The window is 1100 px wide, far
// wider than the 501 px drawer, which leaves room for the click at (900, 300) that lands on the
// barrier.
const char* const kHost = R"(
import QtQuick
import QtQuick.Controls
import Quorvel.Player
ApplicationWindow {
    width: 1100
    height: 700
    visible: true
    ChannelBrowser { objectName: "browser" }
}
)";

// Builds one #EXTINF record with duration -1, followed by the URL line. extra is inserted right
// after the group attribute and must bring its own leading space.
QString entry(const QString& name, const QString& group, const QString& url, const QString& extra = {}) {
    // A null group leaves out the group-title attribute altogether, while an empty one still
    // writes group-title="". For example, entry("a", "News", "u") gives #EXTINF:-1
    // group-title="News",a followed by u on the next line.
    QString attributes = group.isNull() ? QString() : QStringLiteral(" group-title=\"%1\"").arg(group);
    return QStringLiteral("#EXTINF:-1%1%2,%3\n%4\n").arg(attributes, extra, name, url);
}

// The state object the browser reported, as plain values.
QVariantMap stateOf(const QList<QVariant>& signalArguments) {
    // value(0) yields an invalid QVariant when no arguments are present, and that turns into an
    // empty map.
    const QVariant value = signalArguments.value(0);
    // When the signal is emitted from QML, the argument arrives as a QJSValue and has to pass
    // through toVariant before it becomes a map; any other variant is read as a map directly.
    return value.canConvert<QJSValue>() ? value.value<QJSValue>().toVariant().toMap() : value.toMap();
}

} // namespace

// The browser in a real window under Xvfb, fed by playlists through the real parser.
class TestChannelBrowser : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> m_env;
    // Its path is the cache's storage directory, which is removed together with this test object.
    QTemporaryDir m_imageCacheDir;
    // Declared before m_engine, so in member destruction order it outlives the engine that uses it
    // as its network access manager factory.
    std::unique_ptr<NetworkImageCache> m_imageCache;
    // Owns the QML objects created from the host; cleanupTestCase resets the window first, then
    // this.
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    // Not owned: the browser lives in m_window's item tree.
    QObject* m_browser = nullptr;
    // Owns the session that the browser's "session" property points to.
    std::unique_ptr<PlayerSession> m_session;

    // A source with an id keeps its favourites in the database.
    void open(const QString& playlist, const QVariantMap& state = {}, int current = -1, int route = 1,
              std::optional<qint64> sourceId = std::nullopt) {
        // show is only invoked on a closed drawer, so an open one is closed first and the helper
        // waits for its closing to finish.
        if (m_browser->property("visible").toBool()) {
            QMetaObject::invokeMethod(m_browser, "close");
            QTRY_VERIFY(!m_browser->property("visible").toBool());
        }
        // A null playlist keeps the current session and only reopens the drawer.
        if (!playlist.isNull()) {
            // Entries with the same name and group are merged into one channel with several
            // routes; channelIndex searches this merged list.
            const QList<ChannelWithRoutes> channels =
                M3UParser::mergeChannelsToRoutes(M3UParser::parseWithMetadata(playlist).channels);
            // A source without an id (std::nullopt) has no database record for its favourites.
            auto session = std::make_unique<PlayerSession>(M3USource(QStringLiteral("Test source"),
                                                                     M3USourceType::textContent, playlist,
                                                                     {.id = sourceId}),
                                                           channels, std::nullopt);
            // The new session is set on the browser before it replaces the old one in m_session,
            // so the old session is destroyed only once the browser no longer points to it.
            m_browser->setProperty("session", QVariant::fromValue(session.get()));
            m_session = std::move(session);
        }
        reopen(state, current, route);
    }

    // current -1 means no channel is playing. route counts from 1, as in highlightAndPick, where
    // (multi, 2) is the second route.
    void reopen(const QVariantMap& state, int current = -1, int route = 1) {
        QMetaObject::invokeMethod(m_browser, "show", Q_ARG(QVariant, state), Q_ARG(QVariant, current),
                                  Q_ARG(QVariant, route));
        // opened, not visible, is awaited, so the opening transition has finished before the
        // caller clicks or reads positions.
        QTRY_VERIFY(m_browser->property("opened").toBool());
    }

    // Name and group together identify a channel, because the parser merges duplicates only within
    // a group. Returns -1 when no channel matches.
    int channelIndex(const QString& name, const QString& group) const {
        const auto& channels = m_session->channels();
        for (int i = 0; i < channels.size(); ++i)
            if (channels[i].name == name && channels[i].group == group)
                return i;
        return -1;
    }

    // Depth-first and pre-order, starting with root itself, so the first match is the topmost one
    // in tree order.
    static void collect(QQuickItem* root, const QString& name, QList<QQuickItem*>& out) {
        if (root->objectName() == name)
            out.append(root);
        for (QQuickItem* child : root->childItems())
            collect(child, name, out);
    }

    // Returns the first match under the window's content item, or null when there is none.
    QQuickItem* item(const QString& name) const {
        QList<QQuickItem*> out;
        collect(m_window->contentItem(), name, out);
        return out.value(0);
    }

    // Hidden items, such as delegates kept aside for reuse, are filtered out by isVisible.
    QList<QQuickItem*> visibleItems(const QString& name) const {
        QList<QQuickItem*> out, all;
        collect(m_window->contentItem(), name, all);
        for (QQuickItem* i : all)
            if (i->isVisible())
                out.append(i);
        return out;
    }

    // A missing item gives the text "<no name>" instead of a null dereference, so a failing
    // QCOMPARE shows which item was absent.
    QString text(const QString& name) const {
        QQuickItem* found = item(name);
        return found ? found->property("text").toString() : QStringLiteral("<no %1>").arg(name);
    }

    // The delegates a list has made, in model order (reused delegates on
    // the side are not among them).
    QList<QQuickItem*> rows(const QString& list) const {
        // ListView's itemAtIndex is a QML method, so it is called through the meta-object with a
        // return argument.
        QQuickItem* view = item(list);
        QList<QQuickItem*> out;
        for (int i = 0; i < view->property("count").toInt(); ++i) {
            QQuickItem* row = nullptr;
            QMetaObject::invokeMethod(view, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, row), Q_ARG(int, i));
            // itemAtIndex returns null for indexes that have no delegate, and those are skipped.
            if (row)
                out.append(row);
        }
        return out;
    }

    // Compares values as strings, so integer properties also match: channelRow looks up channel 3
    // with the string "3".
    QQuickItem* row(const QString& list, const char* property, const QString& value) const {
        for (QQuickItem* r : rows(list))
            if (r->property(property).toString() == value)
                return r;
        return nullptr;
    }

    QQuickItem* channelRow(int channelIndex) const {
        return row(QStringLiteral("channelList"), "channelIndex", QString::number(channelIndex));
    }

    // The item's midpoint is mapped to scene coordinates, which are the window coordinates QTest
    // mouse events expect.
    QPoint centre(QQuickItem* target) const {
        return target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
    }

    void click(QQuickItem* target) {
        // On failure QVERIFY returns from this helper only; the failure is recorded and the caller
        // goes on.
        QVERIFY(target);
        QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier, centre(target));
    }

    // Holds the button until the row reports the hold, then lets go.
    void longPress(QQuickItem* target) {
        QVERIFY(target);
        // On a loaded machine the drawer and the list may still be settling
        // after a load: press only once the row rests where it will stay.
        QTRY_VERIFY_WITH_TIMEOUT(m_browser->property("opened").toBool(), 15000);
        // Polls the row's scene position every 50 ms until it has read the same position three
        // times in a row, or for at most 200 rounds (about 10 s). For positions p1, p2, p2, p2, p2
        // the counter goes 0, 0, 1, 2, 3 and the loop stops.
        QPointF last(-1, -1);
        for (int still = 0, round = 0; still < 3 && round < 200; ++round) {
            QTest::qWait(50);
            const QPointF now = target->mapToScene(QPointF(0, 0));
            still = now == last ? still + 1 : 0;
            last = now;
        }
        // initTestCase sets the press-and-hold interval to 300 ms, so routesRequested fires soon
        // after the press.
        QSignalSpy held(target, SIGNAL(routesRequested()));
        QTest::mousePress(m_window.get(), Qt::LeftButton, Qt::NoModifier, centre(target));
        QTRY_COMPARE_WITH_TIMEOUT(held.count(), 1, 15000);
        // The button is released only after the hold has been reported, so the press cannot end as
        // an ordinary click.
        QTest::mouseRelease(m_window.get(), Qt::LeftButton, Qt::NoModifier, centre(target));
    }

    // Drags a list upwards with the mouse, as a user would, and waits until it rests.
    void drag(const QString& list, int distance) {
        // Ten moves of distance / 10 px each (integer division): 250 gives 25 px steps. Moving the
        // pointer up scrolls the content down, so contentY must grow.
        QQuickItem* view = item(list);
        QPoint at = centre(view);
        const qreal before = view->property("contentY").toReal();
        QTest::mousePress(m_window.get(), Qt::LeftButton, Qt::NoModifier, at);
        for (int step = 0; step < 10; ++step) {
            at.ry() -= distance / 10;
            QTest::mouseMove(m_window.get(), at, 16);
        }
        QTest::mouseRelease(m_window.get(), Qt::LeftButton, Qt::NoModifier, at, 16);
        // Fails if the drag never got past the drag threshold and nothing scrolled.
        QTRY_VERIFY(view->property("contentY").toReal() > before);
        // Waits until the flick has settled, so callers read the final contentY.
        QTRY_VERIFY(!view->property("moving").toBool());
    }

    // One entry per group row as label:count, for example "News:2".
    QStringList groupRows() const {
        QStringList out;
        for (QQuickItem* r : rows(QStringLiteral("groupList")))
            out.append(r->property("label").toString() + u':' + r->property("channelCount").toString());
        return out;
    }

    QStringList channelRows() const {
        QStringList out;
        // A row gets " [text]" appended for each visible route badge inside it, for example "One
        // [2 routes]"; channels with one route show none.
        for (QQuickItem* r : rows(QStringLiteral("channelList"))) {
            QString line = r->property("name").toString();
            for (QQuickItem* badge : visibleItems(QStringLiteral("routeBadge")))
                if (r->isAncestorOf(badge))
                    line += QStringLiteral(" [") + badge->property("text").toString() + u']';
            out.append(line);
        }
        return out;
    }

    QString selectedGroupRow() const {
        // Joined with commas, so more than one selected row shows up as a mismatch in the
        // comparison.
        QStringList out;
        for (QQuickItem* r : rows(QStringLiteral("groupList")))
            if (r->property("selected").toBool())
                out.append(r->property("label").toString());
        return out.join(u',');
    }

    // Keys differ from labels for the special groups, for example "__ALL_CHANNELS__" for "All
    // Channels".
    QStringList groupKeys() const {
        QStringList out;
        for (QQuickItem* r : rows(QStringLiteral("groupList")))
            out.append(r->property("groupKey").toString());
        return out;
    }

    QStringList names() const {
        QStringList out;
        for (QQuickItem* r : rows(QStringLiteral("channelList")))
            out.append(r->property("name").toString());
        return out;
    }

    // The rows' names with the marked part in brackets.
    QStringList markedNames() const {
        // The colour is dropped, so "BBC <b><font color=\"#abc\">News</font></b>" becomes "BBC
        // [News]". Entities stay as the markup has them, for example "&lt;Net&gt;".
        QStringList out;
        for (QQuickItem* r : rows(QStringLiteral("channelList"))) {
            QString markup = r->property("nameMarkup").toString();
            markup.replace(QRegularExpression(QStringLiteral("<b><font color=\"[^\"]*\">")),
                           QStringLiteral("["));
            markup.replace(QStringLiteral("</font></b>"), QStringLiteral("]"));
            // Rows without markup, which is the case when no search is active, fall back to their
            // plain name.
            out.append(markup.isEmpty() ? r->property("name").toString() : markup);
        }
        return out;
    }

    // Key by key, as typed; characters beyond Latin-1 come as text, as an input method sends them.
    void type(const QString& text) {
        // ASCII characters go through keyClick, which maps them to keys. All others, such as "ｓ"
        // or "新", are sent as Key_unknown events that carry the character as text.
        for (const QChar ch : text) {
            if (ch.unicode() < 0x80)
                QTest::keyClick(m_window.get(), ch.toLatin1());
            else
                QTest::sendKeyEvent(QTest::Click, m_window.get(), Qt::Key_unknown, QString(ch),
                                    Qt::NoModifier);
        }
    }

    // Found by type rather than by name; tests read its selectedGroup and searching properties
    // directly.
    QObject* browserModel() const { return m_window->findChild<ChannelBrowserModel*>(); }

    // Selects by group key, so special groups can be chosen too; QVERIFY2 names the key that has
    // no row.
    void selectGroup(const QString& key) {
        QQuickItem* r = row(QStringLiteral("groupList"), "groupKey", key);
        QVERIFY2(r, qPrintable(key));
        click(r);
        // Waits until the model has taken the group over, not just until the click has been
        // delivered.
        QTRY_COMPARE(browserModel()->property("selectedGroup").toString(), key);
    }

    // Results are in once the search has settled on the field's text.
    void waitForResults(const QStringList& expected) {
        // QTRY_COMPARE then retries, because the rows can follow a moment after searching goes
        // back to false.
        QTRY_VERIFY(!browserModel()->property("searching").toBool());
        QTRY_COMPARE(names(), expected);
    }

    void star(int channelIndex) {
        // Clicks the row's first favouriteButton. The button toggles, so a second call on the same
        // channel removes its star again.
        QQuickItem* r = channelRow(channelIndex);
        QVERIFY(r);
        QList<QQuickItem*> stars;
        collect(r, QStringLiteral("favouriteButton"), stars);
        click(stars.value(0));
    }

    qreal contentY(const QString& list) const { return item(list)->property("contentY").toReal(); }

    // Any warning from QML (a failed binding, a type error, an unknown
    // property) fails the test that caused it.
    static void failOnQmlWarnings() {
        // Matches warnings that begin with a qrc: or file: .qml path and a line number. The host
        // is loaded from a qrc: URL, so warnings about it match as well.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("^(qrc|file):\\S*\\.qml:\\d+")));
    }

private Q_SLOTS:
    // The warning filter is set again here so that it covers every test function, not only
    // initTestCase.
    void init() { failOnQmlWarnings(); }

    void initTestCase() {
        failOnQmlWarnings();
        m_env = std::make_unique<TestEnvironment>();
        // A short hold interval keeps longPress fast.
        QGuiApplication::styleHints()->setMousePressAndHoldInterval(300);
        // The Basic style has to be chosen before the first QML component is created.
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        m_engine = std::make_unique<QQmlEngine>();
        QuorvelControls::registerEngine(*m_engine);
        m_imageCache = std::make_unique<NetworkImageCache>(m_imageCacheDir.path());
        // Logo requests of the browser then go through the image cache, which the logos test
        // relies on.
        m_engine->setNetworkAccessManagerFactory(m_imageCache.get());

        QQmlComponent component(m_engine.get());
        // The qrc URL gives the host a file name, so warnings about it also match the filter from
        // failOnQmlWarnings.
        component.setData(kHost, QUrl(QStringLiteral("qrc:/tst_channel_browser/Host.qml")));
        // create returns null when the component has errors, and QVERIFY2 then prints errorString.
        m_window.reset(qobject_cast<QQuickWindow*>(component.create()));
        QVERIFY2(m_window, qPrintable(component.errorString()));
        // Mouse events need an exposed window with a final geometry.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        m_browser = m_window->findChild<QObject*>(QStringLiteral("browser"));
        QVERIFY(m_browser);
        auto* model = m_window->findChild<ChannelBrowserModel*>();
        QVERIFY(model);
        // Every change the browser makes to its lists must keep the models consistent.
        for (QAbstractItemModel* list : {static_cast<QAbstractItemModel*>(model->groups()),
                                         static_cast<QAbstractItemModel*>(model->channels())})
            new QAbstractItemModelTester(list, QAbstractItemModelTester::FailureReportingMode::QtTest, list);
    }

    void cleanupTestCase() {
        // The window goes before the engine that created its objects, and the session goes last,
        // after the browser that pointed to it is gone.
        m_window.reset();
        m_engine.reset();
        m_session.reset();
    }

    // In the second row, c has no group-title and e an empty one, yet both are counted under
    // Uncategorized. There "All Channels" lists News before Sports before Uncategorized, not a, b,
    // c, d, e.
    void groupsAndChannelColumns_data() {
        QTest::addColumn<QString>("playlist");
        QTest::addColumn<QStringList>("groups");
        QTest::addColumn<QString>("groupCount");
        QTest::addColumn<QStringList>("allChannels");
        QTest::addColumn<QString>("clickedGroup");
        QTest::addColumn<QString>("clickedKey");
        QTest::addColumn<QStringList>("groupChannels");

        // "One" appears twice with different URLs, so it becomes one channel with 2 routes: All
        // Channels counts 2 channels, not 3. The Uncategorized group reports an empty key
        // (QString()) in the view state.
        QTest::newRow("no group titles")
            << entry("One", {}, "http://127.0.0.1:9/1") + entry("Two", {}, "http://127.0.0.1:9/2") +
                   entry("One", {}, "http://127.0.0.1:9/1b")
            << QStringList{"All Channels:2", "Uncategorized:2"} << "2 groups"
            << QStringList{"One [2 routes]", "Two"} << "Uncategorized" << QString()
            << QStringList{"One [2 routes]", "Two"};
        // Channels of "All Channels" come group by group, not in playlist order.
        QTest::newRow("groups in playlist order")
            << entry("a", "News", "http://127.0.0.1:9/a") + entry("b", "Sports", "http://127.0.0.1:9/b") +
                   entry("c", {}, "http://127.0.0.1:9/c") + entry("d", "News", "http://127.0.0.1:9/d") +
                   entry("e", "", "http://127.0.0.1:9/e")
            << QStringList{"All Channels:5", "News:2", "Sports:1", "Uncategorized:2"} << "4 groups"
            << QStringList{"a", "d", "b", "c", "e"} << "Sports"
            << "Sports" << QStringList{"b"};
        // The count text counts "All Channels" as a group, so an empty playlist still reads "1
        // groups".
        QTest::newRow("empty playlist")
            << "#EXTM3U\n"
            << QStringList{"All Channels:0"} << "1 groups" << QStringList{} << "All Channels"
            << "__ALL_CHANNELS__" << QStringList{};
    }

    void groupsAndChannelColumns() {
        QFETCH(QString, playlist);
        QFETCH(QStringList, groups);
        QFETCH(QString, groupCount);
        QFETCH(QStringList, allChannels);
        QFETCH(QString, clickedGroup);
        QFETCH(QString, clickedKey);
        QFETCH(QStringList, groupChannels);

        open(playlist);
        QCOMPARE(text("sourceName"), QStringLiteral("Test source"));
        QTRY_COMPARE(groupRows(), groups);
        QCOMPARE(text("groupCount"), groupCount);
        QCOMPARE(selectedGroupRow(), QStringLiteral("All Channels"));
        QCOMPARE(text("channelHeader"), QStringLiteral("All Channels"));
        QCOMPARE(text("channelCount"), QStringLiteral("%1 channels").arg(allChannels.size()));
        QTRY_COMPARE(channelRows(), allChannels);
        // The "no channels" note shows exactly when the list is empty.
        QCOMPARE(item("noChannels")->isVisible(), allChannels.isEmpty());

        // The spy starts before the click, so only reports caused by the click are counted.
        QSignalSpy reported(m_browser, SIGNAL(viewStateChanged(QVariant)));
        click(row(QStringLiteral("groupList"), "label", clickedGroup));
        QTRY_COMPARE(channelRows(), groupChannels);
        QCOMPARE(selectedGroupRow(), clickedGroup);
        QCOMPARE(text("channelHeader"), clickedGroup);
        QCOMPARE(text("channelCount"), QStringLiteral("%1 channels").arg(groupChannels.size()));
        QVERIFY(!reported.isEmpty());
        const QVariantMap state = stateOf(reported.last());
        QCOMPARE(state.value("group").toString(), clickedKey);
        // Changing groups reports no picked channel, which is -1.
        QCOMPARE(state.value("selectedChannel").toInt(), -1);
    }

    void reopenRestoresTheReportedView() {
        QString playlist;
        // 30 groups of 40 channels: 1200 channels and 31 groups including "All Channels", enough
        // for both lists to scroll.
        for (int g = 1; g <= 30; ++g)
            for (int c = 1; c <= 40; ++c)
                playlist += entry(QStringLiteral("G%1 C%2").arg(g).arg(c), QStringLiteral("G%1").arg(g),
                                  QStringLiteral("http://127.0.0.1:9/%1/%2").arg(g).arg(c));
        // detailChannel and detailShown are not touched by the browser; they must come back
        // unchanged in every report.
        open(playlist, {{"detailChannel", 7}, {"detailShown", false}});
        QCOMPARE(m_browser->property("width").toInt(), 501);

        QSignalSpy reported(m_browser, SIGNAL(viewStateChanged(QVariant)));
        drag("groupList", 200);
        QQuickItem* group = nullptr;
        // Takes the first row at least 40 px below the visible top edge, so the click hits a row
        // that is fully on screen.
        for (QQuickItem* r : rows(QStringLiteral("groupList")))
            if (!group && r->y() >= contentY("groupList") + 40)
                group = r;
        QVERIFY(group);
        const QString groupKey = group->property("groupKey").toString();
        click(group);
        // For groups G1 to G30 the key and the label are the same, so the header shows the key.
        QTRY_COMPARE(text("channelHeader"), groupKey);
        drag("channelList", 250);

        QVERIFY(!reported.isEmpty());
        const QVariantMap state = stateOf(reported.last());
        QCOMPARE(state.value("group").toString(), groupKey);
        QCOMPARE(state.value("groupOffset").toReal(), contentY("groupList"));
        QCOMPARE(state.value("channelOffset").toReal(), contentY("channelList"));
        QCOMPARE(state.value("detailChannel").toInt(), 7);
        QCOMPARE(state.value("detailShown").toBool(), false);
        QVERIFY(state.value("groupOffset").toReal() > 0);
        QVERIFY(state.value("channelOffset").toReal() > 0);

        // A click on the barrier closes without a pick.
        QSignalSpy picked(m_browser, SIGNAL(channelSelected(int, int)));
        QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier, QPoint(900, 300));
        QTRY_VERIFY(!m_browser->property("visible").toBool());
        QCOMPARE(picked.count(), 0);

        // Nothing is kept by the browser itself: an empty state starts over.
        reopen({});
        QCOMPARE(selectedGroupRow(), QStringLiteral("All Channels"));
        QCOMPARE(contentY("groupList"), 0.0);
        QCOMPARE(contentY("channelList"), 0.0);

        reopen(state);
        QCOMPARE(text("channelHeader"), groupKey);
        QTRY_COMPARE(selectedGroupRow(), groupKey);
        // The offsets must already be restored when reopen returns, that is once opened is true.
        QCOMPARE(contentY("groupList"), state.value("groupOffset").toReal());
        QCOMPARE(contentY("channelList"), state.value("channelOffset").toReal());
        // Still there once the view has been laid out and drawn.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        // Forces a redraw, then checks again with retries, since a layout pass could still move
        // the list.
        m_window->update();
        QTRY_COMPARE(contentY("channelList"), state.value("channelOffset").toReal());
        QCOMPARE(contentY("groupList"), state.value("groupOffset").toReal());

        // A group the source no longer has falls back to all channels.
        reopen({{"group", "Gone"}, {"groupOffset", 0}, {"channelOffset", 0}});
        QCOMPARE(text("channelHeader"), QStringLiteral("All Channels"));
        QTRY_COMPARE(selectedGroupRow(), QStringLiteral("All Channels"));
        // Fallback to "All Channels" shows all 1200 channels and leaves the 31 groups as they are.
        QCOMPARE(text("channelCount"), QStringLiteral("1200 channels"));
        QCOMPARE(text("groupCount"), QStringLiteral("31 groups"));
    }

    void highlightAndPick() {
        // Twin in A and in B share a URL but stay two channels, as their groups differ. Both Multi
        // entries are in B and merge into one channel with two routes.
        const QString playlist =
            entry("Twin", "A", "http://127.0.0.1:9/twin") + entry("Twin", "B", "http://127.0.0.1:9/twin") +
            entry("Multi", "B", "http://127.0.0.1:9/m1") + entry("Multi", "B", "http://127.0.0.1:9/m2");
        open(playlist);
        const int twinA = channelIndex("Twin", "A");
        const int twinB = channelIndex("Twin", "B");
        const int multi = channelIndex("Multi", "B");

        struct Case {
            int current;
            int route;
            QList<int> highlighted;
        };
        // Same name and address in another group is not the playing channel.
        const QList<Case> cases = {
            {twinB, 1, {twinB}}, {twinA, 1, {twinA}}, {multi, 2, {multi}}, {multi, 3, {}}, {-1, 1, {}}};
        // A row is highlighted only when the current index is its own and the route exists:
        // (multi, 3) highlights nothing because Multi has two routes, and (twinA, 1) does not
        // light twinB.
        for (const Case& c : cases) {
            reopen({}, c.current, c.route);
            QList<int> highlighted;
            for (QQuickItem* r : rows(QStringLiteral("channelList")))
                if (r->property("playing").toBool())
                    highlighted.append(r->property("channelIndex").toInt());
            QCOMPARE(highlighted, c.highlighted);
        }

        // A click plays route 1 whatever route is playing, and closes the drawer.
        reopen({}, multi, 2);
        QSignalSpy picked(m_browser, SIGNAL(channelSelected(int, int)));
        QSignalSpy reported(m_browser, SIGNAL(viewStateChanged(QVariant)));
        click(channelRow(multi));
        QTRY_COMPARE(picked.count(), 1);
        QCOMPARE(picked.first(), (QList<QVariant>{multi, 1}));
        QTRY_VERIFY(!m_browser->property("visible").toBool());
        // The last report before closing names the picked channel as selectedChannel.
        QCOMPARE(stateOf(reported.last()).value("selectedChannel").toInt(), multi);
    }

    void routeChooser() {
        const QString clearKey =
            QStringLiteral("#KODIPROP:inputstream.adaptive.license_type=clearkey\n"
                           "#KODIPROP:inputstream.adaptive.license_key="
                           "00112233445566778899aabbccddeeff:00112233445566778899aabbccddeeff\n");
        const QString widevine =
            QStringLiteral("#KODIPROP:inputstream.adaptive.license_type=widevine\n"
                           "#KODIPROP:inputstream.adaptive.license_key=https://127.0.0.1:9/l\n");
        const QString playlist = entry("Solo", "News", "http://127.0.0.1:9/solo") +
                                 entry("Multi", "News", "http://127.0.0.1:9/m1.m3u8") + clearKey +
                                 entry("Multi", "News", "http://127.0.0.1:9/m2.mpd") + widevine +
                                 entry("Multi", "News", "http://127.0.0.1:9/m3.mpd");
        open(playlist);
        const int solo = channelIndex("Solo", "News");
        const int multi = channelIndex("Multi", "News");
        QSignalSpy picked(m_browser, SIGNAL(channelSelected(int, int)));

        // One route: a long press has no action, the drawer stays.
        longPress(channelRow(solo));
        // Gives a chooser the chance to appear before the check that none did.
        QCoreApplication::processEvents();
        QVERIFY(visibleItems(QStringLiteral("routeRow")).isEmpty());
        QCOMPARE(picked.count(), 0);
        QVERIFY(m_browser->property("opened").toBool());

        longPress(channelRow(multi));
        QTRY_COMPARE_WITH_TIMEOUT(visibleItems(QStringLiteral("routeRow")).size(), 3, 15000);
        QCOMPARE(text("routeChooserTitle"), QStringLiteral("Select Route - Multi"));
        QStringList routes;
        for (QQuickItem* r : visibleItems(QStringLiteral("routeRow")))
            routes.append(r->property("title").toString() + u'|' + r->property("kind").toString() + u'|' +
                          r->property("iconName").toString());
        // Only the second route is expected as DRM encrypted, with the lock icon; the first and
        // third are standard streams.
        QCOMPARE(routes, (QStringList{"Route 1|Standard Stream|play", "Route 2|DRM Encrypted Stream|lock",
                                      "Route 3|Standard Stream|play"}));
        QCOMPARE(picked.count(), 0);

        QQuickItem* second = visibleItems(QStringLiteral("routeRow")).value(1);
        // Waits until the second route row's bottom edge is inside the window, so the click cannot
        // miss a chooser that is still moving in.
        QTRY_VERIFY(second->mapToScene(QPointF(0, second->height())).y() <= m_window->height());
        click(second);
        QTRY_COMPARE(picked.count(), 1);
        QCOMPARE(picked.first(), (QList<QVariant>{multi, 2}));
        QTRY_VERIFY(!m_browser->property("visible").toBool());
        QTRY_VERIFY(visibleItems(QStringLiteral("routeRow")).isEmpty());
    }

    // Typing in the drawer searches the shown group, ignoring case, accents
    // and full-width forms; Escape clears, then closes.
    void searchFiltersTheShownGroup() {
        // The six names mix accents, full-width letters, Chinese and HTML-special characters, each
        // covered by one search case below.
        const QString playlist = entry("BBC News", "News", "http://127.0.0.1:9/1") +
                                 entry("Télé Sud", "Regional", "http://127.0.0.1:9/2") +
                                 entry("ＣＣＴＶ-1 综合", "News", "http://127.0.0.1:9/3") +
                                 entry("Sky Sports News", "Sports", "http://127.0.0.1:9/4") +
                                 entry("Cartoon <Net>", "Kids", "http://127.0.0.1:9/5") +
                                 entry("cctv-13 新闻", "News", "http://127.0.0.1:9/6");
        open(playlist);
        // The search field exists only once the drawer has built its content.
        QTRY_VERIFY(item("channelSearchField"));
        QSignalSpy picked(m_browser, SIGNAL(channelSelected(int, int)));

        struct Case {
            const char* typed;
            QString group;
            QStringList marked;
        };
        // Only the first match in a name is marked: with "c" in News, "BBC News" gives "BB[C]
        // News", while the second C is left alone. Full-width "ｓｐｏｒｔ" marks the ASCII "Sport" of
        // the name, and the typed "TELE" marks the original "Télé".
        const QList<Case> cases = {
            {"news", "__ALL_CHANNELS__", {"BBC [News]", "Sky Sports [News]"}},
            {"TELE", "__ALL_CHANNELS__", {"[Télé] Sud"}},
            {"cctv", "__ALL_CHANNELS__", {"[ＣＣＴＶ]-1 综合", "[cctv]-13 新闻"}},
            {"ｓｐｏｒｔ", "__ALL_CHANNELS__", {"Sky [Sport]s News"}},
            {"新闻", "__ALL_CHANNELS__", {"cctv-13 [新闻]"}},
            {"<net>", "__ALL_CHANNELS__", {"Cartoon [&lt;Net&gt;]"}},
            // Only the selected group is searched.
            {"news", "News", {"BBC [News]"}},
            {"c", "News", {"BB[C] News", "[Ｃ]ＣＴＶ-1 综合", "[c]ctv-13 新闻"}},
        };
        for (const Case& c : cases) {
            // The group is changed through a fresh opening whose state names it, not by a click.
            if (browserModel()->property("selectedGroup").toString() != c.group) {
                QMetaObject::invokeMethod(m_browser, "close");
                QTRY_VERIFY(!m_browser->property("visible").toBool());
                reopen({{"group", c.group}});
            }
            // Typed while the drawer has the focus: the field takes it.
            type(QString::fromUtf8(c.typed));
            QTRY_VERIFY(item("channelSearchField")->hasActiveFocus());
            QCOMPARE(item("channelSearchField")->property("text").toString(), QString::fromUtf8(c.typed));
            QTRY_VERIFY(!browserModel()->property("searching").toBool());
            QTRY_COMPARE(markedNames(), c.marked);
            // The count shows the number of results, which matches the number of marked names.
            QCOMPARE(text("channelCount"), QStringLiteral("%1 channels").arg(c.marked.size()));
            QTest::keyClick(m_window.get(), Qt::Key_Escape);
            QTRY_COMPARE(item("channelSearchField")->property("text").toString(), QString());
            // Waits for the unfiltered list to come back before the next case.
            QTRY_VERIFY(!names().isEmpty());
        }

        // Nothing found says so; Escape clears, a second Escape closes the drawer.
        type(QStringLiteral("zzz"));
        waitForResults({});
        QVERIFY(item("noChannels")->isVisible());
        QCOMPARE(text("noChannels"), QStringLiteral("No matching channels"));
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
        waitForResults({"BBC News", "ＣＣＴＶ-1 综合", "cctv-13 新闻"});
        QVERIFY(m_browser->property("opened").toBool());

        // Ctrl+F from the list selects the text; arrows pick a result and Enter plays it.
        type(QStringLiteral("cc"));
        waitForResults({"ＣＣＴＶ-1 综合", "cctv-13 新闻"});
        item("channelList")->forceActiveFocus();
        QTest::keyClick(m_window.get(), Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(item("channelSearchField")->hasActiveFocus());
        type(QStringLiteral("cctv"));
        QCOMPARE(item("channelSearchField")->property("text").toString(), QStringLiteral("cctv"));
        waitForResults({"ＣＣＴＶ-1 综合", "cctv-13 新闻"});
        // After two Down presses the second result, "cctv-13 新闻", is current, and Return plays it
        // on route 1.
        QTest::keyClick(m_window.get(), Qt::Key_Down);
        QTest::keyClick(m_window.get(), Qt::Key_Down);
        QTest::keyClick(m_window.get(), Qt::Key_Return);
        QTRY_COMPARE(picked.count(), 1);
        QCOMPARE(picked.first(), (QList<QVariant>{channelIndex("cctv-13 新闻", "News"), 1}));
        QTRY_VERIFY(!m_browser->property("visible").toBool());

        // A new opening starts without a search; Escape on an empty one closes.
        reopen({});
        QCOMPARE(item("channelSearchField")->property("text").toString(), QString());
        // The empty state also brings back "All Channels", with all 6 channels.
        QCOMPARE(names().size(), 6);
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
        QTRY_VERIFY(!m_browser->property("visible").toBool());
    }

    // A huge list is searched by a word inside names and by the programme on
    // air, which the guide provides.
    void searchOfAHugeListByNameAndProgramme() {
        // 100000 channels in 40 groups, each with its own tvg-id; only channel 77777 has
        // "Wildlife" in its name. The reserve of about 60 characters per entry avoids repeated
        // reallocation while the text grows.
        QString playlist;
        playlist.reserve(100000 * 60);
        for (int i = 0; i < 100000; ++i)
            playlist +=
                entry(QStringLiteral("Channel %1 %2 HD").arg(i).arg(i == 77777 ? "Wildlife" : "Plain"),
                      QStringLiteral("G%1").arg(i % 40), QStringLiteral("http://127.0.0.1:9/%1").arg(i),
                      QStringLiteral(" tvg-id=\"id%1\"").arg(i));
        open(playlist);
        QCOMPARE(text("channelCount"), QStringLiteral("100000 channels"));
        type(QStringLiteral("wildlife"));
        waitForResults({"Channel 77777 Wildlife HD"});
        QCOMPARE(markedNames(), QStringList{"Channel 77777 [Wildlife] HD"});

        // The guide maps tvg-ids to programme titles: id12 makes "Channel 12 Plain HD" match
        // "wildlife" through its programme, and id99999 lets "at ten" find channel 99999.
        OnAirTitles::setSource([] {
            return QHash<QString, QString>{{"id12", "Évening Wildlife Special"}, {"id99999", "News at Ten"}};
        });
        // The guide's change reaches a search that is already shown.
        waitForResults({"Channel 12 Plain HD", "Channel 77777 Wildlife HD"});
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
        type(QStringLiteral("at ten"));
        waitForResults({"Channel 99999 Plain HD"});
        // An empty source removes the titles; "at ten" is still typed and no longer matches any
        // name, so the list goes empty. This also keeps later tests free of guide titles.
        OnAirTitles::setSource({});
        waitForResults({});
    }

    // Stars from the row's button, its menu and the keyboard; "Favourites"
    // comes first, in starring order, and goes when the last star does.
    void favouritesFromRowMenuAndKeyboard() {
        const QString playlist =
            entry("One", "A", "http://127.0.0.1:9/1") + entry("Two", "A", "http://127.0.0.1:9/2") +
            entry("Three", "B", "http://127.0.0.1:9/3") + entry("Four", "B", "http://127.0.0.1:9/4");
        open(playlist);
        // Without stars there is no favourites group.
        QCOMPARE(groupKeys(), (QStringList{"__ALL_CHANNELS__", "A", "B"}));

        star(channelIndex("Three", "B"));
        // The favourites group is put in front of "All Channels" and raises the group count to 4.
        QTRY_COMPARE(groupKeys(), (QStringList{"__FAVOURITES__", "__ALL_CHANNELS__", "A", "B"}));
        QCOMPARE(text("groupCount"), QStringLiteral("4 groups"));

        // The context menu, by a right click.
        QQuickItem* one = channelRow(channelIndex("One", "A"));
        QTest::mouseClick(m_window.get(), Qt::RightButton, Qt::NoModifier, centre(one));
        QQuickItem* menuEntry = nullptr;
        // The assignment inside the condition fetches the item again on every retry, since the
        // menu creates its entry only when it opens.
        QTRY_VERIFY((menuEntry = item("favouriteMenuItem")) && menuEntry->isVisible());
        QCOMPARE(menuEntry->property("text").toString(), QStringLiteral("Add to Favourites"));
        click(menuEntry);
        QTRY_VERIFY(!item("favouriteMenuItem") || !item("favouriteMenuItem")->isVisible());
        // Adding a favourite through the menu leaves the drawer open.
        QVERIFY(m_browser->property("opened").toBool());

        // The keyboard: search, then Ctrl+D on the current result.
        type(QStringLiteral("two"));
        waitForResults({"Two"});
        // Ctrl+D stars the current search result, "Two".
        QTest::keyClick(m_window.get(), Qt::Key_D, Qt::ControlModifier);
        QTRY_VERIFY(channelRow(channelIndex("Two", "A"))->property("favourite").toBool());
        QTest::keyClick(m_window.get(), Qt::Key_Escape);

        // The favourites row counts the three starred channels: Three, One and Two.
        QTRY_COMPARE(rows(QStringLiteral("groupList")).value(0)->property("channelCount").toInt(), 3);
        selectGroup(QStringLiteral("__FAVOURITES__"));
        QCOMPARE(text("channelHeader"), QStringLiteral("Favourites"));
        QTRY_COMPARE(names(), (QStringList{"Three", "One", "Two"}));
        for (QQuickItem* r : rows(QStringLiteral("channelList")))
            QVERIFY(r->property("favourite").toBool());

        // Unstarring in the group takes the row out; the last one takes the group.
        star(channelIndex("One", "A"));
        QTRY_COMPARE(names(), (QStringList{"Three", "Two"}));
        star(channelIndex("Three", "B"));
        QTRY_COMPARE(names(), (QStringList{"Two"}));
        star(channelIndex("Two", "A"));
        // Removing the last star removes the group, and the view falls back to "All Channels" with
        // all 4 channels.
        QTRY_COMPARE(groupKeys(), (QStringList{"__ALL_CHANNELS__", "A", "B"}));
        QCOMPARE(text("channelHeader"), QStringLiteral("All Channels"));
        QCOMPARE(names().size(), 4);
    }

    // Favourites live in the database by source, name and group: they come
    // back first after a restart and keep to the channels a refreshed
    // playlist still has.
    void favouritesSurviveRestartAndRefresh() {
        // A stored source supplies a real id; the favourites of a session with that id are stored
        // against it.
        const qint64 sourceId = blockingWait(DatabaseService::insertSource(
            M3USource(QStringLiteral("Stored"), M3USourceType::textContent, QStringLiteral("#EXTM3U"))));
        QString playlist;
        for (int i = 1; i <= 6; ++i)
            playlist += entry(QStringLiteral("Ch%1").arg(i), i % 2 ? "Odd" : "Even",
                              QStringLiteral("http://127.0.0.1:9/%1").arg(i));
        open(playlist, {}, -1, 1, sourceId);
        // Starred in this order, which the favourites group must keep: Ch5, Ch2, Ch3. Only Ch2 is
        // in Even.
        for (const char* name : {"Ch5", "Ch2", "Ch3"})
            star(channelIndex(QLatin1String(name), name == QByteArrayView("Ch2") ? "Even" : "Odd"));
        QTRY_COMPARE(groupKeys().value(0), QStringLiteral("__FAVOURITES__"));

        // Restart: a new session over a new database connection.
        QMetaObject::invokeMethod(m_browser, "close");
        QTRY_VERIFY(!m_browser->property("visible").toBool());
        // The browser lets go of the session before it is destroyed.
        m_browser->setProperty("session", QVariant::fromValue<PlayerSession*>(nullptr));
        m_session.reset();
        blockingWait(DatabaseService::database()); // the writes are in
        DatabaseService::resetForTesting();
        open(playlist, {{"group", "__FAVOURITES__"}}, -1, 1, sourceId);
        QTRY_COMPARE(groupKeys().value(0), QStringLiteral("__FAVOURITES__"));
        selectGroup(QStringLiteral("__FAVOURITES__"));
        QTRY_COMPARE(names(), (QStringList{"Ch5", "Ch2", "Ch3"}));

        // Refreshed: Ch2 left the playlist and Ch3 moved to another group.
        QString refreshed = entry("New", "Odd", "http://127.0.0.1:9/new");
        // Ch2 is left out and Ch3 moves to "Moved". Stars are kept by name and group, so of the
        // three only Ch5, still in Odd, matches.
        for (int i : {1, 3, 4, 5, 6})
            refreshed += entry(QStringLiteral("Ch%1").arg(i),
                               i == 3  ? "Moved"
                               : i % 2 ? "Odd"
                                       : "Even",
                               QStringLiteral("http://127.0.0.1:9/%1").arg(i));
        open(refreshed, {}, -1, 1, sourceId);
        QTRY_COMPARE(groupKeys().value(0), QStringLiteral("__FAVOURITES__"));
        selectGroup(QStringLiteral("__FAVOURITES__"));
        QTRY_COMPARE(names(), QStringList{"Ch5"});

        // The stored marks of the missing channels stay for when they come back.
        open(playlist, {}, -1, 1, sourceId);
        selectGroup(QStringLiteral("__FAVOURITES__"));
        QTRY_COMPARE(names(), (QStringList{"Ch5", "Ch2", "Ch3"}));
    }

    void logos() {
        // A 16 × 16 red PNG is encoded into memory and served at /logo.png; any other path answers
        // 404 with the body "missing".
        QImage image(16, 16, QImage::Format_RGB32);
        image.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        LoopbackHttpServer server([&](const LoopbackHttpServer::Request& request) {
            if (request.target == "/logo.png")
                return LoopbackHttpServer::Response{200, {{"Content-Type", "image/png"}}, png};
            return LoopbackHttpServer::Response{404, {}, "missing"};
        });

        // One logo that loads, one that fails with 404, and one row without a logo.
        const QString playlist =
            entry("Lit", "G", "http://127.0.0.1:9/1",
                  QStringLiteral(" tvg-logo=\"%1\"").arg(server.url("/logo.png").toString())) +
            entry("Broken", "G", "http://127.0.0.1:9/2",
                  QStringLiteral(" tvg-logo=\"%1\"").arg(server.url("/gone.png").toString())) +
            entry("Plain", "G", "http://127.0.0.1:9/3");
        // The broken logo is reported, once.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("gone\\.png - server replied: Not Found")));
        open(playlist);

        struct Case {
            const char* name;
            int imageStatus; // Image.Ready = 1, Image.Error = 3
            bool placeholder;
        };
        // "Plain" expects status 0, Image.Null, since it has no logo source.
        for (const Case& c : {Case{"Lit", 1, false}, Case{"Broken", 3, true}, Case{"Plain", 0, true}}) {
            QQuickItem* r = row(QStringLiteral("channelList"), "name", QString::fromLatin1(c.name));
            QVERIFY(r);
            QList<QQuickItem*> images, placeholders;
            collect(r, QStringLiteral("logoImage"), images);
            collect(r, QStringLiteral("logoPlaceholder"), placeholders);
            // Logos load asynchronously, so the status is awaited.
            QTRY_COMPARE(images.value(0)->property("status").toInt(), c.imageStatus);
            // The image and the placeholder are never visible at the same time.
            QCOMPARE(images.value(0)->isVisible(), !c.placeholder);
            QCOMPARE(placeholders.value(0)->isVisible(), c.placeholder);
        }
        // At least one request reached the server, so the logo loaded in the Lit row was fetched
        // through the network.
        QVERIFY(!server.requests().isEmpty());
    }
};

// Creates the application object and runs the private slots in order; the moc file supplies the
// meta-object for this class, which is defined in a .cpp file.
QTEST_MAIN(TestChannelBrowser)
#include "tst_channel_browser.moc"
