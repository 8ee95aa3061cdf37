/*
 * Draws print-template objects on a QPainter after filling their texts from a data record. The
 * entry call clones the object list, replaces "$$" paths and "##" clock words in the clone, grows
 * band tables to the size of their data, and then draws the objects in list order, choosing a
 * routine by TITLE. Filling has to come first, because the drawing code reads only the texts, ROWS
 * and BOTTOM that the fill leaves in the objects. The drawing routines share the painter's pen,
 * brush and font, so the order of their set, draw and restore steps matters. A separate hit test
 * redraws the object nearest to a point in red.
 */
#include "print/redraw.h"

#include "dates.h"
#include "logging.h"
#include "print/grutil.h"
#include "util.h"

#include <QDateTime>
#include <QPainter>
#include <QPolygon>
#include <QTextLayout>
#include <QtMath>

namespace {

const QString kText = QStringLiteral("TEXT");
const QString kRow = QStringLiteral("ROW");
const QString kCol = QStringLiteral("COL");
const QString kCells = QStringLiteral("FLDTXT");
// The room a value cut to its field keeps from the field's sides, in pixels.
const int FieldPadding = 2;

// Accepts ASCII digits only: isDigit alone would also pass digits of other scripts, and a sign
// such as in "-1" is refused. A digit string too long for an int still passes here and is caught
// by the ok flag of toInt in pathStep.
bool isIndexWord(const QString &word)
{
    if (word.isEmpty())
        return false;
    for (const QChar c : word)
        if (!c.isDigit() || c.unicode() > 127)
            return false;
    return true;
}

// One step of a record path: a Hash entry, a List entry by index, or a scalar left in place.
QAny pathStep(const QAny &value, const QString &key)
{
    if (value.type() == QAny::Hash)
        return value.contains(key) ? value.value(key) : QAny(QString());
    if (value.type() == QAny::List) {
        // A word that is no index leaves the list itself as the result, so the next word is tried
        // on the same list.
        if (!isIndexWord(key))
            return value;
        bool ok = false;
        const int index = key.toInt(&ok);
        // An index past the end, or one that overflows int, gives an empty string instead of an
        // entry.
        return ok && index < value.size() ? value.value(index) : QAny(QString());
    }
    return value;
}

// Walks the keys from left to right. With {"A": [10, 20]} the keys A, 1 give 20, while A, 5 give
// an empty string. Once a scalar is reached, the remaining keys change nothing.
QAny followPath(QAny value, const QStringList &keys)
{
    for (const QString &key : keys)
        value = pathStep(value, key);
    return value;
}

// Types without entries count as 0, so a band whose path ends at a number gets just its header row
// from getBandRows.
int entryCount(const QAny &value)
{
    switch (value.type()) {
    case QAny::List:
    case QAny::Hash:
    case QAny::String:
        return value.size();
    default:
        return 0;
    }
}

// Gives a null string for an unknown word, which fillTextData takes as the sign to leave the text
// alone. The clock is read anew on every call.
QString clockText(const QString &word)
{
    static const QHash<QString, QString> formats {
        { QStringLiteral("TIMEDATE"), DisplayDateTimeFormat },
        { QStringLiteral("TIMEDATES"), DisplayDateTimeFormat + QStringLiteral(":ss") },
        { QStringLiteral("DATE"), DisplayDateFormat },
        { QStringLiteral("TIME"), DisplayTimeFormat },
        { QStringLiteral("TIMES"), DisplayTimeFormat + QStringLiteral(":ss") },
    };
    const auto it = formats.constFind(word);
    if (it == formats.constEnd())
        return QString();
    return QDateTime::currentDateTime().toString(it.value());
}

// Falls back to an empty list, so callers can loop over the result without checking its type.
QAny cellList(QAny &obj)
{
    const QAny cells = obj.value(kCells);
    return cells.type() == QAny::List ? cells : QAny(QAny::List);
}

bool cellAt(const QAny &cell, int row, int col)
{
    return cell.value(kRow).toLongLong() == row && cell.value(kCol).toLongLong() == col;
}

int number(const QAny &obj, const char *key)
{
    return int(obj.value(QLatin1String(key)).toLongLong());
}

bool flag(const QAny &obj, const char *key)
{
    return obj.value(QLatin1String(key)).toBool();
}

// The resolution of the page images the templates are laid out on.
const int TemplateDpi = 96;

} // namespace

