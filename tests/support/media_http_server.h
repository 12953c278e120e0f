#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QTcpServer>
#include <QUrl>

class QTcpSocket;
class QTimer;

// Serves the files of a directory over HTTP/1.1 on 127.0.0.1, as a media
// server does for a player: keeps connections alive, answers byte ranges,
// can throttle bodies, records every request with its headers, and can be
// stopped in the middle of a transfer and started again on the same port.
// It can also present a finished HLS playlist as a live one that slides
// forward in real time.
class MediaHttpServer : public QObject {
    Q_OBJECT

public:
    struct Request {
        QByteArray method;
        QByteArray path;
        QList<QPair<QByteArray, QByteArray>> headers;

        // The first value of the header, names compared without case.
        QByteArray header(QByteArrayView name) const;
    };

    explicit MediaHttpServer(QString root, QObject* parent = nullptr);
    ~MediaHttpServer() override;

    // Listens on the given port (a free one when 0, or the last one on a restart).
    bool start();
    // Closes the listener and cuts every connection, transfers included.
    void stop();

    quint16 port() const { return m_port; }
    QUrl url(const QString& path) const;
    const QList<Request>& requests() const { return m_requests; }
    qsizetype requestCount(QByteArrayView pathPrefix) const;

    // Answers 403 to every request without this header value, as a source
    // that wants a token does.
    void requireHeader(QByteArray name, QByteArray value) {
        m_required = {std::move(name), std::move(value)};
    }

    // Bytes per second for response bodies; 0 sends them at once.
    void setBytesPerSecond(qint64 rate) { m_rate = rate; }

    // Serves `path` as a live playlist over the segments of the finished
    // playlist `vodPlaylist` (relative to the root): a window of `window`
    // segments that moves one segment per segment duration.
    void addLivePlaylist(const QString& path, const QString& vodPlaylist, int window);

private:
    struct Transfer {
        QByteArray pending; // bytes not yet written
        QTimer* timer = nullptr;
    };
    struct Live {
        QString vodPlaylist;
        int window = 3;
        QElapsedTimer clock; // from the first request
    };

    void onConnection();
    void onReadable(QTcpSocket* socket);
    void respond(QTcpSocket* socket, const Request& request);
    void send(QTcpSocket* socket, int status, const QByteArray& reason, const QList<QByteArray>& headers,
              const QByteArray& body);
    void pump(QTcpSocket* socket);
    QByteArray livePlaylist(Live& live) const;

    QString m_root;
    QTcpServer m_server;
    quint16 m_port = 0;
    qint64 m_rate = 0;
    QPair<QByteArray, QByteArray> m_required;
    QList<Request> m_requests;
    QHash<QTcpSocket*, QByteArray> m_buffers;
    QHash<QTcpSocket*, Transfer> m_transfers;
    QHash<QString, Live> m_live;
};
