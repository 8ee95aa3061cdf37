/*
 * Geometry, painter set-up and tree display for drawing objects held as QAny hashes with a TITLE
 * and the corners LEFT, TOP, RIGHT and BOTTOM. An edit reads the corners with getRect, computes a
 * new QRect and writes it back with setRect; requests stored in the object (ZOOM, MOVEX/MOVEY,
 * SIZEX/SIZEY) are removed once applied. Pen and brush styles come from the PEN and BRUSH hashes,
 * and those out of range draw nothing. The last part turns a QAny value into tree items, recursing
 * through lists and hashes, and gathers item texts again.
 */
#include "print/grutil.h"

#include "logging.h"
#include "util.h"

#include <QConicalGradient>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVector2D>

#include <cmath>

namespace {

QString objTitle(QAny &obj)
{
    return obj[QStringLiteral("TITLE")].toString();
}

// The kinds that have geometry; SCRIBBLE is handled apart where its points matter.
bool hasGeometry(const QString &title)
{
    return title == QLatin1String("RECT") || title.contains(QLatin1String("LINE"))
        || title == QLatin1String("TEXTR") || title == QLatin1String("ELLIPSE")
        || title == QLatin1String("IMAGE") || title == QLatin1String("TABLE")
        || title == QLatin1String("SCRIBBLE");
}

int scaledCoordinate(int value, double reciprocal)
{
    // The cast cuts towards zero: 15 at zoom 2 gives 7, and -15 gives -7. Passing through float
    // first repairs products a hair below a whole number: 49 * (1.0 / 49) is just under 1 as a
    // double and would be cut to 0.
    return int(float(value * reciprocal));
}

int colourComponent(const QString &word)
{
    // Text that is not a whole number counts as 0; -5 becomes 0 and 300 becomes 255.
    return qBound(0, word.toInt(), 255);
}

// Applies the request keys xKey/yKey to the object's rectangle; the move shifts both corners,
// the resize only the bottom-right one.
bool applyRequest(QAny &obj, const QString &xKey, const QString &yKey, bool move)
{
    // A missing key counts as 0, so a request may name one axis only. With LEFT 10 and RIGHT 20,
    // MOVEX 5 gives 15 and 25, while SIZEX 5 gives 10 and 25.
    const int dx = obj.contains(xKey) ? int(obj[xKey].toLongLong()) : 0;
    const int dy = obj.contains(yKey) ? int(obj[yKey].toLongLong()) : 0;
    if (dx == 0 && dy == 0)
        return false;
    if (!hasGeometry(objTitle(obj)))
        return false;
    QRect r = getRect(obj);
    r = move ? moveRect(r, QPoint(dx, dy)) : sizeRect(r, QPoint(dx, dy));
    setRect(r, obj);
    // Removing the keys keeps a second call from applying the request again; the early returns
    // above leave them in place.
    obj.remove(xKey);
    obj.remove(yKey);
    return true;
}

void markColumn1(QTreeWidgetItem *item, const QString &text)
{
    QColor colour;
    if (text.startsWith(QLatin1String("$$")))
        colour = Qt::blue;
    else if (text.startsWith(QLatin1String("##")))
        colour = Qt::darkGreen;
    else
        return;
    item->setForeground(1, colour);
    QFont font = item->font(1);
    font.setWeight(75);
    item->setFont(1, font);
    item->setText(1, text);
}

} // namespace

// ---- Geometry -------------------------------------------------------------------------------

QPoint getPoint(QAny point)
{
    const int x = int(point[QStringLiteral("X")].toLongLong());
    const int y = int(point[QStringLiteral("Y")].toLongLong());
    const QPoint p(x, y);
    qCDebug(lcPrint) << "getPoint" << p;
    return p;
}

QRect getRect(QAny obj)
{
    const int left = int(obj[QStringLiteral("LEFT")].toLongLong());
    const int top = int(obj[QStringLiteral("TOP")].toLongLong());
    const int right = int(obj[QStringLiteral("RIGHT")].toLongLong());
    const int bottom = int(obj[QStringLiteral("BOTTOM")].toLongLong());
    // Both corners belong to the rectangle: LEFT 10 and RIGHT 19 make a width of 10. setRect
    // stores these same corners, so reading and writing back changes nothing.
    const QRect r(QPoint(left, top), QPoint(right, bottom));
    qCDebug(lcPrint) << "getRect" << r;
    return r;
}

