/*
 * Free helpers for the test programs, holding no state of their own: they work on ports, child
 * processes, files and the program's process-wide objects. The banner readers need a banner and
 * addScreenLogins() an open database selector, so a station is made before they are called, while
 * setUpProgramLook() needs the application object. Where a helper reports a failure, it does so by
 * its return value (0, an empty text, -1 or false), which the caller has to check.
 */
#include "testsupport.h"

#include "db.h"
#include "formsysmsg.h"
#include "globals.h"
#include "mainwindow.h"
#include "security/passwordhash.h"
#include "util.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QDeadlineTimer>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

#include <sys/stat.h>

namespace TestSupport {

quint16 freeTcpPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    // The probe closes as it goes out of scope, so the port is free again but not reserved.
    return probe.serverPort();
}

QString toolPath(const QString &name)
{
    return QStringLiteral(ORX_BINARY_DIR "/tools/%1/%1").arg(name);
}

QString pdfText(const QString &path)
{
    QProcess text;
    text.start(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), path, QStringLiteral("-") });
    // This is false also when pdftotext could not be started, so a missing tool gives an empty
    // text.
    if (!text.waitForFinished(10000))
        return QString();
    return QString::fromUtf8(text.readAllStandardOutput());
}

QStringList bannerMessages(QStringList *styles)
{
    FormSysMsg *banner = sysMsgStrip();
    QStringList texts;
    banner->onClearMsg();
    for (QString next = banner->currentMessage(); !next.isEmpty();
         next = banner->currentMessage()) {
        // The style is read between showNext() and onClearMsg(), while the message is on show, so
        // texts and styles keep the same order.
        banner->showNext();
        texts << next;
        if (styles)
            *styles << banner->currentStyle();
        banner->onClearMsg();
    }
    return texts;
}

QStringList bannerMessagesBesideConnection()
{
    QStringList texts = bannerMessages();
    texts.erase(std::remove_if(texts.begin(), texts.end(),
                               [](const QString &text) {
                                   return text.startsWith(
                                       QString::fromUtf8("Ni povezave s strežnikom!"));
                               }),
                texts.end());
    return texts;
}

void openCalendar(QDateTimeEdit *edit)
{
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->width() - 4, edit->height() / 2));
}

bool setUpProgramLook(const QTemporaryDir &folder)
{
    if (!folder.isValid())
        return false;
    const QDir images(QStringLiteral(ORX_SOURCE_DIR "/src/resources/styles/cb"));
    const QDir target(folder.filePath(QStringLiteral("styles/cb")));
    if (!QDir().mkpath(target.path()))
        return false;
    // QFile::copy() does not overwrite, so a second call with the same folder returns false.
    for (const QString &name : images.entryList(QDir::Files))
        if (!QFile::copy(images.filePath(name), target.filePath(name)))
            return false;
    // ORX3_HOME names the copy only while the look is set up; a value that was empty before is
    // unset afterwards.
    const QByteArray home = qgetenv("ORX3_HOME");
    qputenv("ORX3_HOME", QFile::encodeName(folder.path()));
    setUpApplicationLook(qApp);
    if (home.isEmpty())
        qunsetenv("ORX3_HOME");
    else
        qputenv("ORX3_HOME", home);
    return true;
}

bool addScreenLogins()
{
    return dbAccess()->exec(QStringLiteral("insert into orxL.inspector (FNAME, LNAME, PASS, ADMIN, "
                                           "STATUS) values (?, ?, ?, 0, 1)"),
                            { QStringLiteral("Janez"), QStringLiteral("Novak"),
                              PasswordHash::make(QLatin1String(InspectorPassword)) })
        && setGlobalConfig(QStringLiteral("ADMIN"),
                           PasswordHash::make(QLatin1String(GlobalAdminPassword)));
}

int fileMode(const QString &path)
{
    struct stat status = {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return -1;
    // The mask drops the file type: a folder's 040700 becomes 0700.
    return int(status.st_mode & 07777);
}

bool fillFile(const QString &path, const QStringList &statements)
{
    const QString name = QUuid::createUuid().toString();
    bool ok = true;
    {
        // The connection object and its queries end with this block, because removeDatabase() must
        // not find the connection in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        ok = db.open();
        for (const QString &sql : statements) {
            QSqlQuery query(db);
            // After the first failure the rest are skipped; the statements before it are not
            // rolled back here.
            if (ok && !query.exec(sql)) {
                qWarning() << sql << query.lastError().text();
                ok = false;
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

} // namespace TestSupport
