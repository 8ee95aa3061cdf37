#include "screenlayout.h"

#include "formsysmsg.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QResizeEvent>
#include <QScreen>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Raises the area's least height to what its layout needs whenever that grows; at another
// width its lines wrap anew, so the height starts again from the least.
class LargestHeight : public QObject
{
public:
    LargestHeight(QWidget *area, int least) : QObject(area), m_area(area), m_least(least) { }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Resize && widthChanged(*static_cast<QResizeEvent *>(event))) {
            m_area->setMinimumHeight(m_least);
            raiseToNeeded();
        } else if (event->type() == QEvent::LayoutRequest) {
            raiseToNeeded();
        }
        return false;
    }

private:
    static bool widthChanged(const QResizeEvent &resize)
    {
        return resize.size().width() != resize.oldSize().width();
    }

    void raiseToNeeded()
    {
        if (!m_area->layout())
            return;
        const int needed = neededHeight(*m_area->layout());
        if (needed > m_area->minimumHeight())
            m_area->setMinimumHeight(needed);
    }

    // Wrapped lines need the height they wrap to at the width the area has once shown; before
    // that its width is not the one it gets.
    int neededHeight(const QLayout &lines) const
    {
        const int least = lines.minimumSize().height();
        if (!lines.hasHeightForWidth() || !m_area->isVisible())
            return least;
        return qMax(least, lines.totalHeightForWidth(m_area->width()));
    }

    QWidget *m_area;
    const int m_least;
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

// The screen's available area, ending above the banner's place while the main window shows it
// on that screen (the place is kept while no message is shown).
QRect areaAboveBanner(const QScreen *screen)
{
    QRect area = screen->availableGeometry();
    const QWidget *banner = sysMsgStrip();
    if (!banner || !banner->window()->isVisible())
        return area;
    const QPoint top = banner->mapToGlobal(QPoint(0, 0));
    if (area.contains(top) && top.y() > area.top())
        area.setBottom(top.y() - 1);
    return area;
}

// Moves and bounds its window into the screen, or into the room above the banner, after each
// show and resize.
class StayOnScreen : public QObject
{
public:
    enum class Room { Screen, AboveBanner };

    StayOnScreen(QWidget *window, Room room) : QObject(window), m_window(window), m_room(room) { }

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
        const QRect available = m_room == Room::AboveBanner ? areaAboveBanner(screen)
                                                            : screen->availableGeometry();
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
    Room m_room;
};

template <typename TextWidget>
void reserveWidthOf(TextWidget *widget, const QString &longest)
{
    widget->ensurePolished();
    const QString shown = widget->text();
    widget->setText(longest);
    const int width = widget->sizeHint().width();
    widget->setText(shown);
    widget->setMinimumWidth(qMax(width, widget->minimumWidth()));
}

} // namespace

int bannerPlaceHeight()
{
    // A line of the error lines' font with room around it, or two lines of the least font,
    // within the label's margins (1 px above and below) and the strip's frame.
    const QFontMetrics largest(QFont(QStringLiteral("Verdana"), 24, QFont::Bold));
    const QFontMetrics least(
        QFont(QStringLiteral("MS Reference Sans Serif"), BannerLeastPoints, QFont::Bold));
    const int framing = 2 * (BannerTextMargin + 1) + 2;
    const int roomAroundLine = 8;
    return framing + qMax(largest.height() + roomAroundLine, least.lineSpacing() + least.height());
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

QLabel *addEmptyAreaText(QAbstractScrollArea *area, const QString &text)
{
    auto *word = new QLabel(text, area->viewport());
    word->setAlignment(Qt::AlignCenter);
    word->setWordWrap(true);
    word->setStyleSheet(QStringLiteral("color: rgb(120, 120, 120);"));
    word->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *layout = new QVBoxLayout(area->viewport());
    layout->addWidget(word);
    return word;
}

QLabel *sayWhenEmpty(QAbstractItemView *view, const QString &text)
{
    QLabel *word = addEmptyAreaText(view, text);
    const auto follow
        = [view, word] { word->setVisible(!view->model() || view->model()->rowCount() == 0); };
    QAbstractItemModel *model = view->model();
    for (auto change : { &QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved })
        QObject::connect(model, change, word, follow);
    QObject::connect(model, &QAbstractItemModel::modelReset, word, follow);
    follow();
    return word;
}

void keepLargestHeight(QWidget *area, int least)
{
    area->setMinimumHeight(least);
    area->installEventFilter(new LargestHeight(area, least));
}

void fitTabsToShownPage(QTabWidget *tabs)
{
    const auto follow = [tabs] {
        for (int i = 0; i < tabs->count(); ++i) {
            QWidget *page = tabs->widget(i);
            const QSizePolicy::Policy vertical
                = page == tabs->currentWidget() ? QSizePolicy::Preferred : QSizePolicy::Ignored;
            page->setSizePolicy(page->sizePolicy().horizontalPolicy(), vertical);
        }
        tabs->updateGeometry();
    };
    QObject::connect(tabs, &QTabWidget::currentChanged, tabs, follow);
    follow();
}

void keepTabTitlesWhole(QTabWidget *tabs)
{
    tabs->setElideMode(Qt::ElideNone);
    tabs->setUsesScrollButtons(false);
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

void restoreSplitter(QSplitter *splitter, const QByteArray &state)
{
    const int handle = splitter->handleWidth();
    splitter->restoreState(state);
    splitter->setHandleWidth(handle);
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
    window->installEventFilter(new StayOnScreen(window, StayOnScreen::Room::Screen));
}

void keepAboveBanner(QWidget *window)
{
    window->installEventFilter(new StayOnScreen(window, StayOnScreen::Room::AboveBanner));
}
