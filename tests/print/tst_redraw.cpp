/*
 * Checks how Redraw fills template objects from a data record and paints them. A text that begins
 * with "$$" is looked up under VAL by keys parted by blanks, "##" with a known word gives the
 * clock, and other text stays as it is. The smaller tests either call fillObjectData and read the
 * changed object, or paint on a QImage and read single pixels. The last test prints a whole report
 * to PDF, lets the external program pdftotext list the words with their boxes, and checks that an
 * overlong value stays inside its field.
 */
#include "eval/prepackdata.h"
#include "print/redraw.h"
#include "teststation.h"
#include "utilveh.h"
#include "visfixtures.h"

#include <QDate>
#include <QImage>
#include <QLocale>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

// The fill of template texts and band tables, and the drawing of each object kind on an image.
class TstRedraw : public QObject
{
    Q_OBJECT

private slots:
    void fillText_data();
    void fillText();
    void clockTexts_data();
    void clockTexts();
    void bandTableGrows();
    void bandTableEmptyKeepsSize();
    void fillLeavesDocumentUnchanged();
    void doubleRect();
    void tableColumnsAndTexts();
    void textRectGradientAndSolid();
    void imageCornerAndFrame();
    void textFrameOnMagicColour();
    void malformedTemplatesDrawWithoutCrash_data();
    void malformedTemplatesDrawWithoutCrash();
    void showObjectMissesEverything();
    void longValueStaysInItsField_data();
    void longValueStaysInItsField();
};

namespace {

QAny json(const char *text)
{
    const QAny value = QAny::fromJson(QString::fromUtf8(text));
    // In a debug build a mistyped fixture stops here, instead of showing up later as a value that
    // was not found.
    Q_ASSERT(value.type() != QAny::Invalid);
    return value;
}

// One record for the different lookups: plain texts, a number, a list of texts, a list of hashes
// and nested hashes. VISLIST has five entries, but BAND has texts for indexes 0, 1 and 4 only, so
// the rows of a grown table do not all find one.
QAny recordData()
{
    return json(R"({"VAL":{"REGNO":"LJ AB-123","EMPTY":"","":"",
        "VIS":{"PRINT605":{"VISLIST":["a","b","c","d","e"]}},
        "LIST":[{"X":"first"},{"X":"second"}],"NUM":42,
        "BAND":{"ITEM_0_":"a","ITEM_1_":"b","ITEM_4_":"e"}}})");
}

// Fills a lone text object and returns its new text. The image only gives the painter a device;
// the result is read from the object, which fillObjectData changes in place.
QString filled(const QString &text, QAny data)
{
    QImage img(10, 10, QImage::Format_ARGB32);
    QPainter painter(&img);
    Redraw redraw(&painter);
    QAny obj(QAny::Hash);
    obj.insert("TITLE", QAny(QStringLiteral("TEXTR")));
    obj.insert("TEXT", QAny(text));
    redraw.fillObjectData(obj, data);
    return obj.value("TEXT").toString();
}

// Paints the objects on white with an empty VAL, so "$$" texts find no value. The painter is ended
// before the image is handed out, so that all drawing is finished when pixels are read.
QImage drawn(const QAny &objects, int w = 400, int h = 300, bool smallFont = false)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter painter(&img);
    Redraw redraw(&painter);
    QAny data(QAny::Hash);
    data.insert("VAL", QAny(QAny::Hash));
    redraw.redraw(objects, data, smallFont);
    painter.end();
    return img;
}

bool isBlack(QRgb c)
{
    // The limit of 80 in each channel lets a slightly blended line count as black. isWhite takes
    // pure white only, so the faintest trace of ink fails it.
    return qRed(c) < 80 && qGreen(c) < 80 && qBlue(c) < 80;
}

bool isWhite(QRgb c)
{
    return c == qRgb(255, 255, 255);
}