Redraw::Redraw(QPainter *painter) : m_painter(painter), m_objects(QAny::Null) { }

void Redraw::redraw(QAny objects, QAny data, bool smallFont)
{
    m_smallFont = smallFont;
    // The fill writes into the objects in place, so it works on a clone. The caller's template
    // keeps its placeholders and can be filled again with other data.
    QAny copy = objects.clone();
    // Only a list is filled; a single object goes on to redrawAll with its texts as stored.
    if (copy.type() == QAny::List) {
        for (int i = 0; i < copy.size(); ++i)
            fillObjectData(copy[i], data);
    }
    redrawAll(copy);
}

// ---- Fill -----------------------------------------------------------------------------------

void Redraw::fillObjectData(QAny obj, QAny data)
{
    const QString title = obj.value(QStringLiteral("TITLE")).toString();
    if (title == QLatin1String("TEXTR") || title == QLatin1String("TEXTRECT"))
        fillTextData(obj, data);
    if (title != QLatin1String("TABLE") || !flag(obj, "TBLTXT"))
        return;
    // The band goes first: it replaces the cell list, and the new cells still hold placeholders
    // that the loop below resolves. For the same reason the cells are fetched only after this
    // call.
    if (obj.contains(QStringLiteral("TBLBAND")) && flag(obj, "TBLBAND"))
        fillTableBand(obj, data);
    QAny cells = obj.value(kCells);
    if (cells.type() != QAny::List)
        return;
    for (int i = 0; i < cells.size(); ++i)
        fillTextData(cells[i], data);
}

// Replaces a placeholder with its value. "$$ items 0 name" follows items, 0, name through VAL; "##
// DATE" becomes the current date. Text with neither marker stays as it is.
void Redraw::fillTextData(QAny obj, QAny data)
{
    if (obj.type() != QAny::Hash)
        return;
    const QString text = obj.value(kText).toString();
    const QStringList words = text.split(QLatin1Char(' '));
    if (text.startsWith(QLatin1String("$$"))) {
        // The marker counts as a word, so a path has one to four steps. Outside that range the
        // text is kept.
        if (words.size() < 2 || words.size() > 5)
            return;
        const QAny value = followPath(data.value(QStringLiteral("VAL")), words.mid(1));
        obj.insert(kText, QAny(value.toString()));
    } else if (text.startsWith(QLatin1String("##")) && words.size() == 2) {
        const QString clock = clockText(words.at(1));
        if (!clock.isNull())
            obj.insert(kText, QAny(clock));
    }
}

// Returns the number of entries found under TBLNAME plus one for the header row: a list of 4
// entries gives 5. A name of more than three words is not followed and counts as the header alone.
int Redraw::getBandRows(QAny obj, QAny data)
{
    const QStringList words = obj.value(QStringLiteral("TBLNAME")).toString().split(' ');
    if (words.size() > 3)
        return 1;
    return entryCount(followPath(data.value(QStringLiteral("VAL")), words)) + 1;
}

void Redraw::fillTableBand(QAny obj, QAny data)
{
    const int rows = number(obj, "ROWS");
    // A table without rows has no row height to grow by: it keeps its stored cells.
    if (rows < 1)
        return;
    int n = getBandRows(obj, data);
    // The table grows but does not shrink: with fewer data entries than stored rows, the stored
    // count stands.
    if (n < rows)
        n = rows;
    if (n > rows) {
        const qint64 top = obj.value(QStringLiteral("TOP")).toLongLong();
        // TOP and BOTTOM are inclusive, hence the +1 here and the -1 below. With TOP 100, BOTTOM
        // 159 and 3 rows the row height is 20, so 5 rows move BOTTOM to 199. The integer division
        // drops any remainder.
        const qint64 height = (obj.value(QStringLiteral("BOTTOM")).toLongLong() - top + 1) / rows;
        obj.insert(QStringLiteral("BOTTOM"), QAny(qint64(top + height * n - 1)));
    }
    QAny cells(QAny::List);
    const int cols = number(obj, "COLS");
    // Cells are appended column by column, all rows of column 0 first. redrawTableText counts
    // through the list in this same order, so the two loops must stay alike.
    for (int c = 0; c < cols; ++c) {
        for (int r = 0; r < n; ++r) {
            QAny cell(QAny::Hash);
            // Reads the old cells of obj, which is why the new list is built aside and stored only
            // after the loops.
            cell.insert(kText, QAny(getCellText(obj, r, c)));
            cell.insert(kRow, QAny(qint64(r)));
            cell.insert(kCol, QAny(qint64(c)));
            cells.append(cell);
        }
    }
    obj.insert(kCells, cells.clone());
    // ROWS has to be updated before fillBandRows, which reads it to know how far to copy.
    obj.insert(QStringLiteral("ROWS"), QAny(qint64(n)));
    fillBandRows(obj);
}

