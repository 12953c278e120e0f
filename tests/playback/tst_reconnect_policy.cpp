/*
 * Tests the reconnect policy's timing, attempt counting and cancellation by driving it on a
 * virtual clock instead of real timers. VirtualClock holds each delayed callback the policy
 * schedules and runs them in due-time order only when a test asks. Series wires a policy to that
 * clock and to an engine stub that answers each reopen from its script. Each test calls fail() to
 * report an error and start a series, then steps or drains the clock. It then checks the recorded
 * reopen times, attempt numbers, reconnecting flags and the policy's answers to later errors.
 */
#include "playback/reconnect_policy.h"

#include <QObject>
#include <QTest>
#include <map>

using namespace std::chrono_literals;

namespace {

// Time that moves only when the test runs what is due.
struct VirtualClock {
    std::chrono::milliseconds now{0};
    // Keyed by absolute due time. Callbacks due at the same time keep their insertion order,
    // because multimap emplace places a new entry after equal keys. Nothing here removes an entry
    // early, so a superseded callback still runs and the policy has to make it do nothing.
    std::multimap<std::chrono::milliseconds, std::function<void()>> due;

    ReconnectPolicy::Schedule schedule() {
        // Each call stamps the callback with now plus delay; at now 2000 ms, a 2000 ms delay
        // becomes due at 4000 ms.
        return [this](std::chrono::milliseconds delay, std::function<void()> then) {
            due.emplace(now + delay, std::move(then));
        };
    }
    // Needs at least one due entry. Moves now to the earliest due time before the callback runs,
    // so anything the callback schedules is stamped from that moment.
    void runNext() {
        auto next = due.begin();
        now = next->first;
        // The callback is moved out and its entry erased before the call, so a callback that
        // schedules more work only adds to the map after its own entry is gone.
        auto then = std::move(next->second);
        due.erase(next);
        then();
    }
    // Keeps going while callbacks schedule more, so one call drains a whole series.
    void run() {
        while (!due.empty())
            runNext();
    }
};

// A policy on a virtual clock whose engine answers each reopen from a script:
// 's' succeeds, 'f' fails.
struct Series {
    VirtualClock clock;
    QString script;
    QList<std::chrono::milliseconds> reopenedAt;
    QList<int> attempts;
    QList<bool> flags;
    bool gaveUp = false;
    // Declared after clock and the lists, so they are constructed before the policy takes
    // clock.schedule() and before any callback can touch them.
    ReconnectPolicy policy{nullptr,
                           {[this](int attempt) {
                                reopenedAt.append(clock.now);
                                attempts.append(attempt);
                                // The script is indexed by the total count of reopens across every
                                // series, not by attempt number. A reopen past the end of the
                                // script fails, and gaveUp keeps the latest reconnectFailed
                                // answer.
                                if (attempts.size() <= script.size() && script[attempts.size() - 1] == u's')
                                    policy.reconnected();
                                else
                                    gaveUp = policy.reconnectFailed();
                            },
                            [this](bool reconnecting) {
                                // Records each change of the reconnecting flag in order.
                                flags.append(reconnecting);
                            }},
                           clock.schedule()};

    // The error must be answered with reconnect; start() then begins the first attempt's wait.
    void fail() {
        QCOMPARE(policy.onPlaybackError(), ReconnectPolicy::Decision::reconnect);
        policy.start();
    }
};

} // namespace