// The band table of a template: a header row and the template row marked "_0_".
QAny bandTable(int rows)
{
    // The edges 100 to 139 make 40 pixels, or 20 for each of two rows. TBLNAME holds the keys of
    // the list whose length decides how many rows the filled table gets. The cells are listed
    // column by column, each with its own ROW and COL.
    QAny table = json(R"({"TITLE":"TABLE","ON":1,"LEFT":10,"TOP":100,"RIGHT":209,"BOTTOM":139,
        "COLS":2,"TBLTXT":true,"TBLBAND":true,"TBLNAME":"VIS PRINT605 VISLIST",
        "FLDTXT":[{"TEXT":"Št.","ROW":0,"COL":0},{"TEXT":"","ROW":1,"COL":0},
                  {"TEXT":"Opis","ROW":0,"COL":1},{"TEXT":"$$ BAND ITEM_0_","ROW":1,"COL":1}]})");
    table.insert("ROWS", QAny(qint64(rows)));
    return table;
}

} // namespace

void TstRedraw::fillText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // With no key after it the mark is ordinary text and stays.
    QTest::newRow("$$ alone") << "$$"
                              << "$$";
    QTest::newRow("one key") << "$$ REGNO"
                             << "LJ AB-123";
    // A number indexes a list from 0, so 4 is the fifth entry, "e".
    QTest::newRow("four keys") << "$$ VIS PRINT605 VISLIST 4"
                               << "e";
    // Four keys are the limit; a text with five is not looked up and stays as typed.
    QTest::newRow("five keys unchanged") << "$$ VIS PRINT605 VISLIST 4 X"
                                         << "$$ VIS PRINT605 VISLIST 4 X";
    QTest::newRow("empty first key") << "$$  REGNO"
                                     << "";
    // Once a plain value is reached, the keys left over are ignored.
    QTest::newRow("key after scalar") << "$$ REGNO MORE"
                                      << "LJ AB-123";
    QTest::newRow("index 0 on list") << "$$ LIST 0 X"
                                     << "first";
    // An index past the end gives an empty text, not the last entry and not the template text.
    QTest::newRow("index past end") << "$$ LIST 7 X"
                                    << "";
    // Outside a band table nothing replaces the row marker, and as a list index it finds nothing.
    QTest::newRow("marker on list") << "$$ LIST _0_"
                                    << "";
    // Keys that stop at a hash have no single text to show, so the field is left blank.
    QTest::newRow("hash at end") << "$$ VIS"
                                 << "";
    QTest::newRow("missing key") << "$$ NOPE"
                                 << "";
    QTest::newRow("number") << "$$ NUM"
                            << "42";
    // The "$$" lookup comes first; the "##" is then just a key left over after a plain value.
    QTest::newRow("$$ wins over ##") << "$$ REGNO ##"
                                     << "LJ AB-123";
    QTest::newRow("literal") << "Zapisnik o pregledu"
                             << "Zapisnik o pregledu";
}

void TstRedraw::fillText()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(filled(text, recordData()), expected);
}

void TstRedraw::clockTexts_data()
{
    QTest::addColumn<QString>("text");
    // The QDateTime format expected of the result. An empty one marks a text that is no clock text
    // and must come back unchanged.
    QTest::addColumn<QString>("format");
    QTest::newRow("DATE") << "## DATE"
                          << "dd.MM.yyyy";
    QTest::newRow("TIMEDATE") << "## TIMEDATE"
                              << "dd.MM.yyyy hh:mm";
    QTest::newRow("TIME") << "## TIME"
                          << "hh:mm";
    // The clock words are matched exactly: in capitals, with a blank after "##" and with nothing
    // following.
    QTest::newRow("small letters") << "## date"
                                   << "";
    QTest::newRow("joined") << "##DATE"
                            << "";
    QTest::newRow("three words") << "## DATE X"
                                 << "";
}

