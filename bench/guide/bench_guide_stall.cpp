// The longest time the interface thread does not answer while the guide text
// path (the one a playlist's header guide starts in the background) loads a
// large XMLTV guide from a loopback server, plain and gzip-compressed. The
// server runs on its own thread so that only our own work shows.
//
//   bench_guide_stall [--benchmark_filter=...]
// QUORVEL_GUIDE_CHANNELS (default 3000, seven days: ~240 MB plain) sizes the
// guide; it is made with quorvel-xmltv-gen from the same directory.
#include "bench_support.h"
#include "guide/epg_service.h"
#include "playlist/blocking_wait.h"
#include "shell/settings_service.h"
#include "support/loopback_http_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <future>
#include <memory>

namespace {

// Serves one file's bytes from its own thread.
class ServerThread : public QThread {
public:
    explicit ServerThread(QByteArray body)
        : m_body(std::move(body)) {}
    quint16 waitForPort() { return m_port.get_future().get(); }

protected:
    void run() override {
        LoopbackHttpServer server([this](const LoopbackHttpServer::Request&) {
            return LoopbackHttpServer::Response{200, {{"Content-Type", "application/xml"}}, m_body};
        });
        m_port.set_value(server.port());
        exec();
    }

private:
    QByteArray m_body;
    std::promise<quint16> m_port;
};

struct Guide {
    QTemporaryDir dir;
    QString plain;
    QString gzip;
};

const Guide& guide() {
    static const std::unique_ptr<Guide> made = [] {
        auto g = std::make_unique<Guide>();
        const QString generator =
            QCoreApplication::applicationDirPath() + QStringLiteral("/quorvel-xmltv-gen");
        const QString channels = qEnvironmentVariable("QUORVEL_GUIDE_CHANNELS", QStringLiteral("3000"));
        g->plain = g->dir.filePath(QStringLiteral("guide.xml"));
        g->gzip = g->dir.filePath(QStringLiteral("guide.xml.gz"));
        for (const auto& [path, extra] : {std::pair{g->plain, QStringList()},
                                          std::pair{g->gzip, QStringList{QStringLiteral("--gzip")}}}) {
            if (QProcess::execute(generator,
                                  QStringList{channels, QStringLiteral("7"), QStringLiteral("42"), path} +
                                      extra) != 0)
                qFatal("cannot run %s", qPrintable(generator));
        }
        return g;
    }();
    return *made;
}

void loadWhileMeasuring(benchmark::State& state, const QString& file, const QString& name) {
    QFile source(file);
    if (!source.open(QIODevice::ReadOnly)) {
        state.SkipWithError("cannot read the generated guide");
        return;
    }
    ServerThread server(source.readAll());
    server.start();
    const QString url = QStringLiteral("http://127.0.0.1:%1/").arg(server.waitForPort()) + name;

    double worstMs = 0;
    double totalMs = 0;
    for (auto _ : state) {
        // Every download is fresh: the same-day cache would skip the work.
        SettingsService::setString(QStringLiteral("epg_metadata"), QString());
        QElapsedTimer sinceTick;
        QElapsedTimer clock;
        QTimer ticker;
        ticker.setInterval(1);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            const double gap = double(sinceTick.nsecsElapsed()) / 1e6;
            if (gap > 30 && qEnvironmentVariableIsSet("QUORVEL_BENCH_TRACE"))
                std::fprintf(stderr, "stall %.1f ms at %.1f ms\n", gap, double(clock.nsecsElapsed()) / 1e6);
            worstMs = std::max(worstMs, gap);
            sinceTick.restart();
        });
        clock.start();
        sinceTick.start();
        ticker.start();
        const qsizetype length = blockingWait(EPGService::loadEPG(url)).size();
        ticker.stop();
        totalMs += double(clock.nsecsElapsed()) / 1e6;
        benchmark::DoNotOptimize(length);
    }
    server.quit();
    server.wait();
    state.counters["longest_stall_ms"] = worstMs;
    state.counters["load_ms"] = totalMs / double(state.iterations());
    state.counters["file_MB"] = double(source.size()) / 1e6;
}

void BM_GuideTextPathPlain(benchmark::State& state) {
    loadWhileMeasuring(state, guide().plain, QStringLiteral("guide.xml"));
}
void BM_GuideTextPathGzip(benchmark::State& state) {
    loadWhileMeasuring(state, guide().gzip, QStringLiteral("guide.xml.gz"));
}
BENCHMARK(BM_GuideTextPathPlain)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GuideTextPathGzip)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
    BenchSupport::dropStandardOutput();
    SettingsService::initialize();
    benchmark::ConsoleReporter reporter;
    BenchSupport::runWithReportOnStderr(argc, argv, reporter);
    return 0;
}
