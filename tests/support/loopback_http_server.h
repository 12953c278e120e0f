#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QTcpServer>
#include <QUrl>
#include <functional>

// A small HTTP/1.1 server on 127.0.0.1 (a free port) for tests: every request
// is recorded as it arrived and answered by the handler. Keeps connections
// alive. Also serves as a forward proxy: a proxied request arrives with an
// absolute address as its target.
class LoopbackHttpServer {
public:
    using Header = QPair<QByteArray, QByteArray>;

    struct Request {
        QByteArray method;
        QByteArray target; // path and query, or the absolute address through a proxy
        QList<Header> headers;
        QByteArray body;

        // Every value of the header, names compared without case.
        QList<QByteArray> values(QByteArrayView name) const;
        QByteArray value(QByteArrayView name) const { return values(name).value(0); }
    };

    struct Response {
        int status = 200;
        QList<Header> headers; // Content-Length is added when missing
        QByteArray body;
        int delayMs = 0; // the answer leaves this much later (a slow service)
        // > 0: the body leaves in pieces of this many bytes, one every
        // pieceDelayMs, as a slow network delivers it.
        qsizetype pieceBytes = 0;
        int pieceDelayMs = 1;
        bool closeAfterBody = false; // the connection drops once the body has left

        static Response redirect(const QByteArray& location, int status = 302) {
            return {status, {{"Location", location}}, {}};
        }
    };

    using Handler = std::function<Response(const Request&)>;

    explicit LoopbackHttpServer(Handler handler);

    quint16 port() const { return m_server.serverPort(); }
    QUrl url(const QString& pathAndQuery = QStringLiteral("/")) const;
    const QList<Request>& requests() const { return m_requests; }

private:
    void serve(QTcpSocket* socket);

    Handler m_handler;
    QList<Request> m_requests;
    QHash<QTcpSocket*, QByteArray> m_buffers;
    // Last, so its sockets go (and signal) while the members above still exist.
    QTcpServer m_server;
};
