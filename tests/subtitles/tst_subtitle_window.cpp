/*
 * Drives the video view's subtitle overlay in a real Quick window, publishing cue lists through a
 * controller and checking the result two ways: through item properties (text, pixelSize,
 * strokeWidth, paintCount, resolvedFamily) and by scanning grabbed pixels for white letters and a
 * red outline. open() builds a fresh style provider loaded from storage, supplies it through
 * ProviderInstance, then builds the window and wires the controller into the view. close() undoes
 * this with the window and engine first, so QML has let go of the provider before it is disposed.
 * init and cleanup give each test a new TestEnvironment and settings, and the font tests import
 * through the settings panel opened by openPanel, reading back the message bar's text.
 */
#include "cue_publisher_controller.h"
#include "font_fixtures.h"
#include "icon_image_provider.h"
#include "playlist/blocking_wait.h"
#include "playlist/database_service.h"
#include "provider_instance.h"
#include "shell/path_service.h"
#include "shell/settings_service.h"
#include "subtitles/subtitle_style_provider.h"
#include "support/quick_window_driver.h"
#include "support/test_environment.h"
#include "video_view_window.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

namespace {

// Bounding box of the pixels a test accepted, plus their number; it starts inverted (left and top
// at INT_MAX, right and bottom at -1) so the first add sets all four edges, and a box with no
// pixels keeps count 0.
struct Box {
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
    int count = 0;
    void add(int x, int y) {
        left = std::min(left, x), top = std::min(top, y), right = std::max(right, x),
        bottom = std::max(bottom, y);
        ++count;
    }
};

// Every channel must be above 235, so anti-aliased edge pixels blended toward the black background
// or the red stroke do not count as letter fill.
bool isWhite(QRgb p) {
    return qRed(p) > 235 && qGreen(p) > 235 && qBlue(p) > 235;
}
// Red above 200 with green and blue under 80 rules out the white letters and the dark shadow.
bool isStrongRed(QRgb p) {
    return qRed(p) > 200 && qGreen(p) < 80 && qBlue(p) < 80;
}

} // namespace

