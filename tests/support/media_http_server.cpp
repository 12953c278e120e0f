/*
 * Accepted sockets each get a read buffer. onReadable cuts complete request heads out of that
 * buffer, records them and hands each to respond, which chooses between a 403, a live playlist, a
 * 404, a full answer or a ranged answer. send writes the head and then either writes the body at
 * once or queues it as a Transfer. pump drains a queued Transfer one slice at a time, driven by a
 * timer and by bytesWritten. While a Transfer is pending, no later request on that socket is
 * parsed; pump resumes parsing once the body is out. stop drops every socket and timer but keeps
 * m_port, so a later start reuses the port.
 */
#include "media_http_server.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>
#include <QtMath>

namespace {

// The tick of the throttle timer, in milliseconds. pump sends one slice per tick.
constexpr int kPumpMs = 50;

QByteArray contentType(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("m3u8"))
        return "application/vnd.apple.mpegurl";
    if (suffix == QLatin1String("ts"))
        return "video/mp2t";
    if (suffix == QLatin1String("mp4"))
        return "video/mp4";
    if (suffix == QLatin1String("mkv"))
        return "video/x-matroska";
    return "application/octet-stream";
}

} // namespace

QByteArray MediaHttpServer::Request::header(QByteArrayView name) const {
    for (const auto& [n, v] : headers)
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return v;
    return {};
}

MediaHttpServer::MediaHttpServer(QString root, QObject* parent)
    : QObject(parent)
    , m_root(std::move(root)) {
    connect(&m_server, &QTcpServer::newConnection, this, &MediaHttpServer::onConnection);
}

MediaHttpServer::~MediaHttpServer() {
    stop();
}

// On the first start m_port is 0, so the system picks a free port. Storing the chosen port makes
// every later start listen on that same port.
bool MediaHttpServer::start() {
    if (!m_server.listen(QHostAddress::LocalHost, m_port))
        return false;
    m_port = m_server.serverPort();
    return true;
}

// Each socket is disconnected from this object before abort, so the signal abort raises does not
// run the per-socket lambdas while this loop walks a copy of the keys. Their timers are deleted
// here instead.
void MediaHttpServer::stop() {
    m_server.close();
    const auto sockets = m_buffers.keys();
    for (QTcpSocket* socket : sockets) {
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
    for (auto& transfer : m_transfers)
        delete transfer.timer;
    m_buffers.clear();
    m_transfers.clear();
}

QUrl MediaHttpServer::url(const QString& path) const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1/%2").arg(m_port).arg(path));
}

// Matches against the raw request path, query included.
qsizetype MediaHttpServer::requestCount(QByteArrayView pathPrefix) const {
    qsizetype n = 0;
    for (const Request& r : m_requests)
        if (r.path.startsWith(pathPrefix))
            ++n;
    return n;
}

// The clock stays invalid until the first request for `path`, so the live window starts moving
// from that moment.
void MediaHttpServer::addLivePlaylist(const QString& path, const QString& vodPlaylist, int window) {
    m_live.insert(path, Live{vodPlaylist, window, {}});
}

void MediaHttpServer::onConnection() {
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        m_buffers.insert(socket, {});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadable(socket); });
        // bytesWritten calls pump once the socket has flushed, so throttled slices go out without
        // waiting for the next timer tick.
        connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] { pump(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            if (m_transfers.contains(socket))
                delete m_transfers.take(socket).timer;
            m_buffers.remove(socket);
            socket->deleteLater();
        });
    }
}

// Only request heads are consumed, and several requests already in the buffer are parsed in turn.
// A request line such as "GET /a.ts HTTP/1.1" gives method "GET" and path "/a.ts". Lines are split
// on '\n' and trimmed, which removes the '\r'. Header lines with no name before the colon are
// skipped.
void MediaHttpServer::onReadable(QTcpSocket* socket) {
    QByteArray& buffer = m_buffers[socket];
    buffer += socket->readAll();
    // One request at a time per connection: the next waits for the body in flight.
    while (!m_transfers.contains(socket)) {
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        buffer.remove(0, end + 4);
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        Request request{first.value(0), first.value(1), {}};
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                request.headers.append({lines[i].left(colon).trimmed(), lines[i].mid(colon + 1).trimmed()});
        }
        m_requests.append(request);
        respond(socket, request);
    }
}

