/*
 * Runs the readers of mrvlxmlread.h on XML text and compares the QAny records they fill, and
 * checks when they leave dump files on disk. In the table-driven tests a _data method puts the XML
 * or a fixture name beside the expected record in JSON, and the test method calls the reader and
 * compares the whole record. The readers share the switch of setXmlDump() and the res folder below
 * ORX3_HOME, so initTestCase points that variable at a temporary folder. dumpFiles and
 * dodatnoDumpsAlways each create res, remove it and leave the switch on.
 */
#include "mrvl/mrvlxmlread.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A test may hand in a record that already has entries, as keepsEntriesAlreadyThere does;
// otherwise reading starts from an empty hash, not from a null QAny.
QAny readZapisnik(const QString &xml, QAny rec = QAny(QAny::Hash))
{
    getXmlZap(xml, rec);
    return rec;
}

QString fixture(const QString &name)
{
    // ORX_TEST_DATA_DIR must be defined as a string literal, because it is joined with the path as
    // adjacent literals. qFatal() ends the program, so a missing fixture cannot pass for empty
    // XML, which readers_data tests as a case of its own.
    QFile file(QStringLiteral(ORX_TEST_DATA_DIR "/mrvl/data/%1").arg(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return QString::fromUtf8(file.readAll());
}

using Reader = void (*)(const QString &, QAny &);

QAny readWith(Reader reader, const QString &xml)
{
    QAny rec(QAny::Hash);
    reader(xml, rec);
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
    void readers_data();
    void readers();
    void loginKeepsEmptyEntries();
    void codeList_data();
    void codeList();
    void codeListReplacesRecord();
    void fillEmptyMrvlFields();
    void dodatnoDumpsAlways();
    void meritve();

private:
    QTemporaryDir home;
};

void TestMrvlXmlRead::initTestCase()
{
    QVERIFY(home.isValid());
    // Qt Test calls initTestCase before the other slots, so the reader calls in them already find
    // this folder as their home.
    qputenv("ORX3_HOME", QFile::encodeName(home.path()));
}

void TestMrvlXmlRead::getXmlZap_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QString>("expected"); // JSON of the record

    // Neznano, the Lastnik fields and Predelava7 are in the XML but not in the expected record.
    // Predelava2 gets the text of its Opis and UKVO the value of its status attribute; RSP, which
    // lacks that attribute, becomes an empty string instead of being dropped.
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
    // An empty element and the text nn both count as no value, so of the three elements just
    // Status is left.
    QTest::newRow("empty and nn values") << zapisnik(
        "<PodatkiOVozilu><Znamka></Znamka><VIN>nn</VIN><Status>A</Status></PodatkiOVozilu>")
                                         << R"({"Status": "A"})";
    QTest::newRow("no values") << zapisnik("<PodatkiOVozilu><Znamka/></PodatkiOVozilu>")
                               << R"({"ERRMSG": "Ni podatkov v XML datoteki!"})";
    // Both flags are read and the no-data message still stands beside them, whereas the lone UKVO
    // of the next row comes back without a message. So ERRMSG in a record does not mean that the
    // record is otherwise empty.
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
    // An entry already in the record wins over the XML: Audi stays, while VIN, which was missing,
    // is filled in.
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
    // This read runs without a res folder. mkdir() fails on a folder that exists, so its success
    // in the next line proves that the reader did not create one.
    readZapisnik(zapisnik("<PodatkiOVozilu><VIN>1</VIN></PodatkiOVozilu>"));
    QVERIFY(QDir(home.path()).mkdir(QStringLiteral("res")));

    setXmlDump(false);
    readZapisnik(zapisnik("<PodatkiOVozilu><VIN>1</VIN></PodatkiOVozilu>"));
    QCOMPARE(res.entryList(QDir::Files).size(), 0);

    setXmlDump(true);
    readZapisnik(zapisnik("<PodatkiOVozilu><VIN>1</VIN></PodatkiOVozilu>"));
    // One read writes two files. Sorted by name, the digit after getXmlZap comes ahead of the Q,
    // which fixes the indexes below. The startsWith() check on the first would accept the Q file
    // too; the pattern settles it by asking for digits, as in getXmlZap07-58-00.txt.
    const QStringList dumps = res.entryList(QDir::Files, QDir::Name);
    QCOMPARE(dumps.size(), 2);
    QVERIFY(dumps.at(0).startsWith(QLatin1String("getXmlZap")));
    QVERIFY(dumps.at(1).startsWith(QLatin1String("getXmlZapQ")));
    QVERIFY(QRegularExpression(QStringLiteral("^getXmlZap\\d\\d-\\d\\d-\\d\\d\\.txt$"))
                .match(dumps.at(0))
                .hasMatch());
    // The folder has to go, since mkdir() in dodatnoDumpsAlways fails on an existing one. Dumping
    // stays switched on for the tests in between, which run without a res folder.
    QVERIFY(res.removeRecursively());
}

void TestMrvlXmlRead::flattenXmlHash()
{
    const QAny nested = QAny::fromJson(QStringLiteral(R"({"A": {"x": 1}, "B": {"y": "2"}})"));
    // The leading :: reaches the free function, which the member of the same name hides. One level
    // of nesting is removed and the values become strings, so the number 1 under A comes out as
    // the text "1".
    QCOMPARE(::flattenXmlHash(nested), QAny::fromJson(QStringLiteral(R"({"x": "1", "y": "2"})")));
    QCOMPARE(::flattenXmlHash(QAny(QAny::Hash)).type(), QAny::Null);
}

void TestMrvlXmlRead::readers_data()
{
    // Qt's meta-object system knows void *, so a function pointer fits in a column without
    // registering Reader as a type. The cast drops the signature: a function listed here must
    // match Reader exactly, or the call in readers() is undefined.
    QTest::addColumn<void *>("reader");
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("expected");

    const auto pod = reinterpret_cast<void *>(&::getXmlPod);
    const auto zap = reinterpret_cast<void *>(&::getXmlZap);
    const auto dod = reinterpret_cast<void *>(&::getXmlDod);
    const auto log = reinterpret_cast<void *>(&::getXmlLog);
    // The expected records are flat and hold text only, so 0,5 keeps its comma. The same
    // inspection, 123-4567, appears once with the prefix VTP and once with ZTP, and just the ZTP
    // group has a StatusId.
    QTest::newRow("car") << pod << "podatki-LJAB123.xml" << QStringLiteral(R"({
        "MRVLVoziloId": "1001", "DatumPrveRegistracije": "2015-03-12",
        "DatumPrveRegistracijevRS": "2015-03-12", "KrajPrveReg": "Ljubljana",
        "RegistrskaOznacba": "LJAB123", "PodvrstaTabliceId": "1",
        "StPrometnegaDovoljenja": "S0012345", "PodvrstaPromDovId": "53", "Status": "A",
        "Znamka": "ŠKODA", "KomercialnaOznaka": "OCTAVIA", "VrstaVozilaOznaka": "M1",
        "OblikaKaroserijeOpis": "kombilimuzina", "VIN": "TMBJJ7NE1F0123456", "KategorijaId": "11",
        "NadgradnjaId": "2", "MaxMasa": "1860", "MasaVozila": "1320", "DelovnaProstornina": "1598",
        "NajvecjaNetoMoc": "81", "VrstaGorivaId": "3", "VrstaGorivaOznaka": "D", "VrstaGorivaOpis": "dizel",
        "BarvaId": "7", "StSedezev": "5", "KorAbsorpKoef": "0,5", "SteviloOsi": "2",
        "VTPZapisnikStevilka": "123-4567", "VTPRazlogPregledaId": "1",
        "VTPIzvajalnaEnotaOpis": "TP Črnuče", "VTPDatumPregleda": "2025-03-10",
        "VTPVeljaDoTZ": "2026-03-10", "ZTPZapisnikStevilka": "123-4567", "ZTPRazlogPregledaId": "1",
        "ZTPIzvajalnaEnotaOpis": "TP Črnuče", "ZTPDatumPregleda": "2025-03-10",
        "ZTPVeljaDoTZ": "2026-03-10", "ZTPStatusId": "1"})");
    QTest::newRow("truck with trailer") << pod << "podatki-CEKT456.xml" << QStringLiteral(R"({
        "MRVLVoziloId": "2002", "DatumPrveRegistracije": "2018-06-01",
        "RegistrskaOznacba": "CEKT456", "Status": "A", "Znamka": "MAN",
        "KomercialnaOznaka": "TGX 18.440", "VrstaVozilaOznaka": "N3", "VIN": "WMA06XZZ7JP012345",
        "KategorijaId": "23", "NadgradnjaId": "9", "MaxMasa": "18000", "MasaVozila": "7900",
        "VrstaGorivaId": "3", "VrstaGorivaOpis": "dizel", "BarvaId": "4",
        "HomOznakaVlecNaprave": "e1*94/20*0123", "SteviloOsi": "2",
        "ZTPZapisnikStevilka": "456-0001", "ZTPDatumPregleda": "2025-06-02", "ZTPStatusId": "2",
        "UKVO": "1", "RSP": "0"})");
    QTest::newRow("conversions") << pod << "podatki-KRPR789.xml" << QStringLiteral(R"({
        "MRVLVoziloId": "3003", "RegistrskaOznacba": "KRPR789", "Status": "A",
        "Znamka": "VOLKSWAGEN", "KomercialnaOznaka": "TRANSPORTER", "VIN": "WV2ZZZ7HZ8H012345",
        "KategorijaId": "21", "NadgradnjaId": "8", "VrstaGorivaId": "4", "BarvaId": "1",
        "DovPnevmatikeInPlatisca": "215/65 R16C; 235/55 R17C",
        "Opomba": "Vgrajena vlečna kljuka.", "Predelava1": "Vgradnja plinske naprave",
        "Predelava3": "Vgradnja vlečne kljuke"})");
    QTest::newRow("inspection record, no owner")
        << zap << "zapisnik-1001.xml" << QStringLiteral(R"({
        "MRVLVoziloId": "1001", "RegistrskaOznacba": "LJAB123", "Znamka": "ŠKODA",
        "KomercialnaOznaka": "OCTAVIA", "VIN": "TMBJJ7NE1F0123456", "KategorijaId": "11",
        "VrstaGorivaId": "3", "MaxMasa": "1860", "PodvrstaTabliceId": "1", "StPrometnegaDovoljenja": "S0012345",
        "PodvrstaPromDovId": "53", "ZapisnikStevilka": "999-0001", "Veza": "123-4567",
        "RazlogPregledaId": "1", "StatusPrejsnjegaPregleda": "1"})");
    QTest::newRow("additional data, trailer text")
        << dod << "dodatno-1001.xml" << QStringLiteral(R"({
        "MRVLVoziloId": "1001", "Status": "A", "HomologacijskaOznaka": "e8*2007/46*0074",
        "Dolzina": "4659", "Sirina": "1814", "Visina": "1461", "Medosje": "2680",
        "MaxMasaPriklopnika": "1600", "CO2": "106", "UKVO": "0"})");
    QTest::newRow("login") << log << "login.xml" << QStringLiteral(R"({
        "Username": "kontrolor1", "EMSO": "0101980500123", "Ime": "Tomaž", "Priimek": "Žagar",
        "IzvajalnaEnota": "TP Demo Šiška", "LastLogin": "2026-12-14T07:58:00"})");

    const QString refused = QStringLiteral(R"({"ERRID": "17",
        "ERRMSG": "Vozilo ne obstaja v evidenci"})");
    const QString noData = QStringLiteral(R"({"ERRMSG": "Ni podatkov v XML datoteki!"})");
    const QString notXml = QStringLiteral(R"({"ERRMSG": "Napaka v XML datoteki!"})");
    const QList<QPair<const char *, void *>> readers
        = { { "pod", pod }, { "zap", zap }, { "dod", dod }, { "log", log } };
    // The four failure cases must give the same record from each reader, which makes 16 rows on
    // top of the six above. An empty fixture name stands for empty text, which counts as not XML,
    // while empty.xml is expected to give the no-data message.
    for (const auto &reader : readers) {
        QTest::addRow("%s error 17", reader.first) << reader.second << "notfound.xml" << refused;
        QTest::addRow("%s message without error", reader.first)
            << reader.second << "message-noerror.xml" << noData;
        QTest::addRow("%s empty document", reader.first) << reader.second << "empty.xml" << noData;
        QTest::addRow("%s empty text", reader.first) << reader.second << QString() << notXml;
    }
}

