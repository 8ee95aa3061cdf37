#include "layoutcheck.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QCommandLinkButton>
#include <QCoreApplication>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QPixmap>
#include <QTableView>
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
        if (!button->isVisible() || button->text().trimmed().isEmpty())
            continue;
        // A command link button wraps its text instead of cutting it.
        const bool tooSmall = !qobject_cast<QCommandLinkButton *>(button) && squeezed(button);
        if (tooSmall || outsideItsParents(button, form))
            cut << describe(button, button->text());
    }
}

QHeaderView *columnHeader(QAbstractItemView *view)
{
    if (auto *tree = qobject_cast<QTreeView *>(view))
        return tree->header();
    if (auto *table = qobject_cast<QTableView *>(view))
        return table->horizontalHeader();
    return nullptr;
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
            if (header->sectionSize(column) < view->sizeHintForColumn(column)) {
                const QString title = view->model()->headerData(column, Qt::Horizontal).toString();
                cut << describe(view, QStringLiteral("column %1 %2").arg(column).arg(title));
            }
        }
    }
}

} // namespace

namespace LayoutCheck {

void settle(QWidget *form)
{
    // Styled check boxes and radio buttons report their indicator's size once painted; the
    // layouts above them catch up in the events that follow.
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        form->window()->grab();
    }
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

QStringList cutTexts(QWidget *form)
{
    QStringList cut;
    addCutLabels(form, cut);
    addCutButtons(form, cut);
    addElidedColumns(form, cut);
    return cut;
}

bool saveScreen(QWidget *form, const QString &name)
{
    QString folder = qEnvironmentVariable("ORX_SCREENS_DIR");
    if (folder.isEmpty())
        folder = QStringLiteral(ORX_BINARY_DIR "/screens");
    if (!QDir().mkpath(folder))
        return false;
    return form->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

} // namespace LayoutCheck
