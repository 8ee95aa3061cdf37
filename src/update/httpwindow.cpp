/*
 * Fetches one address into a file under the update folder and ends the dialog as accepted or
 * rejected. The constructor queues the start; downloadFile and downloadDirContents open the
 * target, beginRequest lets pending events run, and startRequest sends the request and connects
 * its reply. Arriving data is written to m_file, and httpFinished closes the file, reports a
 * failure or a redirect through msg and ends the dialog. m_requestAborted tells the later steps
 * that the download was given up, so that they just clean up.
 */
#include "httpwindow.h"

#include "logging.h"
#include "widgets/prompt.h"
#include "ui_httpwindow.h"
#include "util.h"

#include <QAuthenticator>
#include <QCoreApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProgressDialog>
#include <QTime>
#include <QVBoxLayout>

QString updateLogLine(const QString &text, Qt::GlobalColor color)
{
    static const QHash<int, QString> fontColors
        = { { Qt::red, QStringLiteral("Red") },      { Qt::green, QStringLiteral("Green") },
            { Qt::blue, QStringLiteral("Blue") },    { Qt::darkGreen, QStringLiteral("#008000") },
            { Qt::gray, QStringLiteral("#a0a0a4") }, { Qt::lightGray, QStringLiteral("#c0c0c0") },
            { Qt::cyan, QStringLiteral("#00ffff") } };
    const QString fontColor = fontColors.value(color);
    if (fontColor.isEmpty())
        return text;
    // The three values go in with one arg() call, so a "%1" inside the text is not taken for a
    // placeholder. The text is escaped because file names and error strings may hold "<" or "&".
    return QStringLiteral("<font color=\"%1\" > <b>%2: %3</b> </font><br>")
        .arg(fontColor, QTime::currentTime().toString(QStringLiteral("hh:mm:ss")),
             text.toHtmlEscaped());
}

