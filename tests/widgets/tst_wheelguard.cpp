/*
 * Sends one wheel step to a combo box, spin box, tab bar or slider and checks whether its value
 * changes, depending on how the field got the focus. The guard is installed on the application
 * once, before the first row. Each row builds a fresh page, brings the focus about in its own way,
 * and compares the value before and after the step.
 */
#include "widgets/wheelguard.h"

#include <QComboBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QTabBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// A tall page in a scroll area: a line edit above each kind of field the wheel could change.
struct Page
{
    Page()
    {
        // The layout already belongs to content, so each addWidget makes the field a child of
        // content, and setWidget hands content to the scroll area. The area thus deletes all the
        // fields, and the raw pointers in this struct own nothing.
        auto *content = new QWidget;
        auto *layout = new QVBoxLayout(content);
        layout->addWidget(start);
        combo->addItems({ "eno", "dve", "tri" });
        // The fields start away from the ends of their ranges, so a step can show: from index 1
        // the wheel moves the combo box down to 2, while from the last item it would stay put.
        combo->setCurrentIndex(1);
        layout->addWidget(combo);
        spin->setValue(5);
        layout->addWidget(spin);
        for (const char *tab : { "Prva", "Druga", "Tretja" })
            tabs->addTab(QLatin1String(tab));
        tabs->setCurrentIndex(1);
        layout->addWidget(tabs);
        slider->setRange(0, 100);
        slider->setValue(50);
        layout->addWidget(slider);
        // Makes the content far taller than the 300 pixel area, so there is something to scroll.
        layout->addSpacing(2000);
        area.setWidget(content);
        area.resize(300, 300);
    }

    QWidget *field(const QString &name)
    {
        // Looks the field up by the object name that named() gave it; an unknown name gives null.
        return area.widget()->findChild<QWidget *>(name);
    }

    // The field's value as the user sees it.
    static int shown(QWidget *field)
    {
        if (auto *box = qobject_cast<QComboBox *>(field))
            return box->currentIndex();
        if (auto *box = qobject_cast<QSpinBox *>(field))
            return box->value();
        if (auto *bar = qobject_cast<QTabBar *>(field))
            return bar->currentIndex();
        // The cast is unchecked: whatever is none of the three types above must be a slider.
        return static_cast<QSlider *>(field)->value();
    }

    QScrollArea area;
    QLineEdit *start = named(new QLineEdit, "start");
    QComboBox *combo = named(new QComboBox, "combo");
    QSpinBox *spin = named(new QSpinBox, "spin");
    QTabBar *tabs = named(new QTabBar, "tabs");
    QSlider *slider = named(new QSlider(Qt::Horizontal), "slider");

private:
    // Returns the widget it was given, so that a member can be created and named in its own
    // initialiser.
    template<class T> static T *named(T *widget, const char *name)
    {
        widget->setObjectName(QLatin1String(name));
        return widget;
    }
};

} // namespace

class TestWheelGuard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { WheelGuard::install(qApp); }
    void wheelNeedsTheUsersFocus_data();
    void wheelNeedsTheUsersFocus();
};

void TestWheelGuard::wheelNeedsTheUsersFocus_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<bool>("taken");
    for (const char *field : { "combo", "spin", "tabs", "slider" }) {
        // Each of the four fields gets the same five ways of focus, 20 rows in all.
        const auto row = [field](const char *focus, bool taken) {
            QTest::addRow("%s, %s", field, focus) << field << focus << taken;
        };
        row("no focus", false);
        row("the focus of the opened window", false);
        row("the focus given by code", false);
        row("Tab", true);
        row("a key typed after opening", true);
    }
}

// The wheel changes a field only where the user put the focus.
void TestWheelGuard::wheelNeedsTheUsersFocus()
{
    QFETCH(QString, field);
    QFETCH(QString, focus);
    QFETCH(bool, taken);
    Page page;
    QWidget *target = page.field(field);
    QVERIFY(target);
    // In these two cases the target is made the focus widget before the window is shown, so it
    // receives the focus from the window's activation and not from the user.
    const bool opening = focus == "the focus of the opened window"
        || focus == "a key typed after opening";
    (opening ? target : page.start)->setFocus();
    page.area.show();
    page.area.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&page.area));
    // The line edit holds the focus here, so "no focus" means none on the target.
    if (focus == "no focus") {
        page.start->setFocus(Qt::MouseFocusReason);
    } else if (focus == "the focus given by code") {
        target->setFocus();
    } else if (focus == "Tab") {
        // Tab steps from the line edit through the fields above the target.
        while (QApplication::focusWidget() != target
               && !target->isAncestorOf(QApplication::focusWidget()))
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    } else if (focus == "a key typed after opening") {
        // Shift alone changes no field's value, yet it is a key press that reaches the focused
        // field.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Shift);
    }
    // In four of the five cases the field does hold the focus, though only two of them expect a
    // change: what decides is how the focus came, not that it is there. A focused child inside the
    // field counts too.
    QCOMPARE(target->hasFocus() || target->isAncestorOf(QApplication::focusWidget()),
             focus != "no focus");
    const int before = Page::shown(target);
    const QPoint centre = target->rect().center();
    // One wheel notch downwards, without pixel delta or scroll phase, as from a plain mouse.
    QWheelEvent wheel(centre, target->mapToGlobal(centre), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // sendEvent returns only after delivery, so the value and the event's accepted flag can be
    // read straight away.
    QApplication::sendEvent(target, &wheel);
    QCOMPARE(Page::shown(target) != before, taken);
    // A wheel the field does not take goes on from the mouse to the page, which scrolls.
    if (!taken)
        QVERIFY(!wheel.isAccepted());
}

QTEST_MAIN(TestWheelGuard)
#include "tst_wheelguard.moc"
