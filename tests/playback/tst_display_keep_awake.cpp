#include "display_keep_awake.h"
#include "support/test_environment.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QTest>

// Stands in for the desktop's screen saver on a private session bus.
class FakeScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

public:
    QList<QStringList> inhibits;
    QList<uint> released;
    uint nextCookie = 41;

public Q_SLOTS:
    uint Inhibit(const QString& application, const QString& reason) {
        inhibits.append({application, reason});
        return ++nextCookie;
    }
    void UnInhibit(uint cookie) { released.append(cookie); }
};

class TestDisplayKeepAwake : public QObject {
    Q_OBJECT

    QProcess m_bus;
    FakeScreenSaver m_saver;
    std::unique_ptr<TestEnvironment> m_env;

    // Every request answered: the display is held exactly when a cookie is out.
    bool settledHeld() const { return m_saver.inhibits.size() == m_saver.released.size() + 1; }
    bool settledFree() const { return m_saver.inhibits.size() == m_saver.released.size(); }

private Q_SLOTS:
    void initTestCase() {
        m_env = std::make_unique<TestEnvironment>();
        m_bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                    QStringLiteral("--print-address=1")});
        QVERIFY2(m_bus.waitForStarted(), "dbus-daemon is not installed");
        QTRY_VERIFY(m_bus.canReadLine());
        const QString address = QString::fromUtf8(m_bus.readLine()).trimmed();
        qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());

        QDBusConnection saver = QDBusConnection::connectToBus(address, QStringLiteral("fake-saver"));
        QVERIFY(saver.isConnected());
        QVERIFY(saver.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
        QVERIFY(saver.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &m_saver,
                                     QDBusConnection::ExportAllSlots));
        QVERIFY(QDBusConnection::sessionBus().isConnected());
    }

    void cleanupTestCase() {
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-saver"));
        m_bus.terminate();
        m_bus.waitForFinished();
    }

    // Two players hold one inhibition; it ends with the last one, and the
    // returned cookie is the one given back.
    void oneHoldForAllActivePlayers() {
        {
            DisplayKeepAwake first;
            auto second = std::make_unique<DisplayKeepAwake>();
            first.setActive(true);
            second->setActive(true);
            QTRY_VERIFY(settledHeld());
            QCOMPARE(m_saver.inhibits.last(), (QStringList{"Quorvel Player", "Playing video"}));

            first.setActive(false);
            QTest::qWait(100);
            QVERIFY(settledHeld());
            second.reset(); // a player that goes away lets go too
            QTRY_VERIFY(settledFree());
            QCOMPARE(m_saver.released.last(), m_saver.nextCookie);
        }
        QCOMPARE(m_saver.inhibits.size(), 1);
    }

    // Released before the bus answered: the late cookie is given back at once.
    void releaseBeforeTheAnswer() {
        DisplayKeepAwake keeper;
        keeper.setActive(true);
        keeper.setActive(false);
        QTRY_VERIFY(settledFree() && m_saver.inhibits.size() == 2);
        QCOMPARE(m_saver.released.last(), m_saver.nextCookie);

        // And held again afterwards, normally.
        keeper.setActive(true);
        QTRY_VERIFY(settledHeld());
        keeper.setActive(false);
        QTRY_VERIFY(settledFree());
    }
};

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv); // no platform plugin: nothing reaches the bus before the test
    TestDisplayKeepAwake test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_display_keep_awake.moc"