void TstRedraw::clockTexts()
{
    QFETCH(QString, text);
    QFETCH(QString, format);
    // Only the minute-stable formats are compared with the clock, so no fixed clock is needed.
    const QString before = QDateTime::currentDateTime().toString(format);
    const QString result = filled(text, recordData());
    if (format.isEmpty()) {
        QCOMPARE(result, text);
        return;
    }
    // The minute, or the day, may turn while the text is being filled, so the time before and the
    // time after are both accepted.
    const QString after = QDateTime::currentDateTime().toString(format);
    QVERIFY2(result == before || result == after, qPrintable(result));
    // The paper's date is all digits, as a station writes it.
    if (text == "## DATE")
        QVERIFY2(QRegularExpression("^\\d\\d\\.\\d\\d\\.\\d{4}$").match(result).hasMatch(),
                 qPrintable(result));
}

void TstRedraw::bandTableGrows()
{
    QImage img(10, 10, QImage::Format_ARGB32);
    QPainter painter(&img);
    Redraw redraw(&painter);
    QAny table = bandTable(2);
    redraw.fillObjectData(table, recordData());
    // Five list entries and the header row make 6 rows. The row height of 20 is kept and the table
    // grows downwards, so its bottom moves from 139 to 219.
    QCOMPARE(table.value("ROWS").toLongLong(), 6);
    QCOMPARE(table.value("BOTTOM").toLongLong(), 100 + 6 * 20 - 1);
    const QAny cells = table.value("FLDTXT");
    QCOMPARE(cells.size(), 12);
    // Column by column: column 0 rows 0..5, then column 1.
    QCOMPARE(cells.value(0).value("TEXT").toString(), QString("Št."));
    // A template cell without text is filled with its own place, row 1 and column 0. The copies
    // repeat that text, so the last row reads "r1c0" too.
    QCOMPARE(cells.value(1).value("TEXT").toString(), QString("r1c0"));
    QCOMPARE(cells.value(5).value("TEXT").toString(), QString("r1c0"));
    QCOMPARE(cells.value(6).value("TEXT").toString(), QString("Opis"));
    // In each copy the "_0_" marker becomes the index of the list entry: row 1 reads ITEM_0_ and
    // shows "a", row 5 reads ITEM_4_ and shows "e". Column 1 starts at index 6, so its row 5 is
    // cell 6 + 5 = 11.
    QCOMPARE(cells.value(7).value("TEXT").toString(), QString("a"));
    QCOMPARE(cells.value(8).value("TEXT").toString(), QString("b"));
    QCOMPARE(cells.value(11).value("TEXT").toString(), QString("e"));
    QCOMPARE(cells.value(11).value("ROW").toLongLong(), 5);
    QCOMPARE(cells.value(11).value("COL").toLongLong(), 1);
}

void TstRedraw::bandTableEmptyKeepsSize()
{
    QImage img(10, 10, QImage::Format_ARGB32);
    QPainter painter(&img);
    Redraw redraw(&painter);
    QAny table = bandTable(2);
    // The record lacks the list that TBLNAME names, so the table keeps its header and its template
    // row, and its height with them.
    redraw.fillObjectData(table, json(R"({"VAL":{}})"));
    QCOMPARE(table.value("ROWS").toLongLong(), 2);
    QCOMPARE(table.value("BOTTOM").toLongLong(), 139);
}

void TstRedraw::fillLeavesDocumentUnchanged()
{
    QAny objects(QAny::List);
    objects.append(bandTable(2));
    objects.append(json(
        R"({"TITLE":"TEXTR","ON":1,"TEXT":"$$ REGNO","LEFT":0,"TOP":0,"RIGHT":99,"BOTTOM":20})"));
    const QString before = objects.toJson();
    QImage img(300, 300, QImage::Format_ARGB32);
    QPainter painter(&img);
    Redraw redraw(&painter);
    redraw.redraw(objects, recordData(), false);
    // Comparing JSON texts catches a change at any depth. If the template were filled in place,
    // "$$ REGNO" would be gone after the first print and a second vehicle would get the first
    // one's number. The filled objects are therefore a copy, reached through objects().
    QCOMPARE(objects.toJson(), before);
    QCOMPARE(redraw.objects().value(0).value("ROWS").toLongLong(), 6);
    QCOMPARE(redraw.objects().value(1).value("TEXT").toString(), QString("LJ AB-123"));
}