// Row 0 is the header and row 1 the pattern: its text overwrites rows 2 and up, including any text
// stored there. With fewer than three rows nothing is copied.
void Redraw::fillBandRows(QAny obj)
{
    const int cols = number(obj, "COLS");
    const int rows = number(obj, "ROWS");
    for (int c = 0; c < cols; ++c) {
        const QString text = getCellText(obj, 1, c);
        for (int r = 2; r < rows; ++r)
            setCellText(obj, r, c, text);
    }
}

void Redraw::setCellText(QAny obj, int row, int col, QString text)
{
    // Data entries count from 0 below the header, so table row 3 turns "_0_" into "_2_". The
    // pattern row keeps "_0_" and thus refers to the first entry.
    text.replace(QLatin1String("_0_"), QStringLiteral("_%1_").arg(row - 1));
    // Changing a cell of this list changes obj as well, as the records are shared; nothing is
    // stored back.
    QAny cells = cellList(obj);
    for (int i = 0; i < cells.size(); ++i) {
        if (cellAt(cells.value(i), row, col)) {
            cells[i].insert(kText, QAny(text));
            return;
        }
    }
}

QString Redraw::getCellText(QAny obj, int row, int col)
{
    const QAny cells = cellList(obj);
    for (int i = 0; i < cells.size(); ++i) {
        const QAny cell = cells.value(i);
        const QString text = cell.value(kText).toString();
        if (cellAt(cell, row, col) && !text.isEmpty())
            return text;
    }
    return QStringLiteral("r%1c%2").arg(row).arg(col);
}

// ---- Drawing --------------------------------------------------------------------------------

void Redraw::redrawAll(QAny list)
{
    // A single object is drawn without touching m_objects, which holds a copy of the last list
    // drawn.
    if (list.type() != QAny::List) {
        redrawSingle(list);
        return;
    }
    for (int i = 0; i < list.size(); ++i)
        redrawSingle(list.value(i));
    m_objects = list.clone();
}

void Redraw::redrawSingle(QAny obj)
{
    // ON must be exactly 1; any other value hides the object.
    if (obj.type() != QAny::Hash || obj.value(QStringLiteral("ON")).toLongLong() != 1)
        return;
    // Line objects are matched by a part of their title, the others by the whole. An unknown title
    // draws nothing.
    const QString title = obj.value(QStringLiteral("TITLE")).toString();
    if (title == QLatin1String("RECT"))
        redrawRect(obj);
    else if (title.contains(QLatin1String("LINE")))
        redrawLine(obj);
    else if (title == QLatin1String("FILL"))
        redrawFill(obj);
    else if (title == QLatin1String("TEXTR"))
        redrawTextR(obj);
    else if (title == QLatin1String("TEXTRECT"))
        redrawTextRect(obj);
    else if (title == QLatin1String("ELLIPSE"))
        redrawEllipse(obj);
    else if (title == QLatin1String("IMAGE"))
        redrawImage(obj);
    else if (title == QLatin1String("TABLE"))
        redrawTable(obj);
    else if (title == QLatin1String("SCRIBBLE"))
        redrawScribble(obj);
}

void Redraw::setObjectPen(QAny obj)
{
    // Starts from the painter's current pen, so its style, cap and join are kept and only colour
    // and width change.
    QPen pen = m_painter->pen();
    pen.setColor(getColor(obj.value(QStringLiteral("COLOR")).toString()));
    // Qt does not accept a negative width; 0 gives a line one pixel wide at any scale.
    pen.setWidth(qMax(0, number(obj, "PENW")));
    m_painter->setPen(pen);
}

void Redraw::setTextFont(QAny obj)
{
    int size = number(obj, "FONTH");
    // The integer division comes first, so 12 becomes 8 and 10 becomes 6. Sizes below 3 become 0,
    // and the font then keeps its default size.
    if (m_smallFont)
        size = size / 3 * 2;
    QFont font(obj.value(QStringLiteral("FONT")).toString(), -1, flag(obj, "BOLD") ? 75 : 50,
               false);
    if (size > 0)
        font.setPointSizeF(devicePoints(size));
    m_painter->setFont(font);
}

