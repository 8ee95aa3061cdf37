#pragma once

#include <QDialog>
#include <QNetworkAccessManager>
#include <QSslError>
#include <QString>
#include <QUrl>

class QAuthenticator;
class QFile;
class QLabel;
class QNetworkReply;
class QProgressDialog;

// One line of an update log: the current time and the text in bold, in the colour's font; red,
// green, blue, dark green, grey, light grey and cyan have one, any other colour gives the text.
QString updateLogLine(const QString &text, Qt::GlobalColor color);

// Downloads one resource of the update site into the folder "update": in listing mode the
// folder's listing into "update/dir.txt", else the file under its own name, with a progress
// window. Accepted when the download succeeded, rejected otherwise.
class HttpWindow : public QDialog
{
    Q_OBJECT

public:
    HttpWindow(QWidget *parent, const QString &url, bool listingMode, const QString &userName,
               const QString &password);
    ~HttpWindow() override;

signals:
    void msg(QString msg);

private slots:
    void downloadFile();
    void downloadDirContents();
    void cancelDownload();
    void httpFinished();
    void httpReadyRead();
    void updateDataReadProgress(qlonglong bytesRead, qlonglong totalBytes);
    void slotAuthenticationRequired(QNetworkReply *reply, QAuthenticator *authenticator);
    void sslErrors(QNetworkReply *reply, QList<QSslError> errors);

private:
    void refuseEmptyAddress();
    bool openTarget(const QString &fileName, QIODevice::OpenMode mode);
    void beginRequest();
    void startRequest(const QUrl &url);
    void discardFile(bool removeFromDisk);

    QLabel *m_urlLabel;
    QLabel *m_urlCaption;
    QProgressDialog *m_progressDialog;
    QUrl m_url;
    QString m_userName;
    QString m_password;
    QNetworkAccessManager m_network;
    QNetworkReply *m_reply;
    QFile *m_file;
    bool m_requestAborted;
    bool m_listingMode;
    // The reply already answered with the credentials; asked again means they were refused.
    QNetworkReply *m_answeredReply;
    QString m_writeError;
};