void TstRedraw::doubleRect()
{
    QAny objects(QAny::List);
    // The pen is 3 pixels wide, so the outer line covers y 19 to 21 and the inner one 25 to 27.
    // The pixel at 23 lies in the gap between them.
    objects.append(json(R"({"TITLE":"RECT","ON":1,"LEFT":20,"TOP":20,"RIGHT":220,"BOTTOM":120,
        "COLOR":"0 0 0","PENW":3,"PEN":{"STYLE":1,"CAP":16,"DOUBLE":1}})"));
    const QImage img = drawn(objects);
    QVERIFY(isBlack(img.pixel(120, 20))); // outer edge
    QVERIFY(isBlack(img.pixel(120, 26))); // inner edge, 6 pixels in
    QVERIFY(isWhite(img.pixel(120, 23))); // between the two
    QVERIFY(isWhite(img.pixel(120, 70))); // no brush: inside stays white
}

void TstRedraw::tableColumnsAndTexts()
{
    QAny objects(QAny::List);
    // Three columns between 50 and 350 are 100 pixels wide, and two rows between 50 and 149 are 50
    // high. The header row thus ends at y 99, and the column lines are probed at y 120, clear of
    // its blue fill.
    objects.append(json(R"({"TITLE":"TABLE","ON":1,"LEFT":50,"TOP":50,"RIGHT":350,"BOTTOM":149,
        "COLS":3,"ROWS":2,"COLOR":"0 0 0","PENW":1,"HHDR":true,"HHDRBRUSH":{"COLOR":"0 0 255"}})"));
    const QImage img = drawn(objects);
    QVERIFY(isBlack(img.pixel(150, 120))); // left + 100
    QVERIFY(isBlack(img.pixel(250, 120))); // left + 200
    QVERIFY(isWhite(img.pixel(200, 120)));
    QCOMPARE(img.pixel(100, 70), qRgb(0, 0, 255)); // header row fill
    QVERIFY(isWhite(img.pixel(100, 130)));
}

void TstRedraw::textRectGradientAndSolid()
{
    QAny objects(QAny::List);
    // Style 16 is Qt's radial gradient and spread 0 its pad mode. The colours run from white at
    // the centre, 199,74, through COLOR at half the radius to black at its end, and pad carries
    // the black on outwards. The corner probed at 5,5 is some 206 pixels from the centre, far
    // beyond the radius.
    objects.append(json(R"({"TITLE":"TEXTRECT","ON":1,"LEFT":0,"TOP":0,"RIGHT":399,"BOTTOM":149,
        "COLOR":"0 0 0","PENW":1,"BRUSH":{"STYLE":16,"COLOR":"255 0 0","SPREAD":0}})"));
    objects.append(json(R"({"TITLE":"TEXTRECT","ON":1,"LEFT":20,"TOP":200,"RIGHT":120,"BOTTOM":280,
        "COLOR":"0 0 0","PENW":1,"BRUSH":{"STYLE":1,"COLOR":"0 255 0"}})"));
    const QImage img = drawn(objects);
    QVERIFY(qRed(img.pixel(199, 74)) > 240 && qBlue(img.pixel(199, 74)) > 240); // white centre
    QCOMPARE(img.pixel(5, 5), qRgb(0, 0, 0)); // beyond radius 90, pad: black
    const QRgb mid = img.pixel(199 + 45, 74); // halfway: the colour
    QVERIFY(qRed(mid) > 200 && qGreen(mid) < 60);
    QCOMPARE(img.pixel(70, 240), qRgb(0, 255, 0)); // solid fill
    QVERIFY(isBlack(img.pixel(20, 240))); // and its frame
}

