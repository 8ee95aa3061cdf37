#include "screenlayout.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QRegularExpression>
#include <QScreen>
#include <QTableView>
#include <QTreeView>

namespace {

// Raises the area's least height to what its layout needs whenever that grows.
class LargestHeight : public QObject
{
public:
    explicit LargestHeight(QWidget *area) : QObject(area), m_area(area) { }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::LayoutRequest && m_area->layout()) {
            const int needed = m_area->layout()->minimumSize().height();
            if (needed > m_area->minimumHeight())
                m_area->setMinimumHeight(needed);
        }
        return false;
    }

private:
    QWidget *m_area;
};

// The window's frame: its frame geometry once the window system gave it one, else its geometry
// with the title bar and borders a station's window manager adds.
QRect windowFrame(const QWidget *window)
{
    const QRect frame = window->frameGeometry();
    if (frame != window->geometry())
        return frame;
    return frame.adjusted(-FrameBorder, -(TitleBarHeight + FrameBorder), FrameBorder, FrameBorder);
}

// Where a span of the length starting at start comes to lie within the available span; a span
// longer than that starts at its start.
int startWithin(int start, int length, int availableStart, int availableLength)
{
    return qMax(availableStart, qMin(start, availableStart + availableLength - length));
}

// Moves and bounds its window into the screen after each show and resize.
class StayOnScreen : public QObject
{
public:
    explicit StayOnScreen(QWidget *window) : QObject(window), m_window(window) { }

    bool eventFilter(QObject *, QEvent *event) override
    {
        // A dialog places itself in its own show event, which comes after this one.
        if (event->type() == QEvent::Show)
            QMetaObject::invokeMethod(this, &StayOnScreen::fit, Qt::QueuedConnection);
        else if (event->type() == QEvent::Resize && m_window->isVisible())
            fit();
        return false;
    }

private:
    void fit()
    {
        const QScreen *screen = m_window->screen();
        if (!screen || m_window->isMaximized() || m_window->isFullScreen())
            return;
        const QRect available = screen->availableGeometry();
        const QRect frame = windowFrame(m_window);
        const QSize margins = frame.size() - m_window->size();
        const QSize bounded = m_window->size()
                                  .boundedTo(available.size() - margins)
                                  .expandedTo(m_window->minimumSize());
        if (bounded != m_window->size())
            m_window->resize(bounded);
        const QSize wanted = bounded + margins;
        const int x
            = startWithin(frame.left(), wanted.width(), available.left(), available.width());
        const int y
            = startWithin(frame.top(), wanted.height(), available.top(), available.height());
        // A window's move places its frame.
        if (QPoint(x, y) != frame.topLeft())
            m_window->move(x, y);
    }

    QWidget *m_window;
};

// What a column needs for its title and texts on one line, and what it cannot do without: its
// title and the longest word of each text whole.
struct ColumnWidth
{
    int needed;
    int least;
};

ColumnWidth columnWidth(const QTableView *table, int column)
{
    const int title = table->horizontalHeader()->sectionSizeHint(column);
    ColumnWidth width { title, title };
    for (int row = 0; row < table->model()->rowCount(); ++row) {
        const QModelIndex index = table->model()->index(row, column);
        const QString text = index.data().toString();
        if (text.isEmpty())
            continue;
        const QVariant itemFont = index.data(Qt::FontRole);
        const QFontMetrics metrics(qvariant_cast<QFont>(itemFont).resolve(table->font()));
        int widestWord = 0;
        for (const QString &word : text.split(QRegularExpression(QStringLiteral("\\s+"))))
            widestWord = qMax(widestWord, metrics.horizontalAdvance(word));
        // The cell's margins come with its one-line width.
        const int oneLine = table->sizeHintForIndex(index).width();
        width.needed = qMax(width.needed, oneLine);
        width.least = qMax(width.least, oneLine - metrics.horizontalAdvance(text) + widestWord);
    }
    return width;
}

// Each column's width within the whole: a column that needs no more than an even share of what
// the others leave takes what it needs, one that cannot do with that share takes its least, the
// rest share what is left evenly; the last takes what no column needs.
QVector<int> shareWidth(const QVector<ColumnWidth> &columns, int whole)
{
    const int count = columns.size();
    QVector<int> widths(count, 0);
    QVector<bool> settled(count, false);
    int left = whole;
    int open = count;
    for (bool progress = true; open > 0 && progress;) {
        progress = false;
        const int share = left / open;
        for (int i = 0; i < count; ++i) {
            const ColumnWidth &column = columns.at(i);
            if (settled.at(i) || (column.needed > share && column.least < share))
                continue;
            widths[i] = column.needed <= share ? column.needed : column.least;
            settled[i] = true;
            left -= widths.at(i);
            --open;
            progress = true;
        }
    }
    for (int i = 0; i < count && open > 0; ++i) {
        if (!settled.at(i)) {
            widths[i] = left / open;
            left -= widths.at(i);
            --open;
        }
    }
    if (count > 0 && left > 0)
        widths[count - 1] += left;
    return widths;
}

