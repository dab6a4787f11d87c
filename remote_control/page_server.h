// The HTTP side of the remote control: hands out the page's files to a
// request that carries the access code, and a refusal to every other.
// WebSocket upgrades go past it to the remote server.
#pragma once

#include <QAbstractHttpServer>
#include <functional>

namespace stellpult {

class PageServer : public QAbstractHttpServer {
    Q_OBJECT
public:
    using CodeCheck = std::function<bool(QStringView)>;
    explicit PageServer(CodeCheck codeMatches, QObject* parent = nullptr);

    // The path under which a code's page lies: "/CODE/".
    static QString PagePath(const QString& code) { return QLatin1Char('/') + code + QLatin1Char('/'); }
    // The code in a path "/CODE/..." (empty when there is none).
    static QStringView CodeIn(QStringView path);

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    CodeCheck codeMatches_;
};

}  // namespace stellpult
