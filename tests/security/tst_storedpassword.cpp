#include "db.h"
#include "globals.h"
#include "otherworkstation.h"
#include "security/passwordhash.h"
#include "security/storedpassword.h"
#include "teststation.h"
#include "util.h"

#include <QtTest>

class TestStoredPassword : public QObject
{
    Q_OBJECT

private slots:
    void renewalKeepsAPasswordSetMeanwhile_data();
    void renewalKeepsAPasswordSetMeanwhile();
};

void TestStoredPassword::renewalKeepsAPasswordSetMeanwhile_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<QString>("key");
    for (const EditionRow &row : StationEditions) {
        QTest::addRow("%s picture password", row.name) << int(row.edition) << "VIDPASS";
        QTest::addRow("%s station password", row.name) << int(row.edition) << "STATPASS";
    }
}

// The picture password and the station console check a password alone and renew a hash of
// fewer rounds than new ones get. Another workstation sets a new password between the read and
// that renewal: the new password stays, and the old one matches no more.
void TestStoredPassword::renewalKeepsAPasswordSetMeanwhile()
{
    QFETCH(int, edition);
    QFETCH(QString, key);
    TestStation station { TestStation::Edition(edition) };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    station.setSetting(QStringLiteral("PASSWORD/ROUNDS"), 2000);
    QVERIFY(setLocalConfig(key, PasswordHash::make(QStringLiteral("staro-geslo"), 1000)));

    OtherWorkstation other(station);
    // The read is the first statement on orxL.config, the renewal the second.
    other.actBefore(*dbAccess(), QStringLiteral("orxL.config"), 2, [&key](OtherWorkstation &o) {
        return o.exec(QStringLiteral("update orxL.config set VALUE=? where KEY=?"),
                      { PasswordHash::make(QStringLiteral("novo-geslo"), 1000), key });
    });
    QVERIFY(StoredPassword::matchesConfig(QStringLiteral("staro-geslo"), key, false) == true);
    QVERIFY(other.acted());
    QVERIFY(StoredPassword::matchesConfig(QStringLiteral("novo-geslo"), key, false) == true);
    QVERIFY(StoredPassword::matchesConfig(QStringLiteral("staro-geslo"), key, false) == false);
}

QTEST_MAIN(TestStoredPassword)
#include "tst_storedpassword.moc"
