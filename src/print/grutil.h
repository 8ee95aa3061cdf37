#pragma once

#include "qany.h"

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

class QPainter;
class QTreeWidget;
class QTreeWidgetItem;

// Geometry, pens, brushes and value trees of print-template objects. Objects are shared QAny
// records: the functions that take one change it in place.

// ---- Geometry -------------------------------------------------------------------------------

QPoint getPoint(QAny point);
// LEFT, TOP, RIGHT, BOTTOM as stored (inclusive, not normalised).
QRect getRect(QAny obj);
QPoint scalePoint(QPoint p, double zoom);
QRect scaleRect(QRect r, double zoom);
// Applies and removes ZOOM; a zoom of 0 or no number leaves the object as it is.
QAny scaleObject(QAny obj);
// Apply and remove MOVEX/MOVEY, SIZEX/SIZEY; false when there was nothing to apply.
bool moveObject(QAny obj);
bool resizeObject(QAny obj);
bool moveObjectCopy(QAny io, int dx, int dy);
bool moveObjectTo(QPoint p, QAny obj);
bool resizeObjectTo(QPoint p, QAny obj);
bool isPointInObject(QAny obj, QPoint p);
float distToPoint(QAny obj, QPoint p);
bool isLineVertical(QAny obj);
bool isLineHorizontal(QAny obj);
void getPPen(QAny from, QAny to);
void getPBrush(QAny from, QAny to);
// The colour in the parentheses of a style-sheet entry, "rgb(r, g, b)"; black without them.
QColor colFromStylesheet(QString text);
void repainTree(QTreeWidget *tw);
QString imageToBase64(QImage img);

// ---- Pens, brushes and gradients ------------------------------------------------------------

void setPainterPen(QPainter *painter, QAny obj);
bool isDoubleLine(QAny obj);
void setPainterBrush(QPainter *painter, QAny obj);
// "r g b"; black when the text has fewer than three words.
QColor colorFromText(QString text);
// Fills the rectangle with the object's gradient (BRUSH STYLE 15, 16, 17); false for any other.
bool fillGradient(QPainter *painter, QAny obj, QRect rect);
void setRect(QRect rect, QAny obj);
QAny rectToObject(QRect rect, QAny obj);
QAny pointToObject(QPoint p, QAny obj);
QRect moveRect(QRect rect, QPoint d);
QRect sizeRect(QRect rect, QPoint d);
QImage imageFromBase64(QString text);

// ---- Value trees ----------------------------------------------------------------------------

// Colours the parent's second column after the fill marker ("$$" blue, "##" dark green).
void markRefItem(QTreeWidgetItem *item);
void addQAnyToItem(QAny value, QTreeWidgetItem *parent);
void insertQAnyTopItem(QAny value, QTreeWidget *tree, QString title, int maxItems);
void addQAnyTopItem(QAny value, QTreeWidget *tree, QString title);
void addObjectTopItem(QAny value, QTreeWidget *tree, QString c0, QString c1, QString c2,
                      QString c3);
void collectItemTexts(QStringList &list, QTreeWidgetItem *item);
QStringList treeTexts(QTreeWidget *tree);
