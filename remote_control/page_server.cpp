#include "page_server.h"

#include <QFile>
#include <QHttpServerRequest>
#include <QHttpServerResponder>

namespace stellpult {
namespace {

struct PageFile {
    const char* name;  // after "/CODE/"
    const char* resource;
    const char* type;
};

constexpr PageFile kFiles[] = {
    {"", ":/remote_page/index.html", "text/html; charset=utf-8"},
    {"stellpult.css", ":/remote_page/stellpult.css", "text/css; charset=utf-8"},
    {"stellpult.js", ":/remote_page/stellpult.js", "text/javascript; charset=utf-8"},
    {"icon.svg", ":/remote_page/icon.svg", "image/svg+xml"},
};

using Status = QHttpServerResponder::StatusCode;

void Answer(QHttpServerResponder& responder, const QByteArray& body, const QByteArray& type, Status status) {
    responder.write(body,
                    {{"Content-Type", type},
                     {"Cache-Control", "no-store"},
                     {"X-Content-Type-Options", "nosniff"},
                     {"Referrer-Policy", "no-referrer"},
                     {"Content-Security-Policy", "default-src 'self'; connect-src 'self'; frame-ancestors 'none'"}},
                    status);
}

// A small page of its own, readable on a phone: nothing of the remote page's files.
void Refuse(QHttpServerResponder& responder, Status status, const QString& text) {
    const QString page = QStringLiteral(
                             "<!doctype html><html lang=\"de\"><head><meta charset=\"utf-8\">"
                             "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
                             "<title>Stellpult</title></head>"
                             "<body style=\"font: 20px/1.4 system-ui, sans-serif; margin: 24px; color: #000; "
                             "background: #fff\"><p>%1</p></body></html>\n")
                             .arg(text.toHtmlEscaped());
    responder.write(
        page.toUtf8(),
        {{"Content-Type", "text/html; charset=utf-8"},
         {"Cache-Control", "no-store"},
         {"X-Content-Type-Options", "nosniff"},
         {"Referrer-Policy", "no-referrer"},
         {"Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'; frame-ancestors 'none'"}},
        status);
}

}  // namespace

PageServer::PageServer(CodeCheck codeMatches, QObject* parent)
    : QAbstractHttpServer(parent), codeMatches_(std::move(codeMatches)) {}

QStringView PageServer::CodeIn(QStringView path) {
    if (!path.startsWith(QLatin1Char('/'))) return {};
    path = path.mid(1);
    const qsizetype slash = path.indexOf(QLatin1Char('/'));
    return slash < 0 ? path : path.left(slash);
}

bool PageServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
    // A WebSocket upgrade is answered by the WebSocket server once this
    // returns true; the remote server checks its code and may refuse it there.
    for (const auto& [name, value] : request.headers()) {
        if (name.compare("upgrade", Qt::CaseInsensitive) == 0 && value.compare("websocket", Qt::CaseInsensitive) == 0)
            return true;
    }
    QHttpServerResponder responder = makeResponder(request, socket);
    const QString path = request.url().path();
    const QStringView code = CodeIn(path);
    if (code.isEmpty() || !codeMatches_(code)) {
        Refuse(responder, Status::Forbidden,
               QStringLiteral("Zugangscode fehlt oder ist falsch. Bitte den QR-Code am Stellpult scannen: "
                              "Seite \u201EConfig\u201C, Kasten \u201EFernbedienung\u201C."));
        return true;
    }
    if (request.method() != QHttpServerRequest::Method::Get && request.method() != QHttpServerRequest::Method::Head) {
        Refuse(responder, Status::MethodNotAllowed, QStringLiteral("Nur zum Lesen"));
        return true;
    }
    const QStringView rest = QStringView(path).mid(code.size() + 1);
    if (rest.isEmpty()) {  // "/CODE": the page's own files are relative to "/CODE/"
        responder.write({{"Location", PagePath(code.toString()).toUtf8()}, {"Cache-Control", "no-store"}},
                        Status::Found);
        return true;
    }
    for (const PageFile& file : kFiles) {
        if (rest.mid(1) != QLatin1String(file.name)) continue;
        QFile resource(QString::fromLatin1(file.resource));
        if (!resource.open(QIODevice::ReadOnly)) break;
        Answer(responder, resource.readAll(), file.type, Status::Ok);
        return true;
    }
    Refuse(responder, Status::NotFound,
           QStringLiteral("Der Zugangscode stimmt, aber diese Adresse gibt es nicht. Bitte die Adresse bis zum "
                          "Code und dem Schr\u00E4gstrich danach \u00F6ffnen, oder den QR-Code neu scannen."));
    return true;
}

void PageServer::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) {
    QHttpServerResponder responder = makeResponder(request, socket);
    Refuse(responder, Status::NotFound, QStringLiteral("Nicht gefunden"));
}

}  // namespace stellpult
