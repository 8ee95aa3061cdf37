#include "focusframe.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QTreeView>

namespace {

const int FrameWidth = 3;

// The frame in a colour that stands out of every background and of the selection's blue.
const QColor &frameColour()
{
    static const QColor colour(Qt::black);
    return colour;
}

// Four strips of the frame's width just inside the edges of the place.
void drawFrame(QPainter &painter, const QRect &place)
{
    const int width = qMin(FrameWidth, qMin(place.width(), place.height()) / 2);
    painter.fillRect(QRect(place.left(), place.top(), place.width(), width), frameColour());
    painter.fillRect(QRect(place.left(), place.bottom() - width + 1, place.width(), width),
                     frameColour());
    painter.fillRect(QRect(place.left(), place.top(), width, place.height()), frameColour());
    painter.fillRect(QRect(place.right() - width + 1, place.top(), width, place.height()),
                     frameColour());
}

// A frame laid over the control with the focus, above its children, let through by the mouse.
class FocusRing : public QWidget
{
public:
    explicit FocusRing(QWidget *control) : QWidget(control), m_control(control)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        // The control's style sheet would fill the frame's inside with its background.
        setStyleSheet(QStringLiteral("background: transparent;"));
        control->installEventFilter(this);
        // Whatever moves the current cell (the keys, a scroll, new rows, wrapped rows) repaints
        // the view's viewport.
        if (QAbstractItemView *view = this->view())
            view->viewport()->installEventFilter(this);
        setGeometry(control->rect());
        show();
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (watched == m_control && type == QEvent::Resize)
            setGeometry(m_control->rect());
        // A scroll area lays its bars out again as they come and go, over its other children.
        if (watched == m_control
            && (type == QEvent::ChildAdded || type == QEvent::LayoutRequest
                || type == QEvent::Resize))
            QMetaObject::invokeMethod(this, &QWidget::raise, Qt::QueuedConnection);
        else if (view() && watched == view()->viewport() && type == QEvent::Paint
                 && currentPlace() != m_framedCell)
            update();
        return false;
    }

    QWidget *control() const { return m_control; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        drawFrame(painter, rect());
        m_framedCell = currentPlace();
        if (m_framedCell.isEmpty())
            return;
        painter.setClipRect(view()->viewport()->geometry());
        drawFrame(painter, m_framedCell);
    }

private:
    QAbstractItemView *view() const { return qobject_cast<QAbstractItemView *>(m_control); }

    // Where the current cell (a tree's current row) lies in the view, as far as it is in sight.
    QRect currentPlace() const
    {
        const QAbstractItemView *view = this->view();
        if (!view || !view->currentIndex().isValid())
            return QRect();
        const QWidget *viewport = view->viewport();
        QRect place = view->visualRect(view->currentIndex());
        if (place.isEmpty())
            return QRect();
        if (qobject_cast<const QTreeView *>(view))
            place = QRect(0, place.top(), viewport->width(), place.height());
        return place.translated(viewport->pos()).intersected(viewport->geometry());
    }

    QWidget *m_control;
    QRect m_framedCell;
};

// Lays the frame over the form's control that takes the focus, and takes it away when the focus
// leaves the form or its window.
class FocusFollower : public QObject
{
public:
    explicit FocusFollower(QWidget *form) : QObject(form), m_form(form)
    {
        connect(qApp, &QApplication::focusChanged, this,
                [this](QWidget *, QWidget *now) { follow(now); });
    }

private:
    void follow(QWidget *now)
    {
        QWidget *control = now && m_form->isAncestorOf(now) ? now : nullptr;
        if (m_ring && m_ring->control() == control)
            return;
        delete m_ring;
        if (control)
            m_ring = new FocusRing(control);
    }

    QWidget *m_form;
    QPointer<FocusRing> m_ring;
};

} // namespace

void showFocusFrame(QWidget *form)
{
    new FocusFollower(form);
}