// The overlay and the settings panel in a real window under Xvfb, over a
// controller that publishes cues.
class TestSubtitleWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> m_env;
    // Holds the font files the import tests write; it lives as long as the test object, not per
    // test function.
    QTemporaryDir m_files;
    std::unique_ptr<SubtitleStyleProvider> m_provider;
    std::unique_ptr<CuePublisherController> m_controller;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    QuickWindowDriver m_driver;
    // The item named "view"; it is set by open() and is only meaningful until the next close().
    QQuickItem* m_view = nullptr;

    // A new provider, loaded from the store, and a new window: what a restart sees.
    void open(const QString& streamType = QStringLiteral("mpd")) {
        // The provider is initialized and awaited before it is supplied, so the QML created next
        // sees the stored style at once.
        m_provider = std::make_unique<SubtitleStyleProvider>();
        blockingWait(m_provider->initialize());
        // The factory reads m_provider at each call, so it hands out whichever provider is
        // current.
        ProviderInstance<SubtitleStyleProvider>::supply([this] { return m_provider.get(); });
        const QString failure = openVideoViewWindow(m_engine, m_window, m_driver);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        m_view = m_driver.item(QStringLiteral("view"));
        // The stream type is set before the controller, and the controller is passed as a
        // PlayerController pointer because the view's property takes that type.
        m_controller = std::make_unique<CuePublisherController>();
        m_view->setProperty("streamType", streamType);
        m_view->setProperty("controller", QVariant::fromValue<PlayerController*>(m_controller.get()));
        // The bars would share the picture with the subtitles.
        m_view->setProperty("controlsVisible", false);
        // The bars hide with an animation, so this waits until both are really invisible.
        QTRY_VERIFY(!m_driver.item(QStringLiteral("topBar"))->isVisible() &&
                    !m_driver.item(QStringLiteral("bottomBar"))->isVisible());
    }

    // Window and engine go first so no QML item still refers to the controller or provider; the
    // supply is cleared before the provider is disposed. Calling it twice does nothing more, since
    // reset pointers are skipped, which matters because cleanup always calls it.
    void close() {
        m_window.reset();
        m_engine.reset();
        ProviderInstance<SubtitleStyleProvider>::supply({});
        m_controller.reset();
        if (m_provider)
            m_provider->dispose();
        m_provider.reset();
    }

    // Only visible subtitleText items count, so the size is the number of lines on screen.
    QList<QQuickItem*> texts() const { return m_driver.visibleItems(QStringLiteral("subtitleText")); }

    // Each round asks for a frame and waits up to 2 s for it to be swapped; a timeout is not
    // treated as a failure, the grab happens anyway.
    QImage grab() {
        // Two frames, so the last change is on screen.
        for (int i = 0; i < 2; ++i) {
            // The spy exists before update() is called, so a swap that follows at once is not
            // missed.
            QSignalSpy swapped(m_window.get(), &QQuickWindow::frameSwapped);
            m_window->update();
            swapped.wait(2000);
        }
        return m_window->grabWindow();
    }

    // A null rectangle means the whole image; any other rectangle is clipped to the image so a
    // margin that reaches past an edge never reads pixels out of range.
    static Box find(const QImage& image, bool (*test)(QRgb), QRect within = {}) {
        const QRect area = within.isNull() ? image.rect() : within.intersected(image.rect());
        Box box;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (test(image.pixel(x, y)))
                    box.add(x, y);
        return box;
    }

    // The button is shown only with the controls, so they are turned on first, and the click waits
    // for full opacity so it lands after the fade-in.
    void openPanel() {
        QQuickItem* button = m_driver.item(QStringLiteral("subtitleSettingsButton"));
        QVERIFY(button);
        m_view->setProperty("controlsVisible", true);
        QTRY_VERIFY(button->isVisible() && button->opacity() == 1);
        // One click opens it.
        QVERIFY(m_driver.click(button));
        QObject* drawer = m_driver.popup(QStringLiteral("subtitleDrawer"));
        QVERIFY(drawer);
        QTRY_VERIFY(drawer->property("opened").toBool());
    }

    // The panel's import with a chosen file; the message bar's text.
    QString importThroughPanel(const QString& path) {
        QQuickItem* panel = m_driver.item(QStringLiteral("subtitleSettingsPanel"));
        // The spy is made before the call so a quick importFinished is still caught; after 10 s
        // without it the result is "<no answer>", and a hidden or absent bar gives "<no message>".
        QSignalSpy finished(m_provider.get(), &SubtitleStyleProvider::importFinished);
        QMetaObject::invokeMethod(panel, "importFrom", Q_ARG(QVariant, QVariant(QUrl::fromLocalFile(path))));
        if (!finished.wait(10000))
            return QStringLiteral("<no answer>");
        QQuickItem* bar = m_driver.item(QStringLiteral("importMessage"));
        return bar && bar->isVisible() ? bar->property("text").toString() : QStringLiteral("<no message>");
    }

