/*
 * Collects a started process's standard output until it names its loopback port; one deadline
 * covers all the waiting together.
 */
#include "readyline.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QRegularExpression>

namespace TestSupport {

quint16 waitForReadyPort(QProcess &process, int timeoutMs)
{
    static const QRegularExpression ready(QStringLiteral("ready on 127\\.0\\.0\\.1:(\\d+)"));
    QByteArray output;
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        // The whole output so far is searched, not the latest chunk, so a line that arrives in
        // pieces is still found.
        const QRegularExpressionMatch match = ready.match(QString::fromUtf8(output));
        if (match.hasMatch())
            return quint16(match.captured(1).toUInt());
        if (process.state() == QProcess::NotRunning
            || !process.waitForReadyRead(int(deadline.remainingTime())))
            return 0;
        output += process.readAllStandardOutput();
    }
}

} // namespace TestSupport
