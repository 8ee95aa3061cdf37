#include "tablefit.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QFontMetrics>
#include <QHash>
#include <QHeaderView>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTableWidget>
#include <QTreeView>

#include <algorithm>

namespace {

// The room a tree keeps left of an item's text in the column that shows the tree: a step for
// each level, and one for the root's branches when the tree draws them.
int treeIndentation(const QAbstractItemView *view, const QModelIndex &index)
{
    const auto *tree = qobject_cast<const QTreeView *>(view);
    if (!tree)
        return 0;
    const int treeColumn
        = tree->treePosition() < 0 ? tree->header()->logicalIndex(0) : tree->treePosition();
    if (index.column() != treeColumn)
        return 0;
    int levels = tree->rootIsDecorated() ? 1 : 0;
    for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent())
        ++levels;
    return levels * tree->indentation();
}

// A tree asks for a row's height without the widths of its columns; this delegate gives each
// item its column's width, so that a wrapped text gets the lines it needs.
class WrappingTreeDelegate : public QStyledItemDelegate
{
public:
    explicit WrappingTreeDelegate(QTreeView *tree) : QStyledItemDelegate(tree), m_tree(tree) { }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (option.rect.isValid() || !(option.features & QStyleOptionViewItem::WrapText))
            return QStyledItemDelegate::sizeHint(option, index);
        QStyleOptionViewItem cell(option);
        const int width = m_tree->columnWidth(index.column()) - treeIndentation(m_tree, index);
        cell.rect = QRect(0, 0, qMax(1, width), 1);
        return QStyledItemDelegate::sizeHint(cell, index);
    }

private:
    QTreeView *m_tree;
};

// The option a view gives its delegate, as far as the width of an item depends on it.
QStyleOptionViewItem itemOption(const QAbstractItemView *view)
{
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.widget = view;
    option.font = view->font();
    const int smallIcon = view->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, view);
    option.decorationSize
        = view->iconSize().isValid() ? view->iconSize() : QSize(smallIcon, smallIcon);
    option.decorationPosition = QStyleOptionViewItem::Left;
    option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    return option;
}

// What an item keeps beside its text within its cell: the margins on both sides of its text and
// of its icon, and the icon.
int itemMargins(const QAbstractItemView *view)
{
    const int textMargin
        = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    return 4 * textMargin + itemOption(view).decorationSize.width();
}

// A table's cell gives a pixel of its width to the grid line.
int gridLine(const QAbstractItemView *view)
{
    const auto *table = qobject_cast<const QTableView *>(view);
    return table && table->showGrid() ? 1 : 0;
}

// The rows under the parent that a tree shows: those not hidden, and the rows of those expanded.
void addShownRows(const QTreeView *tree, const QModelIndex &parent, QModelIndexList &rows)
{
    const QAbstractItemModel *model = tree->model();
    for (int row = 0; row < model->rowCount(parent); ++row) {
        if (tree->isRowHidden(row, parent))
            continue;
        const QModelIndex index = model->index(row, 0, parent);
        rows << index;
        if (tree->isExpanded(index))
            addShownRows(tree, index, rows);
    }
}

// The rows under the parent at every level.
void addEveryRow(const QAbstractItemModel *model, const QModelIndex &parent, QModelIndexList &rows)
{
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        rows << index;
        addEveryRow(model, index, rows);
    }
}

// Every row of the view, a tree's hidden and collapsed ones too.
QModelIndexList everyRow(const QAbstractItemView *view)
{
    QModelIndexList rows;
    addEveryRow(view->model(), view->rootIndex(), rows);
    return rows;
}

// The rows a view shows: a tree's expanded ones.
QModelIndexList shownRows(const QAbstractItemView *view)
{
    QModelIndexList rows;
    if (const auto *tree = qobject_cast<const QTreeView *>(view)) {
        addShownRows(tree, tree->rootIndex(), rows);
        return rows;
    }
    const QAbstractItemModel *model = view->model();
    for (int row = 0; row < model->rowCount(view->rootIndex()); ++row)
        rows << model->index(row, 0, view->rootIndex());
    return rows;
}

// The widths a column needs: its texts on one line each, and its longest word.
struct ColumnWidths
{
    int natural = 0;
    int least = 0;
};

