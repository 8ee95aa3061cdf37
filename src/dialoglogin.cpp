#include "dialoglogin.h"

DialogLogin::DialogLogin(QWidget *parent)
    : QDialog(parent), m_inspector(QAny::Hash), m_administrator(false)
{
}

void DialogLogin::setInspector(const QAny &inspector)
{
    m_inspector = inspector.clone();
    m_administrator = false;
}

void DialogLogin::setAdministrator()
{
    m_inspector = QAny(QAny::Hash);
    m_administrator = true;
}

QString DialogLogin::userName() const
{
    return m_administrator ? tr("Administrator") : fullName();
}

QString DialogLogin::fullName() const
{
    return m_inspector.value(QStringLiteral("LNAME")).toString() + QLatin1Char(' ')
        + m_inspector.value(QStringLiteral("FNAME")).toString();
}
