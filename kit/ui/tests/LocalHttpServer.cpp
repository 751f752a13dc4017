/*
 * Answers each connection once, on a loopback port, with the stored response. The readyRead
 * handler waits for the end of the request head, counts the request and calls answer, which builds
 * the bytes at once and sends them after the delay. A later respond therefore does not alter an
 * answer already waiting.
 */
#include "LocalHttpServer.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

LocalHttpServer::LocalHttpServer(QObject* parent) : QObject(parent) {
    // Port 0 lets the system choose a free port, so test processes running side by side do not
    // collide.
    server_.listen(QHostAddress::LocalHost, 0);
    connect(&server_, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                // Answer once the request's head is complete; GETs carry no body.
                if (!socket->property("answered").toBool() &&
                    socket->peek(65536).contains("\r\n\r\n")) {
                    // peek leaves the request in the buffer, so another readyRead would match
                    // again; this mark keeps it to one answer.
                    socket->setProperty("answered", true);
                    ++requests_;
                    emit requestsChanged();
                    answer(socket);
                }
            });
        }
    });
}

QUrl LocalHttpServer::url() const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()));
}

void LocalHttpServer::respond(int status, const QString& body, int delayMs) {
    status_ = status;
    body_ = body.toUtf8();
    delayMs_ = delayMs;
}

void LocalHttpServer::respondPadded(int status, const QString& body, int totalBytes) {
    respond(status, body);
    // Sizes count UTF-8 bytes: a 10-byte body with totalBytes 50 gains 40 spaces, and a longer
    // body stays as it is.
    if (body_.size() < totalBytes) body_.append(QByteArray(totalBytes - body_.size(), ' '));
}

void LocalHttpServer::answer(QTcpSocket* socket) {
    // 204 and 304 carry no body.
    const QByteArray body = status_ == 204 || status_ == 304 ? QByteArray() : body_;
    const QByteArray response = "HTTP/1.1 " + QByteArray::number(status_) + " Test\r\n" +
                                "Content-Type: application/json\r\n" +
                                "Content-Length: " + QByteArray::number(body.size()) + "\r\n" +
                                "Connection: close\r\n\r\n" + body;
    // The client may hang up during the delay, which deletes the socket and turns this pointer
    // null.
    QPointer<QTcpSocket> guarded(socket);
    QTimer::singleShot(delayMs_, this, [guarded, response] {
        if (!guarded) return;
        guarded->write(response);
        guarded->disconnectFromHost();
    });
}
