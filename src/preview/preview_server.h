#pragma once
// Serves a generated site on 127.0.0.1 as IIS would, with its ASP pages run by the ASP engine
// (src/aspengine) on a scratch copy of the site and of the source database's rows: the pages'
// edits reach the copy only, and every page says so in a banner. The copy is removed when the
// server is destroyed.

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QTcpServer>

#include <memory>
#include <utility>
#include <vector>

class QHttpServer;
class QHttpServerRequest;
class QHttpServerResponder;

namespace zolvent::aspengine {
class AspSite;
}

namespace zolvent::preview {

// The banner every HTML page of the preview shows at its top.
inline constexpr char16_t kBanner[] = u"Anteprima: le modifiche non toccano il database";
inline constexpr quint16 kDefaultPort = 8088;

// What the preview serves, and where.
struct PreviewOptions {
    QString siteFolder;          // the generated site
    QString sourceDatabase;      // the Access file whose rows the pages see (never written)
    quint16 port = kDefaultPort; // 0: any free port
};

// What a response is, before it reaches the socket (kept apart for the checks of the paths).
struct PreviewReply {
    int status = 200;
    QByteArray contentType;
    QByteArray body;
    std::vector<std::pair<QByteArray, QByteArray>> headers;
};

// A request path of the site ("/Include/Config.inc", "/x/../y.asp") as a file below the site
// root: the relative path, or empty with `status` set (403 outside the folder or hidden from
// browsers as the site's web.config hides it, 404 missing).
QString siteFileOf(const QString& root, const QString& urlPath, int* status);

// The page "LocalHost ..." opens: the single page named by the program folder's
// LOG/PaginaUnica.ini when the site holds it, else Default.asp, else Index.asp; empty when none.
QString startPageOf(const QString& siteFolder, const QString& paginaUnicaIni);

class PreviewServer : public QObject {
public:
    // Listens, starts the engine and fills the scratch copy. Throws core::Error with a message
    // for the user: port in use, Wine missing, site or database unreadable.
    explicit PreviewServer(const PreviewOptions& options, QObject* parent = nullptr);
    ~PreviewServer() override;

    quint16 port() const;
    // "http://127.0.0.1:8088/"
    QString address() const;
    // The scratch folder (removed by the destructor).
    QString scratchFolder() const;

    // One request, as the HTTP handler runs it (method "GET", "POST", "HEAD").
    PreviewReply reply(const QString& method, const QString& urlPath, const QString& query,
                       const QByteArray& body, const QByteArray& cookieHeader);

private:
    void handle(const QHttpServerRequest& request, QHttpServerResponder&& responder);

    QTcpServer* tcp_ = nullptr; // owned by http_
    std::unique_ptr<QHttpServer> http_;
    std::unique_ptr<aspengine::AspSite> site_;
    bool engineStarted_ = false;
};

} // namespace zolvent::preview