// Keeps the pixel height a size has at 96 dpi. Size 12 is 16 pixels there; at 300 dpi the result
// is 3.84 points, again 16 pixels. A resolution within 1 dpi of 96 leaves the size unchanged, and
// so does a painter without a device.
qreal Redraw::devicePoints(int size) const
{
    const QPaintDevice *device = m_painter->device();
    const int dpi = device ? device->logicalDpiY() : TemplateDpi;
    return qAbs(dpi - TemplateDpi) <= 1 ? qreal(size) : qreal(size) * TemplateDpi / dpi;
}

void Redraw::redrawRect(QAny obj)
{
    const QRect rect = getObjRect(obj).normalized();
    setPainterPen(m_painter, obj);
    setPainterBrush(m_painter, obj);
    const QAny round = obj.value(QStringLiteral("TRECT"));
    const int rx = number(round, "ROUNDX");
    const int ry = number(round, "ROUNDY");
    // Saved after setPainterPen, so that pen, not the one the caller had, is put back at the end.
    // The brush is left set.
    const QPen saved = m_painter->pen();
    setObjectPen(obj);
    // With Qt::RelativeSize the radii are percentages of half the width and height, not pixels.
    m_painter->drawRoundedRect(QRectF(rect.left(), rect.top(), rect.width(), rect.height()), rx, ry,
                               Qt::RelativeSize);
    if (isDoubleLine(obj)) {
        // Two pen widths between the line centres leave a gap of one pen width: PENW 3 puts the
        // inner outline 6 pixels in, with 3 pixels free between.
        const int k = 2 * number(obj, "PENW");
        const QRect inner = rect.adjusted(k, k, -k, -k);
        m_painter->drawRoundedRect(QRectF(inner.left(), inner.top(), inner.width(), inner.height()),
                                   rx, ry, Qt::RelativeSize);
    }
    m_painter->setPen(saved);
}

void Redraw::redrawLine(QAny obj)
{
    // Not normalised, unlike the rectangles: swapping the edges would turn a rising diagonal into
    // a falling one.
    const QRect rect = getObjRect(obj);
    setPainterPen(m_painter, obj);
    const QPen saved = m_painter->pen();
    setObjectPen(obj);
    m_painter->drawLine(rect.topLeft(), rect.bottomRight());
    if (isDoubleLine(obj)) {
        const int k = 2 * number(obj, "PENW");
        // The second line runs beside the first: below a horizontal one, right of a vertical one,
        // and shifted both ways for a slanted one.
        QPoint shift(k, k);
        if (isLineHorizontal(obj))
            shift = QPoint(0, k);
        else if (isLineVertical(obj))
            shift = QPoint(k, 0);
        m_painter->drawLine(rect.topLeft() + shift, rect.bottomRight() + shift);
    }
    m_painter->setPen(saved);
}

void Redraw::redrawFill(QAny obj)
{
    setPainterPen(m_painter, obj);
    const QPen saved = m_painter->pen();
    setObjectPen(obj);
    const QAny points = obj.value(QStringLiteral("POINT"));
    // The type test in the condition stops the loop at once when POINT is not a list.
    for (int i = 0; i < points.size() && points.type() == QAny::List; ++i) {
        if (points.value(i).type() == QAny::Hash)
            m_painter->drawPoint(getPoint(points.value(i)));
    }
    m_painter->setPen(saved);
}

void Redraw::redrawTextR(QAny obj)
{
    const QRect rect = getObjRect(obj);
    setTextFont(obj);
    const QPen saved = m_painter->pen();
    // drawText paints with the pen, so COLOR is the text colour here.
    setObjectPen(obj);
    drawFieldText(rect, number(obj, "ALIGN"), obj.value(kText).toString());
    // This exact colour text also asks for a frame one pixel wide. The comparison is on the
    // string, so "255 0 0" gives red text without a frame.
    if (obj.value(QStringLiteral("COLOR")).toString() == QLatin1String("255 0 1")) {
        setPenWidth(m_painter, 1, 1);
        m_painter->drawRect(rect.normalized());
    }
    m_painter->setPen(saved);
}