private Q_SLOTS:
    // The Quick Controls style must be chosen before any engine loads controls, so it is set once
    // for the whole run.
    void initTestCase() { QQuickStyle::setStyle(QStringLiteral("Basic")); }

    void init() {
        // Each test gets its own environment, and settings are initialized inside it.
        m_env = std::make_unique<TestEnvironment>();
        SettingsService::initialize();
    }
    // close() runs first so the provider is disposed before the database is reset and the
    // environment removed.
    void cleanup() {
        close();
        DatabaseService::resetForTesting();
        m_env.reset();
    }

    void cuesComeAndGo() {
        open();
        QCOMPARE(texts().size(), 0);
        m_controller->publish(QStringList{QStringLiteral("First line"), QStringLiteral("Second line")});
        QTRY_COMPARE(texts().size(), 2);
        QCOMPARE(texts()[0]->property("text").toString(), QStringLiteral("First line"));
        QCOMPARE(texts()[1]->property("text").toString(), QStringLiteral("Second line"));
        // The first line must end at or above where the second begins; QTRY because layout may
        // settle a frame later.
        QTRY_VERIFY(texts()[0]->mapToScene({0, 0}).y() + texts()[0]->height() <=
                    texts()[1]->mapToScene({0, 0}).y());

        const QImage shown = grab();
        const Box white = find(shown, isWhite);
        // More than 300 white pixels shows real glyphs were drawn; the count is printed on
        // failure.
        QVERIFY2(white.count > 300, qPrintable(QString::number(white.count)));
        // Above the bottom distance of 60, centred.
        QVERIFY(white.bottom < shown.height() - 60 && white.bottom > shown.height() - 260);
        // The centre of the white box must lie within 40 px of the window's centre, 640 for a
        // 1280-wide window.
        QVERIFY(qAbs((white.left + white.right) / 2 - shown.width() / 2) < 40);

        m_controller->publish(QStringList{});
        QTRY_COMPARE(texts().size(), 0);
        // After an empty list not one white pixel may remain.
        QCOMPARE(find(grab(), isWhite).count, 0);
    }

    void sizeFollowsWindowWidth() {
        open();
        m_controller->publish(QStringList{QStringLiteral("Scaled")});
        QTRY_COMPARE(texts().size(), 1);
        // The size scales the style's 48 by window width over 1920: 48 * 1280 / 1920 = 32, and at
        // 960 wide it is 24.
        QCOMPARE(texts()[0]->property("pixelSize").toReal(), 48.0 * 1280 / 1920);
        const qreal tall = texts()[0]->height();
        m_window->resize(960, 540);
        QTRY_COMPARE(texts()[0]->property("pixelSize").toReal(), 24.0);
        // From 32 to 24 the ratio is 0.75, so the item must shrink below 85 % of its former
        // height.
        QVERIFY(texts()[0]->height() < tall * 0.85);

        // A long line wraps inside the video's width.
        m_controller->publish(QStringList{QStringLiteral("A very long subtitle line ").repeated(8)});
        // Waits until there is one item and it has wrapped into more than one line.
        QTRY_VERIFY(texts().size() == 1 && texts()[0]->property("lineCount").toInt() > 1);
        const QRectF bounds = texts()[0]->mapRectToScene(texts()[0]->boundingRect());
        // The wrapped text must stay within the 960-pixel window width.
        QVERIFY(bounds.left() >= 0 && bounds.right() <= 960);
    }

    void outlineAllRound() {
        open();
        m_provider->updateStyle({.edgeColor = QStringLiteral("#FF0000"), .edgeSize = 12});
        m_controller->publish(QStringList{QStringLiteral("HOLLOW")});
        QTRY_COMPARE(texts().size(), 1);
        QImage image = grab();
        // For a look by eye: QUORVEL_TEST_SHOTS=DIR keeps the picture.
        if (const QString shots = qEnvironmentVariable("QUORVEL_TEST_SHOTS"); !shots.isEmpty())
            image.save(shots + QStringLiteral("/subtitle_outline.png"));
        const Box white = find(image, isWhite);
        QVERIFY(white.count > 100);
        // The white box widened by 20 px on each side, so width is right - left + 40 and height
        // bottom - top + 40.
        const QRect around(white.left - 20, white.top - 20, white.right - white.left + 40,
                           white.bottom - white.top + 40);
        const Box red = find(image, isStrongRed, around);
        // The stroke reaches out past the letters on every side, several pixels wide.
        QVERIFY2(red.count > white.count / 4,
                 qPrintable(QStringLiteral("%1 %2").arg(red.count).arg(white.count)));
        // The red must reach at least 3 px beyond the letters on the left and top, and likewise on
        // the right and bottom next.
        QVERIFY(red.left < white.left - 2 && red.top < white.top - 2);
        QVERIFY(red.right > white.right + 2 && red.bottom > white.bottom + 2);

        // Without a stroke, only the soft shadow is left: no solid edge colour.
        m_provider->updateStyle({.edgeSize = 0});
        // The grab waits for the item to report a zero stroke, so the picture shows the new style.
        QTRY_COMPARE(texts()[0]->property("strokeWidth").toReal(), 0.0);
        image = grab();
        // Strong red must drop below a twentieth of what the stroked text had.
        QVERIFY(find(image, isStrongRed, around).count < red.count / 20);
    }

    void redrawsOnlyOnChange() {
        open();
        m_controller->publish(QStringList{QStringLiteral("Still")});
        QTRY_COMPARE(texts().size(), 1);
        grab();
        QQuickItem* text = texts()[0];
        // paintCount counts how often the text item has painted; the grab above ensures at least
        // one paint.
        const int painted = text->property("paintCount").toInt();
        QVERIFY(painted >= 1);
        // The video moves every frame; the subtitle is not drawn again.
        QSignalSpy frames(m_window.get(), &QQuickWindow::frameSwapped);
        // Thirty swapped frames, waited for up to 10 s, without the count changing.
        QTRY_VERIFY_WITH_TIMEOUT(frames.count() >= 30, 10000);
        QCOMPARE(text->property("paintCount").toInt(), painted);
        // The same list again changes nothing; another style does.
        m_controller->publish(QStringList{QStringLiteral("Still")});
        // The test expects a "normal" weight to leave the paint count alone, while the colour
        // change below adds exactly one paint.
        m_provider->updateStyle({.fontWeight = QStringLiteral("normal")});
        grab();
        QCOMPARE(text->property("paintCount").toInt(), painted);
        m_provider->updateStyle({.color = QStringLiteral("#00FF00")});
        QTRY_COMPARE(text->property("paintCount").toInt(), painted + 1);
    }

    void settingsOnlyForDash() {
        // Upper-case "MPD" must keep the button hidden; only the lower-case type below shows it.
        open(QStringLiteral("MPD"));
        m_view->setProperty("controlsVisible", true);
        QQuickItem* button = m_driver.item(QStringLiteral("subtitleSettingsButton"));
        QVERIFY(button && !button->isVisible());
        m_view->setProperty("streamType", QStringLiteral("mpd"));
        openPanel();
        // Live preview: a slider move reaches the video at once.
        m_controller->publish(QStringList{QStringLiteral("Preview")});
        QTRY_COMPARE(texts().size(), 1);
        QQuickItem* slider = m_driver.item(QStringLiteral("fontSizeSlider"));
        QVERIFY(slider);
        // Emits the slider's moved signal with 96 as a drag would; the provider takes the value at
        // once (plain QCOMPARE), and the text follows at 96 * 1280 / 1920 = 64.
        QMetaObject::invokeMethod(slider, "moved", Q_ARG(double, 96));
        QCOMPARE(m_provider->fontSize(), 96.0);
        QTRY_COMPARE(texts()[0]->property("pixelSize").toReal(), 96.0 * 1280 / 1920);
    }

    void importedFontIsDrawnAndKept() {
        // DejaVu Serif from the Debian package under a family no installed font has.
        QFile dejavu(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf"));
        QVERIFY(dejavu.open(QIODevice::ReadOnly));
        const QString family = QStringLiteral("Quorvel Face");
        // The family must be absent beforehand, so a resolved family can only come from the
        // imported file.
        QVERIFY(!QFontDatabase::families().contains(family));
        const QString path = m_files.filePath(QStringLiteral("quorvel-face.ttf"));
        {
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly));
            // FontFixtures::renamed replaces the family name inside the font bytes; the inner
            // scope closes the file before it is imported.
            out.write(FontFixtures::renamed(dejavu.readAll(), QStringLiteral("DejaVu Serif"), family));
        }

        open();
        openPanel();
        m_controller->publish(QStringList{QStringLiteral("Imported")});
        QTRY_COMPARE(texts().size(), 1);
        QCOMPARE(importThroughPanel(path), QStringLiteral("Font imported successfully"));
        QCOMPARE(m_provider->fontFamily(), family);
        // resolvedFamily reports the family the text actually resolved to, not only the one asked
        // for.
        QTRY_COMPARE(texts()[0]->property("resolvedFamily").toString(), family);
        QCOMPARE(m_driver.item(QStringLiteral("fontSelect"))->property("displayText").toString(), family);
        grab(); // drawn with it, without a crash
        // Changed now so the restart below can show that size and edge colour were saved.
        m_provider->updateStyle({.fontSize = 72, .edgeColor = QStringLiteral("#112233")});

        // The same family again: the localised message, nothing added.
        QCOMPARE(importThroughPanel(path),
                 QStringLiteral(
                     "Font family \"Quorvel Face\" already exists. Please delete the existing font first "
                     "or rename the font file."));
        // The rejected duplicate leaves exactly one custom font.
        QCOMPARE(m_provider->customFonts().size(), 1);

        // After a restart the style and its font are back.
        QTest::qWait(SubtitleStyleProvider::kSaveDelayMs + 100);
        // The wait before closing lets the provider's delayed save run, with 100 ms beyond
        // kSaveDelayMs.
        close();
        // The settings file and the database are opened again from disk.
        SettingsService::resetForTesting();
        DatabaseService::resetForTesting();
        SettingsService::initialize();
        open();
        // These values can only come from storage, since the provider and window are new.
        QCOMPARE(m_provider->fontSize(), 72.0);
        QCOMPARE(m_provider->edgeColor(), QStringLiteral("#112233"));
        QCOMPARE(m_provider->fontFamily(), family);
        m_controller->publish(QStringList{QStringLiteral("Again")});
        QTRY_COMPARE(texts().size(), 1);
        QCOMPARE(texts()[0]->property("resolvedFamily").toString(), family);
        grab();
    }

    void damagedFontAddsNothing() {
        open();
        openPanel();
        const QString damaged = m_files.filePath(QStringLiteral("damaged.ttf"));
        {
            QFile out(damaged);
            QVERIFY(out.open(QIODevice::WriteOnly));
            // A font header whose tables point nowhere.
            out.write(FontFixtures::withNames({{3, 1, 0x0409, 1, QStringLiteral("Broken Face")}}).left(40) +
                      QByteArray(200, '\x7f'));
        }
        // The fonts directory is listed before the import so the test can prove no file was left
        // behind.
        const QStringList before = QDir(PathService::getFontsDirectory()).entryList(QDir::Files);
        const QString message = importThroughPanel(damaged);
        QVERIFY2(message.startsWith(QLatin1String("Failed to import font: Failed to load font to Qt: ")),
                 qPrintable(message));
        // The provider's error message must be exactly the text shown in the message bar.
        QCOMPARE(m_provider->errorMessage(), std::optional<QString>(message));
        QTRY_VERIFY(m_driver.item(QStringLiteral("styleErrorBox"))->isVisible());
        QCOMPARE(blockingWait(DatabaseService::getAllCustomFonts()).size(), 0);
        QCOMPARE(QDir(PathService::getFontsDirectory()).entryList(QDir::Files), before);
        // A failed import leaves the family at "System Default".
        QCOMPARE(m_provider->fontFamily(), QStringLiteral("System Default"));
    }
};

// QTEST_MAIN creates the application and runs the private slots in order, with init and cleanup
// around each test.
QTEST_MAIN(TestSubtitleWindow)
#include "tst_subtitle_window.moc"
