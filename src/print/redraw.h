#pragma once

#include "qany.h"

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QRectF>
#include <QString>

class QPainter;

// Draws a print template (a List of template objects) filled from DATA/VAL onto a painter.
// The painter is not owned and must stay active for the object's life.
class Redraw
{
public:
    explicit Redraw(QPainter *painter);

    // Fills a deep copy of objects from data and draws it; objects itself never changes.
    void redraw(QAny objects, QAny data, bool smallFont);

    // ---- Fill ----
    void fillObjectData(QAny obj, QAny data);
    void fillTextData(QAny obj, QAny data);
    void fillTableBand(QAny obj, QAny data);
    int getBandRows(QAny obj, QAny data);
    void fillBandRows(QAny obj);
    void setCellText(QAny obj, int row, int col, QString text);
    QString getCellText(QAny obj, int row, int col);

    // ---- Drawing ----
    void redrawAll(QAny list);
    void redrawSingle(QAny obj);
    void redrawRect(QAny obj);
    void redrawLine(QAny obj);
    void redrawFill(QAny obj);
    void redrawTextR(QAny obj);
    void redrawTextRect(QAny obj);
    void redrawEllipse(QAny obj);
    void redrawImage(QAny obj);
    void redrawTable(QAny obj);
    void redrawTableHeaders(QAny obj);
    void redrawTableText(QAny obj);
    void redrawScribble(QAny obj);
    QRect getObjRect(QAny obj);
    QColor getColor(QString text);
    void setPenWidth(QPainter *painter, int factor, int width);
    void fitFont(QPainter *painter, QRectF rect, QString text);
    // Draws the object nearest to the point in red; false when the point hits none.
    bool showObject(QAny list, QPoint point);

    QAny objects() const { return m_objects; }

private:
    // Sets the painter's pen to its current one in the object's COLOR and PENW.
    void setObjectPen(QAny obj);
    // The font of the text kinds, smaller by a third with smallFont.
    void setTextFont(QAny obj);
    // A template font size in points on the painter's device: the templates are laid out for a
    // 96 dpi page image, so a device drawn through a scaling transform (a printer, a PDF
    // writer) gets the size that keeps the text where the image has it.
    qreal devicePoints(int size) const;
    // Draws a field's value inside its box: as the flags lay it out when it fits there, else
    // wrapped into as many lines as the box holds (one with Qt::TextSingleLine), the last one
    // cut with an ellipsis when the text goes on.
    void drawFieldText(const QRect &box, int flags, const QString &text);
    // The text broken into the lines that fit the box, joined by line feeds.
    QString fittedLines(const QRect &box, int flags, QString text) const;

    QPainter *m_painter;
    QAny m_objects;
    bool m_smallFont = false;
};
