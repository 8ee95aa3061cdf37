/*
 * Appends claims as tab-separated lines to one file and reads several such files back into one
 * list, which keeps the order in which the lines were written.
 */
#include "claimlog.h"

#include <QTextStream>

ClaimLog::ClaimLog(const QString &fileName) : m_file(fileName)
{
    m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text);
}

void ClaimLog::write(const char *word, const QString &regno, const QString &detail)
{
    const QByteArray line
        = QStringLiteral("%1\t%2\t%3\n").arg(QLatin1String(word), regno, detail).toUtf8();
    m_file.write(line);
    m_file.flush();
}

QList<ClaimLine> ClaimLog::read(const QStringList &fileNames)
{
    QList<ClaimLine> claims;
    for (const QString &fileName : fileNames) {
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        QTextStream in(&file);
        in.setCodec("UTF-8");
        while (!in.atEnd()) {
            const QStringList fields = in.readLine().split(QLatin1Char('\t'));
            // A line cut off before its second tab, or with a tab inside a field, is dropped.
            if (fields.size() == 3)
                claims << ClaimLine { fields.at(0), fields.at(1), fields.at(2) };
        }
    }
    return claims;
}
