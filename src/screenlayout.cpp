#include "screenlayout.h"

#include "util.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QTableView>
#include <QTreeView>

namespace {

// Turns the calendar to the month of today when it is shown for a date box holding its
// minimum, without changing the box's date.
class CalendarAtToday : public QObject
{
public:
    explicit CalendarAtToday(QDateEdit *edit) : QObject(edit), m_edit(edit) { }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && m_edit->date() == m_edit->minimumDate()) {
            const QDate today = QDate::currentDate();
            static_cast<QCalendarWidget *>(watched)->setCurrentPage(today.year(), today.month());
        }
        return false;
    }

private:
    QDateEdit *m_edit;
};

QHeaderView *columnHeader(QAbstractItemView *view)
{
    if (auto *tree = qobject_cast<QTreeView *>(view))
        return tree->header();
    if (auto *table = qobject_cast<QTableView *>(view))
        return table->horizontalHeader();
    return nullptr;
}

} // namespace

void fitColumnsToContents(QWidget *form)
{
    for (QAbstractItemView *view : form->findChildren<QAbstractItemView *>()) {
        QHeaderView *header = columnHeader(view);
        if (!header)
            continue;
        header->setSectionResizeMode(QHeaderView::ResizeToContents);
        // A stretched last column would take the width that is left, not what it needs.
        header->setStretchLastSection(false);
    }
}

bool fitsScreen(const QPoint &pos, const QSize &size)
{
    QScreen *screen = QGuiApplication::screenAt(pos);
    if (!screen)
        return false;
    return screen->availableGeometry().contains(QRect(pos, size));
}

void restoreOnScreen(QWidget *window, const QPoint &pos, const QSize &size)
{
    if (!fitsScreen(pos, size))
        return;
    window->move(pos);
    window->resize(size);
}

void setUpDateEdit(QDateEdit *edit, const QDate &minimum)
{
    edit->setDisplayFormat(DisplayDateFormat);
    edit->setDateRange(minimum, QDate::currentDate());
    edit->setCalendarPopup(true);
    QCalendarWidget *calendar = edit->calendarWidget();
    calendar->installEventFilter(new CalendarAtToday(edit));
    // Wide enough for the short day names ("sob.") at the application's font.
    const QFontMetrics metrics(calendar->font());
    int widest = 0;
    for (int day = Qt::Monday; day <= Qt::Sunday; ++day)
        widest = qMax(
            widest,
            metrics.horizontalAdvance(calendar->locale().dayName(day, QLocale::ShortFormat)));
    calendar->setMinimumWidth(8 * (widest + 16));
}