void TstRedraw::imageCornerAndFrame()
{
    QImage red(10, 10, QImage::Format_RGB32);
    red.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    red.save(&buffer, "PNG");
    // The rectangle is 100 by 50 and the picture square, so keeping its shape allows 50 by 50 at
    // most. It sits in the top left corner, and the area from x 150 on stays free.
    QAny image = json(R"({"TITLE":"IMAGE","ON":1,"LEFT":100,"TOP":100,"RIGHT":199,"BOTTOM":149,
        "COLOR":"0 0 255","PENW":1,"PEN":{"STYLE":1}})");
    // The object holds the picture as the base64 text of a PNG file; base64 is plain ASCII, so the
    // Latin-1 conversion loses nothing.
    image["IMAGE"]["DATA"] = QAny(QString::fromLatin1(png.toBase64()));
    QAny objects(QAny::List);
    objects.append(image);
    const QImage img = drawn(objects);
    QCOMPARE(img.pixel(120, 120), qRgb(255, 0, 0)); // scaled to 50x50 at the corner
    QCOMPARE(img.pixel(170, 120), qRgb(255, 255, 255)); // rest of the rect untouched
    QCOMPARE(img.pixel(170, 100), qRgb(0, 0, 255)); // the frame
}

void TstRedraw::textFrameOnMagicColour()
{
    QAny objects(QAny::List);
    // A TEXTR whose colour is exactly 255 0 1 is drawn with a frame in that colour. The second
    // object differs by one step of blue, which no eye would notice, and gets no frame.
    objects.append(json(R"({"TITLE":"TEXTR","ON":1,"LEFT":10,"TOP":10,"RIGHT":110,"BOTTOM":40,
        "COLOR":"255 0 1","TEXT":"","FONTH":10})"));
    objects.append(json(R"({"TITLE":"TEXTR","ON":1,"LEFT":10,"TOP":100,"RIGHT":110,"BOTTOM":140,
        "COLOR":"255 0 0","TEXT":"","FONTH":10})"));
    const QImage img = drawn(objects);
    QCOMPARE(img.pixel(60, 10), qRgb(255, 0, 1));
    QVERIFY(isWhite(img.pixel(60, 100)));
}

void TstRedraw::malformedTemplatesDrawWithoutCrash_data()
{
    QTest::addColumn<QString>("object");
    // Cell sizes come from dividing the table's width and height by COLS and ROWS, so zero counts
    // must be caught before any division.
    QTest::newRow("table no rows")
        << R"({"TITLE":"TABLE","ON":1,"LEFT":10,"TOP":10,"RIGHT":100,"BOTTOM":50,"COLS":0,"ROWS":0,"TBLTXT":true,"COLOR":"0 0 0","PENW":1})";
    QTest::newRow("table negative")
        << R"({"TITLE":"TABLE","ON":1,"LEFT":10,"TOP":10,"RIGHT":100,"BOTTOM":50,"COLS":-3,"ROWS":2,"TBLTXT":true,"TBLBAND":true,"TBLNAME":"L","COLOR":"0 0 0"})";
    // Growing a band table needs the height of one row, which zero rows cannot give.
    QTest::newRow("band zero rows")
        << R"({"TITLE":"TABLE","ON":1,"LEFT":10,"TOP":10,"RIGHT":100,"BOTTOM":50,"COLS":2,"ROWS":0,"TBLTXT":true,"TBLBAND":true,"TBLNAME":"L","COLOR":"0 0 0"})";
    QTest::newRow("cells not a list")
        << R"({"TITLE":"TABLE","ON":1,"LEFT":10,"TOP":10,"RIGHT":100,"BOTTOM":50,"COLS":2,"ROWS":2,"TBLTXT":true,"TBLBAND":true,"FLDTXT":"x","COLOR":"0 0 0"})";
    QTest::newRow("short colour")
        << R"({"TITLE":"RECT","ON":1,"LEFT":10,"TOP":10,"RIGHT":100,"BOTTOM":50,"COLOR":"12","BRUSH":{"COLOR":"1 2","STYLE":1}})";
    // Style 99 and cap 7 are no values of Qt's pen enums, and the colour has numbers on both sides
    // of the range as well as a word.
    QTest::newRow("huge colour")
        << R"({"TITLE":"LINE","ON":1,"LEFT":10,"TOP":10,"RIGHT":100,"BOTTOM":10,"COLOR":"999 -4 x","PEN":{"STYLE":99,"CAP":7}})";
    QTest::newRow("points not list") << R"({"TITLE":"SCRIBBLE","ON":1,"POINT":7})";
    QTest::newRow("fill points") << R"({"TITLE":"FILL","ON":1,"POINT":[1,{"X":"a"}]})";
    // The right edge lies left of the left one, so the width is negative, and IMAGE is a text
    // where a hash with DATA belongs.
    QTest::newRow("bad image")
        << R"({"TITLE":"IMAGE","ON":1,"LEFT":10,"TOP":10,"RIGHT":5,"BOTTOM":5,"IMAGE":"x"})";
    QTest::newRow("negative pen")
        << R"({"TITLE":"ELLIPSE","ON":1,"LEFT":10,"TOP":10,"RIGHT":100,"BOTTOM":50,"PENW":-5})";
    // There are no edges here, the text has six keys where four are the limit, and 17 asks for a
    // conical gradient.
    QTest::newRow("text no font")
        << R"({"TITLE":"TEXTRECT","ON":1,"TEXT":"$$ A B C D E F","FONTH":1,"BRUSH":{"STYLE":17}})";
    // The object is a bare text, without a TITLE or any other key to read.
    QTest::newRow("not a list") << R"("TEMPLATE")";
}