class TestReconnectPolicy : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each attempt waits 2 s before it reopens; after a failed one the retry
    // timer adds its own 2 s before the next attempt starts its wait.
    void attemptsAndTheirWaits_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QList<int>>("reopenedAtMs");
        QTest::addColumn<bool>("gaveUp");
        QTest::addColumn<int>("retryCount");

        QTest::newRow("first attempt succeeds") << "s" << QList<int>{2000} << false << 0;
        // Worked timing for "ffs": attempt 1 reopens at 2000 ms and fails. The retry timer ends at
        // 4000 ms, and the next wait puts attempt 2 at 6000 ms; attempt 3 follows the same way at
        // 10000 ms.
        QTest::newRow("third attempt succeeds") << "ffs" << QList<int>{2000, 6000, 10000} << false << 0;
        // retryCount is expected back at 0 after a success and at 3 once the series gives up.
        QTest::newRow("three failures end the series") << "fff" << QList<int>{2000, 6000, 10000} << true << 3;
    }

    void attemptsAndTheirWaits() {
        QFETCH(QString, script);
        QFETCH(QList<int>, reopenedAtMs);
        QFETCH(bool, gaveUp);
        QFETCH(int, retryCount);
        Series s;
        s.script = script;

        s.fail();
        s.clock.run();

        QList<std::chrono::milliseconds> expected;
        for (int ms : reopenedAtMs)
            expected.append(std::chrono::milliseconds(ms));
        QCOMPARE(s.reopenedAt, expected);
        QCOMPARE(s.attempts.size(), reopenedAtMs.size());
        for (int i = 0; i < s.attempts.size(); ++i)
            QCOMPARE(s.attempts[i], i + 1);
        QCOMPARE(s.gaveUp, gaveUp);
        QCOMPARE(s.policy.retryCount(), retryCount);
        QVERIFY(!s.policy.isReconnecting());
        // The flag is up for each attempt and down after it.
        QCOMPARE(s.flags.size(), 2 * reopenedAtMs.size());
        for (int i = 0; i < s.flags.size(); ++i)
            QCOMPARE(s.flags[i], i % 2 == 0);
        // A series that ended in success leaves the policy ready to reconnect again, while one
        // that gave up answers later errors with giveUp.
        QCOMPARE(s.policy.onPlaybackError(),
                 gaveUp ? ReconnectPolicy::Decision::giveUp : ReconnectPolicy::Decision::reconnect);
    }

    void errorsDuringAnAttemptAreIgnoredAndASuccessStartsAFreshSeries() {
        Series s;
        s.script = QStringLiteral("fs");
        s.fail();
        // Right after start the first wait is pending, and the policy already counts as
        // reconnecting.
        QVERIFY(s.policy.isReconnecting());
        QCOMPARE(s.policy.onPlaybackError(), ReconnectPolicy::Decision::ignore);
        s.policy.start(); // a second start while one runs changes nothing
        // retryCount is 1 before any reopen has run, so it counts the attempt that start began.
        QCOMPARE(s.policy.retryCount(), 1);
        s.clock.run();
        QCOMPARE(s.attempts, QList<int>({1, 2}));

        // The script becomes "fss", and the next reopen is the third overall, so it reads 's'.
        s.script += QStringLiteral("s");
        s.fail();
        // The earlier success reset the count, so the new series shows 1 again and numbers its
        // attempt from 1.
        QCOMPARE(s.policy.retryCount(), 1);
        s.clock.run();
        QCOMPARE(s.attempts, QList<int>({1, 2, 1}));
    }

    // An error while the retry timer runs starts the next attempt's wait at
    // once, and the timer no longer fires.
    void anErrorDuringTheRetryTimerReplacesIt() {
        Series s;
        s.script = QStringLiteral("fs");
        s.fail();
        // Runs only the first wait: attempt 1 reopens at 2000 ms, fails and leaves the retry timer
        // due at 4000 ms.
        s.clock.runNext();
        QCOMPARE(s.attempts, QList<int>({1}));
        QCOMPARE(s.clock.due.size(), std::size_t(1)); // the retry timer

        // The second error at 2000 ms puts the new wait at 4000 ms too, beside the old retry
        // timer. run() calls both, so only two attempts in all shows the old timer did nothing.
        s.fail();
        s.clock.run();
        QCOMPARE(s.attempts, QList<int>({1, 2}));
    }

    void stopCancelsWhatIsPending_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("attemptsBeforeStop");
        // An empty script with 0 attempts stops during the first wait. The next row's "f" with 1
        // stops after attempt 1 has failed, while its retry timer is pending.
        QTest::newRow("during the wait") << "" << 0;
        QTest::newRow("during the retry timer") << "f" << 1;
    }

    void stopCancelsWhatIsPending() {
        QFETCH(QString, script);
        QFETCH(int, attemptsBeforeStop);
        Series s;
        s.script = script;
        s.fail();
        // Steps the clock one callback at a time until the row's attempts have run.
        while (s.attempts.size() < attemptsBeforeStop)
            s.clock.runNext();
        s.policy.stop();
        // Draining after stop still runs the stale callbacks, and none of them may reopen.
        s.clock.run();
        QCOMPARE(s.attempts.size(), attemptsBeforeStop);
        // After stop, a later error is ignored and a later start reopens nothing.
        QCOMPARE(s.policy.onPlaybackError(), ReconnectPolicy::Decision::ignore);
        s.policy.start();
        s.clock.run();
        QCOMPARE(s.attempts.size(), attemptsBeforeStop);
    }

    void messages() {
        QCOMPARE(ReconnectPolicy::failedMessage(), QStringLiteral("Playback failed after 3 attempts"));
        // A detail passed in is appended after a colon.
        QCOMPARE(ReconnectPolicy::failedMessage(QStringLiteral("HTTP 404")),
                 QStringLiteral("Playback failed after 3 attempts: HTTP 404"));
    }

    // Without a clock of its own the policy uses timers that end with their context.
    void defaultTimersEndWithTheirContext() {
        auto context = std::make_unique<QObject>();
        int reopened = 0;
        ReconnectPolicy policy(context.get(), {[&](int) { ++reopened; }, {}});
        policy.start();
        // The context goes before the first wait ends. Waiting the whole delay plus 300 ms gives a
        // timer that outlived it time to fire.
        context.reset();
        QTest::qWait(int(ReconnectPolicy::kReconnectDelay.count()) + 300);
        QCOMPARE(reopened, 0);
    }
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, which is enough for a virtual clock
// or QObject timers.
QTEST_GUILESS_MAIN(TestReconnectPolicy)
#include "tst_reconnect_policy.moc"
