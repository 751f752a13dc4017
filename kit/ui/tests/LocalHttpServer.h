#pragma once

#include <QByteArray>
#include <QObject>
#include <QTcpServer>
#include <QUrl>

// A one-answer HTTP/1.1 server on 127.0.0.1 for the live-ops tests: every request gets the
// response set last (status, body, optional delay before answering), then the connection closes.
class LocalHttpServer : public QObject {
    Q_OBJECT
    Q_PROPERTY(QUrl url READ url CONSTANT)
    Q_PROPERTY(int requests MEMBER requests_ NOTIFY requestsChanged)

public:
    explicit LocalHttpServer(QObject* parent = nullptr);

    [[nodiscard]] QUrl url() const;

    Q_INVOKABLE void respond(int status, const QString& body, int delayMs = 0);
    // `body` padded with spaces to `totalBytes`: still a good document, only too long.
    Q_INVOKABLE void respondPadded(int status, const QString& body, int totalBytes);

signals:
    void requestsChanged();

private:
    void answer(QTcpSocket* socket);

    QTcpServer server_;
    int status_ = 200;
    QByteArray body_;
    int delayMs_ = 0;
    int requests_ = 0;
};