void TestMrvlXmlRead::readers()
{
    QFETCH(void *, reader);
    QFETCH(QString, fixture);
    QFETCH(QString, expected);
    // The fetched variable hides the helper function, hence ::fixture. An empty name is not passed
    // on, because the helper would end the program on it.
    const QString xml = fixture.isEmpty() ? QString() : ::fixture(fixture);
    QCOMPARE(readWith(reinterpret_cast<Reader>(reader), xml), QAny::fromJson(expected));
}

void TestMrvlXmlRead::loginKeepsEmptyEntries()
{
    // Unlike getXmlZap, getXmlLog keeps an empty element, so Priimek stays in the record as an
    // empty string. The text nn is dropped here as well.
    const QString xml = QStringLiteral(
        "<Message><Method><Parameter><LoginInfo><Ime>Ana</Ime><Priimek/><EMSO>nn</EMSO>"
        "</LoginInfo></Parameter></Method></Message>");
    QCOMPARE(readWith(::getXmlLog, xml),
             QAny::fromJson(QStringLiteral(R"({"Ime": "Ana", "Priimek": ""})")));
    // Without Parameter the answer holds no data.
    QCOMPARE(readWith(::getXmlLog,
                      QStringLiteral("<Message><Method><LoginInfo><Ime>Ana</Ime>"
                                     "</LoginInfo></Method></Message>")),
             QAny::fromJson(QStringLiteral(R"({"ERRMSG": "Ni podatkov v XML datoteki!"})")));
}

