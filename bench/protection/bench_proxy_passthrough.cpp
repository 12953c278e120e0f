// A 100 MB media segment fetched through the stream proxy, against the same
// segment fetched directly from the same loopback server, the two fetches
// alternating. The server runs on its own thread and sends as fast as the
// reader takes; the client reads and discards on a third thread. Reported:
// the median throughput of each path, the ratio of the medians (goal: 0.7 at
// least) and the highest rise of the process's peak memory during one
// transfer (goal: below 16 MB through the proxy). Linux only for the memory
// figure.
//
// QUORVEL_BENCH_SEGMENT_MB sets the segment's size (default 100).
#include "bench_support.h"
#include "playlist/blocking_wait.h"
#include "playlist/http_client_service.h"
#include "protection/drm_proxy_service.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <iostream>
#include <optional>
#include <vector>

namespace {

using BenchSupport::resetPeak;
using BenchSupport::statusKb;
using BenchSupport::waitUntil;

constexpr qint64 kSliceBytes = 1024 * 1024;

// Serves one body for every request, in slices as the socket drains, so the
// server itself holds no copies.
class SegmentServer : public QObject {
public:
    explicit SegmentServer(QByteArray body)
        : m_body(std::move(body)) {}

    quint16 listen() {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                accept(socket);
        });
        m_server.listen(QHostAddress::LocalHost);
        return m_server.serverPort();
    }