void Redraw::redrawTextRect(QAny obj)
{
    const QRect rect = getObjRect(obj);
    setTextFont(obj);
    const QPen saved = m_painter->pen();
    setObjectPen(obj);
    setPainterPen(m_painter, obj);
    // The background is painted before the text, which it would otherwise cover. When a gradient
    // was drawn, the plain brush and the outline are skipped.
    if (!fillGradient(m_painter, obj, rect)) {
        setPainterBrush(m_painter, obj);
        m_painter->drawRect(rect.normalized());
    }
    drawFieldText(rect, number(obj, "ALIGN"), obj.value(kText).toString());
    m_painter->setPen(saved);
}

void Redraw::redrawEllipse(QAny obj)
{
    const QRect rect = getObjRect(obj).normalized();
    setPainterPen(m_painter, obj);
    setPainterBrush(m_painter, obj);
    const QPen saved = m_painter->pen();
    setObjectPen(obj);
    m_painter->drawEllipse(rect);
    m_painter->setPen(saved);
}

void Redraw::redrawImage(QAny obj)
{
    const QRect rect = getObjRect(obj);
    const QImage image = imageFromBase64(
        obj.value(QStringLiteral("IMAGE")).value(QStringLiteral("DATA")).toString());
    // An unreadable image or a rectangle with swapped edges draws nothing. The aspect ratio is
    // kept from the top left corner: a 100 x 50 image in a 200 x 200 field covers the upper 200 x
    // 100.
    if (!image.isNull() && rect.width() > 0 && rect.height() > 0)
        m_painter->drawImage(
            rect.topLeft(), image.scaled(rect.size(), Qt::KeepAspectRatio, Qt::FastTransformation));
    // The outline goes on top of the image, and redrawRect applies the object's brush as well.
    if (obj.contains(QStringLiteral("COLOR")))
        redrawRect(obj);
}

void Redraw::redrawTable(QAny obj)
{
    const int w = number(obj, "PENW");
    const QRect rect = getObjRect(obj);
    const QPen saved = m_painter->pen();
    setPainterPen(m_painter, obj);
    setPainterBrush(m_painter, obj);
    QPen pen = saved;
    pen.setColor(getColor(obj.value(QStringLiteral("COLOR")).toString()));
    pen.setWidth(qMax(0, w));
    m_painter->setPen(pen);

    const int cols = number(obj, "COLS");
    const int rows = number(obj, "ROWS");
    // A stored table without columns or rows has no grid: only its frame is drawn.
    if (cols < 1 || rows < 1) {
        m_painter->drawRect(rect.normalized());
        m_painter->setPen(saved);
        return;
    }
    // Header fills come before the frame and grid, so that they do not cover those lines.
    redrawTableHeaders(obj);
    const bool frame = flag(obj, "FRAME");
    if (frame) {
        // The frame has double width; the pen must go back to single width before the outer line
        // is drawn.
        setPenWidth(m_painter, 2, w);
        m_painter->drawRect(rect.normalized());
        setPenWidth(m_painter, 1, w);
    }
    if (isDoubleLine(obj)) {
        // The second line lies outside the table, further out when there is a thick frame to
        // clear: with PENW 1 it is 4 pixels away, otherwise 2.
        const int k = frame ? w * 4 : w * 2;
        m_painter->drawRect(rect.normalized().adjusted(-k, -k, k, k));
    }
    // The remainder of the division goes to the last column and row: 100 pixels over 3 columns put
    // lines at 33 and 66 and leave 34 for the last.
    const int colW = rect.width() / cols;
    const int rowH = rect.height() / rows;
    for (int i = 1; i < cols; ++i) {
        // Only the line that closes the header column is thick; the row loop does the same for
        // HHDR.
        const bool thick = i == 1 && obj.value(QStringLiteral("VHDR")).toLongLong() != 0;
        setPenWidth(m_painter, thick ? 2 : 1, w);
        const int x = rect.left() + i * colW;
        m_painter->drawLine(x, rect.top(), x, rect.bottom());
    }
    for (int j = 1; j < rows; ++j) {
        const bool thick = j == 1 && obj.value(QStringLiteral("HHDR")).toLongLong() != 0;
        setPenWidth(m_painter, thick ? 2 : 1, w);
        const int y = rect.top() + j * rowH;
        m_painter->drawLine(rect.left(), y, rect.right(), y);
    }
    setPenWidth(m_painter, 1, w);
    if (flag(obj, "TBLTXT"))
        redrawTableText(obj);
    m_painter->setPen(saved);
}