void TestMrvlXmlRead::codeList_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QString>("expected");

    // Every Sifra element is a row, the code element inside a row as well.
    QTest::newRow("fixture") << fixture(QStringLiteral("sifrant-A08.xml")) << QStringLiteral(R"({
        "SifrantDataId": [
          {"id": "1", "Sifra": "01", "Oznaka": "RED", "Opis": "Redni tehnični pregled",
           "VeljaOd": "2010-01-01", "VeljaDo": ""},
          {"id": ""},
          {"id": "2", "Sifra": "02", "Oznaka": "IZR", "Opis": "Izredni pregled"},
          {"id": ""}]})");
    // The inner Sifra counts twice: as a field of row 7, with its empty text, and as a row of its
    // own with id 8. Opis also takes the text of nested elements, which gives Zunaj znotraj.
    QTest::newRow("nested entry, whole text")
        << QStringLiteral("<a><Sifra Id=\"7\"><Opis>Zunaj <b>znotraj</b></Opis>"
                          "<Sifra Id=\"8\"/></Sifra></a>")
        << QStringLiteral(R"({"SifrantDataId": [
               {"id": "7", "Sifra": "", "Opis": "Zunaj znotraj"}, {"id": "8"}]})");
    // Rows follow their place in the document, whatever the parent is called and however deep they
    // sit. Gathering them by parent name would put Aa ahead of Zadnja.
    QTest::newRow("document order across element names")
        << QStringLiteral("<a><Zadnja><Sifra Id=\"1\"/></Zadnja><Prva><Sifra Id=\"2\"/></Prva>"
                          "<Sifra Id=\"3\"/><Aa><Sifra Id=\"4\"/></Aa></a>")
        << QStringLiteral(R"({"SifrantDataId": [{"id": "1"}, {"id": "2"}, {"id": "3"},
               {"id": "4"}]})");
    QTest::newRow("no entries") << QStringLiteral("<Message/>")
                                << QStringLiteral(R"({"SifrantDataId": []})");
    QTest::newRow("error 17") << fixture(QStringLiteral("notfound.xml"))
                              << QStringLiteral(R"({"ERRID": "17",
                                     "ERRMSG": "Vozilo ne obstaja v evidenci"})");
    // The entry x is what codeList() puts in beforehand. It survives in this row alone: unreadable
    // XML adds a message to the old record, while a list or an error block replaces the record.
    QTest::newRow("not XML") << QStringLiteral("<a>")
                             << QStringLiteral(R"({"x": 1, "ERRMSG": "Napaka v XML datoteki!"})");
}