void TstRedraw::malformedTemplatesDrawWithoutCrash()
{
    QFETCH(QString, object);
    const QAny obj = QAny::fromJson(object);
    QAny objects(QAny::List);
    objects.append(obj);
    // This rectangle comes after the malformed object and lies away from it, so it is blue only if
    // the loop went on and the painter was left in a usable state.
    QAny other = json(R"({"TITLE":"RECT","ON":1,"LEFT":300,"TOP":200,"RIGHT":350,"BOTTOM":250,
        "COLOR":"0 0 0","PENW":1,"BRUSH":{"COLOR":"0 0 255","STYLE":1}})");
    objects.append(other);
    const QImage img = drawn(objects, 400, 300, true);
    // The sound object after it is drawn as ever.
    QCOMPARE(img.pixel(325, 225), qRgb(0, 0, 255));
    // Now the object itself takes the place of the list. No pixel is compared; the test asks only
    // that redraw comes back from a document that is no list.
    drawn(obj);
}

void TstRedraw::showObjectMissesEverything()
{
    QImage img(100, 100, QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter painter(&img);
    Redraw redraw(&painter);
    QAny objects(QAny::List);
    objects.append(json(R"({"TITLE":"RECT","ON":1,"LEFT":10,"TOP":10,"RIGHT":20,"BOTTOM":20})"));
    // A point outside the objects gives false. A point inside gives true and outlines the object
    // it hit in red, as the pixel on its left edge shows.
    QVERIFY(!redraw.showObject(objects, QPoint(50, 50)));
    QVERIFY(redraw.showObject(objects, QPoint(15, 15)));
    painter.end();
    QCOMPARE(img.pixel(10, 15), qRgb(255, 0, 0));
}

namespace {

// The paper is laid out in pixels of a 150 dpi A4 image; a PDF counts 72 points an inch.
const qreal PdfPointsPerPixel = 72.0 / 150.0;

struct Word
{
    QString text;
    QRectF box;
    // The box is part of the comparison, so the same text at another place on the paper counts as
    // another word.
    bool operator==(const Word &other) const { return text == other.text && box == other.box; }
};

// The report of a closed car on a fresh station's paper, drawn into a PDF file as the print
// dialog draws it; the file's words with their boxes in points.
QVector<Word> reportWords(const QAny &doc, QAny veh, const QString &path)
{
    // This has to run before the record goes in under VAL. The remark case shows why: the test
    // sets REMARK REMARK REM1, but the field on the paper reads REMARK PRINT REMLIST 0.
    PrepackData().eva(veh);
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    // Without margins, and at 150 dots an inch, one painter unit is one pixel of the template and
    // both start at the corner of the paper. The template's coordinates can then be used unscaled.
    writer.setPageMargins(QMarginsF());
    writer.setResolution(150);
    QPainter painter(&writer);
    // Cloning keeps VAL out of the template document, which serves for two prints in the same
    // test.
    QAny data = doc.value("DATA").clone();
    data.insert("VAL", veh);
    Redraw(&painter).redraw(doc.value("TEMPLATE"), data, false);
    // The PDF is completed when the painter ends; pdftotext would read an unfinished file before
    // that.
    painter.end();

    QProcess text;
    text.start("pdftotext", { "-bbox", path, "-" });
    // A program that cannot be started, or needs more than ten seconds, gives an empty list. The
    // caller fails on that, so a missing pdftotext does not pass unnoticed.
    if (!text.waitForFinished(10000))
        return {};
    QVector<Word> words;
    // Captures 1 to 4 are the left, top, right and bottom of the word and 5 is its text. Entities
    // such as the one for "&" stay as pdftotext wrote them.
    const QRegularExpression tag("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
                                 "yMax=\"([\\d.]+)\">([^<]*)</word>");
    const QString html = QString::fromUtf8(text.readAllStandardOutput());
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        words.append({ m.captured(5),
                       QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                              QPointF(m.captured(3).toDouble(), m.captured(4).toDouble())) });
    }
    return words;
}

