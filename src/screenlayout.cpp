#include "screenlayout.h"

#include "util.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QCoreApplication>
#include <QDateEdit>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScreen>
#include <QTableView>
#include <QToolTip>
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

const char RefusedDateProperty[] = "orxRefusedDate";

// Follows the digits typed into a date box; once they make a whole date, a day that does not
// exist or lies outside the range is refused, as is a letter. The box itself would keep the
// sections it can and drop the rest without a word.
class TypedDateCheck : public QObject
{
public:
    TypedDateCheck(QDateTimeEdit *edit, std::function<void()> changed)
        : QObject(edit), m_edit(edit), m_changed(std::move(changed))
    {
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (m_delivering)
            return false;
        if (event->type() == QEvent::FocusIn)
            m_typed.clear();
        if (event->type() != QEvent::KeyPress)
            return false;
        const QString text = static_cast<QKeyEvent *>(event)->text();
        if (text.size() != 1 || !text.at(0).isPrint()) {
            m_typed.clear();
            return false;
        }
        // The key goes to the box first, so that the decision stands over its own change.
        m_delivering = true;
        QCoreApplication::sendEvent(watched, event);
        m_delivering = false;
        const QChar key = text.at(0);
        if (key.isLetter())
            setRefused(true);
        else if (key.isDigit() && (m_typed += key).size() == digitFormat().size())
            setRefused(!typedDateFits());
        return true;
    }

    void onPicked()
    {
        if (!m_delivering && m_typed.isEmpty())
            setRefused(false);
    }

private:
    // The display format without its separators: "ddMMyyyy", "ddMMyyyyhhmm".
    QString digitFormat() const
    {
        QString format = m_edit->displayFormat();
        format.remove(QRegularExpression(QStringLiteral("[^A-Za-z]")));
        return format;
    }

    bool typedDateFits()
    {
        const QDateTime typed = QDateTime::fromString(m_typed, digitFormat());
        m_typed.clear();
        return typed.isValid() && typed.date() >= m_edit->minimumDate()
            && typed.date() <= m_edit->maximumDate();
    }

    void setRefused(bool refused)
    {
        if (!refused && !m_edit->property(RefusedDateProperty).toBool())
            return;
        m_edit->setProperty(RefusedDateProperty, refused);
        markDateInput(m_edit);
        if (refused)
            QToolTip::showText(m_edit->mapToGlobal(QPoint(0, m_edit->height())),
                               refusedDateText(m_edit), m_edit);
        if (m_changed)
            m_changed();
    }

    QDateTimeEdit *m_edit;
    std::function<void()> m_changed;
    QString m_typed;
    bool m_delivering = false;
};

const char FullTextProperty[] = "orxFullText";

// Cuts the label's text anew to the width it has after each resize.
class ElideOnResize : public QObject
{
public:
    explicit ElideOnResize(QLabel *label) : QObject(label), m_label(label) { }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            elide(m_label);
        return false;
    }

    static void elide(QLabel *label)
    {
        const QString full = label->property(FullTextProperty).toString();
        label->setText(label->fontMetrics().elidedText(full, Qt::ElideRight, label->width()));
    }

private:
    QLabel *m_label;
};

// Sets the label's least height to what its wrapped lines need at its width.
class HeightForWidth : public QObject
{
public:
    explicit HeightForWidth(QLabel *label) : QObject(label), m_label(label) { }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show)
            m_label->setMinimumHeight(m_label->heightForWidth(m_label->width()));
        return false;
    }

private:
    QLabel *m_label;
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

void reserveBannerPlace(QWidget *banner)
{
    // The error lines' font, with the label's margins and the strip's frame around it.
    QFont largest(QStringLiteral("Verdana"), 24, QFont::Bold);
    const int framing = 2 * (5 + 1) + 2;
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setRetainSizeWhenHidden(true);
    banner->setSizePolicy(policy);
    banner->setFixedHeight(QFontMetrics(largest).height() + framing);
}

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

void saveWhenOnScreen(QWidget *window, const std::function<void()> &save)
{
    if (fitsScreen(window->pos(), window->size()))
        save();
}

void restoreGeometryOnScreen(QWidget *window, const QByteArray &geometry)
{
    const QByteArray before = window->saveGeometry();
    window->restoreGeometry(geometry);
    if (!fitsScreen(window->pos(), window->size()))
        window->restoreGeometry(before);
}

QSize boundedToScreen(const QSize &size)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return size;
    const QSize frame(2 * FrameBorder, TitleBarHeight + 2 * FrameBorder);
    return size.boundedTo(screen->availableGeometry().size() - frame);
}

void showElided(QLabel *label, const QString &text)
{
    if (label->property(FullTextProperty).isNull()) {
        label->setSizePolicy(QSizePolicy::Ignored, label->sizePolicy().verticalPolicy());
        label->setWordWrap(false);
        label->installEventFilter(new ElideOnResize(label));
    }
    label->setProperty(FullTextProperty, text);
    label->setToolTip(text);
    ElideOnResize::elide(label);
}

void keepWrappedTextWhole(QLabel *label)
{
    label->setWordWrap(true);
    label->installEventFilter(new HeightForWidth(label));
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

QString refusedDateText(const QDateTimeEdit *edit)
{
    return QStringLiteral("Neveljaven datum, dovoljeno od %1 do %2")
        .arg(displayDate(edit->minimumDate()), displayDate(edit->maximumDate()));
}

bool markDateInput(QDateTimeEdit *edit)
{
    const bool valid = edit->hasAcceptableInput() && !edit->property(RefusedDateProperty).toBool();
    edit->setStyleSheet(valid ? QString() : QStringLiteral("background-color: rgb(255, 0, 0);"));
    edit->setToolTip(valid ? QString() : refusedDateText(edit));
    return valid;
}

void watchDateInput(QDateTimeEdit *edit, std::function<void()> changed)
{
    auto *check = new TypedDateCheck(edit, std::move(changed));
    edit->installEventFilter(check);
    QObject::connect(edit, &QDateTimeEdit::dateTimeChanged, check, &TypedDateCheck::onPicked);
    if (auto *text = edit->findChild<QLineEdit *>())
        QObject::connect(text, &QLineEdit::textChanged, edit, [edit] { markDateInput(edit); });
}