HttpWindow::HttpWindow(QWidget *parent, const QString &url, bool listingMode,
                       const QString &userName, const QString &password)
    : QDialog(parent),
      m_urlLabel(new QLabel(url, this)),
      m_urlCaption(new QLabel(tr("&Naslov:"), this)),
      m_progressDialog(new QProgressDialog(this)),
      m_url(url),
      m_userName(userName),
      m_password(password),
      m_reply(nullptr),
      m_file(nullptr),
      m_requestAborted(false),
      m_listingMode(listingMode),
      m_answeredReply(nullptr)
{
    m_urlLabel->setWordWrap(true);
    m_urlCaption->setBuddy(m_urlLabel);
    auto *captions = new QHBoxLayout;
    captions->addWidget(m_urlCaption);
    captions->addWidget(m_urlLabel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(captions);
    m_urlLabel->hide();
    m_urlCaption->hide();
    setWindowTitle(tr("Prenos posodobitev"));
    setMinimumWidth(500);

    if (parent)
        m_progressDialog->setFont(parent->font());
    m_progressDialog->setWindowFlag(Qt::WindowStaysOnTopHint);
    // reset() also stops the timer with which a progress dialog would show itself.
    m_progressDialog->reset();
    m_progressDialog->hide();
    connect(m_progressDialog, &QProgressDialog::canceled, this, &HttpWindow::cancelDownload);
    connect(&m_network, &QNetworkAccessManager::authenticationRequired, this,
            &HttpWindow::slotAuthenticationRequired);
    connect(&m_network, &QNetworkAccessManager::sslErrors, this, &HttpWindow::sslErrors);

    // Started from the event loop of exec(), once the caller has connected msg.
    if (m_url.isEmpty())
        QMetaObject::invokeMethod(this, &HttpWindow::refuseEmptyAddress, Qt::QueuedConnection);
    else if (m_listingMode)
        QMetaObject::invokeMethod(this, &HttpWindow::downloadDirContents, Qt::QueuedConnection);
    else
        QMetaObject::invokeMethod(this, &HttpWindow::downloadFile, Qt::QueuedConnection);
}

HttpWindow::~HttpWindow()
{
    // Closed while downloading: the partial file goes.
    if (m_reply) {
        // Set before abort(), which can run httpFinished before it returns: with the flag set that
        // method removes the partial file and shows no message.
        m_requestAborted = true;
        m_reply->abort();
    }
    discardFile(false);
}

void HttpWindow::refuseEmptyAddress()
{
    qWarning() << Q_FUNC_INFO << "no update address";
    emit msg(updateLogLine(tr("Naslov za posodobitve ni nastavljen."), Qt::red));
    reject();
}

void HttpWindow::downloadFile()
{
    // The last part of the path names the file: ".../pkg/setup.exe" goes to "update/setup.exe" in
    // the program folder. An address ending in "/" has no such part, so the target is the folder
    // itself and openTarget rejects the dialog.
    const QString target = programFile(QStringLiteral("update/") + m_url.fileName());
    if (!openTarget(target, QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    m_progressDialog->setWindowTitle(tr("Prenos posodobitev"));
    m_progressDialog->setLabelText(tr("Preverjanje posodobitev.."));
    m_progressDialog->show();
    beginRequest();
}

void HttpWindow::downloadDirContents()
{
    const QString target = programFile(QStringLiteral("update/dir.txt"));
    // An earlier listing goes first, so that it cannot be taken for the new one if the open fails.
    QFile::remove(target);
    if (!openTarget(target, QIODevice::WriteOnly))
        return;
    beginRequest();
}

void HttpWindow::cancelDownload()
{
    emit msg(updateLogLine(tr("Prenos prekinjen."), Qt::red));
    // The flag must be set before abort(), which can run httpFinished at once; that method would
    // otherwise report the cancelled request as a failed download. With no reply yet, beginRequest
    // sees the flag after its event pass and stops.
    m_requestAborted = true;
    if (m_reply)
        m_reply->abort();
    reject();
}

void HttpWindow::httpFinished()
{
    // m_reply is cleared first, so that the destructor and cancelDownload no longer abort a
    // finished request. The object itself lives on until control returns to the event loop, so
    // reply may still be read below.
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    reply->deleteLater();
    if (m_requestAborted) {
        discardFile(true);
        m_progressDialog->hide();
        return;
    }

    // Buffered bytes may reach the disk only now, so a full disk can show up here. An error
    // already kept by httpReadyRead stays.
    if (!m_file->flush() && m_writeError.isEmpty())
        m_writeError = m_file->errorString();
    m_file->close();
    const QString failure
        = reply->error() != QNetworkReply::NoError ? reply->errorString() : m_writeError;
    const bool redirected = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).isValid();
    if (!failure.isEmpty()) {
        discardFile(true);
        const QString text = tr("Prenos neuspešen: %1.").arg(failure);
        Prompt::information(this, tr("Prenos posodobitev"), text);
        emit msg(updateLogLine(text, Qt::red));
        reject();
        return;
    }
    discardFile(false);
    if (redirected) {
        emit msg(updateLogLine(tr("Ni Posodobitve !"), Qt::blue));
        reject();
        return;
    }
    accept();
}

void HttpWindow::httpReadyRead()
{
    const QByteArray data = m_reply->readAll();
    // A short write does not stop the transfer: the first error is kept and httpFinished turns it
    // into a failure.
    if (m_file->write(data) != data.size() && m_writeError.isEmpty())
        m_writeError = m_file->errorString();
}

void HttpWindow::updateDataReadProgress(qlonglong bytesRead, qlonglong totalBytes)
{
    qCDebug(lcUpdate) << Q_FUNC_INFO << bytesRead << totalBytes;
    // A listing comes without a progress window; setting a value would show it.
    if (m_requestAborted || m_listingMode)
        return;
    // The maximum goes first, because the value is judged against it: reaching it resets and hides
    // the window.
    m_progressDialog->setMaximum(int(totalBytes));
    m_progressDialog->setValue(int(bytesRead));
}

void HttpWindow::slotAuthenticationRequired(QNetworkReply *reply, QAuthenticator *authenticator)
{
    // Asked again for the same request: the site refused the credentials; the request then ends
    // with its authentication error.
    if (reply == m_answeredReply) {
        qWarning() << Q_FUNC_INFO << "credentials refused by" << reply->url().host();
        return;
    }
    m_answeredReply = reply;
    QDialog form;
    Ui::Dialog ui;
    ui.setupUi(&form);
    ui.siteDescription->setText(tr("%1 na %2").arg(authenticator->realm(), reply->url().host()));
    ui.userEdit->setText(m_userName);
    ui.passwordEdit->setText(m_password);
    authenticator->setUser(ui.userEdit->text());
    authenticator->setPassword(ui.passwordEdit->text());
}

void HttpWindow::sslErrors(QNetworkReply *reply, QList<QSslError> errors)
{
    QStringList texts;
    for (const QSslError &error : qAsConst(errors))
        texts << error.errorString();
    const QString text = tr("Pri varni povezavi je prišlo do napak SSL: %1").arg(texts.join(", "));
    const QMessageBox::StandardButton answer = Prompt::warning(
        this, tr("Prenos posodobitev"), text, QMessageBox::Ignore | QMessageBox::Abort);
    // Returning without ignoreSslErrors() leaves the request to fail by itself; httpFinished then
    // reports the error and rejects the dialog.
    if (answer != QMessageBox::Ignore)
        return;
    // The errors are never ignored: the request ends here.
    emit msg(updateLogLine(text, Qt::red));
    m_requestAborted = true;
    reply->abort();
    reject();
}

// Leaves m_file open on success. On failure it has reported the error, freed the object and
// rejected the dialog, so a caller simply returns.
bool HttpWindow::openTarget(const QString &fileName, QIODevice::OpenMode mode)
{
    m_file = new QFile(fileName);
    if (m_file->open(mode))
        return true;
    const QString error = m_file->errorString();
    discardFile(false);
    emit msg(updateLogLine(tr("Ne morem shraniti datoteke %1: %2.").arg(fileName, error), Qt::red));
    reject();
    return false;
}

void HttpWindow::beginRequest()
{
    // Cleared before the events run, not after: a click on Cancel during that pass sets it again
    // and must still be seen.
    m_requestAborted = false;
    QCoreApplication::processEvents();
    // Cancelled while the pending events ran.
    if (m_requestAborted) {
        discardFile(true);
        return;
    }
    qCDebug(lcUpdate) << Q_FUNC_INFO << m_url.toDisplayString(QUrl::RemoveUserInfo);
    startRequest(m_url);
}

void HttpWindow::startRequest(const QUrl &url)
{
    QNetworkRequest request(url);
    // A redirect means "no update"; it is reported, not followed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    m_reply = m_network.get(request);
    connect(m_reply, &QNetworkReply::finished, this, &HttpWindow::httpFinished);
    connect(m_reply, &QIODevice::readyRead, this, &HttpWindow::httpReadyRead);
    connect(m_reply, &QNetworkReply::downloadProgress, this, &HttpWindow::updateDataReadProgress);
}

// Closes and frees m_file; the bytes stay on disk unless removeFromDisk is set. Without a file it
// does nothing, so the destructor may call it after httpFinished has already done so.
void HttpWindow::discardFile(bool removeFromDisk)
{
    if (!m_file)
        return;
    m_file->close();
    if (removeFromDisk)
        m_file->remove();
    delete m_file;
    m_file = nullptr;
}
