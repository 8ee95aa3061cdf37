#include "mrvl/mrvlxmlread.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QAny readZapisnik(const QString &xml, QAny rec = QAny(QAny::Hash))
{
    getXmlZap(xml, rec);
    return rec;
}

QString zapisnik(const QString &sections)
{
    return QStringLiteral("<?xml version=\"1.0\"?><ZapisnikTP>%1</ZapisnikTP>").arg(sections);
}

} // namespace

class TestMrvlXmlRead : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void getXmlZap_data();
    void getXmlZap();
    void keepsEntriesAlreadyThere();
    void dumpFiles();
    void flattenXmlHash();

private:
    QTemporaryDir home;
};

void TestMrvlXmlRead::initTestCase()
{
    QVERIFY(home.isValid());
    qputenv("ORX3_HOME", QFile::encodeName(home.path()));
}

void TestMrvlXmlRead::getXmlZap_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QString>("expected"); // JSON of the record

    QTest::newRow("record sections")
        << zapisnik(
               "<PodatkiOVozilu><Znamka>VW</Znamka><VIN>WVW1</VIN><Neznano>x</Neznano></"
               "PodatkiOVozilu>"
               "<Tehnicnipregled><ZapisnikStevilka>77</ZapisnikStevilka></Tehnicnipregled>"
               "<Lastnik><Ime>Janez</Ime><Kraj>Kranj</Kraj></Lastnik>"
               "<Predelava2><Opis>Kljuka</Opis></Predelava2><Predelava7><Opis>x</Opis></Predelava7>"
               "<Trailer><UKVO status=\"1\"/><RSP/></Trailer>")
        << R"({"Znamka": "VW", "VIN": "WVW1", "ZapisnikStevilka": "77", "Predelava2": "Kljuka",
              "UKVO": "1", "RSP": ""})";
    QTest::newRow("empty and nn values") << zapisnik(
        "<PodatkiOVozilu><Znamka></Znamka><VIN>nn</VIN><Status>A</Status></PodatkiOVozilu>")
                                         << R"({"Status": "A"})";
    QTest::newRow("no values") << zapisnik("<PodatkiOVozilu><Znamka/></PodatkiOVozilu>")
                               << R"({"ERRMSG": "Ni podatkov v XML datoteki!"})";
    QTest::newRow("trailer only")
        << zapisnik("<Trailer><UKVO status=\"0\"/><RSP status=\"1\"/></Trailer>")
        << R"({"UKVO": "0", "RSP": "1", "ERRMSG": "Ni podatkov v XML datoteki!"})";
    QTest::newRow("only UKVO") << zapisnik("<Trailer><UKVO status=\"2\"/></Trailer>")
                               << R"({"UKVO": "2"})";
    QTest::newRow("error block")
        << "<Message><Method><Error id=\"17\"><Description>Ni vozila</Description></Error>"
           "</Method></Message>"
        << R"({"ERRID": "17", "ERRMSG": "Ni vozila"})";
    QTest::newRow("message without error") << "<Message><Method/></Message>"
                                           << R"({"ERRMSG": "Ni podatkov v XML datoteki!"})";
    QTest::newRow("not XML") << "<ZapisnikTP><PodatkiOVozilu>"
                             << R"({"ERRMSG": "Napaka v XML datoteki!"})";
}

void TestMrvlXmlRead::getXmlZap()
{
    QFETCH(QString, xml);
    QFETCH(QString, expected);
    QCOMPARE(readZapisnik(xml), QAny::fromJson(expected));
}

void TestMrvlXmlRead::keepsEntriesAlreadyThere()
{
    QAny rec(QAny::Hash);
    rec.insert(QStringLiteral("Znamka"), QAny(QStringLiteral("Audi")));
    const QAny read = readZapisnik(
        zapisnik("<PodatkiOVozilu><Znamka>VW</Znamka><VIN>1</VIN></PodatkiOVozilu>"), rec);
    QCOMPARE(read.value(QStringLiteral("Znamka")).toString(), QStringLiteral("Audi"));
    QCOMPARE(read.value(QStringLiteral("VIN")).toString(), QStringLiteral("1"));
}

void TestMrvlXmlRead::dumpFiles()
{
    QDir res(QDir(home.path()).filePath(QStringLiteral("res")));
    QVERIFY(!res.exists());
    readZapisnik(zapisnik("<PodatkiOVozilu><VIN>1</VIN></PodatkiOVozilu>"));
    QVERIFY(QDir(home.path()).mkdir(QStringLiteral("res")));

    setXmlDump(false);
    readZapisnik(zapisnik("<PodatkiOVozilu><VIN>1</VIN></PodatkiOVozilu>"));
    QCOMPARE(res.entryList(QDir::Files).size(), 0);

    setXmlDump(true);
    readZapisnik(zapisnik("<PodatkiOVozilu><VIN>1</VIN></PodatkiOVozilu>"));
    const QStringList dumps = res.entryList(QDir::Files, QDir::Name);
    QCOMPARE(dumps.size(), 2);
    QVERIFY(dumps.at(0).startsWith(QLatin1String("getXmlZap")));
    QVERIFY(dumps.at(1).startsWith(QLatin1String("getXmlZapQ")));
    QVERIFY(QRegularExpression(QStringLiteral("^getXmlZap\\d\\d-\\d\\d-\\d\\d\\.txt$"))
                .match(dumps.at(0))
                .hasMatch());
    QVERIFY(res.removeRecursively());
}

void TestMrvlXmlRead::flattenXmlHash()
{
    const QAny nested = QAny::fromJson(QStringLiteral(R"({"A": {"x": 1}, "B": {"y": "2"}})"));
    QCOMPARE(::flattenXmlHash(nested), QAny::fromJson(QStringLiteral(R"({"x": "1", "y": "2"})")));
    QCOMPARE(::flattenXmlHash(QAny(QAny::Hash)).type(), QAny::Null);
}

QTEST_GUILESS_MAIN(TestMrvlXmlRead)
#include "tst_mrvlxmlread.moc"