void Redraw::redrawTableHeaders(QAny obj)
{
    const QRect rect = getObjRect(obj);
    const int cols = number(obj, "COLS");
    const int rows = number(obj, "ROWS");
    if (cols < 1 || rows < 1)
        return;
    const QBrush saved = m_painter->brush();
    if (flag(obj, "VHDR") && obj.contains(QStringLiteral("VHDRBRUSH"))) {
        m_painter->setBrush(getColor(
            obj.value(QStringLiteral("VHDRBRUSH")).value(QStringLiteral("COLOR")).toString()));
        m_painter->drawRect(
            QRect(rect.topLeft(), QPoint(rect.left() + rect.width() / cols, rect.bottom())));
    }
    // Drawn after the header column, so the top left corner takes the header row's colour when
    // both are set.
    if (flag(obj, "HHDR") && obj.contains(QStringLiteral("HHDRBRUSH"))) {
        m_painter->setBrush(getColor(
            obj.value(QStringLiteral("HHDRBRUSH")).value(QStringLiteral("COLOR")).toString()));
        m_painter->drawRect(
            QRect(rect.topLeft(), QPoint(rect.right(), rect.top() + rect.height() / rows)));
    }
    m_painter->setBrush(saved);
}

void Redraw::redrawTableText(QAny obj)
{
    const QRect rect = getObjRect(obj);
    const int cols = number(obj, "COLS");
    const int rows = number(obj, "ROWS");
    if (cols < 1 || rows < 1)
        return;
    QFont font;
    const QString description = obj.value(QStringLiteral("FONT")).toString();
    // FONT holds a full font description for a table, while setTextFont takes it as a family name.
    // A positive FONTH overrides the size in the description.
    if (!description.isEmpty())
        font.fromString(description);
    const int size = number(obj, "FONTH");
    if (size > 0)
        font.setPointSizeF(devicePoints(size));
    m_painter->setFont(font);
    const QAny cells = obj.value(kCells);
    const int colW = rect.width() / cols;
    const int rowH = rect.height() / rows;
    // Cells are taken by position, not by their ROW and COL: with 3 rows, column 1, row 2 is entry
    // 5. The stored list must therefore run column by column, as fillTableBand builds it.
    int index = 0;
    for (int i = 0; i < cols; ++i) {
        for (int j = 0; j < rows; ++j, ++index) {
            // Neighbouring cells share their border coordinate: the right edge of one is the left
            // edge of the next.
            const QRect cell(QPoint(rect.left() + i * colW, rect.top() + j * rowH),
                             QPoint(rect.left() + (i + 1) * colW, rect.top() + (j + 1) * rowH));
            drawFieldText(cell, Qt::AlignCenter, cells.value(index).value(kText).toString());
        }
    }
}

void Redraw::redrawScribble(QAny obj)
{
    QPolygon poly;
    const QAny points = obj.value(QStringLiteral("POINT"));
    for (int i = 0; i < points.size() && points.type() == QAny::List; ++i) {
        if (points.value(i).type() == QAny::Hash)
            poly.append(getPoint(points.value(i)));
    }
    qCDebug(lcPrint) << "POLY: " << poly.size();
    setPainterPen(m_painter, obj);
    const QPen saved = m_painter->pen();
    setObjectPen(obj);
    // The stroke stays open: the last point is not joined to the first, and nothing is filled.
    m_painter->drawPolyline(poly);
    m_painter->drawRect(getObjRect(obj).normalized());
    m_painter->setPen(saved);
}

// Text that fits its box is drawn directly with the caller's flags. Otherwise fittedLines breaks
// and shortens it, and the result is drawn inside a small side padding.
void Redraw::drawFieldText(const QRect &box, int flags, const QString &text)
{
    if (text.isEmpty())
        return;
    if (box.contains(m_painter->boundingRect(box, flags, text))) {
        m_painter->drawText(box, flags, text);
        return;
    }
    // The lines are already broken, so the wrapping flags are taken off. Left in, TextSingleLine
    // would join them again and the wrap flags could break them a second time.
    const int unwrapped = flags & ~(Qt::TextSingleLine | Qt::TextWordWrap | Qt::TextWrapAnywhere);
    const QRect inner = box.normalized().adjusted(FieldPadding, 0, -FieldPadding, 0);
    m_painter->drawText(inner, unwrapped, fittedLines(inner, flags, text));
}