void TestMrvlXmlRead::codeList()
{
    QFETCH(QString, xml);
    QFETCH(QString, expected);
    QAny rec = QAny::fromJson(QStringLiteral(R"({"x": 1})"));
    ::getXmlSifrant(xml, rec);
    QCOMPARE(rec, QAny::fromJson(expected));
}

void TestMrvlXmlRead::codeListReplacesRecord()
{
    QAny rec = QAny::fromJson(QStringLiteral(R"({"old": "1"})"));
    ::getXmlSifrant(QStringLiteral("<x/>"), rec);
    QCOMPARE(rec.keys(), QStringList(QStringLiteral("SifrantDataId")));
}

void TestMrvlXmlRead::fillEmptyMrvlFields()
{
    QAny empty(QAny::Hash);
    ::fillEmptyMrvlFields(empty);
    // The count pins the set of fields, so a field added to or dropped from fillEmptyMrvlFields()
    // means changing this number and the one below. A missing field is filled with a slash, not
    // with an empty string.
    QCOMPARE(empty.size(), 107);
    for (const QString &key : empty.keys())
        QCOMPARE(empty.value(key).toString(), QStringLiteral("/"));
    QVERIFY(empty.contains(QStringLiteral("PreglednikImePriimek")));
    QVERIFY(empty.contains(QStringLiteral("TlakZavornegaSistema")));
    QVERIFY(!empty.contains(QStringLiteral("VTPVeljaDoTZ")));

    QAny null;
    ::fillEmptyMrvlFields(null);
    QCOMPARE(null.size(), 107);

    QAny doc = QAny::fromJson(QStringLiteral(R"({"XMLPOD": {"VIN": "X1"}})"));
    // Taken before the fill, so that the X2 written further down would show up here if both still
    // shared one record.
    const QAny before = doc.value(QStringLiteral("XMLPOD"));
    ::fillEmptyMrvlFields(doc[QStringLiteral("XMLPOD")]);
    QCOMPARE(doc.value(QStringLiteral("XMLPOD")).value(QStringLiteral("VIN")).toString(),
             QStringLiteral("X1"));
    // XMLPOD holds a record of its own afterwards.
    doc[QStringLiteral("XMLPOD")][QStringLiteral("VIN")] = QAny(QStringLiteral("X2"));
    QCOMPARE(before.value(QStringLiteral("VIN")).toString(), QStringLiteral("X1"));
}

