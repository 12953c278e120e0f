/*
 * Checks WindowManager's rule that a pin (always-on-top) is dropped while the manager puts a
 * window into full screen and restored when it leaves, on a real shown QWindow. Each test gets a
 * fresh window and manager from init, and cleanup tears them down. The helpers read the window's
 * own flags and states, so the assertions see what the window carries, not only what the manager
 * reports.
 */
#include "window_manager.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

// The full-screen and pin rule on a real window under Xvfb.
class TestWindowManager : public QObject {
    Q_OBJECT

    std::unique_ptr<QWindow> m_window;
    std::unique_ptr<WindowManager> m_manager;

    bool pinned() const { return m_window->flags().testFlag(Qt::WindowStaysOnTopHint); }
    bool fullScreen() const { return m_window->windowStates().testFlag(Qt::WindowFullScreen); }

private Q_SLOTS:
    void init() {
        m_window = std::make_unique<QWindow>();
        m_window->resize(320, 240);
        m_window->show();
        // Waiting for exposure means later state changes act on a mapped window.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        m_manager = std::make_unique<WindowManager>();
        m_manager->setWindow(m_window.get());
    }

    void cleanup() {
        // The manager goes first because it holds a raw pointer to the window.
        m_manager.reset();
        m_window.reset();
    }

    // Full screen is left here (button, Escape) or by the system.
    void pinnedWindowIsUnpinnedWhileFullScreen_data() {
        QTest::addColumn<bool>("bySystem");
        QTest::newRow("left here") << false;
        QTest::newRow("left by the system") << true;
    }
    void pinnedWindowIsUnpinnedWhileFullScreen() {
        QFETCH(bool, bySystem);
        QSignalSpy fullScreenChanges(m_manager.get(), &WindowManager::fullScreenChanged);
        m_manager->setAlwaysOnTop(true);
        QVERIFY(pinned());

        m_manager->toggleFullScreen();
        QVERIFY(fullScreen());
        // The pin is checked both on the window's flags and through the manager.
        QVERIFY(!pinned());
        QVERIFY(!m_manager->isAlwaysOnTop());

        // Setting states on the window directly bypasses the manager, the way an outside window
        // manager would.
        if (bySystem)
            m_window->setWindowStates(Qt::WindowNoState);
        else
            m_manager->toggleFullScreen();
        QVERIFY(!fullScreen());
        QVERIFY(pinned());
        // One change for entering and one for leaving.
        QCOMPARE(fullScreenChanges.count(), 2);
    }

    void unpinnedWindowStaysUnpinned() {
        m_manager->setFullScreen(true);
        QVERIFY(fullScreen());
        m_manager->setFullScreen(false);
        QVERIFY(!fullScreen());
        QVERIFY(!pinned());
    }

    // Full screen entered by the system does not take the pin away.
    void fullScreenBySystemKeepsThePin() {
        m_manager->setAlwaysOnTop(true);
        // The manager is bypassed here, yet isFullScreen must follow the window.
        m_window->setWindowStates(Qt::WindowFullScreen);
        QVERIFY(m_manager->isFullScreen());
        QVERIFY(pinned());
    }
};

int main(int argc, char* argv[]) {
    // QWindow needs a QGuiApplication, and qExec runs each slot between init and cleanup.
    QGuiApplication app(argc, argv);
    TestWindowManager test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_window_manager.moc"