void MediaHttpServer::respond(QTcpSocket* socket, const Request& request) {
    // Drops the query, percent-decodes and strips the leading '/'. For example,
    // "/hls/index.m3u8?x=1" becomes "hls/index.m3u8", which is then relative to m_root.
    const QString path = QUrl::fromPercentEncoding(request.path.split('?').first()).mid(1);
    // The token check runs before anything else, so live playlists and files are refused alike.
    if (!m_required.first.isEmpty() && request.header(m_required.first) != m_required.second) {
        send(socket, 403, "Forbidden", {"Content-Type: text/plain"}, "token required\n");
        return;
    }
    if (auto live = m_live.find(path); live != m_live.end()) {
        send(socket, 200, "OK", {"Content-Type: application/vnd.apple.mpegurl"}, livePlaylist(*live));
        return;
    }
    QFile file(m_root + u'/' + path);
    // Any path containing ".." gets a 404, as does any file that cannot be opened.
    if (path.contains(QLatin1String("..")) || !file.open(QIODevice::ReadOnly)) {
        send(socket, 404, "Not Found", {"Content-Type: text/plain"}, "not found\n");
        return;
    }
    const QByteArray data = file.readAll();
    const QList<QByteArray> common{"Content-Type: " + contentType(path), "Accept-Ranges: bytes"};
    // Only "bytes=N-" and "bytes=N-M" count as ranges; any other Range value gets the full 200
    // answer. For a 1000-byte file, "bytes=100-" gives 206 with 900 bytes and "bytes
    // 100-999/1000", "bytes=100-5000" is clamped to end at 999, and "bytes=1000-" gives 416.
    static const QRegularExpression range(QStringLiteral("^bytes=(\\d+)-(\\d*)$"));
    const auto match = range.match(QString::fromLatin1(request.header("Range")));
    if (!match.hasMatch()) {
        send(socket, 200, "OK", common, request.method == "HEAD" ? QByteArray() : data);
        return;
    }
    const qint64 from = match.captured(1).toLongLong();
    const qint64 to = match.captured(2).isEmpty()
                          ? data.size() - 1
                          : qMin<qint64>(match.captured(2).toLongLong(), data.size() - 1);
    if (from >= data.size() || from > to) {
        send(socket, 416, "Range Not Satisfiable",
             {"Content-Range: bytes */" + QByteArray::number(data.size())}, {});
        return;
    }
    QList<QByteArray> headers = common;
    headers.append("Content-Range: bytes " + QByteArray::number(from) + '-' + QByteArray::number(to) + '/' +
                   QByteArray::number(data.size()));
    send(socket, 206, "Partial Content", headers, data.mid(from, to - from + 1));
}

void MediaHttpServer::send(QTcpSocket* socket, int status, const QByteArray& reason,
                           const QList<QByteArray>& headers, const QByteArray& body) {
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\n";
    for (const QByteArray& h : headers)
        head += h + "\r\n";
    // Content-Length always comes from the body actually being sent, whether that is a range, an
    // empty HEAD body or the whole file.
    head += "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: keep-alive\r\n\r\n";
    socket->write(head);
    if (m_rate <= 0) {
        socket->write(body);
        return;
    }
    // The timer's lifetime follows the transfer: pump, the disconnected handler and stop each
    // delete it.
    Transfer transfer{body, new QTimer(this)};
    transfer.timer->setInterval(kPumpMs);
    connect(transfer.timer, &QTimer::timeout, this, [this, socket] { pump(socket); });
    transfer.timer->start();
    m_transfers.insert(socket, transfer);
}

// Throttled bodies: one slice per tick, and the next request once the body is out.
void MediaHttpServer::pump(QTcpSocket* socket) {
    // Sends nothing while earlier bytes are still queued in the socket, so at most one slice waits
    // there at a time.
    auto it = m_transfers.find(socket);
    if (it == m_transfers.end() || socket->bytesToWrite() > 0)
        return;
    if (it->pending.isEmpty()) {
        delete it->timer;
        m_transfers.erase(it);
        // The body is out, so any request that arrived during the transfer and is still buffered
        // is parsed now.
        onReadable(socket);
        return;
    }
    // At 20000 bytes/s a slice is 20000 * 50 / 1000 = 1000 bytes. At 10 bytes/s the result would
    // be 0, so one byte is sent instead.
    const qint64 slice = qMax<qint64>(1, m_rate * kPumpMs / 1000);
    socket->write(it->pending.left(slice));
    it->pending.remove(0, slice);
}

// An unreadable VOD playlist yields an empty body, which respond still sends with status 200.
QByteArray MediaHttpServer::livePlaylist(Live& live) const {
    QFile file(m_root + u'/' + live.vodPlaylist);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString base = QFileInfo(live.vodPlaylist).path();
    QList<QPair<QByteArray, QByteArray>> segments; // EXTINF line, address
    double target = 1.0;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        if (line.startsWith("#EXT-X-TARGETDURATION:"))
            target = line.mid(22).toDouble();
        // Each segment is its EXTINF line paired with the following address line. The address is
        // prefixed with the playlist's directory, unless that directory is "." (the root itself).
        if (line.startsWith("#EXTINF:") && i + 1 < lines.size())
            segments.append({line, (base == QLatin1String(".") ? QByteArray() : base.toUtf8() + '/') +
                                       lines[i + 1].trimmed()});
    }
    if (!live.clock.isValid())
        live.clock.start();
    // With window 3, a 1 s target and 2.5 s elapsed: last = 3 - 1 + 2 = 4 and first = 2, so the
    // answer lists segments 2 to 4 with media sequence 2. Once last reaches the final segment the
    // window stops moving. No end tag is ever written, so the list stays live.
    const qsizetype last = qMin<qsizetype>(segments.size() - 1,
                                           live.window - 1 + qint64(live.clock.elapsed() / (target * 1000)));
    const qsizetype first = qMax<qsizetype>(0, last - live.window + 1);
    // The target duration header is rounded up, so a 1.5 s target is announced as 2.
    QByteArray out = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:" + QByteArray::number(qCeil(target)) +
                     "\n#EXT-X-MEDIA-SEQUENCE:" + QByteArray::number(first) + '\n';
    for (qsizetype i = first; i <= last; ++i)
        out += segments[i].first + '\n' + segments[i].second + '\n';
    return out;
}