// Divides by the zoom: (100, 50) at zoom 2 becomes (50, 25). The zoom must not be 0, which
// scaleObject checks before it scales.
QPoint scalePoint(QPoint p, double zoom)
{
    const double reciprocal = 1.0 / zoom;
    qCDebug(lcPrint) << "ZoomIn: " << zoom << "ZoomOut: " << reciprocal;
    return QPoint(scaledCoordinate(p.x(), reciprocal), scaledCoordinate(p.y(), reciprocal));
}

// The corners are scaled one by one, so the resulting width depends on the position: at zoom 2,
// 0..9 becomes 0..4 (width 5), but 1..10 becomes 0..5 (width 6).
QRect scaleRect(QRect r, double zoom)
{
    const double reciprocal = 1.0 / zoom;
    qCDebug(lcPrint) << "ZoomIn: " << zoom << "ZoomOut: " << reciprocal;
    return QRect(
        QPoint(scaledCoordinate(r.left(), reciprocal), scaledCoordinate(r.top(), reciprocal)),
        QPoint(scaledCoordinate(r.right(), reciprocal), scaledCoordinate(r.bottom(), reciprocal)));
}

QAny scaleObject(QAny obj)
{
    if (!obj.contains(QStringLiteral("ZOOM")))
        return obj;
    bool ok = false;
    const double zoom = obj[QStringLiteral("ZOOM")].toDouble(&ok);
    const QString title = objTitle(obj);
    // A zoom that is not a number, is zero or infinite, or belongs to a kind without geometry
    // leaves the object as it came, ZOOM included.
    if (!ok || zoom == 0.0 || !std::isfinite(zoom) || !hasGeometry(title))
        return obj;
    const QRect before = getRect(obj);
    const QRect after = scaleRect(before, zoom);
    qCDebug(lcPrint) << "ZoomRectIn: " << before << "ZoomRectOut: " << after;
    if (title == QLatin1String("SCRIBBLE")) {
        // The points have coordinates of their own and need the same zoom as the rectangle; a
        // POINT that is not a List is passed over.
        QAny &points = obj[QStringLiteral("POINT")];
        for (int i = 0; i < points.size() && points.type() == QAny::List; ++i)
            pointToObject(scalePoint(getPoint(points[i]), zoom), points[i]);
    }
    obj.remove(QStringLiteral("ZOOM"));
    rectToObject(after, obj);
    return obj;
}

bool moveObject(QAny obj)
{
    return applyRequest(obj, QStringLiteral("MOVEX"), QStringLiteral("MOVEY"), true);
}

bool resizeObject(QAny obj)
{
    return applyRequest(obj, QStringLiteral("SIZEX"), QStringLiteral("SIZEY"), false);
}

// Asks only for a TOP key, not for a known TITLE as moveObject does, and a shift of zero still
// returns true.
bool moveObjectCopy(QAny io, int dx, int dy)
{
    qCDebug(lcPrint) << "moveObjectCopy(QAny io) IN";
    if (!io.contains(QStringLiteral("TOP")))
        return false;
    setRect(moveRect(getRect(io), QPoint(dx, dy)), io);
    qCDebug(lcPrint) << "moveObjectCopy(QAny io) true";
    return true;
}

bool moveObjectTo(QPoint p, QAny obj)
{
    if (!obj.contains(QStringLiteral("TOP")))
        return false;
    const QRect r = getRect(obj);
    // The shift is measured from the present corner, so the size stays: going from (10, 20) to p
    // (15, 18) moves both corners by (5, -2).
    setRect(moveRect(r, p - r.topLeft()), obj);
    return true;
}

bool resizeObjectTo(QPoint p, QAny obj)
{
    if (!obj.contains(QStringLiteral("TOP")))
        return false;
    QRect r = getRect(obj);
    // QRect counts its bottom-right point as inside, so p ends up just outside: LEFT 10 with p.x()
    // 20 stores RIGHT 19, a width of 10.
    r.setBottomRight(p - QPoint(1, 1));
    setRect(r, obj);
    return true;
}

