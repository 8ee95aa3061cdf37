#include "settingsfile.h"
#include "teststation.h"
#include "util.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QtTest>

// The one writer of the settings files, on a fresh station's settings file.
class TestSettingsFile : public QObject
{
    Q_OBJECT

private slots:
    void permissionsKeptAndNoCopyLeft();
};

// The file keeps the permissions it had, a file only its user reads stays so, and no copy of it
// is left beside it.
void TestSettingsFile::permissionsKeptAndNoCopyLeft()
{
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    const QString file = settingsFileName();
    const QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
    QVERIFY(QFile::setPermissions(file, ownerOnly));
    QCOMPARE(writeSettings(file, { { QStringLiteral("PRGCFG/STAT"), false, QVariant() } }).outcome,
             WriteOutcome::Stored);
    QCOMPARE(QFile::permissions(file) & ~(QFile::ReadUser | QFile::WriteUser), ownerOnly);
    QCOMPARE(QDir(station.folder()).entryList({ QStringLiteral("ORX3PadDesk.ini*") }, QDir::Files),
             QStringList { QStringLiteral("ORX3PadDesk.ini") });
}

QTEST_MAIN(TestSettingsFile)
#include "tst_settingsfile.moc"
