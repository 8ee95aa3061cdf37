#include "layoutcheck.h"

#include "widgets/screenlayout.h"
#include "widgets/tablefit.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCommandLinkButton>
#include <QCoreApplication>
#include <QDir>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScreen>
#include <QScrollBar>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

namespace {

QString describe(const QWidget *widget, const QString &text)
{
    return QStringLiteral("%1 \"%2\"").arg(widget->objectName(), text.left(40));
}

bool isViewport(const QWidget *widget)
{
    const auto *area = qobject_cast<const QAbstractScrollArea *>(widget->parentWidget());
    return area && area->viewport() == widget;
}

// A widget whose rectangle leaves one of its parents' before a scroll area's viewport or the
// form is reached cannot be seen whole.
bool outsideItsParents(const QWidget *widget, const QWidget *form)
{
    QRect rect = widget->rect();
    const QWidget *child = widget;
    for (const QWidget *parent = widget->parentWidget(); child != form && parent;
         child = parent, parent = parent->parentWidget()) {
        if (isViewport(parent))
            return false;
        rect.translate(child->pos());
        if (!parent->rect().contains(rect))
            return true;
    }
    return false;
}

// Frames of splitters and group boxes may take a pixel or two that no size hint counts.
const int FramePixels = 3;

bool squeezed(const QWidget *widget)
{
    const QSize need = widget->minimumSizeHint() - QSize(FramePixels, FramePixels);
    return widget->width() < need.width() || widget->height() < need.height();
}

void addCutLabels(QWidget *form, QStringList &cut)
{
    for (QLabel *label : form->findChildren<QLabel *>()) {
        if (!label->isVisible() || label->text().trimmed().isEmpty())
            continue;
        const bool tooSmall = !label->wordWrap() && squeezed(label);
        if (tooSmall || outsideItsParents(label, form))
            cut << describe(label, label->text());
    }
}

void addCutButtons(QWidget *form, QStringList &cut)
{
    for (QAbstractButton *button : form->findChildren<QAbstractButton *>()) {
        // A check box without a text is read by its box, and named by its tool tip.
        const bool box = qobject_cast<QCheckBox *>(button);
        if (!button->isVisible() || (button->text().trimmed().isEmpty() && !box))
            continue;
        // A command link button wraps its text instead of cutting it.
        const bool tooSmall = !qobject_cast<QCommandLinkButton *>(button) && squeezed(button);
        if (tooSmall || outsideItsParents(button, form))
            cut << describe(button, button->text().isEmpty() ? button->toolTip() : button->text());
    }
}

// A table that wraps its texts shows a column whole when each of its cells holds its text
// wrapped to the column's width: no word wider than the cell, no line below the cell.
bool wrappedWhole(QAbstractItemView *view, int column)
{
    auto *table = qobject_cast<QTableView *>(view);
    if (!table || !table->wordWrap())
        return false;
    const QFontMetrics metrics(table->font());
    for (int row = 0; row < table->model()->rowCount(); ++row) {
        const QModelIndex index = table->model()->index(row, column);
        const QString text = index.data().toString();
        if (text.isEmpty())
            continue;
        // The delegate keeps a few pixels of margin on each side of the text.
        const QRect cell = table->visualRect(index).adjusted(FramePixels, 1, -FramePixels, -1);
        const QRect needed = metrics.boundingRect(QRect(QPoint(), QSize(cell.width(), 100000)),
                                                  Qt::TextWordWrap, text);
        if (needed.width() > cell.width() || needed.height() > cell.height())
            return false;
    }
    return true;
}

void addElidedColumns(QWidget *form, QStringList &cut)
{
    for (QAbstractItemView *view : form->findChildren<QAbstractItemView *>()) {
        QHeaderView *header = columnHeader(view);
        if (!view->isVisible() || !header || !view->model())
            continue;
        for (int column = 0; column < view->model()->columnCount(); ++column) {
            if (header->isSectionHidden(column))
                continue;
            if (header->sectionSize(column) < view->sizeHintForColumn(column)
                && !wrappedWhole(view, column)) {
                const QString title = view->model()->headerData(column, Qt::Horizontal).toString();
                cut << describe(view, QStringLiteral("column %1 %2").arg(column).arg(title));
            }
        }
    }
}

// The tool bar shows its chevron when its widgets do not all fit; those behind it are hidden.
void addToolBarOverflow(QWidget *form, QStringList &cut)
{
    for (QToolBar *toolBar : form->findChildren<QToolBar *>()) {
        auto *chevron = toolBar->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button"));
        if (!toolBar->isVisible() || !chevron || !chevron->isVisible())
            continue;
        for (QAction *action : toolBar->actions()) {
            const auto *button = qobject_cast<QAbstractButton *>(toolBar->widgetForAction(action));
            if (button && !button->isVisible() && action->isVisible())
                cut << describe(toolBar, button->text());
        }
    }
}

// What an inspector reads or works: the widgets whose places must not be shared.
bool isControl(const QWidget *widget)
{
    if (qobject_cast<const QHeaderView *>(widget))
        return false;
    return qobject_cast<const QAbstractButton *>(widget) || qobject_cast<const QLabel *>(widget)
        || qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QComboBox *>(widget)
        || qobject_cast<const QAbstractSpinBox *>(widget)
        || qobject_cast<const QAbstractItemView *>(widget)
        || qobject_cast<const QTextEdit *>(widget) || qobject_cast<const QPlainTextEdit *>(widget)
        || qobject_cast<const QProgressBar *>(widget);
}

// Parts of a control (a combo box's field, a table's cell widgets and corner button, a tab
// bar's arrows) belong to it and are not compared on their own.
bool insideAnotherControl(const QWidget *widget, const QWidget *form)
{
    for (const QWidget *parent = widget->parentWidget(); parent && parent != form;
         parent = parent->parentWidget()) {
        if (isControl(parent) || qobject_cast<const QTabBar *>(parent)
            || qobject_cast<const QToolBar *>(parent) || qobject_cast<const QHeaderView *>(parent))
            return true;
    }
    return false;
}

// The part of the widget that its parents let be seen, in the form's coordinates.
QRect shownRect(const QWidget *widget, const QWidget *form)
{
    QRect rect(widget->mapTo(form, QPoint()), widget->size());
    for (const QWidget *parent = widget->parentWidget(); parent && parent != form;
         parent = parent->parentWidget())
        rect &= QRect(parent->mapTo(form, QPoint()), parent->size());
    return rect & form->rect();
}

QString name(const QWidget *widget)
{
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        return describe(widget, button->text());
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        return describe(widget, label->text());
    return widget->objectName();
}

// The shown tool tip's frame on the screen; an empty one when no tip is shown.
QRect toolTipFrame()
{
    for (const QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->inherits("QTipLabel"))
            return widget->geometry();
    }
    return {};
}