bool isPointInObject(QAny obj, QPoint p)
{
    const QString title = objTitle(obj);
    // A straight line's rectangle can be one unit thick, hence the margin: a horizontal line at 50
    // is hit from 45 to 55. The test is on the rectangle, so a slanting line is also hit away from
    // its stroke.
    if (title.contains(QLatin1String("LINE")))
        return getRect(obj).adjusted(-5, -5, 5, 5).contains(p);
    if (!hasGeometry(title))
        return false;
    return getRect(obj).contains(p);
}

float distToPoint(QAny obj, QPoint p)
{
    const QRect r = getRect(obj);
    // Integer division cuts the centre to whole units: corners 0 and 9 give 4. From a centre of
    // (4, 4), p (7, 8) is 5 away.
    const QVector2D centre((r.left() + r.right()) / 2, (r.top() + r.bottom()) / 2);
    const float dist = QVector2D(p).distanceToPoint(centre);
    qCDebug(lcPrint) << "DIST: " << dist;
    return dist;
}

bool isLineVertical(QAny obj)
{
    // TITLE is not looked at, and an object whose corners coincide is both vertical and
    // horizontal.
    return obj[QStringLiteral("LEFT")].toLongLong() == obj[QStringLiteral("RIGHT")].toLongLong();
}

bool isLineHorizontal(QAny obj)
{
    return obj[QStringLiteral("TOP")].toLongLong() == obj[QStringLiteral("BOTTOM")].toLongLong();
}

void getPPen(QAny from, QAny to)
{
    qCDebug(lcPrint) << "pisem: " << from;
    // The clone gives the target a pen of its own; when the source has no PEN, the target's stays.
    if (from.contains(QStringLiteral("PEN")))
        to.insert(QStringLiteral("PEN"), from.value(QStringLiteral("PEN")).clone());
}

void getPBrush(QAny from, QAny to)
{
    qCDebug(lcPrint) << "pisem: " << from;
    if (from.contains(QStringLiteral("BRUSH")))
        to.insert(QStringLiteral("BRUSH"), from.value(QStringLiteral("BRUSH")).clone());
}

QColor colFromStylesheet(QString text)
{
    // Takes the text between the parentheses: "rgb(10, 20, 30)" gives three parts, trimmed below
    // because of the blanks after the commas. A fourth part, as in rgba, is ignored.
    const QStringList parts
        = text.section(QLatin1Char('('), 1, 1).section(QLatin1Char(')'), 0, 0).split(',');
    qCDebug(lcPrint) << parts;
    if (parts.size() < 3)
        return QColor(Qt::black);
    return QColor(colourComponent(parts.at(0).trimmed()), colourComponent(parts.at(1).trimmed()),
                  colourComponent(parts.at(2).trimmed()));
}

void repainTree(QTreeWidget *tw)
{
    qCDebug(lcPrint) << "void repainTree(QTreeWidget *tw)";
    // When several children of one item carry a prefix, the last one visited decides the parent's
    // column 1.
    for (QTreeWidgetItemIterator it(tw); *it; ++it)
        markRefItem(*it);
}

QString imageToBase64(QImage img)
{
    QString text;
    if (img.isNull() || !imageToBase64(img, text))
        return QString();
    return text;
}

// ---- Pens, brushes and gradients ------------------------------------------------------------

void setPainterPen(QPainter *painter, QAny obj)
{
    if (!obj.contains(QStringLiteral("PEN")))
        return;
    const QAny pen = obj.value(QStringLiteral("PEN"));
    // Starting from the painter's present pen keeps its colour and width; only the style and the
    // cap come from the object.
    QPen p = painter->pen();
    // A style outside Qt's drawn styles (NoPen to DashDotDotLine) draws no line.
    const qint64 style = pen.value(QStringLiteral("STYLE")).toLongLong();
    p.setStyle(style >= Qt::NoPen && style <= Qt::DashDotDotLine ? Qt::PenStyle(style)
                                                                  : Qt::NoPen);
    const qint64 cap = pen.value(QStringLiteral("CAP")).toLongLong();
    p.setCapStyle(cap == Qt::SquareCap || cap == Qt::RoundCap ? Qt::PenCapStyle(cap) : Qt::FlatCap);
    painter->setPen(p);
}