// The boxes, in points, of the paper's texts and table cells that show the value of this key.
QVector<QRectF> fieldBoxes(const QAny &objects, const QString &key)
{
    // The whole text is compared, so a field whose keys merely begin with this key is not taken
    // for it.
    const QString text = "$$ " + key;
    QVector<QRectF> boxes;
    const auto points = [](const QRect &pixels) {
        // bottomRight of a QRect is its last pixel, so the box comes out one pixel small, about
        // half a point. The tolerance of the comparison covers that.
        return QRectF(pixels.topLeft() * PdfPointsPerPixel,
                      pixels.bottomRight() * PdfPointsPerPixel);
    };
    for (int i = 0; i < objects.size(); ++i) {
        const QAny obj = objects.value(i);
        const QRect rect(
            QPoint(int(obj.value("LEFT").toLongLong()), int(obj.value("TOP").toLongLong())),
            QPoint(int(obj.value("RIGHT").toLongLong()), int(obj.value("BOTTOM").toLongLong())));
        if (obj.value("TEXT").toString() == text)
            boxes << points(rect);
        const int cols = int(obj.value("COLS").toLongLong());
        const int rows = int(obj.value("ROWS").toLongLong());
        const QAny cells = obj.value("FLDTXT");
        // Objects that are no tables have no COLS or ROWS and read as 0, so the loop is skipped;
        // the same test guards the two divisions below.
        for (int c = 0; cols > 0 && rows > 0 && c < cells.size(); ++c) {
            const QAny cell = cells.value(c);
            if (cell.value("TEXT").toString() != text)
                continue;
            // Cell sizes are whole pixels: a width of 301 over 3 columns gives 100, and the odd
            // pixel is left over at the right.
            const int w = rect.width() / cols;
            const int h = rect.height() / rows;
            const int col = int(cell.value("COL").toLongLong());
            const int row = int(cell.value("ROW").toLongLong());
            boxes << points(QRect(QPoint(rect.left() + col * w, rect.top() + row * h),
                                  QPoint(rect.left() + (col + 1) * w, rect.top() + (row + 1) * h)));
        }
    }
    return boxes;
}

