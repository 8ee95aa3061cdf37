#include "testsupport.h"

#include "formsysmsg.h"

#include <QDateTimeEdit>
#include <QDeadlineTimer>
#include <QProcess>
#include <QTcpServer>
#include <QtTest>

namespace TestSupport {

quint16 freeTcpPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

QString toolPath(const QString &name)
{
    return QStringLiteral(ORX_BINARY_DIR "/tools/%1/%1").arg(name);
}

bool waitForReady(QProcess &process, int timeoutMs)
{
    QByteArray output;
    const QDeadlineTimer deadline(timeoutMs);
    while (!output.contains("ready on")) {
        if (process.state() == QProcess::NotRunning
            || !process.waitForReadyRead(int(deadline.remainingTime())))
            return false;
        output += process.readAllStandardOutput();
    }
    return true;
}

QString pdfText(const QString &path)
{
    QProcess text;
    text.start(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), path, QStringLiteral("-") });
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
        banner->showNext();
        texts << next;
        if (styles)
            *styles << banner->currentStyle();
        banner->onClearMsg();
    }
    return texts;
}

void openCalendar(QDateTimeEdit *edit)
{
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->width() - 4, edit->height() / 2));
}

} // namespace TestSupport