bool isDoubleLine(QAny obj)
{
    const QAny pen = obj.value(QStringLiteral("PEN"));
    return obj.contains(QStringLiteral("PEN")) && pen.contains(QStringLiteral("DOUBLE"))
        && pen.value(QStringLiteral("DOUBLE")).toLongLong() == 1;
}

void setPainterBrush(QPainter *painter, QAny obj)
{
    // Without a BRUSH the painter keeps whatever brush was set before.
    if (!obj.contains(QStringLiteral("BRUSH")))
        return;
    const QAny brush = obj.value(QStringLiteral("BRUSH"));
    const qint64 style = brush.value(QStringLiteral("STYLE")).toLongLong();
    // Gradient and texture styles make no brush from a colour: they fill nothing.
    const Qt::BrushStyle qtStyle = style >= Qt::SolidPattern && style <= Qt::DiagCrossPattern
        ? Qt::BrushStyle(style)
        : Qt::NoBrush;
    painter->setBrush(
        QBrush(colorFromText(brush.value(QStringLiteral("COLOR")).toString()), qtStyle));
}

QColor colorFromText(QString text)
{
    // Numbers must be parted by one space: in "255  128 0" the doubled space makes an empty word,
    // which counts as 0 and gives 255, 0, 128.
    const QStringList words = text.split(QLatin1Char(' '));
    if (words.size() < 3)
        return QColor(Qt::black);
    return QColor(colourComponent(words.at(0)), colourComponent(words.at(1)),
                  colourComponent(words.at(2)));
}

bool fillGradient(QPainter *painter, QAny obj, QRect rect)
{
    if (!obj.contains(QStringLiteral("BRUSH")))
        return false;
    const QAny brush = obj.value(QStringLiteral("BRUSH"));
    const qint64 style = brush.value(QStringLiteral("STYLE")).toLongLong();
    const qint64 spread = brush.value(QStringLiteral("SPREAD")).toLongLong();
    const QPointF centre((rect.left() + rect.right()) / 2, (rect.top() + rect.bottom()) / 2);
    QScopedPointer<QGradient> gradient;
    // 15, 16 and 17 are Qt's linear, radial and conical gradient styles, for which setPainterBrush
    // sets no brush. The 90 is a radius in the radial gradient but a start angle in degrees in the
    // conical one.
    if (style == 16)
        gradient.reset(new QRadialGradient(centre, 90));
    else if (style == 17)
        gradient.reset(new QConicalGradient(centre, 90));
    else if (style == 15)
        gradient.reset(new QLinearGradient(rect.topLeft(), rect.bottomRight()));
    else
        return false;
    gradient->setColorAt(0.0, Qt::white);
    gradient->setColorAt(0.5, colorFromText(brush.value(QStringLiteral("COLOR")).toString()));
    gradient->setColorAt(1.0, Qt::black);
    gradient->setSpread(spread == 1       ? QGradient::ReflectSpread
                            : spread == 2 ? QGradient::RepeatSpread
                                          : QGradient::PadSpread);
    painter->fillRect(rect, QBrush(*gradient));
    return true;
}

void setRect(QRect rect, QAny obj)
{
    obj.insert(QStringLiteral("TOP"), QAny(qint64(rect.top())));
    obj.insert(QStringLiteral("LEFT"), QAny(qint64(rect.left())));
    obj.insert(QStringLiteral("BOTTOM"), QAny(qint64(rect.bottom())));
    obj.insert(QStringLiteral("RIGHT"), QAny(qint64(rect.right())));
}

QAny rectToObject(QRect rect, QAny obj)
{
    setRect(rect, obj);
    return obj;
}

QAny pointToObject(QPoint p, QAny obj)
{
    obj.insert(QStringLiteral("X"), QAny(qint64(p.x())));
    obj.insert(QStringLiteral("Y"), QAny(qint64(p.y())));
    return obj;
}

