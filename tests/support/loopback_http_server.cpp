/*
 * Implements a small HTTP/1.1 server on the loopback address for tests. Each connection's bytes
 * collect in a per-socket buffer; serve() cuts complete requests out of it, records them in
 * m_requests and passes each to the handler, whose Response is written back whole or in pieces,
 * with optional delays and a disconnect after the body. Buffers and sockets are dropped on
 * disconnect. The server listens on a free port picked by the system, and url() builds addresses
 * on it.
 */
#include "loopback_http_server.h"

#include <QTcpSocket>
#include <QTimer>

namespace {

// Codes not listed get the generic phrase "Status"; clients read the number, not the phrase.
QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 307:
        return "Temporary Redirect";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

// Header names compare case-insensitively, so a handler's "content-length" also counts.
bool hasHeader(const QList<LoopbackHttpServer::Header>& headers, QByteArrayView name) {
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

QList<QByteArray> LoopbackHttpServer::Request::values(QByteArrayView name) const {
    QList<QByteArray> out;
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            out.append(value);
    return out;
}

LoopbackHttpServer::LoopbackHttpServer(Handler handler)
    : m_handler(std::move(handler)) {
    QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { serve(socket); });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
                // The buffer is removed on disconnect so a later socket at the same address cannot
                // inherit old bytes; deleteLater defers deletion out of the signal.
                m_buffers.remove(socket);
                socket->deleteLater();
            });
        }
    });
    // Without a listening socket no test can run, so qFatal ends the process.
    if (!m_server.listen(QHostAddress::LocalHost))
        qFatal("loopback server cannot listen: %s", qPrintable(m_server.errorString()));
}

QUrl LoopbackHttpServer::url(const QString& pathAndQuery) const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port()) + pathAndQuery);
}

// Answers every complete request in the socket's buffer; an incomplete one
// waits for more bytes.
void LoopbackHttpServer::serve(QTcpSocket* socket) {
    QByteArray& buffer = m_buffers[socket];
    buffer += socket->readAll();
    for (;;) {
        // A head is complete only at its blank line; until then the bytes wait in the buffer.
        const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        // Lines split on '\n' only; trimming removes the trailing '\r', and lines without a name
        // before the colon are skipped.
        const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        Request request{requestLine.value(0), requestLine.value(1), {}, {}};
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                request.headers.append({lines[i].left(colon).trimmed(), lines[i].mid(colon + 1).trimmed()});
        }
        // With no usable Content-Length the body length is 0.
        const qsizetype bodyLength = request.value("Content-Length").toLongLong();
        // Example: a head ending at 100 with a 20-byte body needs 100 + 4 + 20 = 124 buffered
        // bytes before it is answered.
        if (buffer.size() < headEnd + 4 + bodyLength)
            return;
        request.body = buffer.mid(headEnd + 4, bodyLength);
        buffer.remove(0, headEnd + 4 + bodyLength);
        m_requests.append(request);

        Response response = m_handler(request);
        if (!hasHeader(response.headers, "Content-Length"))
            response.headers.append({"Content-Length", QByteArray::number(response.body.size())});
        QByteArray out =
            "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
        for (const auto& [name, value] : response.headers)
            out += name + ": " + value + "\r\n";
        out += "\r\n";
        QList<QByteArray> parts;
        // Example: a 10-byte body with pieceBytes 4 goes out as the head, then 4, 4 and 2 bytes.
        if (response.pieceBytes > 0) {
            parts.append(out);
            for (qsizetype at = 0; at < response.body.size(); at += response.pieceBytes)
                parts.append(response.body.mid(at, response.pieceBytes));
        } else {
            parts.append(out + response.body);
        }
        // The first part is due after delayMs and each next one pieceDelayMs later: with 100 and
        // 50, parts go at 100, 150, 200 ms. A zero time writes at once.
        int at = response.delayMs;
        for (const QByteArray& part : parts) {
            if (at > 0)
                QTimer::singleShot(at, socket, [socket, part] { socket->write(part); });
            else
                socket->write(part);
            at += response.pieceDelayMs;
        }
        if (response.closeAfterBody)
            QTimer::singleShot(at + 1, socket, [socket] { socket->disconnectFromHost(); });
    }
}
