/*
 * Drives DialogTeren through its buttons on a fresh TestStation and checks what it shows, what it
 * leaves in the settings file and how often it asks for a restart. The restart handler is replaced
 * by a counter for the length of each test, so a requested restart only adds one to m_restarts.
 * The data-driven test stores a starting value, builds the dialog, clicks, reads the widgets,
 * destroys the dialog and only then reads the file and the counter. The other test does the same
 * against a settings file that takes no writes.
 */
#include "formsysmsg.h"
#include "globals.h"
#include "prgconfig/dialogteren.h"
#include "teststation.h"
#include "unwritablesettings.h"
#include "util.h"

#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QtTest>

#include <memory>

class TestDialogTeren : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void switches_data();
    void switches();
    void unwrittenSwitchSaid();

private:
    int m_restarts = 0;
};

void TestDialogTeren::init()
{
    // QtTest runs this before each data row as well, so a restart counted in one row cannot leak
    // into the next.
    m_restarts = 0;
    setRestartHandler([this]() { ++m_restarts; });
}

void TestDialogTeren::cleanup()
{
    // The handler captures this, so it is taken out again before the test object can go away.
    setRestartHandler({});
}

// A switch the settings file does not take is said, changes nothing shown and asks for no
// restart.
void TestDialogTeren::unwrittenSwitchSaid()
{
    TestStation station { TestStation::Network };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    {
        // Locals die in reverse order: the dialog closes while the file is still held unwritable,
        // then the hold ends. The restart count and the stored switch are read after both.
        UnwritableSettings unwritable(settingsFileName());
        QVERIFY(unwritable.isReady());
        DialogTeren dialog(nullptr);
        QTest::mouseClick(dialog.findChild<QPushButton *>("pushButtonTerenOn"), Qt::LeftButton);
        QVERIFY(sysMsgStrip()->holdsMessage(
            QString::fromUtf8("Nastavitev ni bilo mogoče zapisati v datoteko %1!")
                .arg(QDir::toNativeSeparators(settingsFileName()))));
        // The header still names the network edition, so the refused click did not change the
        // display.
        QCOMPARE(dialog.findChild<QLabel *>("labelHeader")->text(),
                 QString::fromUtf8("Mrežna verzija"));
    }
    QCOMPARE(m_restarts, 0);
    QVERIFY(!readTerenOn());
}

void TestDialogTeren::switches_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("clicks");
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("enabled");
    QTest::addColumn<bool>("field");
    QTest::addColumn<int>("restarts");
    // Enabled: Teren, Mreža, Priprava tabel, Uvoz rezultatov.
    QTest::newRow("network, no group") << "" << "" << "Mrežna verzija" << "1 0 1 1" << false << 0;
    // One click on the first button turns the header, swaps which switch is enabled, greys both
    // transfers and costs one restart.
    QTest::newRow("network to field") << "false" << "on" << "Terenska verzija" << "0 1 0 0" << true
                                      << 1;
    QTest::newRow("field") << "true" << "" << "Terenska verzija" << "0 1 0 0" << true << 0;
    // The transfers stay grey after this switch although the edition is now the network one,
    // because they wait for the restart.
    QTest::newRow("field to network") << "true" << "off" << "Mrežna verzija" << "1 0 0 0" << false
                                      << 1;
    // Two clicks that end where they began must cost no restart, so counting clicks would fail
    // here: two clicks, zero restarts.
    QTest::newRow("there and back") << "false" << "on off" << "Mrežna verzija" << "1 0 1 1"
                                    << false << 0;
}

void TestDialogTeren::switches()
{
    QFETCH(QString, stored);
    QFETCH(QString, clicks);
    QFETCH(QString, header);
    QFETCH(QString, enabled);
    QFETCH(bool, field);
    QFETCH(int, restarts);
    TestStation station { TestStation::Network };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    {
        QSettings settings(settingsFileName(), QSettings::IniFormat);
        // An empty value stands for a file without the TEREN group, which has to behave like a
        // stored false. The block closes the QSettings object, which writes the change out before
        // the dialog is built.
        if (stored.isEmpty())
            settings.remove(QStringLiteral("TEREN"));
        else
            settings.setValue(QStringLiteral("TEREN/ON"), stored == QLatin1String("true"));
    }
    auto dialog = std::make_unique<DialogTeren>(nullptr);
    const QStringList buttonNames
        = { "pushButtonTerenOn", "pushButtonTerenOff", "pushButtonTbl", "pushButtonImport" };
    // SkipEmptyParts makes an empty string mean no click; "on off" gives two clicks in that order.
    for (const QString &click : clicks.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        QTest::mouseClick(dialog->findChild<QPushButton *>(
                              click == QLatin1String("on") ? buttonNames[0] : buttonNames[1]),
                          Qt::LeftButton);
    QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("labelHeader"))->text(), header);
    QStringList states;
    // The flags follow buttonNames, so "0 1 0 0" means that only pushButtonTerenOff can be
    // pressed.
    for (const QString &name : buttonNames)
        states << (dialog->findChild<QPushButton *>(name)->isEnabled() ? "1" : "0");
    QCOMPARE(states.join(QLatin1Char(' ')), enabled);
    // A grey transfer says why.
    const QString why = QString::fromUtf8(
        "Priprava tabel in uvoz rezultatov delujeta le, ko program dela v mrežni verziji s "
        "strežnikom; po preklopu verzije šele po ponovnem zagonu.");
    for (const QString &name : buttonNames.mid(2)) {
        auto *transfer = dialog->findChild<QPushButton *>(name);
        QCOMPARE(transfer->toolTip(), transfer->isEnabled() ? QString() : why);
    }
    // The dialog is destroyed first, so the file and the restart count are checked as they stand
    // once it is gone.
    dialog.reset();
    QCOMPARE(QSettings(settingsFileName(), QSettings::IniFormat)
                 .value(QStringLiteral("TEREN/ON"), false)
                 .toBool(),
             field);
    QCOMPARE(m_restarts, restarts);
}

QTEST_MAIN(TestDialogTeren)
#include "tst_dialogteren.moc"
