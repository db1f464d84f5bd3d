/*
 * Fetches the bytes behind a file name or URL and reports failure in the result instead of
 * throwing. ReadUrl picks the way by scheme: files and resources both end in ReadFile, since Qt
 * opens resource paths like files, while http and https go through a local event loop. Ok is set
 * only after a read without error, so callers test it before using Data.
 */
#include "templateproc/core/xml/XmlUtils.Url.h"

#include "templateproc/core/base/Zep.Types.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QUrl>

namespace {

QString Tr(const char *text)
{
    return QCoreApplication::translate("XmlUtils.Url", text);
}

// The file's bytes; the failure names shown, a URL as address, a file name as file.
TUrlContent ReadFile(const QString &fileName, const QString &shown, bool isUrl)
{
    TUrlContent content;
    QFile file(fileName);
    if (file.open(QIODevice::ReadOnly)) {
        content.Data = file.readAll();
        // An open file can still fail while it is read, so the error state is asked after readAll.
        content.Ok = file.error() == QFileDevice::NoError;
    }
    if (!content.Ok) {
        // A file that exists but cannot be read leaves NotFound false, which keeps missing and
        // unreadable apart.
        content.NotFound = !file.exists();
        content.Error = (isUrl ? Tr("Die Adresse \"%1\" kann nicht gelesen werden: %2")
                               : Tr("Die Datei \"%1\" kann nicht gelesen werden: %2"))
                            .arg(shown, file.errorString());
    }
    return content;
}

// Taken apart by hand: a URL's host is lower-cased, but resource paths keep their case.
TUrlContent ReadResource(const QString &url)
{
    const QString rest = url.mid(int(qstrlen("res://")));
    const qsizetype slash = rest.indexOf(QLatin1Char('/'));
    const QString module = slash < 0 ? rest : rest.left(slash);
    const QString name = slash < 0 ? QString() : rest.mid(slash + 1);
    if (module.isEmpty() || name.isEmpty()) {
        TUrlContent content;
        content.NotFound = true;
        content.Error = Tr("Die Adresse \"%1\" nennt kein Modul und keine Ressource").arg(url);
        return content;
    }
    return ReadFile(ModuleResourcePath(module, name), url, true);
}

TUrlContent ReadNetwork(const QUrl &address, const QString &url, int timeoutMs)
{
    QNetworkAccessManager manager;
    QNetworkRequest request(address);
    // Redirects may go from http to https, but not from https back to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // This limit is for a transfer that stands still; the timer below bounds the whole wait, even
    // when data keeps trickling in.
    request.setTransferTimeout(timeoutMs);
    // Declared after the manager, so the reply is destroyed first, while its manager still exists.
    std::unique_ptr<QNetworkReply> reply(manager.get(request));
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    limit.start(timeoutMs);
    // A reply that has already finished would send no further signal to end the loop. User input
    // is held back so that the waiting caller is not entered again by a click or key.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);

    TUrlContent content;
    // Still unfinished here means that the timer ended the loop, not the reply.
    if (!reply->isFinished()) {
        reply->abort();
        content.Error =
            Tr("Die Adresse \"%1\" hat nicht innerhalb von %2 ms geantwortet").arg(url).arg(timeoutMs);
        return content;
    }
    // Without an HTTP answer the attribute is invalid and the status becomes 0.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError) {
        content.NotFound =
            status == 404 || status == 410 || reply->error() == QNetworkReply::ContentNotFoundError;
        content.Error = Tr("Die Adresse \"%1\" kann nicht gelesen werden: %2").arg(url, reply->errorString());
        return content;
    }
    content.Data = reply->readAll();
    content.Ok = true;
    return content;
}

} // namespace

TUrlContent ReadLocalFile(const QString &fileName)
{
    return ReadFile(fileName, fileName, false);
}

QString ModuleResourcePath(const QString &module, const QString &name)
{
    return QStringLiteral(":/%1/%2").arg(ExtractBaseName(module), name);
}

TUrlContent ReadUrl(const QString &url, int timeoutMs)
{
    const QUrl address(url);
    const QString scheme = address.scheme().toLower();
    if (scheme == QLatin1String("file"))
        return ReadFile(address.toLocalFile(), url, true);
    if (scheme == QLatin1String("res"))
        return ReadResource(url);
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return ReadNetwork(address, url, timeoutMs);
    TUrlContent content;
    content.Error = Tr("Die Adresse \"%1\" hat ein nicht unterstütztes Schema").arg(url);
    return content;
}
