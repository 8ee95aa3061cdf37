/*
 * Checks the viewer of stored vehicle pictures: which key of a record fills which of its two
 * panes, what deleting a picture leaves in the record, and how large a picture opens in its own
 * window. Records are written with putVehicle() as JSON made by pict(), handed to FormShowVideo
 * through setVehicle(), and read back with slotPict() after a deletion. Each picture is of one
 * colour, so its middle pixel tells which key it came from. The zoom test uses DialogFullPict
 * alone, with an image made in memory.
 */
#include "db.h"
#include "globals.h"
#include "layoutcheck.h"
#include "pictfixtures.h"
#include "pictures.h"
#include "teststation.h"
#include "video/formshowvideo.h"

#include <QMenu>
#include <QScreen>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace PictFixtures;

namespace {

// Builds the picture text of a record: one 20 by 10 JPEG for each key, in the colour given as
// 0xRRGGBB. An unreadable record can't be made here; invalidJson() serves for that.
QString pict(std::initializer_list<std::pair<const char *, unsigned>> members)
{
    QAny hash(QAny::Hash);
    for (const auto &member : members)
        hash.insert(QLatin1String(member.first), jpegBase64(20, 10, member.second));
    return hash.toJson();
}

// The image must not be null, as it would have no pixel to read. keyToPane() compares isNull()
// first and leaves on a mismatch.
QRgb centre(const QImage &image)
{
    return image.pixel(image.width() / 2, image.height() / 2);
}

// The panes that say they hold no picture.
int panesSayingEmpty(const FormShowVideo &viewer)
{
    return LayoutCheck::labelsShowing(&viewer, QStringLiteral("Ni slike"));
}

// b is 0xRRGGBB, and each channel may differ by up to 11, because JPEG doesn't return colours
// exactly: 254,0,1 still counts as 0xff0000.
bool near(QRgb a, unsigned b)
{
    return qAbs(qRed(a) - int((b >> 16) & 0xff)) < 12 && qAbs(qGreen(a) - int((b >> 8) & 0xff)) < 12
        && qAbs(qBlue(a) - int(b & 0xff)) < 12;
}

// Whether pane 1 offers its menu: a menu shown holds ShowContextMenu1 until the timer closes it.
bool contextMenuShown(FormShowVideo &viewer)
{
    bool shown = false;
    QTimer closer;
    closer.setSingleShot(true);
    QObject::connect(&closer, &QTimer::timeout, [&shown] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            shown = true;
            menu->close();
        }
    });
    // Has to start before the call below, which doesn't return while a menu is open; the timer
    // fires in the menu's own event loop. With no menu the call returns at once, and the timer is
    // destroyed on leaving, before it can fire.
    closer.start(100);
    viewer.ShowContextMenu1(QPoint(1, 1));
    return shown;
}

} // namespace

class TestFormShowVideo : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup() { station.reset(); }
    void keyToPane_data();
    void keyToPane();
    void deleteKeepsTheName_data();
    void deleteKeepsTheName();
    void deleteOfferedOnlyForALaneRecord();
    void zoomFitsTheScreen_data();
    void zoomFitsTheScreen();

private:
    // A pointer, so that init() can renew it and deleteKeepsTheName() can replace it with a
    // station of the other edition.
    std::unique_ptr<TestStation> station;
};

void TestFormShowVideo::init()
{
    station = std::make_unique<TestStation>(TestStation::Field);
    QVERIFY2(station->isReady(), qPrintable(station->errorText()));
}

void TestFormShowVideo::keyToPane_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<uint>("first"); // 0: no picture
    QTest::addColumn<uint>("second");
    // The colours carry a u because QtTest wants the exact type of the column; a plain 0 is an int
    // and stops the run. As 0 means no picture, black can't serve as a colour here.
    QTest::newRow("IMG1 and IMG2")
        << pict({ { "IMG1", 0xff0000 }, { "IMG2", 0x0000ff } }) << 0xff0000u << 0x0000ffu;
    QTest::newRow("IMG12 in both") << pict({ { "IMG12", 0x00ff00 } }) << 0x00ff00u << 0x00ff00u;
    QTest::newRow("IMG10 in the first") << pict({ { "IMG10", 0x00ff00 } }) << 0x00ff00u << 0u;
    QTest::newRow("CAMX in neither") << pict({ { "CAMX", 0x00ff00 } }) << 0u << 0u;
    QTest::newRow("only the first") << pict({ { "IMG1", 0xff0000 } }) << 0xff0000u << 0u;
    QTest::newRow("cut off") << invalidJson() << 0u << 0u;
}