ColumnWidths columnWidths(QAbstractItemView *view, int column, const QModelIndexList &rows)
{
    const int header = columnHeader(view)->sectionSizeHint(column);
    ColumnWidths widths { header, header };
    for (const QModelIndex &row : rows) {
        const QModelIndex index = row.sibling(row.row(), column);
        const QAbstractItemDelegate *delegate = view->itemDelegate(index);
        const int indentation = treeIndentation(view, index);
        const int room = indentation + gridLine(view);
        QStyleOptionViewItem oneLine = itemOption(view);
        widths.natural = qMax(widths.natural, delegate->sizeHint(oneLine, index).width() + room);
        // A line of one pixel beside the item's margins and icon holds one word.
        QStyleOptionViewItem wordPerLine = itemOption(view);
        wordPerLine.features = QStyleOptionViewItem::WrapText;
        wordPerLine.rect = QRect(0, 0, itemMargins(view) + 1, 1);
        widths.least = qMax(widths.least, delegate->sizeHint(wordPerLine, index).width() + room);
    }
    return widths;
}

// The widths a text in the view's font needs in a cell: on one line, and its longest word.
ColumnWidths textWidths(const QAbstractItemView *view, const QString &text)
{
    const QFontMetrics metrics(view->font());
    const int room = itemMargins(view) + gridLine(view);
    ColumnWidths widths { metrics.horizontalAdvance(text) + room, room };
    for (const QString &word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        widths.least = qMax(widths.least, metrics.horizontalAdvance(word) + room);
    return widths;
}

// Each column's share of the width. A column whose texts need no more than an equal share keeps
// its natural width; the others share the rest in proportion to their natural widths, none below
// its least. The pixels the rounding leaves go to the widest. When the least widths exceed the
// width, wrapping cannot help: the columns keep their natural widths.
QVector<int> shareWidth(const QVector<ColumnWidths> &columns, int width)
{
    QVector<int> widths(columns.size());
    QVector<bool> kept(columns.size(), false);
    for (int column = 0; column < columns.size(); ++column) {
        if (qint64(columns[column].natural) * columns.size() <= width) {
            widths[column] = columns[column].natural;
            kept[column] = true;
        }
    }
    bool settled = false;
    while (!settled) {
        int room = width;
        qint64 wanted = 0;
        for (int column = 0; column < columns.size(); ++column) {
            if (kept[column])
                room -= widths[column];
            else
                wanted += columns[column].natural;
        }
        settled = true;
        for (int column = 0; column < columns.size(); ++column) {
            if (kept[column])
                continue;
            widths[column]
                = wanted > 0 && room > 0 ? int(columns[column].natural * qint64(room) / wanted) : 0;
            if (widths[column] < columns[column].least) {
                widths[column] = columns[column].least;
                kept[column] = true;
                settled = false;
            }
        }
    }
    int left = width;
    for (int share : widths)
        left -= share;
    if (left < 0) {
        QVector<int> natural;
        for (const ColumnWidths &column : columns)
            natural << column.natural;
        return natural;
    }
    if (left > 0 && !widths.isEmpty())
        widths[int(std::max_element(widths.begin(), widths.end()) - widths.begin())] += left;
    return widths;
}

// Keeps a view's columns sharing its width: measures its texts when its rows change, shares
// the width again when its width changes.
class WidthAndWrap : public QObject
{
public:
    static constexpr const char *Name = "widthAndWrap";

    explicit WidthAndWrap(QAbstractItemView *view)
        : QObject(view), m_view(view), m_viewport(view->viewport())
    {
        setObjectName(QLatin1String(Name));
        view->installEventFilter(this);
        view->viewport()->installEventFilter(this);
        const QAbstractItemModel *model = view->model();
        for (auto rowsChanged :
             { &QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved,
               &QAbstractItemModel::columnsInserted, &QAbstractItemModel::columnsRemoved })
            connect(model, rowsChanged, this, &WidthAndWrap::measureLater);
        connect(model, &QAbstractItemModel::dataChanged, this, &WidthAndWrap::measureLater);
        connect(model, &QAbstractItemModel::headerDataChanged, this, &WidthAndWrap::measureLater);
        connect(model, &QAbstractItemModel::modelReset, this, &WidthAndWrap::measureLater);
        connect(model, &QAbstractItemModel::layoutChanged, this, &WidthAndWrap::measureLater);
        if (auto *tree = qobject_cast<QTreeView *>(view)) {
            connect(tree, &QTreeView::expanded, this, &WidthAndWrap::measureLater);
            connect(tree, &QTreeView::collapsed, this, &WidthAndWrap::measureLater);
        }
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (watched == m_viewport && type == QEvent::Resize)
            share();
        // A style sheet comes into force as the view is polished, and changes its cells'
        // margins: the texts are measured again.
        if (watched == m_view
            && (type == QEvent::Polish || type == QEvent::StyleChange
                || type == QEvent::FontChange))
            measureLater();
        return false;
    }

    // Measures the view's texts now and shares its width.
    void measure()
    {
        m_measurePending = false;
        const QModelIndexList rows = shownRows(m_view);
        const QHeaderView *header = columnHeader(m_view);
        m_columns = QVector<ColumnWidths>(header->count());
        for (int column = 0; column < m_columns.size(); ++column) {
            if (header->isSectionHidden(column))
                continue;
            ColumnWidths &widths = m_columns[column];
            widths = columnWidths(m_view, column, rows);
            const ColumnWidths reserved = textWidths(m_view, m_reserved.value(column));
            widths.natural = qMax(widths.natural, reserved.natural);
            widths.least = qMax(widths.least, reserved.least);
        }
        share();
        resizeRows();
    }

    // The least widths of every row's columns, shown or not, so that showing, hiding, expanding or
    // collapsing rows changes it not; with the frame and the vertical bar, which may come.
    int leastWidth() const
    {
        const QModelIndexList rows = everyRow(m_view);
        const QHeaderView *header = columnHeader(m_view);
        int width = 2 * m_view->frameWidth();
        for (int column = 0; column < header->count(); ++column) {
            if (!header->isSectionHidden(column))
                width += qMax(columnWidths(m_view, column, rows).least,
                              textWidths(m_view, m_reserved.value(column)).least);
        }
        // A bar not shown yet has no width of its own.
        if (m_view->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
            width += m_view->verticalScrollBar()->sizeHint().width();
        return width;
    }

    void reserve(int column, const QString &text)
    {
        m_reserved.insert(column, text);
        measure();
    }

private:
    // Many changes come at once when a view is filled: they are measured once.
    void measureLater()
    {
        if (m_measurePending)
            return;
        m_measurePending = true;
        QMetaObject::invokeMethod(this, &WidthAndWrap::measure, Qt::QueuedConnection);
    }

    void share()
    {
        QHeaderView *header = columnHeader(m_view);
        if (m_columns.size() != header->count())
            return;
        const QVector<int> widths = shareWidth(m_columns, m_view->viewport()->width());
        bool resized = false;
        for (int column = 0; column < widths.size(); ++column) {
            if (header->isSectionHidden(column) || header->sectionSize(column) == widths[column])
                continue;
            header->resizeSection(column, widths[column]);
            resized = true;
        }
        if (resized)
            resizeRows();
    }

    // The rows take the lines their texts wrap to at the new widths.
    void resizeRows()
    {
        if (auto *table = qobject_cast<QTableView *>(m_view)) {
            table->resizeRowsToContents();
            return;
        }
        QMetaObject::invokeMethod(m_view, &QAbstractItemView::doItemsLayout, Qt::QueuedConnection);
    }

    QAbstractItemView *m_view;
    // Events reach the viewport while the view is destroyed, when it is a view no more.
    const QWidget *m_viewport;
    QVector<ColumnWidths> m_columns;
    QHash<int, QString> m_reserved;
    bool m_measurePending = false;
};

// The height of the header's sections; a header without sections has none yet, and is given the
// height a section of its font will have.
int headerHeight(const QHeaderView *header)
{
    if (header->count() > 0)
        return header->sizeHint().height();
    QStyleOptionHeader option;
    option.initFrom(header);
    option.text = QStringLiteral("X");
    return header->style()
        ->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), header)
        .height();
}

