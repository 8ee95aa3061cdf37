/*
 * Checks the functions that scale, move, resize and hit-test template objects kept as QAny hashes,
 * and those that copy pens and brushes, read colour texts, set up a painter and fill tree widgets.
 * Many cases sit in data tables: a slot ending in _data adds the rows, and Qt Test runs the slot
 * of the same name once for each row, which reads its columns with QFETCH. The geometry functions
 * change the object they are given, so the tests call them first and then compare its edges,
 * joined into one string by rectText.
 */
#include "print/grutil.h"

#include <QImage>
#include <QPainter>
#include <QTreeWidget>
#include <QtTest>

// Geometry of template objects, pens and brushes from objects, colour texts and value trees.
class TstGrUtil : public QObject
{
    Q_OBJECT

private slots:
    void scaling();
    void scaleObjectKinds_data();
    void scaleObjectKinds();
    void moveAndResize_data();
    void moveAndResize();
    void hitTest_data();
    void hitTest();
    void distanceAndLineDirection();
    void penAndBrushCopies();
    void colours_data();
    void colours();
    void penStyles_data();
    void penStyles();
    void painterPenAndBrush();
    void doubleLine_data();
    void doubleLine();
    void treeHelpers();
};

namespace {

QAny obj(const char *text)
{
    return QAny::fromJson(QString::fromUtf8(text));
}

// A missing edge reads as 0, so an object without coordinates gives "0,0,0,0".
QString rectText(const QAny &o)
{
    return QStringLiteral("%1,%2,%3,%4")
        .arg(o.value("LEFT").toLongLong())
        .arg(o.value("TOP").toLongLong())
        .arg(o.value("RIGHT").toLongLong())
        .arg(o.value("BOTTOM").toLongLong());
}

} // namespace

void TstGrUtil::scaling()
{
    // The factor divides, and the fraction is cut off towards zero: -10 by 3 gives -3, where
    // rounding down would give -4.
    QCOMPARE(scalePoint(QPoint(3, 10), 3), QPoint(1, 3));
    QCOMPARE(scalePoint(QPoint(-10, 10), 3), QPoint(-3, 3));
    // A factor below 1 enlarges. The corners are scaled, not the size: x from 1 to 3 becomes 2 to
    // 6, so a width of 3 pixels turns into 5, not 6.
    QCOMPARE(scaleRect(QRect(QPoint(1, 2), QPoint(3, 4)), 0.5), QRect(QPoint(2, 4), QPoint(6, 8)));
    QCOMPARE(scaleRect(QRect(QPoint(0, 0), QPoint(99, 49)), 2),
             QRect(QPoint(0, 0), QPoint(49, 24)));
}

void TstGrUtil::scaleObjectKinds_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("rect");
    // Tells whether ZOOM is still in the object afterwards. A zoom that was applied is taken out,
    // so a second call leaves the edges alone; one that cannot be used, such as 0 or a text,
    // stays, and so do the edges.
    QTest::addColumn<bool>("zoomStays");
    QTest::newRow("rect") << R"({"TITLE":"RECT","LEFT":0,"TOP":0,"RIGHT":99,"BOTTOM":49,"ZOOM":2})"
                          << "0,0,49,24" << false;
    QTest::newRow("fill keeps zoom")
        << R"({"TITLE":"FILL","LEFT":0,"TOP":0,"RIGHT":99,"BOTTOM":49,"ZOOM":2})"
        << "0,0,99,49" << true;
    QTest::newRow("no zoom") << R"({"TITLE":"RECT","LEFT":0,"TOP":0,"RIGHT":99,"BOTTOM":49})"
                             << "0,0,99,49" << false;
    QTest::newRow("zoom 0")
        << R"({"TITLE":"RECT","LEFT":0,"TOP":0,"RIGHT":99,"BOTTOM":49,"ZOOM":0})"
        << "0,0,99,49" << true;
    QTest::newRow("zoom text")
        << R"({"TITLE":"RECT","LEFT":0,"TOP":0,"RIGHT":99,"BOTTOM":49,"ZOOM":"x"})"
        << "0,0,99,49" << true;
}