void TestFormShowVideo::keyToPane()
{
    QFETCH(QString, stored);
    QFETCH(uint, first);
    QFETCH(uint, second);
    // This vehicle fills both panes with grey first. A pane that the second vehicle leaves empty
    // must therefore be cleared, and a grey left over would fail the checks below.
    QVERIFY(putVehicle(1, "LJ 1-A", pict({ { "IMG1", 0x808080 }, { "IMG2", 0x808080 } })));
    QVERIFY(putVehicle(2, "LJ 2-B", stored));
    FormShowVideo viewer(nullptr, QAny(QAny::Null), 0, true);
    viewer.resize(300, 400);
    viewer.setVehicle(slotVehicle(1, "LJ 1-A"), false);
    viewer.setVehicle(slotVehicle(2, "LJ 2-B"), false);
    QCOMPARE(viewer.img1.isNull(), first == 0);
    QCOMPARE(viewer.img2.isNull(), second == 0);
    if (first)
        QVERIFY(near(centre(viewer.img1), first));
    if (second)
        QVERIFY(near(centre(viewer.img2), second));
    // One notice for each empty pane: a record with just IMG1 gives 0 + 1 = 1, the unreadable one
    // 2.
    QCOMPARE(panesSayingEmpty(viewer), int(first == 0) + int(second == 0));
}

void TestFormShowVideo::deleteKeepsTheName_data()
{
    addEditionRows();
}

void TestFormShowVideo::deleteKeepsTheName()
{
    QFETCH(int, edition);
    if (edition == TestStation::Network) {
        // Emptied first, because the assignment alone would build the new station while the one
        // from init() still exists.
        station.reset();
        station = std::make_unique<TestStation>(TestStation::Network);
        QVERIFY2(station->isReady(), qPrintable(station->errorText()));
    }
    const QString stored = pict({ { "IMG1", 0xff0000 }, { "IMG2", 0x0000ff } });
    QVERIFY(putVehicle(3, "KR 3-C", stored));
    FormShowVideo viewer(nullptr, QAny(QAny::Null), 0, true);
    viewer.setVehicle(slotVehicle(3, "KR 3-C"), false);
    QCOMPARE(panesSayingEmpty(viewer), 0);
    viewer.deleteImage1();
    QVERIFY(viewer.img1.isNull());
    QVERIFY(!viewer.img2.isNull());
    QCOMPARE(panesSayingEmpty(viewer), 1);
    const QAny after = QAny::fromJson(slotPict(3));
    // The type is checked besides the text: the key has to stay in the record and hold a string.
    QCOMPARE(after.value("IMG1").type(), QAny::String);
    QCOMPARE(after.value("IMG1").toString(), QString(""));
    // The record is written back as a whole, so the other picture is compared in full to show that
    // it came through unchanged.
    QCOMPARE(after.value("IMG2").toString(), QAny::fromJson(stored).value("IMG2").toString());
    QCOMPARE(logTexts("slika izbrisana%"), QStringList("slika izbrisana: KR 3-C R-0"));
}

// Pictures handed in carry no lane record: no menu, nothing emptied; a lane record gets the menu.
void TestFormShowVideo::deleteOfferedOnlyForALaneRecord()
{
    const QString stored = pict({ { "IMG1", 0xff0000 } });
    QVERIFY(putVehicle(4, "NM 4-D", stored));
    FormShowVideo viewer(nullptr, QAny(QAny::Null), 0, true);
    viewer.showImages(QAny::fromJson(stored));
    QVERIFY(!viewer.img1.isNull());
    QVERIFY(!contextMenuShown(viewer));
    // Called directly, past the menu, so the slot itself has to refuse when there is no lane
    // record. The vehicle put in slot 4 shows that nothing was emptied behind its back.
    viewer.deleteImage1();
    QCOMPARE(slotPict(4), stored);
    QVERIFY(!viewer.img1.isNull());
    viewer.setVehicle(slotVehicle(4, "NM 4-D"), false);
    QVERIFY(contextMenuShown(viewer));
}

void TestFormShowVideo::zoomFitsTheScreen_data()
{
    // The sizes derive from the screen of the machine, so the rows hold on any display. On 1920 by
    // 1080 they are 2000 by 540, 960 by 1180 and 960 by 540.
    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<bool>("scaled");
    QTest::newRow("wider") << QSize(screen.width() + 80, screen.height() / 2) << true;
    QTest::newRow("taller") << QSize(screen.width() / 2, screen.height() + 100) << true;
    QTest::newRow("fits") << QSize(screen.width() / 2, screen.height() / 2) << false;
}

// The window of a picture fits the screen, the picture in full size where it fits.
void TestFormShowVideo::zoomFitsTheScreen()
{
    QFETCH(QSize, picture);
    QFETCH(bool, scaled);
    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    QImage image(picture, QImage::Format_RGB32);
    image.fill(Qt::red);
    DialogFullPict dialog(nullptr, image);
    // The minimum size of this child is the size at which the picture is drawn, and it can be read
    // without showing the dialog.
    const QSize shown = dialog.findChild<QWidget *>("widget")->minimumSize();
    if (scaled) {
        // A scaled picture leaves a tenth of the screen free each way: on 1920 by 1080 it may take
        // up to 1728 by 972.
        QVERIFY(shown.width() <= screen.width() - screen.width() / 10);
        QVERIFY(shown.height() <= screen.height() - screen.height() / 10);
    } else {
        QCOMPARE(shown, picture);
    }
    // The hint covers the whole dialog, so margins and other controls have to fit as well as the
    // picture.
    QVERIFY(dialog.sizeHint().height() <= screen.height());
    QVERIFY(dialog.sizeHint().width() <= screen.width());
}

QTEST_MAIN(TestFormShowVideo)
#include "tst_formshowvideo.moc"
