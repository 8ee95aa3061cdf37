#include "unwritablesettings.h"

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

UnwritableSettings::~UnwritableSettings()
{
    QDir(m_fileName).removeRecursively();
    if (m_hadFile)
        QFile::rename(keptName(m_fileName), m_fileName);
}