void TstGrUtil::scaleObjectKinds()
{
    QFETCH(QString, object);
    QFETCH(QString, rect);
    QFETCH(bool, zoomStays);
    QAny o = QAny::fromJson(object);
    scaleObject(o);
    QCOMPARE(rectText(o), rect);
    QCOMPARE(o.contains("ZOOM"), zoomStays);

    // A scribble has its points scaled along with its edges: divided by 0.5, Y goes from 20 to 40.
    // This part uses none of the fetched columns and simply repeats for each data row.
    QAny scribble = obj(R"({"TITLE":"SCRIBBLE","LEFT":10,"TOP":10,"RIGHT":20,"BOTTOM":20,
        "POINT":[{"X":10,"Y":20}],"ZOOM":0.5})");
    scaleObject(scribble);
    QCOMPARE(rectText(scribble), QString("20,20,40,40"));
    QCOMPARE(scribble.value("POINT").value(0).value("Y").toLongLong(), 40);
}

void TstGrUtil::moveAndResize_data()
{
    QTest::addColumn<QString>("object");
    // Chooses the function under test: 0 is moveObject, 1 resizeObject, 2 moveObjectTo and 3
    // resizeObjectTo.
    QTest::addColumn<int>("op");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("rect");
    // The %1 takes extra keys, which bring their own leading comma; an empty argument leaves the
    // plain object.
    const char *base = R"({"TITLE":"RECT","LEFT":10,"TOP":20,"RIGHT":40,"BOTTOM":30%1})";
    QTest::newRow("movex") << QString(base).arg(R"(,"MOVEX":10)") << 0 << true << "20,20,50,30";
    // A move by zero in both directions counts as nothing done, so the result is false.
    QTest::newRow("move zero") << QString(base).arg(R"(,"MOVEX":0,"MOVEY":0)") << 0 << false
                               << "10,20,40,30";
    // Resizing shifts the right edge only: 40 - 5 = 35, with LEFT still 10.
    QTest::newRow("sizex -5") << QString(base).arg(R"(,"SIZEX":-5)") << 1 << true << "10,20,35,30";
    // The size is kept: 30 between left and right puts the right edge at 100 + 30 = 130, and 10
    // between top and bottom puts the bottom at 60.
    QTest::newRow("move to") << QString(base).arg("") << 2 << true << "100,50,130,60";
    // The corner lands one pixel before the point, so 100,50 gives 99,49.
    QTest::newRow("resize to") << QString(base).arg("") << 3 << true << "10,20,99,49";
    QTest::newRow("fill no move")
        << R"({"TITLE":"FILL","LEFT":1,"TOP":1,"RIGHT":2,"BOTTOM":2,"MOVEX":3})" << 0 << false
        << "1,1,2,2";
    QTest::newRow("no top") << R"({"TITLE":"RECT"})" << 2 << false << "0,0,0,0";
}

void TstGrUtil::moveAndResize()
{
    QFETCH(QString, object);
    QFETCH(int, op);
    QFETCH(bool, result);
    QFETCH(QString, rect);
    QAny o = QAny::fromJson(object);
    bool done = false;
    switch (op) {
    case 0:
        done = moveObject(o);
        break;
    case 1:
        done = resizeObject(o);
        break;
    case 2:
        done = moveObjectTo(QPoint(100, 50), o);
        break;
    default:
        done = resizeObjectTo(QPoint(100, 50), o);
        break;
    }
    QCOMPARE(done, result);
    QCOMPARE(rectText(o), rect);
    // A move that was done uses up its MOVEX; left in place, the next call would shift the object
    // again.
    if (op == 0 && result)
        QVERIFY(!o.contains("MOVEX"));
}