// Shares the table's width among its columns again whenever its viewport changes its size.
class ColumnsToWidth : public QObject
{
public:
    static constexpr const char *Name = "columnsToWidth";

    explicit ColumnsToWidth(QTableView *table) : QObject(table), m_table(table)
    {
        setObjectName(QLatin1String(Name));
        table->viewport()->installEventFilter(this);
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        // A row grown by the new widths may bring the scroll bar, which narrows the viewport
        // again: the fit waits for the resize to end.
        if (event->type() == QEvent::Resize && !m_pending) {
            m_pending = true;
            QMetaObject::invokeMethod(this, &ColumnsToWidth::fit, Qt::QueuedConnection);
        }
        return false;
    }

    void fit()
    {
        m_pending = false;
        if (!m_table->model())
            return;
        QHeaderView *header = m_table->horizontalHeader();
        QVector<ColumnWidth> columns;
        for (int column = 0; column < header->count(); ++column)
            columns << columnWidth(m_table, column);
        const QVector<int> widths = shareWidth(columns, m_table->viewport()->width());
        for (int column = 0; column < widths.size(); ++column)
            header->resizeSection(column, widths.at(column));
        fitRowsToTexts();
    }

private:
    // Rows as high as their wrapped texts, and as a shown row header's own texts; a hidden one's
    // font does not count.
    void fitRowsToTexts()
    {
        // The table view hides the row's size hint; the item view's is the same.
        const QAbstractItemView *view = m_table;
        QHeaderView *rows = m_table->verticalHeader();
        for (int row = 0; row < rows->count(); ++row) {
            const int header = rows->isHidden() ? 0 : rows->sectionSizeHint(row);
            rows->resizeSection(row, qMax(view->sizeHintForRow(row), header));
        }
    }

    QTableView *m_table;
    bool m_pending = false;
};

template <typename TextWidget>
void reserveWidthOf(TextWidget *widget, const QString &longest)
{
    widget->ensurePolished();
    const QString shown = widget->text();
    widget->setText(longest);
    const int width = widget->sizeHint().width();
    widget->setText(shown);
    widget->setMinimumWidth(width);
}

} // namespace

QHeaderView *columnHeader(QAbstractItemView *view)
{
    if (auto *tree = qobject_cast<QTreeView *>(view))
        return tree->header();
    if (auto *table = qobject_cast<QTableView *>(view))
        return table->horizontalHeader();
    return nullptr;
}

int bannerPlaceHeight()
{
    // The error lines' font, with the label's margins and the strip's frame around it.
    QFont largest(QStringLiteral("Verdana"), 24, QFont::Bold);
    const int framing = 2 * (5 + 1) + 2;
    return QFontMetrics(largest).height() + framing;
}

void reserveBannerPlace(QWidget *banner)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setRetainSizeWhenHidden(true);
    banner->setSizePolicy(policy);
    banner->setFixedHeight(bannerPlaceHeight());
}

void reserveTextWidth(QLabel *line, const QString &longest)
{
    reserveWidthOf(line, longest);
}

void reserveTextWidth(QAbstractButton *button, const QString &longest)
{
    reserveWidthOf(button, longest);
}

void keepPlaceWhenHidden(QWidget *line)
{
    QSizePolicy policy = line->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    line->setSizePolicy(policy);
}

void keepLargestHeight(QWidget *area, int least)
{
    area->setMinimumHeight(least);
    area->installEventFilter(new LargestHeight(area));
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

void fitColumnsToWidth(QTableView *table)
{
    // The class has no meta object of its own: it is found by its name.
    auto *columns = static_cast<ColumnsToWidth *>(table->findChild<QObject *>(
        QLatin1String(ColumnsToWidth::Name), Qt::FindDirectChildrenOnly));
    if (!columns) {
        columns = new ColumnsToWidth(table);
        table->setWordWrap(true);
        table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
        table->horizontalHeader()->setStretchLastSection(false);
        table->verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    }
    columns->fit();
}

bool fitsScreen(const QPoint &pos, const QSize &size)
{
    QScreen *screen = QGuiApplication::screenAt(pos);
    if (!screen)
        return false;
    return screen->availableGeometry().contains(QRect(pos, size));
}

bool restoreOnScreen(QWidget *window, const QPoint &pos, const QSize &size)
{
    if (!fitsScreen(pos, size))
        return false;
    window->move(pos);
    window->resize(size);
    return true;
}

void fillScreen(QWidget *window)
{
    const QScreen *screen = window->screen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    window->move(available.topLeft());
    window->resize(boundedToScreen(available.size()));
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

void keepOnScreen(QWidget *window)
{
    window->installEventFilter(new StayOnScreen(window));
}
