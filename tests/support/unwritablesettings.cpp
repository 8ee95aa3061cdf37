#include "unwritablesettings.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

namespace {

QString keptName(const QString &fileName)
{
    return fileName + QStringLiteral(".kept");
}

} // namespace

UnwritableSettings::UnwritableSettings(const QString &fileName)
    : m_fileName(fileName), m_hadFile(QFile::exists(fileName))
{
    m_ready = (!m_hadFile || QFile::rename(fileName, keptName(fileName))) && QDir().mkdir(fileName);
}

// The file comes back as written anew: a copy of it that a process read while it was away is
// read again, as after any write of the file.
UnwritableSettings::~UnwritableSettings()
{
    QDir(m_fileName).removeRecursively();
    if (!m_hadFile || !QFile::rename(keptName(m_fileName), m_fileName))
        return;
    QFile file(m_fileName);
    if (file.open(QIODevice::ReadOnly))
        file.setFileTime(QDateTime::currentDateTime(), QFileDevice::FileModificationTime);
}