private:
    void accept(QTcpSocket* socket) {
        auto request = std::make_shared<QByteArray>();
        auto sent = std::make_shared<qint64>(-1);
        const auto pump = [this, socket, sent] {
            while (*sent >= 0 && *sent < m_body.size() && socket->bytesToWrite() < 4 * kSliceBytes) {
                const qint64 slice = qMin(kSliceBytes, m_body.size() - *sent);
                socket->write(m_body.constData() + *sent, slice);
                *sent += slice;
            }
        };
        connect(socket, &QTcpSocket::readyRead, socket, [socket, request, sent, pump, this] {
            *request += socket->readAll();
            if (*sent >= 0 || !request->contains("\r\n\r\n"))
                return;
            request->clear();
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: video/mp4\r\nContent-Length: " +
                          QByteArray::number(m_body.size()) + "\r\n\r\n");
            *sent = 0;
            pump();
        });
        connect(socket, &QTcpSocket::bytesWritten, socket, [socket, sent, pump, this] {
            pump();
            if (*sent == m_body.size() && socket->bytesToWrite() == 0)
                *sent = -1; // ready for the next request on this connection
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

    QByteArray m_body;
    QTcpServer m_server{this}; // a child, so it moves to the server's thread
};

// Reads bodies on its own thread, as the web view reads from another process:
// the proxy's thread then carries the proxy alone.
class Reader : public QObject {
public:
    // Starts reading; the byte count arrives in result(), -1 on failure.
    void fetch(const QUrl& url) {
        m_result = -2;
        QMetaObject::invokeMethod(this, [this, url] {
            if (!m_client)
                m_client = new QNetworkAccessManager(this);
            QNetworkReply* reply = m_client->get(QNetworkRequest(url));
            reply->setReadBufferSize(kSliceBytes);
            auto received = std::make_shared<qint64>(0);
            connect(reply, &QNetworkReply::readyRead, reply,
                    [reply, received] { *received += reply->readAll().size(); });
            connect(reply, &QNetworkReply::finished, reply, [this, reply, received] {
                *received += reply->readAll().size();
                m_result = reply->error() == QNetworkReply::NoError ? *received : -1;
                reply->deleteLater();
            });
        });
    }
    qint64 result() const { return m_result; }

private:
    QNetworkAccessManager* m_client = nullptr;
    std::atomic<qint64> m_result{-2};
};

struct Setup {
    QThread serverThread;
    SegmentServer* server = nullptr;
    quint16 serverPort = 0;
    qint64 segmentBytes = 0;
    std::unique_ptr<DrmProxyService> proxy;
    QThread readerThread;
    Reader* reader = nullptr;
};

Setup* g_setup = nullptr;

// Reads the whole body and throws it away; the byte count, or -1.
qint64 fetch(const QUrl& url) {
    g_setup->reader->fetch(url);
    if (!waitUntil([] { return g_setup->reader->result() != -2; }, 120000))
        return -1;
    return g_setup->reader->result();
}

struct Fetch {
    double seconds = 0;
    double peakGrowthMb = 0;
};

// One timed fetch with the peak memory growth during it; nullopt when the
// segment did not arrive whole.
std::optional<Fetch> timedFetch(const QUrl& url) {
    resetPeak();
    const qint64 before = statusKb("VmRSS:");
    QElapsedTimer clock;
    clock.start();
    const qint64 received = fetch(url);
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    if (received != g_setup->segmentBytes)
        return std::nullopt;
    return Fetch{seconds, double(statusKb("VmHWM:") - before) / 1024.0};
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Direct and proxied fetches alternate, the order swapping every iteration,
// so that both see the same load of a shared machine; the iteration's time is
// the proxied fetch's.
void BM_ProxyAgainstDirect(benchmark::State& state) {
    const QUrl direct(QStringLiteral("http://127.0.0.1:%1/seg.m4s").arg(g_setup->serverPort));
    const QUrl proxied(QStringLiteral("http://localhost:%1/seg.m4s").arg(g_setup->proxy->actualPort()));
    std::vector<double> directSeconds;
    std::vector<double> proxySeconds;
    double directGrowth = 0;
    double proxyGrowth = 0;
    for (auto _ : state) {
        const bool proxyFirst = directSeconds.size() % 2 == 1;
        std::optional<Fetch> first = timedFetch(proxyFirst ? proxied : direct);
        std::optional<Fetch> second = timedFetch(proxyFirst ? direct : proxied);
        if (!first || !second) {
            state.SkipWithError("the segment did not arrive whole");
            return;
        }
        const Fetch& viaProxy = proxyFirst ? *first : *second;
        const Fetch& straight = proxyFirst ? *second : *first;
        state.SetIterationTime(viaProxy.seconds);
        proxySeconds.push_back(viaProxy.seconds);
        directSeconds.push_back(straight.seconds);
        proxyGrowth = std::max(proxyGrowth, viaProxy.peakGrowthMb);
        directGrowth = std::max(directGrowth, straight.peakGrowthMb);
    }
    const double mb = double(g_setup->segmentBytes) / (1024.0 * 1024.0);
    state.SetBytesProcessed(state.iterations() * g_setup->segmentBytes);
    state.counters["direct_MBps"] = mb / median(directSeconds);
    state.counters["proxy_MBps"] = mb / median(proxySeconds);
    state.counters["ratio"] = median(directSeconds) / median(proxySeconds);
    state.counters["proxy_peak_MB"] = proxyGrowth;
    state.counters["direct_peak_MB"] = directGrowth;
}
BENCHMARK(BM_ProxyAgainstDirect)->UseManualTime()->Iterations(11)->Unit(benchmark::kMillisecond);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (!run.error_occurred)
                m_counters = run.counters;
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        if (m_counters.empty())
            return;
        const auto value = [this](const char* name) {
            return m_counters[name].value;
        };
        GetOutputStream() << "median throughput: direct " << value("direct_MBps")
                          << " MB/s, through the proxy " << value("proxy_MBps")
                          << " MB/s; ratio of medians = " << value("ratio") << " (goal >= 0.7)\n"
                          << "highest peak growth through the proxy = " << value("proxy_peak_MB")
                          << " MB (goal < 16), directly = " << value("direct_peak_MB") << " MB\n";
    }

private:
    benchmark::UserCounters m_counters;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    for (const char* name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"})
        qunsetenv(name);
    BenchSupport::dropStandardOutput();

    Setup setup;
    g_setup = &setup;
    const qint64 megabytes = qEnvironmentVariableIntValue("QUORVEL_BENCH_SEGMENT_MB") > 0
                                 ? qEnvironmentVariableIntValue("QUORVEL_BENCH_SEGMENT_MB")
                                 : 100;
    setup.segmentBytes = megabytes * 1024 * 1024;
    QByteArray body(setup.segmentBytes, Qt::Uninitialized);
    for (qint64 i = 0; i < body.size(); ++i)
        body[i] = char((i * 2654435761u) >> 24);

    setup.server = new SegmentServer(std::move(body));
    setup.server->moveToThread(&setup.serverThread);
    QObject::connect(&setup.serverThread, &QThread::finished, setup.server, &QObject::deleteLater);
    setup.serverThread.start();
    QMetaObject::invokeMethod(
        setup.server, [&] { setup.serverPort = setup.server->listen(); }, Qt::BlockingQueuedConnection);

    setup.reader = new Reader;
    setup.reader->moveToThread(&setup.readerThread);
    QObject::connect(&setup.readerThread, &QThread::finished, setup.reader, &QObject::deleteLater);
    setup.readerThread.start();

    setup.proxy = std::make_unique<DrmProxyService>(
        QString(), std::nullopt, QStringLiteral("http://127.0.0.1:%1/live/index.mpd").arg(setup.serverPort));
    blockingWait(setup.proxy->start());
    // Both paths once before measuring: connections, threads and buffers set up.
    fetch(QUrl(QStringLiteral("http://127.0.0.1:%1/seg.m4s").arg(setup.serverPort)));
    fetch(QUrl(QStringLiteral("http://localhost:%1/seg.m4s").arg(setup.proxy->actualPort())));

    RatioReporter reporter;
    BenchSupport::runWithReportOnStderr(argc, argv, reporter);

    blockingWait(setup.proxy->stop());
    setup.proxy.reset();
    setup.serverThread.quit();
    setup.serverThread.wait();
    setup.readerThread.quit();
    setup.readerThread.wait();
    return 0;
}
