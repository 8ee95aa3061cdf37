/*
 * Writes a small picture through CamPicture::writeCapture() into a temporary home and compares all
 * files found there with the single path expected. Each row pairs a camera name with its file
 * name; the picture and the other arguments stay the same.
 */
#include "util.h"
#include "video/campicture.h"

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>
#include <QtTest>

class TestCamPicture : public QObject
{
    Q_OBJECT

private slots:
    void captureNamedInsideCamim_data();
    void captureNamedInsideCamim();
};

void TestCamPicture::captureNamedInsideCamim_data()
{
    QTest::addColumn<QString>("camName");
    QTest::addColumn<QString>("file");
    QTest::newRow("plain") << "KAMERA1"
                           << "KAMERA1-8-ID3RI.jpg";
    // Each slash and the leading dot become an underscore, while inner dots stay: ../../escape
    // gives _._.._escape.
    QTest::newRow("up a folder") << "../../escape"
                                 << "_._.._escape-8-ID3RI.jpg";
    QTest::newRow("a folder of its own") << "sub/dir"
                                         << "sub_dir-8-ID3RI.jpg";
    QTest::newRow("a drive") << "C:\\Windows\\x"
                             << "C__Windows_x-8-ID3RI.jpg";
    QTest::newRow("hidden") << ".kamera"
                            << "_kamera-8-ID3RI.jpg";
    QTest::newRow("wildcards and a line break") << "k*?<>|\"\n"
                                                << "k_______-8-ID3RI.jpg";
    // The name has to be taken literally, not as places for QString::arg() to fill.
    QTest::newRow("placeholders") << "%1%2"
                                  << "%1%2-8-ID3RI.jpg";
}

// A camera's name from its settings becomes a part of the picture's file name only: the picture
// lands in "camim" under that name, never elsewhere.
void TestCamPicture::captureNamedInsideCamim()
{
    QFETCH(QString, camName);
    QFETCH(QString, file);
    QTemporaryDir home;
    QVERIFY(home.isValid());
    // Two folders deep, so that a picture written two levels above camim would still land in the
    // temporary home and be found.
    qputenv("ORX3_HOME", QFile::encodeName(QDir(home.path()).filePath(QStringLiteral("a/b"))));
    QVERIFY(QDir(home.path()).mkpath(QStringLiteral("a/b/camim")));
    QImage picture(8, 6, QImage::Format_RGB32);
    picture.fill(Qt::green);

    CamPicture::writeCapture(picture, camName, 3, QStringLiteral("RI"));

    QStringList written;
    // Hidden files are listed too, or a name that kept its leading dot would go unnoticed.
    QDirIterator files(home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext())
        written << QDir(home.path()).relativeFilePath(files.next());
    QCOMPARE(written, QStringList { QStringLiteral("a/b/camim/") + file });
    qunsetenv("ORX3_HOME");
}

QTEST_MAIN(TestCamPicture)
#include "tst_campicture.moc"
