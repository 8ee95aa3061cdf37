/*
 * Feeds XML to xmlToQAny, as text and from a device, and compares the QAny tree it fills with an
 * expected one. The shape rows show the mapping: an element becomes a hash, its children sit in
 * lists under their names, and its text goes under "=". A refused document returns false and
 * leaves an error entry in the result, which the malformed and depth tests read. Each test
 * function starts with a QAny of its own, so the order of the tests does not matter.
 */
#include "mrvl/xml2qany.h"

#include <QtTest>

class TestXmlToQAny : public QObject
{
    Q_OBJECT

private slots:
    void shape_data();
    void shape();
    void malformedDocument();
    void nestingDepth_data();
    void nestingDepth();
    void callerHandleIsRebound();
    void readsFromDevice();
};

void TestXmlToQAny::shape_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QString>("expected");

    QTest::newRow("attribute and repeated children")
        << "<r a=\"1\"><item>x</item><item>y</item></r>"
        << R"({"r":[{"a":"1","item":[{"=":"x"},{"=":"y"}]}]})";
    // A lone child is still wrapped in a list, so readers can index [0] without asking how often
    // an element occurs.
    QTest::newRow("single child is a list") << "<r><only/></r>"
                                            << R"({"r":[{"only":[{}]}]})";
    QTest::newRow("empty element") << "<r/>"
                                   << R"({"r":[{}]})";
    // When an attribute and a child share a name, the attribute moves to "_b" and the children
    // keep "b". The empty second child stays as {}, so list positions match the document.
    QTest::newRow("child named like an attribute")
        << "<r b=\"attr\"><b>child</b><b/></r>"
        << R"({"r":[{"_b":"attr","b":[{"=":"child"},{}]}]})";
    // Text made only of white space is dropped, so <c> gives {}, while text with other characters
    // keeps its outer spaces, as in "  padded  ".
    QTest::newRow("indentation dropped, spaces kept")
        << "<r>\n  <a>  padded  </a>\n  <c> \n\t </c>\n</r>"
        << R"({"r":[{"a":[{"=":"  padded  "}],"c":[{}]}]})";
    // " x" and "y " are joined to " xy ", so the place of the child within the text is not kept.
    QTest::newRow("mixed content joined") << "<r> x<child/>y </r>"
                                          << R"({"r":[{"=":" xy ","child":[{}]}]})";
    QTest::newRow("namespace prefix dropped") << "<p:r xmlns:p=\"urn:x\"><p:v>1</p:v></p:r>"
                                              << R"({"r":[{"v":[{"=":"1"}]}]})";
    QTest::newRow("entities and non-ascii")
        << QString::fromUtf8("<r n=\"&quot;Š&quot;\">a &amp; č</r>")
        << QString::fromUtf8(R"({"r":[{"n":"\"Š\"","=":"a & č"}]})");
}

void TestXmlToQAny::shape()
{
    QFETCH(QString, xml);
    QFETCH(QString, expected);

    QAny out;
    QVERIFY(xmlToQAny(xml, out));
    const QAny want = QAny::fromJson(expected);
    // An expected text that did not parse to a hash fails here, before it can be taken for a wrong
    // result.
    QCOMPARE(want.type(), QAny::Hash);
    QVERIFY2(out == want, qPrintable(out.toJson()));
}

void TestXmlToQAny::malformedDocument()
{
    QAny out;
    QVERIFY(!xmlToQAny("<r>\n<open></r>", out));
    // The error is the sole key: nothing of the part read before the fault may remain beside it.
    QCOMPARE(out.keys(), QStringList { "error" });
    const QAny error = out["error"];
    QCOMPARE(error.size(), 3);
    QCOMPARE(error["line"].type(), QAny::Integer);
    QCOMPARE(error["line"].toLongLong(), 2);
    QCOMPARE(error["column"].type(), QAny::Integer);
    QCOMPARE(error["message"].type(), QAny::String);
    QVERIFY(!error["message"].toString().isEmpty());
}

void TestXmlToQAny::nestingDepth_data()
{
    QTest::addColumn<int>("depth");
    QTest::addColumn<bool>("accepted");
    // The limit itself is still accepted; one more level is refused.
    QTest::newRow("at the limit") << MaxXmlDepth << true;
    QTest::newRow("one deeper") << MaxXmlDepth + 1 << false;
    QTest::newRow("very deep") << 25000 << false;
}

void TestXmlToQAny::nestingDepth()
{
    QFETCH(int, depth);
    QFETCH(bool, accepted);
    const QString xml
        = QStringLiteral("<a>").repeated(depth) + QStringLiteral("</a>").repeated(depth);
    QAny out;
    QCOMPARE(xmlToQAny(xml, out), accepted);
    QCOMPARE(out.contains(QStringLiteral("error")), !accepted);
    if (!accepted)
        QVERIFY(out.value(QStringLiteral("error"))
                    .value(QStringLiteral("message"))
                    .toString()
                    .contains(QLatin1String("nested deeper")));
}

void TestXmlToQAny::callerHandleIsRebound()
{
    QAny out(QAny::Hash);
    out["OLD"] = 1;
    // Taken before the call, this handle must still show only OLD afterwards, so the result has to
    // be bound to out anew and not written into the old hash.
    const QAny other = out;
    QVERIFY(xmlToQAny("<r/>", out));
    QVERIFY(out.contains("r"));
    QCOMPARE(other.keys(), QStringList { "OLD" });
}

void TestXmlToQAny::readsFromDevice()
{
    // The bytes c5 be are the UTF-8 form of ž, so the last check fails if the device is read in
    // another encoding.
    QByteArray bytes("<?xml version=\"1.0\" encoding=\"UTF-8\"?><r><v>\xc5\xbe</v></r>");
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    QAny out;
    QVERIFY(xmlToQAny(&buffer, out));
    QCOMPARE(out["r"][0]["v"][0]["="].toString(), QString::fromUtf8("ž"));
}

QTEST_GUILESS_MAIN(TestXmlToQAny)
#include "tst_xml2qany.moc"