// A style sheet's scroll bar may be higher than its size hint says: the height it was laid out
// with counts too, once it was laid out (a bar never laid out has a widget's default height).
int scrollBarHeight(QTableWidget *table)
{
    const QScrollBar *bar = table->horizontalScrollBar();
    if (!bar->testAttribute(Qt::WA_Resized))
        return bar->sizeHint().height();
    return qMax(bar->sizeHint().height(), bar->height());
}

// Keeps a table's least height for a number of whole rows of one line, measured again whenever
// the table is shown, resized, filled or its look changes: a style sheet set later changes its
// rows and bars.
class RowsInSight : public QObject
{
    Q_OBJECT

public:
    explicit RowsInSight(QTableWidget *table) : QObject(table), m_table(table)
    {
        table->installEventFilter(this);
        const QAbstractItemModel *model = table->model();
        connect(model, &QAbstractItemModel::rowsInserted, this, &RowsInSight::measure);
        connect(model, &QAbstractItemModel::columnsInserted, this, &RowsInSight::measure);
    }

    void keep(int rows, RowRoom room)
    {
        m_rows = rows;
        m_room = room;
        measure();
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::Show || type == QEvent::Resize || type == QEvent::StyleChange
            || type == QEvent::FontChange)
            measure();
        return false;
    }