void TstGrUtil::hitTest_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<bool>("hit");
    const QString line = R"({"TITLE":"LINE","LEFT":0,"TOP":0,"RIGHT":100,"BOTTOM":0})";
    const QString back = R"({"TITLE":"HLINE2","LEFT":100,"TOP":0,"RIGHT":0,"BOTTOM":0})";
    // A line is hit with a small margin: 4 pixels beside it and 5 past its end count, 6 beside it
    // do not.
    QTest::newRow("line near") << line << QPoint(50, 4) << true;
    QTest::newRow("line end margin") << line << QPoint(105, 0) << true;
    QTest::newRow("line too far") << line << QPoint(50, 6) << false;
    // HLINE2 here runs from right to left, with LEFT greater than RIGHT. Its middle is hit, but a
    // point 2 pixels in from its left end is not, so the end margin of a forward line does not
    // carry over.
    QTest::newRow("back line") << back << QPoint(50, 4) << true;
    QTest::newRow("back line margin") << back << QPoint(2, 0) << false;
    QTest::newRow("rect edge") << R"({"TITLE":"RECT","LEFT":0,"TOP":0,"RIGHT":10,"BOTTOM":10})"
                               << QPoint(10, 10) << true;
    // Even a point in the middle of a TEXTRECT is no hit.
    QTest::newRow("textrect never")
        << R"({"TITLE":"TEXTRECT","LEFT":0,"TOP":0,"RIGHT":10,"BOTTOM":10})" << QPoint(5, 5)
        << false;
}

void TstGrUtil::hitTest()
{
    QFETCH(QString, object);
    QFETCH(QPoint, point);
    QFETCH(bool, hit);
    QCOMPARE(isPointInObject(QAny::fromJson(object), point), hit);
}

void TstGrUtil::distanceAndLineDirection()
{
    // The distance runs to the centre in whole pixels: 3 / 2 = 1 and 4 / 2 = 2, so the root of 1 +
    // 4, about 2.236. The exact centre would give 2.5.
    QVERIFY(
        qAbs(distToPoint(obj(R"({"LEFT":0,"TOP":0,"RIGHT":3,"BOTTOM":4})"), QPoint(0, 0)) - 2.236f)
        < 0.001f);
    QVERIFY(isLineVertical(obj(R"({"LEFT":5,"TOP":0,"RIGHT":5,"BOTTOM":100})")));
    QVERIFY(isLineHorizontal(obj(R"({"LEFT":0,"TOP":7,"RIGHT":100,"BOTTOM":7})")));
    const QAny point = obj(R"({"LEFT":3,"TOP":3,"RIGHT":3,"BOTTOM":3})");
    // A single point is vertical and horizontal at once, so a caller cannot take one answer as the
    // opposite of the other.
    QVERIFY(isLineVertical(point) && isLineHorizontal(point));
}

void TstGrUtil::penAndBrushCopies()
{
    QAny from = obj(R"({"PEN":{"STYLE":2},"BRUSH":{"STYLE":1}})");
    QAny to = obj(R"({"PEN":{"STYLE":1}})");
    // A source without a PEN must leave the target's own pen in place.
    getPPen(obj("{}"), to);
    QCOMPARE(to.value("PEN").value("STYLE").toLongLong(), 1);
    getPPen(from, to);
    getPBrush(from, to);
    // The copied pen stands on its own: setting 5 in the target leaves the source at 2.
    to["PEN"].insert("STYLE", QAny(5));
    QCOMPARE(from.value("PEN").value("STYLE").toLongLong(), 2);
    QCOMPARE(to.value("BRUSH").value("STYLE").toLongLong(), 1);
}

void TstGrUtil::colours_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("styleSheet");
    QTest::addColumn<QColor>("colour");
    // A colour text needs three words parted by blanks; fewer give black. A word that is no number
    // counts as 0, and numbers are held within 0 to 255, so "300 -1 7" becomes 255, 0, 7.
    QTest::newRow("words") << "12 34 56" << false << QColor(12, 34, 56);
    QTest::newRow("two words black") << "12 34" << false << QColor(Qt::black);
    QTest::newRow("empty black") << "" << false << QColor(Qt::black);
    QTest::newRow("no number") << "x 255 y" << false << QColor(0, 255, 0);
    QTest::newRow("out of range") << "300 -1 7" << false << QColor(255, 0, 7);
    QTest::newRow("style sheet") << "background-color: rgb(12, 34, 56);" << true
                                 << QColor(12, 34, 56);
    QTest::newRow("style sheet short") << "color: red" << true << QColor(Qt::black);
}

void TstGrUtil::colours()
{
    QFETCH(QString, text);
    QFETCH(bool, styleSheet);
    QFETCH(QColor, colour);
    const QColor c = styleSheet ? colFromStylesheet(text) : colorFromText(text);
    QCOMPARE(c, colour);
    QCOMPARE(c.alpha(), 255);
}