void TestMrvlXmlRead::dodatnoDumpsAlways()
{
    QDir res(QDir(home.path()).filePath(QStringLiteral("res")));
    QVERIFY(QDir(home.path()).mkdir(QStringLiteral("res")));
    // With the switch off these three readers write nothing, but getXmlDod below still writes its
    // pair of files.
    setXmlDump(false);
    readWith(::getXmlPod, fixture(QStringLiteral("podatki-LJAB123.xml")));
    readWith(::getXmlLog, fixture(QStringLiteral("login.xml")));
    readWith(::getXmlSifrant, fixture(QStringLiteral("sifrant-A08.xml")));
    QCOMPARE(res.entryList(QDir::Files).size(), 0);
    readWith(::getXmlDod, fixture(QStringLiteral("dodatno-1001.xml")));
    const QStringList dumps = res.entryList(QDir::Files, QDir::Name);
    // Switched on again ahead of the checks, because a failing QCOMPARE returns at once and would
    // leave it off. The login dump further down needs it on as well.
    setXmlDump(true);
    QCOMPARE(dumps.size(), 2);
    QVERIFY(dumps.at(0).startsWith(QLatin1String("getXmlDod")));
    QVERIFY(dumps.at(1).startsWith(QLatin1String("getXmlDodQ")));

    // The dumps are written in the station's code page.
    QVERIFY(res.removeRecursively() && QDir(home.path()).mkdir(QStringLiteral("res")));
    readWith(::getXmlLog, fixture(QStringLiteral("login.xml")));
    QFile dump(res.filePath(res.entryList({ QStringLiteral("getXmlLogQ*") }).value(0)));
    QVERIFY(dump.open(QIODevice::ReadOnly));
    const QByteArray bytes = dump.readAll();
    // In Windows-1250 ž is the single byte 9E, while UTF-8 would write C5 BE, so this byte tells
    // the two encodings apart.
    QVERIFY2(bytes.contains(QByteArray("Toma\x9e")), bytes.constData());
    QVERIFY(res.removeRecursively());
}

void TestMrvlXmlRead::meritve()
{
    QAny document;
    QVERIFY(openXml(fixture(QStringLiteral("zapisnik-2002.xml")), QAny(QAny::Hash), document));
    // The parsed result is still nested below ZapisnikTP; flattening brings up the one
    // measurement, with the capital O of its name kept.
    QCOMPARE(::flattenXmlHash(parseXmlMeritve(document).value(QStringLiteral("ZapisnikTP"))),
             QAny::fromJson(QStringLiteral(R"({"Os3_OV_L": "0"})")));
}

QTEST_GUILESS_MAIN(TestMrvlXmlRead)
#include "tst_mrvlxmlread.moc"