private:
    void measure()
    {
        QTableWidget *table = m_table;
        table->ensurePolished();
        const QHeaderView *columns = table->horizontalHeader();
        const int header = columns->isHidden() ? 0 : headerHeight(columns);
        const bool steady = m_room == RowRoom::Steady;
        if (!steady && table->rowCount() == 0)
            return;
        // Steady: rows of one line, so that a row that wraps its texts onto more lines changes
        // nothing around, and room for the horizontal scroll bar whenever the table may show
        // one, so that neither its columns nor its width change its height. Otherwise the rows
        // as they are, and the bar while the columns are wider than the table.
        const int rowHeight
            = steady ? table->verticalHeader()->defaultSectionSize() : table->rowHeight(0);
        const bool scrolls = steady
            ? table->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff
            : columns->length() > table->viewport()->width();
        const int bar = scrolls ? scrollBarHeight(table) : 0;
        table->setMinimumHeight(header + m_rows * rowHeight + bar + 2 * table->frameWidth());
    }

    QTableWidget *m_table;
    int m_rows = 1;
    RowRoom m_room = RowRoom::Steady;
};

// The height of the whole rows a view shows from its top row down within the room: a table's
// rows not hidden, a tree's rows not hidden nor under a collapsed item.
int wholeRowsHeight(const QAbstractItemView *view, int room)
{
    int height = 0;
    const auto fits = [&height, room](int row) {
        if (height + row > room)
            return false;
        height += row;
        return true;
    };
    if (const auto *tree = qobject_cast<const QTreeView *>(view)) {
        QModelIndex row = tree->indexAt(QPoint(0, 0));
        while (row.isValid() && fits(tree->visualRect(row).height()))
            row = tree->indexBelow(row);
    } else if (const auto *table = qobject_cast<const QTableView *>(view)) {
        // Scrolled to its end, a table aligns its last row with its bottom and may cut its top
        // row: a top row cut so counts from the next one.
        int top = qMax(0, table->rowAt(0));
        if (table->rowViewportPosition(top) < 0)
            ++top;
        for (int row = top; row < table->model()->rowCount(); ++row) {
            if (!table->isRowHidden(row) && !fits(table->rowHeight(row)))
                break;
        }
    }
    return height;
}

// Keeps a view as high as the whole rows from its top row that the room its layout gave it
// holds. The view is resized within that room behind its layout's back, so that the layout and
// the splitters above it go on measuring the view as before.
class WholeRows : public QObject
{
public:
    explicit WholeRows(QAbstractItemView *view)
        : QObject(view), m_view(view), m_viewport(view->viewport()), m_room(view->height())
    {
        view->installEventFilter(this);
        // The scroll bars come and go as the view lays them out, after their ranges changed, and
        // a tree hides, shows, expands and wraps its rows without a signal: the rows shown are
        // measured again as the viewport takes its height and as it repaints.
        view->viewport()->installEventFilter(this);
        const auto later = [this] { fitLater(); };
        connect(view->verticalScrollBar(), &QScrollBar::valueChanged, this, later);
        // The horizontal bar comes and goes with the columns' widths.
        connect(view->horizontalScrollBar(), &QScrollBar::rangeChanged, this, later);
        if (auto *table = qobject_cast<QTableView *>(view))
            connect(table->verticalHeader(), &QHeaderView::sectionResized, this, later);
        const QAbstractItemModel *model = view->model();
        connect(model, &QAbstractItemModel::rowsInserted, this, later);
        connect(model, &QAbstractItemModel::rowsRemoved, this, later);
        connect(model, &QAbstractItemModel::modelReset, this, later);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A height the view was not given here is the room its layout gives it.
        if (watched == m_view && event->type() == QEvent::Resize && !m_fitting) {
            m_room = m_view->height();
            fitLater();
        }
        if (watched == m_viewport
            && (event->type() == QEvent::Resize
                || (event->type() == QEvent::Paint && fittedHeight() != m_view->height())))
            fitLater();
        return false;
    }

private:
    // A view's rows and their heights change many at once: they are measured once.
    void fitLater()
    {
        if (m_fitPending)
            return;
        m_fitPending = true;
        QMetaObject::invokeMethod(this, &WholeRows::fit, Qt::QueuedConnection);
    }