void TstGrUtil::penStyles_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("drawn");
    for (int style = Qt::NoPen; style <= Qt::DashDotDotLine; ++style)
        QTest::addRow("%d", style) << style << style;
    // The styles from NoPen to DashDotDotLine pass through; others must end as NoPen. That
    // includes 6, Qt's CustomDashLine, which means little without a dash pattern.
    for (int style : { -1, 6, 7, 99, 1000 })
        QTest::addRow("%d", style) << style << int(Qt::NoPen);
}

void TstGrUtil::penStyles()
{
    QFETCH(int, style);
    QFETCH(int, drawn);
    QImage img(10, 10, QImage::Format_ARGB32);
    QPainter painter(&img);
    // Starting from a solid pen shows that NoPen is really set and not just left over.
    painter.setPen(Qt::SolidLine);
    QAny object(QAny::Hash);
    object["PEN"]["STYLE"] = QAny(style);
    setPainterPen(&painter, object);
    QCOMPARE(int(painter.pen().style()), drawn);
}

void TstGrUtil::painterPenAndBrush()
{
    QImage img(10, 10, QImage::Format_ARGB32);
    QPainter painter(&img);
    // 32 is Qt::RoundCap. The missing STYLE reads as 0, which is Qt::NoPen.
    setPainterPen(&painter, obj(R"({"PEN":{"CAP":32}})"));
    QCOMPARE(painter.pen().style(), Qt::NoPen);
    QCOMPARE(painter.pen().capStyle(), Qt::RoundCap);
    painter.setBrush(Qt::green);
    // Without a BRUSH in the object the painter keeps the brush it had.
    setPainterBrush(&painter, obj("{}"));
    QCOMPARE(painter.brush().color(), QColor(Qt::green));
    // Style 1 is a solid brush; false tells the caller that no gradient was painted.
    QVERIFY(!fillGradient(&painter, obj(R"({"BRUSH":{"STYLE":1}})"), QRect(0, 0, 10, 10)));
}

void TstGrUtil::doubleLine_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<bool>("result");
    // DOUBLE is compared as a number, so the text "1" counts as 1. Other numbers, or no pen at
    // all, mean a single line.
    QTest::newRow("number text") << R"({"PEN":{"DOUBLE":"1"}})" << true;
    QTest::newRow("two") << R"({"PEN":{"DOUBLE":2}})" << false;
    QTest::newRow("no pen") << R"({})" << false;
}

void TstGrUtil::doubleLine()
{
    QFETCH(QString, object);
    QFETCH(bool, result);
    QCOMPARE(isDoubleLine(QAny::fromJson(object)), result);
}

void TstGrUtil::treeHelpers()
{
    QTreeWidget tree;
    tree.setColumnCount(2);
    // New items go in at the top and the last argument caps their number: four inserts leave
    // three, with "3" first.
    for (int i = 0; i < 4; ++i)
        insertQAnyTopItem(QAny(qint64(i)), &tree, QString::number(i), 3);
    QCOMPARE(tree.topLevelItemCount(), 3);
    QCOMPARE(tree.topLevelItem(0)->text(0), QString("3"));

    QTreeWidget values;
    values.setColumnCount(2);
    addQAnyTopItem(obj(R"({"A":"$$ REGNO"})"), &values, "T");
    QCOMPARE(treeTexts(&values), QStringList({ "T", "A", "$$ REGNO" }));
    // repainTree leaves the text alone and only changes its look: the "$$" value turns blue and
    // bold, 75 being the bold weight.
    repainTree(&values);
    QTreeWidgetItem *a = values.topLevelItem(0)->child(0);
    QCOMPARE(a->text(1), QString("$$ REGNO"));
    QCOMPARE(a->foreground(1).color(), QColor(Qt::blue));
    QCOMPARE(a->font(1).weight(), 75);

    QTreeWidget nested;
    addQAnyTopItem(obj(R"({"A":[1,2]})"), &nested, "T");
    QTreeWidgetItem *list = nested.topLevelItem(0)->child(0);
    QCOMPARE(list->childCount(), 2);
    // List elements have no key to show, so each gets a node of its own with the value one level
    // below it.
    QCOMPARE(list->child(1)->child(0)->text(0), QString("2"));
}

QTEST_MAIN(TstGrUtil)
#include "tst_grutil.moc"