QString Redraw::fittedLines(const QRect &box, int flags, QString text) const
{
    const QFontMetrics metrics = m_painter->fontMetrics();
    const bool singleLine = flags & Qt::TextSingleLine;
    // Counts whole lines that fit, but at least one: a height of 50 with a line spacing of 16
    // gives 3.
    const int maxLines = singleLine ? 1 : qMax(1, box.height() / qMax(1, metrics.lineSpacing()));
    // QTextLayout breaks at the line separator, not at '\n'. One character replaces one, so the
    // layout's positions still match the text.
    text.replace(QLatin1Char('\n'), singleLine ? QChar(QChar::Space) : QChar(QChar::LineSeparator));
    QTextLayout layout(text, m_painter->font(), m_painter->device());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width must be set before textLength is read, since it decides how many characters
        // the line takes.
        line.setLineWidth(box.width());
        // The last line allowed takes all the remaining text, not just its own share, so that the
        // ellipsis shows when something was cut.
        if (lines.size() + 1 == maxLines) {
            const QString rest
                = text.mid(line.textStart()).replace(QChar::LineSeparator, QChar::Space);
            lines << metrics.elidedText(rest, Qt::ElideRight, box.width());
            break;
        }
        // The separator is removed because the join below supplies the line break.
        lines << text.mid(line.textStart(), line.textLength()).remove(QChar::LineSeparator);
    }
    layout.endLayout();
    return lines.join(QLatin1Char('\n'));
}

QRect Redraw::getObjRect(QAny obj)
{
    // Both corners are inclusive, so LEFT 10 and RIGHT 19 make a width of 10.
    return QRect(QPoint(number(obj, "LEFT"), number(obj, "TOP")),
                 QPoint(number(obj, "RIGHT"), number(obj, "BOTTOM")));
}

QColor Redraw::getColor(QString text)
{
    return colorFromText(text);
}

// The width is set from the arguments, not scaled from the current pen, so factor 1 brings back
// the normal width after factor 2.
void Redraw::setPenWidth(QPainter *painter, int factor, int width)
{
    QPen pen = painter->pen();
    pen.setWidth(qMax(0, factor * width));
    painter->setPen(pen);
}

// Scales the current font up or down to fill the rectangle, and leaves it alone when the text or
// the rectangle has no extent, which also avoids a division by zero.
void Redraw::fitFont(QPainter *painter, QRectF rect, QString text)
{
    const QRect box(qFloor(rect.left() + 0.5), qFloor(rect.top() + 0.5), qFloor(rect.width() + 0.5),
                    qFloor(rect.height() + 0.5));
    const QRect measured = painter->fontMetrics().boundingRect(box, 4096 + 512, text);
    if (measured.width() <= 0 || measured.height() <= 0 || box.width() <= 0 || box.height() <= 0)
        return;
    // The tighter direction decides. Text of 100 x 40 in a box of 200 x 50 gives min(2, 1.25) =
    // 1.25, and the factor 0.9 keeps a margin: 10 points become 11.25.
    const float ratio
        = qMin(float(box.width()) / measured.width(), float(box.height()) / measured.height());
    QFont font = painter->font();
    const qreal size = font.pointSizeF() * ratio * 0.9;
    // A font sized in pixels reports a point size of -1, so it fails this test and stays
    // unchanged.
    if (size > 0) {
        font.setPointSizeF(size);
        painter->setFont(font);
    }
}

// Among the objects hit by the point, picks the nearest and draws it again in red; false when
// there is no list or no hit.
bool Redraw::showObject(QAny list, QPoint point)
{
    if (list.type() != QAny::List)
        return false;
    float best = 10000;
    int bestIndex = -1;
    for (int i = 0; i < list.size(); ++i) {
        QAny entry = list.value(i).clone();
        if (entry.type() != QAny::Hash || !isPointInObject(entry, point))
            continue;
        const float dist = distToPoint(entry, point);
        // The strict comparison lets the earlier object win a tie, and one at a distance of 10000
        // or more is not picked.
        if (best > dist) {
            best = dist;
            bestIndex = i;
        }
    }
    if (bestIndex < 0)
        return false;
    // Recolours a clone, so the object in the list keeps its own colour.
    QAny copy = list.value(bestIndex).clone();
    copy.insert(QStringLiteral("COLOR"), QAny(QStringLiteral("%1 %2 %3").arg(255).arg(0).arg(0)));
    qCDebug(lcPrint).noquote() << "redrawSingle(io);" << copy.toJson();
    redrawSingle(copy);
    return true;
}