QRect moveRect(QRect rect, QPoint d)
{
    return rect.translated(d);
}

QRect sizeRect(QRect rect, QPoint d)
{
    return QRect(rect.topLeft(), rect.bottomRight() + d);
}

QImage imageFromBase64(QString text)
{
    QImage img;
    // A failed decode gives a null image, whatever it left in img.
    if (!imageFromBase64(img, text))
        return QImage();
    return img;
}

// ---- Value trees ----------------------------------------------------------------------------

void markRefItem(QTreeWidgetItem *item)
{
    if (item->parent())
        markColumn1(item->parent(), item->text(0));
}

// A scalar becomes a leaf, while lists and hashes add an item per index or key and recurse into
// it: {"A": [7]} under T builds T, A, 0, 7, each inside the one before. An empty List or Hash adds
// nothing.
void addQAnyToItem(QAny value, QTreeWidgetItem *parent)
{
    switch (value.type()) {
    case QAny::Invalid:
        new QTreeWidgetItem(parent, QStringList(QStringLiteral("<INVALID>")));
        break;
    case QAny::Null:
        new QTreeWidgetItem(parent, QStringList(QStringLiteral("<NULL>")));
        break;
    case QAny::Bool:
    case QAny::Integer:
    case QAny::Double:
    case QAny::String:
        new QTreeWidgetItem(parent, QStringList(value.toString()));
        break;
    case QAny::List:
        for (int i = 0; i < value.size(); ++i)
            addQAnyToItem(value.value(i),
                          new QTreeWidgetItem(parent, QStringList(QString::number(i))));
        break;
    case QAny::Hash: {
        const QStringList keys = value.keys();
        for (const QString &key : keys)
            addQAnyToItem(value.value(key), new QTreeWidgetItem(parent, QStringList(key)));
        break;
    }
    default:
        new QTreeWidgetItem(parent, QStringList(QStringLiteral("<UNKNOWN>")));
    }
}

void insertQAnyTopItem(QAny value, QTreeWidget *tree, QString title, int maxItems)
{
    auto *item = new QTreeWidgetItem(QStringList(title));
    tree->insertTopLevelItem(0, item);
    addQAnyToItem(value, item);
    // The newest item stands first, so the one cut off is the oldest: with maxItems 3 and three
    // items present, the fourth call removes index 3. A negative maxItems sets no limit. Taking an
    // item hands over its ownership, hence the delete.
    if (tree->topLevelItemCount() > maxItems && maxItems >= 0)
        delete tree->takeTopLevelItem(maxItems);
}

void addQAnyTopItem(QAny value, QTreeWidget *tree, QString title)
{
    auto *item = new QTreeWidgetItem(QStringList(title));
    tree->addTopLevelItem(item);
    addQAnyToItem(value, item);
}

void addObjectTopItem(QAny value, QTreeWidget *tree, QString c0, QString c1, QString c2, QString c3)
{
    auto *item = new QTreeWidgetItem(QStringList { c0, c1, c2, c3 });
    // Column 1 gets a colour only when c1 starts with "$$" or "##"; otherwise it keeps the plain
    // look.
    markColumn1(item, c1);
    item->setForeground(2, c2 == QLatin1String("1") ? Qt::darkGreen : Qt::red);
    item->setForeground(3, Qt::darkBlue);
    tree->addTopLevelItem(item);
    addQAnyToItem(value, item);
}

void collectItemTexts(QStringList &list, QTreeWidgetItem *item)
{
    // A parent is listed before its children: T, A, 0, 7 for the nested items T > A > 0 > 7. The
    // walk also changes the tree: each leaf writes its text into its parent's column 1, so "0"
    // shows 7 there, and of several leaves the last one stays.
    list.append(item->text(0));
    if (item->childCount() == 0 && item->parent())
        item->parent()->setText(1, item->text(0));
    for (int i = 0; i < item->childCount(); ++i)
        collectItemTexts(list, item->child(i));
}

QStringList treeTexts(QTreeWidget *tree)
{
    QStringList list;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        collectItemTexts(list, tree->topLevelItem(i));
    return list;
}