// Where the group box's title stands on the screen.
QRect groupTitleOnScreen(const QGroupBox *box)
{
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    if (box->isCheckable())
        option.subControls |= QStyle::SC_GroupBoxCheckBox;
    const QRect title
        = box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
    return QRect(box->mapToGlobal(title.topLeft()), title.size());
}

} // namespace

namespace LayoutCheck {

void settle(QWidget *form)
{
    // Styled check boxes and radio buttons report their indicator's size once painted; the
    // layouts above them, and panels sized after their contents, catch up in the events that
    // follow.
    for (int round = 0; round < 5; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        form->window()->grab();
    }
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

bool openAsOnStationScreen(QWidget *window)
{
    const QSize frame(8, 33);
    if (window->size() != window->screen()->availableGeometry().size() - frame)
        return false;
    window->resize(stationDialogSize());
    window->show();
    settle(window);
    return true;
}

QStringList placesOf(QWidget *form, const QStringList &names)
{
    QStringList places;
    for (const QString &name : names) {
        const QWidget *child = form->findChild<QWidget *>(name);
        if (!child) {
            places << name + QStringLiteral(" missing");
            continue;
        }
        const QRect place(child->mapTo(form, QPoint(0, 0)), child->size());
        places << QStringLiteral("%1 %2,%3 %4x%5")
                      .arg(name)
                      .arg(place.x())
                      .arg(place.y())
                      .arg(place.width())
                      .arg(place.height());
    }
    return places;
}

QStringList cutTexts(QWidget *form)
{
    QStringList cut;
    addCutLabels(form, cut);
    addCutButtons(form, cut);
    addElidedColumns(form, cut);
    addToolBarOverflow(form, cut);
    return cut;
}

QStringList overlappingControls(QWidget *form)
{
    QList<QPair<QWidget *, QRect>> controls;
    for (QWidget *widget : form->findChildren<QWidget *>()) {
        if (!widget->isVisible() || !isControl(widget) || insideAnotherControl(widget, form))
            continue;
        const QRect rect = shownRect(widget, form);
        if (!rect.isEmpty())
            controls.append({ widget, rect });
    }
    QStringList overlaps;
    for (int i = 0; i < controls.size(); ++i) {
        for (int j = i + 1; j < controls.size(); ++j) {
            const QRect common = controls.at(i).second & controls.at(j).second;
            if (common.width() > FramePixels && common.height() > FramePixels)
                overlaps << name(controls.at(i).first) + QStringLiteral(" over ")
                        + name(controls.at(j).first);
        }
    }
    return overlaps;
}

QStringList underToolTip(QWidget *window, const QWidget *field)
{
    const QRect tip = toolTipFrame();
    QStringList covered;
    if (tip.isEmpty())
        return covered;
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        if (!widget->isVisible() || widget == field || field->isAncestorOf(widget))
            continue;
        const auto *box = qobject_cast<const QGroupBox *>(widget);
        if (box && !box->title().isEmpty() && groupTitleOnScreen(box).intersects(tip))
            covered << QStringLiteral("the title \"%1\"").arg(box->title());
        else if (isControl(widget) && !insideAnotherControl(widget, window)
                 && QRect(widget->mapToGlobal(QPoint()), widget->size()).intersects(tip))
            covered << name(widget);
    }
    return covered;
}

QStringList coveredAfterRefusal(QWidget *window, QLineEdit *field, const QString &typed,
                                const QString &screen)
{
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window))
        return { QStringLiteral("the window is not active") };
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, typed);
    QTest::keyClick(field, Qt::Key_Tab);
    if (field->hasFocus())
        return { QStringLiteral("%1 keeps the focus").arg(name(field)) };
    if (field->styleSheet().isEmpty())
        return { QStringLiteral("%1 is not marked refused").arg(name(field)) };
    // The field answers its leaving once the focus has moved.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    settle(window);
    if (!saveScreen(window, screen))
        return { QStringLiteral("the screen %1 is not saved").arg(screen) };
    return underToolTip(window, field);
}

