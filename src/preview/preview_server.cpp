#include "preview_server.h"

#include "asp_page.h"
#include "asp_runner.h"
#include "core/error.h"
#include "core/text_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QHttpServerResponse>
#include <QMimeDatabase>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTextStream>

#include <cstdio>

namespace zolvent::preview {

namespace {

// The preview's own cookie: which visitor (which Session) a browser is.
constexpr char kVisitorCookie[] = "ZolventAnteprima";

// Folders and extensions the site's web.config hides from browsers.
bool hiddenFromBrowsers(const QString& relative) {
    static const QStringList segments = {
        QStringLiteral("include"), QStringLiteral("log"), QStringLiteral("app_data"),
        QStringLiteral("campiselezionati.ini"), QStringLiteral("web.config")};
    static const QStringList extensions = {QStringLiteral("inc"), QStringLiteral("ini"),
                                           QStringLiteral("mdb"), QStringLiteral("ldb")};
    for (const QString& part : relative.split(u'/', Qt::SkipEmptyParts))
        if (segments.contains(part.toLower()))
            return true;
    return extensions.contains(QFileInfo(relative).suffix().toLower());
}

QByteArray htmlEscape(const QString& text) {
    return text.toHtmlEscaped().toUtf8();
}

QByteArray bannerHtml() {
    return QByteArrayLiteral("<div id=\"zolvent-anteprima\" style=\"background:#fff3b0;"
                             "color:#000;border-bottom:1px solid #c9a800;padding:4px 8px;"
                             "font:bold 13px sans-serif;text-align:center\">") +
           QString::fromUtf16(kBanner).toUtf8() + QByteArrayLiteral("</div>");
}

// The banner right after the opening <body ...> tag, or first when the page has none.
QByteArray withBanner(const QByteArray& html) {
    static const QRegularExpression body(QStringLiteral("<body[^>]*>"),
                                         QRegularExpression::CaseInsensitiveOption);
    // The tag itself is ASCII: its place in the Latin-1 view is its place in the bytes.
    const QRegularExpressionMatch m = body.match(QString::fromLatin1(html));
    if (!m.hasMatch())
        return bannerHtml() + html;
    const qsizetype at = m.capturedEnd();
    return html.left(at) + bannerHtml() + html.mid(at);
}

std::map<QString, QString> parseCookies(const QByteArray& header) {
    std::map<QString, QString> out;
    for (const QByteArray& part : header.split(';')) {
        const QByteArray p = part.trimmed();
        const qsizetype eq = p.indexOf('=');
        if (eq <= 0)
            continue;
        out[QString::fromUtf8(p.left(eq).trimmed())] = QString::fromUtf8(p.mid(eq + 1).trimmed());
    }
    return out;
}

QString newVisitor() {
    return QString::number(QRandomGenerator::system()->generate64(), 16).rightJustified(16, u'0');
}

bool validVisitor(const QString& v) {
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{16}$"));
    return hex.match(v).hasMatch();
}

PreviewReply errorReply(int status, const QString& title, const QString& detail = {}) {
    PreviewReply r;
    r.status = status;
    r.contentType = QByteArrayLiteral("text/html; charset=utf-8");
    r.body = QByteArrayLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>") +
             htmlEscape(title) + QByteArrayLiteral("</title></head><body><h1>") +
             htmlEscape(title) + QByteArrayLiteral("</h1>");
    if (!detail.isEmpty())
        r.body += QByteArrayLiteral("<pre>") + htmlEscape(detail) + QByteArrayLiteral("</pre>");
    r.body += QByteArrayLiteral("</body></html>");
    r.body = withBanner(r.body);
    return r;
}

} // namespace

QString siteFileOf(const QString& root, const QString& urlPath, int* status) {
    *status = 200;
    QString path = urlPath;
    // Every ".." and every backslash is refused before anything is looked up: no request
    // names a file outside the site folder.
    if (path.contains(u'\\') || path.contains(QChar(0))) {
        *status = 403;
        return {};
    }
    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    for (const QString& part : parts)
        if (part == QStringLiteral("..") || part == QStringLiteral(".")) {
            *status = 403;
            return {};
        }
    const QString relative = parts.join(u'/');
    if (hiddenFromBrowsers(relative)) {
        *status = 404;
        return {};
    }
    const QString found = relative.isEmpty() ? QString() : aspengine::resolveNoCase(root, relative);
    if (found.isEmpty()) {
        *status = 404;
        return {};
    }
    // A link inside the folder that leads out of it is refused as well.
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    const QString canonical = QFileInfo(QDir(root).filePath(found)).canonicalFilePath();
    if (canonical.isEmpty() || !canonical.startsWith(canonicalRoot + u'/')) {
        *status = 403;
        return {};
    }
    if (!QFileInfo(canonical).isFile()) {
        *status = 404;
        return {};
    }
    return QDir(canonicalRoot).relativeFilePath(canonical);
}

QString startPageOf(const QString& siteFolder, const QString& paginaUnicaIni) {
    if (QFileInfo::exists(paginaUnicaIni)) {
        try {
            const QStringList lines = core::readTextLines(paginaUnicaIni);
            const QString page = lines.isEmpty() ? QString() : lines.front().trimmed();
            if (!page.isEmpty() && !aspengine::resolveNoCase(siteFolder, page).isEmpty())
                return page;
        } catch (const std::exception&) {
            // An unreadable file names no page: the site's home page is taken.
        }
    }
    for (const QString& page : {QStringLiteral("Default.asp"), QStringLiteral("Index.asp")})
        if (!aspengine::resolveNoCase(siteFolder, page).isEmpty())
            return page;
    return {};
}

PreviewServer::PreviewServer(const PreviewOptions& options, QObject* parent) : QObject(parent) {
    if (!QFileInfo(options.siteFolder).isDir())
        throw core::Error(
            QStringLiteral("la cartella del sito %1 non esiste: generare prima il sito")
                .arg(options.siteFolder));
    if (!QFileInfo(options.sourceDatabase).isFile())
        throw core::Error(
            QStringLiteral("il database sorgente %1 non esiste").arg(options.sourceDatabase));
    if (!aspengine::wineFound())
        throw core::Error(QStringLiteral(
            "l'anteprima ha bisogno di Wine, che non è installato: installare il pacchetto "
            "Debian 'wine64' (sudo apt-get install wine64 wine, o 'make deps')"));

    // The port first: a port in use is said at once, before the slow steps.
    auto tcp = std::make_unique<QTcpServer>();
    if (!tcp->listen(QHostAddress::LocalHost, options.port)) {
        if (tcp->serverError() == QAbstractSocket::AddressInUseError)
            throw core::Error(
                QStringLiteral("la porta %1 è già in uso (un'altra anteprima o un altro "
                               "server): scegliere un'altra porta con --port")
                    .arg(options.port));
        throw core::Error(QStringLiteral("impossibile ascoltare su 127.0.0.1:%1: %2")
                              .arg(options.port)
                              .arg(tcp->errorString()));
    }

    try {
        aspengine::startEngine();
        engineStarted_ = true;
        site_ = std::make_unique<aspengine::AspSite>(options.siteFolder);
        site_->loadAccess(options.sourceDatabase);
    } catch (const std::exception& e) {
        site_.reset();
        if (engineStarted_)
            aspengine::stopEngine();
        engineStarted_ = false;
        throw core::Error(
            QStringLiteral("l'anteprima non può partire: %1").arg(QString::fromUtf8(e.what())));
    }

    http_ = std::make_unique<QHttpServer>();
    http_->setMissingHandler(
        [this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
            handle(request, std::move(responder));
        });
    // The HTTP server takes the listening socket over (it becomes its child).
    tcp_ = tcp.release();
    tcp_->setParent(http_.get());
    http_->bind(tcp_);
}

PreviewServer::~PreviewServer() {
    http_.reset();
    tcp_ = nullptr;
    site_.reset();
    if (engineStarted_)
        aspengine::stopEngine();
}

quint16 PreviewServer::port() const {
    return tcp_->serverPort();
}

QString PreviewServer::address() const {
    return QStringLiteral("http://127.0.0.1:%1/").arg(port());
}

QString PreviewServer::scratchFolder() const {
    return QFileInfo(site_->root()).path();
}

PreviewReply PreviewServer::reply(const QString& method, const QString& urlPath,
                                  const QString& query, const QByteArray& body,
                                  const QByteArray& cookieHeader) {
    if (method != QStringLiteral("GET") && method != QStringLiteral("POST") &&
        method != QStringLiteral("HEAD"))
        return errorReply(405, QStringLiteral("Metodo non ammesso"));
    QString path = urlPath;
    if (path.isEmpty() || path == QStringLiteral("/")) {
        const QString start = startPageOf(site_->root(), QString());
        path = start.isEmpty() ? QStringLiteral("/Default.asp") : u'/' + start;
    }
    int status = 0;
    const QString file = siteFileOf(site_->root(), path, &status);
    if (file.isEmpty())
        return status == 403 ? errorReply(403, QStringLiteral("Accesso negato"),
                                          QStringLiteral("percorso fuori dal sito: ") + urlPath)
                             : errorReply(404, QStringLiteral("Pagina non trovata"), urlPath);

    if (QFileInfo(file).suffix().compare(QStringLiteral("asp"), Qt::CaseInsensitive) != 0) {
        QFile f(QDir(site_->root()).filePath(file));
        if (!f.open(QIODevice::ReadOnly))
            return errorReply(403, QStringLiteral("Accesso negato"), f.errorString());
        PreviewReply r;
        static const QMimeDatabase mimes;
        r.contentType = mimes.mimeTypeForFile(file, QMimeDatabase::MatchExtension).name().toUtf8();
        if (r.contentType.startsWith("text/") || r.contentType == "application/javascript")
            r.contentType += "; charset=utf-8";
        r.body = f.readAll();
        return r;
    }

    std::map<QString, QString> cookies = parseCookies(cookieHeader);
    QString visitor;
    if (const auto it = cookies.find(QString::fromLatin1(kVisitorCookie)); it != cookies.end()) {
        visitor = it->second;
        cookies.erase(it);
    }
    PreviewReply r;
    if (!validVisitor(visitor)) {
        visitor = newVisitor();
        r.headers.emplace_back("Set-Cookie", QByteArray(kVisitorCookie) + '=' + visitor.toLatin1() +
                                                 "; Path=/; HttpOnly; SameSite=Lax");
    }
    QStringList setCookies;
    aspengine::AspResponse a;
    try {
        a = site_->browserRequest(method == QStringLiteral("HEAD") ? QStringLiteral("GET") : method,
                                  file, query, body, cookies, visitor, &setCookies);
    } catch (const std::exception& e) {
        a = {};
        a.status = 500;
        a.error = QString::fromUtf8(e.what());
    }
    for (const QString& c : setCookies) {
        QByteArray line = c.toUtf8() + "; Path=/";
        if (c.endsWith(u'='))
            line += "; Expires=Thu, 01 Jan 1970 00:00:00 GMT";
        r.headers.emplace_back("Set-Cookie", line);
    }
    if (!a.error.isEmpty()) {
        QTextStream(stderr) << "[Errore] " << file << ": " << a.error << Qt::endl;
        PreviewReply e = errorReply(a.status == 404 ? 404 : 500,
                                    a.status == 404 ? QStringLiteral("Pagina non trovata")
                                                    : QStringLiteral("Errore nella pagina"),
                                    a.error);
        e.headers = r.headers;
        return e;
    }
    r.status = a.status > 0 ? a.status : 200;
    r.contentType = QByteArrayLiteral("text/html");
    for (const auto& [name, value] : a.headers) {
        if (name.compare(QStringLiteral("Content-Type"), Qt::CaseInsensitive) == 0)
            r.contentType = value.toUtf8();
        else if (name.compare(QStringLiteral("Set-Cookie"), Qt::CaseInsensitive) != 0)
            r.headers.emplace_back(name.toUtf8(), value.toUtf8());
    }
    if (!r.contentType.contains("charset"))
        r.contentType += a.codePage == 65001 ? "; charset=utf-8" : "; charset=windows-1252";
    if (!a.redirect.isEmpty()) {
        if (r.status < 300 || r.status >= 400)
            r.status = 302;
        r.headers.emplace_back("Location", a.redirect.toUtf8());
    }
    r.body = a.body;
    if (r.contentType.startsWith("text/html") && a.redirect.isEmpty())
        r.body = withBanner(r.body);
    return r;
}

void PreviewServer::handle(const QHttpServerRequest& request, QHttpServerResponder&& responder) {
    QString method;
    switch (request.method()) {
    case QHttpServerRequest::Method::Get:
        method = QStringLiteral("GET");
        break;
    case QHttpServerRequest::Method::Post:
        method = QStringLiteral("POST");
        break;
    case QHttpServerRequest::Method::Head:
        method = QStringLiteral("HEAD");
        break;
    default:
        method = QStringLiteral("OTHER");
        break;
    }
    QByteArray cookieHeader;
    for (const auto& [name, value] : request.headers())
        if (name.compare("cookie", Qt::CaseInsensitive) == 0)
            cookieHeader += (cookieHeader.isEmpty() ? "" : "; ") + value;
    const QUrl url = request.url();
    PreviewReply r = reply(method, url.path(QUrl::FullyDecoded), url.query(QUrl::FullyEncoded),
                           request.body(), cookieHeader);
    QHttpServerResponse response(r.contentType,
                                 method == QStringLiteral("HEAD") ? QByteArray() : r.body,
                                 static_cast<QHttpServerResponder::StatusCode>(r.status));
    for (const auto& [name, value] : r.headers)
        response.addHeader(name, value);
    response.addHeader(QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("no-store"));
    response.write(std::move(responder));
}

} // namespace zolvent::preview