    void fit()
    {
        m_fitPending = false;
        const int height = fittedHeight();
        if (height == m_view->height())
            return;
        const QScopedValueRollback<bool> fitting(m_fitting, true);
        m_view->resize(m_view->width(), height);
    }

    // The header, the frame and the horizontal bar with the whole rows from the top row that fit
    // the room. A top row higher than the room shows as much of itself as the room holds. The
    // rows up to the last one are held exactly too: scrolled to its end, a view aligns its last
    // row with its bottom and would cut its top row.
    int fittedHeight() const
    {
        const int framing = m_view->height() - m_view->viewport()->height();
        const int rowsHeight = wholeRowsHeight(m_view, m_room - framing);
        if (rowsHeight == 0)
            return m_room;
        return qMax(framing + rowsHeight, m_view->minimumHeight());
    }

    QAbstractItemView *m_view;
    // Events reach the viewport while the view is destroyed, when it is a view no more.
    const QWidget *m_viewport;
    int m_room;
    bool m_fitting = false;
    bool m_fitPending = false;
};

// A view scrolls to the item pressed once the double-click interval is over, unless it had no
// auto-scroll at the press: the press is handled without it.
class PlaceOnPress : public QObject
{
public:
    explicit PlaceOnPress(QAbstractItemView *view) : QObject(view), m_view(view)
    {
        view->viewport()->installEventFilter(this);
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if ((type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick)
            && m_view->hasAutoScroll()) {
            m_view->setAutoScroll(false);
            QMetaObject::invokeMethod(
                this, [this] { m_view->setAutoScroll(true); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    QAbstractItemView *m_view;
};

WidthAndWrap *widthAndWrapOf(QAbstractItemView *view)
{
    // The class has no meta object of its own: it is found by its name.
    return static_cast<WidthAndWrap *>(
        view->findChild<QObject *>(QLatin1String(WidthAndWrap::Name), Qt::FindDirectChildrenOnly));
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

void fitWidthAndWrap(QAbstractItemView *view)
{
    if (WidthAndWrap *fit = widthAndWrapOf(view)) {
        fit->measure();
        return;
    }
    QHeaderView *header = columnHeader(view);
    Q_ASSERT(header && view->model());
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setStretchLastSection(false);
    if (auto *table = qobject_cast<QTableView *>(view)) {
        table->setWordWrap(true);
        table->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    } else if (auto *tree = qobject_cast<QTreeView *>(view)) {
        tree->setWordWrap(true);
        tree->setItemDelegate(new WrappingTreeDelegate(tree));
    }
    (new WidthAndWrap(view))->measure();
}

int leastWidth(QAbstractItemView *view)
{
    const WidthAndWrap *fit = widthAndWrapOf(view);
    Q_ASSERT(fit);
    return fit->leastWidth();
}

void reserveColumnText(QAbstractItemView *view, int column, const QString &text)
{
    WidthAndWrap *fit = widthAndWrapOf(view);
    Q_ASSERT(fit);
    fit->reserve(column, text);
}

void keepRowsInSight(QTableWidget *table, int rows, RowRoom room)
{
    auto *sight = table->findChild<RowsInSight *>(QString(), Qt::FindDirectChildrenOnly);
    if (!sight)
        sight = new RowsInSight(table);
    sight->keep(rows, room);
}

void keepRowsWhole(QAbstractItemView *view)
{
    new WholeRows(view);
}

void keepPlaceOnPress(QAbstractItemView *view)
{
    new PlaceOnPress(view);
}

void keepRowsLow(QTableWidget *table)
{
    // The headers would keep the program's larger font, and the rows the row header's height.
    table->verticalHeader()->setMinimumSectionSize(table->fontMetrics().height());
    table->setStyleSheet(
        table->styleSheet()
        + QStringLiteral("QTableWidget::item { padding-left: 3px; padding-top: 2px; "
                         "padding-bottom: 2px; }"
                         "QHeaderView { font-size: %1pt; }")
              .arg(table->font().pointSize()));
}

#include "tablefit.moc"