// Sets the entry of the record that the blank-separated keys name.
void setEntry(QAny &veh, const QString &keys, const QString &value)
{
    // The pointer moves one level down with each key, so the final assignment changes the record
    // itself and not a copy. "REMARK REMARK REM1" takes three steps.
    QAny *entry = &veh;
    for (const QString &key : keys.split(' '))
        entry = &(*entry)[key];
    *entry = QAny(value);
}

} // namespace

void TstRedraw::longValueStaysInItsField_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    // 40 times 9 characters, less the last blank, gives 359: far too long for a field, but with
    // places to break the line. The runs of a single letter below have none, so they must be cut
    // or made smaller instead.
    const QString words = QStringLiteral("Mercedes ").repeated(40).trimmed();
    QTest::newRow("make, one word") << "MAKE" << "MAKE" << QString(200, 'W');
    QTest::newRow("make, words") << "MAKE" << "MAKE" << words;
    QTest::newRow("model, words") << "MODEL" << "MODEL" << words;
    QTest::newRow("registration") << "REGNO" << "REGNO" << QString(60, 'M');
    // A word longer than a remark line stands alone on the paper's single-line field.
    QTest::newRow("remark, one word")
        << "REMARK REMARK REM1" << "REMARK PRINT REMLIST 0" << QString(300, 'O');
}

// Every word the long value adds to the paper lies in a box of its field.
void TstRedraw::longValueStaysInItsField()
{
    QFETCH(QString, entry);
    QFETCH(QString, field);
    QFETCH(QString, value);
    // The station must be ready before the login, the finished car and the template can be had
    // from it, and it also provides the paths of the two PDF files.
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    VisFixtures::logIn(VisFixtures::MainInspector);
    QAny veh = VisFixtures::carFinished();
    const QAny doc = getPrintTemplateFromDb(veh);
    QVERIFY(doc.type() == QAny::Hash);
    const QVector<QRectF> boxes = fieldBoxes(doc.value("TEMPLATE"), field);
    // A template that no longer shows this key is reported here, rather than later as a word
    // outside its box.
    QVERIFY(!boxes.isEmpty());

    // The first print leaves the entry empty and gives the words that the paper carries anyway.
    // Each print gets its own clone, so nothing that one run changes in the record reaches the
    // next.
    setEntry(veh, entry, QString());
    const QVector<Word> without = reportWords(doc, veh.clone(), station.filePath("without.pdf"));
    setEntry(veh, entry, value);
    const QVector<Word> with = reportWords(doc, veh.clone(), station.filePath("with.pdf"));
    QVERIFY(!without.isEmpty());
    int added = 0;
    for (const Word &word : with) {
        // Only the words of the value: the paper's printing time may differ between the two.
        const QString piece = QString(word.text).remove(QChar(0x2026));
        // The ellipsis is taken off because a shortened value ends with one: "WWW…" is checked as
        // "WWW". An ellipsis standing alone leaves an empty piece, which any value would contain,
        // so it is skipped. Words that the first print has at the same place are not news either.
        if (without.contains(word) || piece.isEmpty() || !value.contains(piece))
            continue;
        ++added;
        const bool inBox = std::any_of(boxes.begin(), boxes.end(), [&](const QRectF &box) {
            // One point is about two pixels, enough for rounding and for the pixel lost in
            // fieldBoxes. A word must fit into a single box; lying partly in one and partly in the
            // next is a failure.
            return box.adjusted(-1, -1, 1, 1).contains(word.box);
        });
        QVERIFY2(inBox,
                 qPrintable(QString("%1 at %2,%3 - %4,%5")
                                .arg(word.text)
                                .arg(word.box.left())
                                .arg(word.box.top())
                                .arg(word.box.right())
                                .arg(word.box.bottom())));
    }
    // If the value were not printed at all, the loop would have nothing to check and the test
    // would pass for the wrong reason.
    QVERIFY(added > 0);
}

QTEST_MAIN(TstRedraw)
#include "tst_redraw.moc"