int wholeRows(const QAbstractItemView *view)
{
    int rows = 0;
    for (int row = 0; row < view->model()->rowCount(); ++row) {
        const QRect cell = view->visualRect(view->model()->index(row, 0));
        if (view->viewport()->rect().contains(cell))
            ++rows;
    }
    return rows;
}

QList<int> cutRows(const QAbstractItemView *view)
{
    const QRect shown = view->viewport()->rect();
    QList<int> rows;
    for (int row = 0; row < view->model()->rowCount(); ++row) {
        const QRect cell = view->visualRect(view->model()->index(row, 0));
        if (shown.intersects(cell) && !shown.contains(cell))
            rows << row;
    }
    return rows;
}

QStringList rowsCutWhileScrolled(QAbstractItemView *view)
{
    QScrollBar *bar = view->verticalScrollBar();
    QStringList cut;
    for (int step = bar->minimum(); step <= bar->maximum(); ++step) {
        bar->setValue(step);
        // A table kept to whole rows follows its top row in the events the step posts.
        settle(view);
        for (int row : cutRows(view))
            cut << QStringLiteral("%1 scrolled to %2 cuts row %3")
                       .arg(view->objectName())
                       .arg(step)
                       .arg(row + 1);
    }
    bar->setValue(bar->minimum());
    settle(view);
    return cut;
}

QStringList columnsOutOfSight(QAbstractItemView *view)
{
    const QHeaderView *header = columnHeader(view);
    QStringList out;
    for (int column = 0; column < header->count(); ++column) {
        if (header->isSectionHidden(column))
            continue;
        const int left = header->sectionViewportPosition(column);
        const int width = header->sectionSize(column);
        if (left < 0 || left + width > view->viewport()->width())
            out << QStringLiteral("%1 column %2 is out of sight (%3+%4 of %5)")
                       .arg(view->objectName(),
                            view->model()->headerData(column, Qt::Horizontal).toString())
                       .arg(left)
                       .arg(width)
                       .arg(view->viewport()->width());
    }
    return out;
}

int labelsShowing(const QWidget *within, const QString &text)
{
    int shown = 0;
    for (const QLabel *label : within->findChildren<QLabel *>())
        shown += label->isVisibleTo(within) && label->text() == text;
    return shown;
}

bool saveScreen(QWidget *form, const QString &name)
{
    QString folder = qEnvironmentVariable("ORX_SCREENS_DIR");
    if (folder.isEmpty())
        folder = QStringLiteral(ORX_BINARY_DIR "/screens");
    if (!QDir().mkpath(folder))
        return false;
    // Quality 80 is zlib's fastest level: the suite grabs hundreds of screens.
    return form->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")), "PNG", 80);
}

} // namespace LayoutCheck
