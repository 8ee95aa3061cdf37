#include <QDirIterator>
#include <QFile>
#include <QIcon>
#include <QRegularExpression>
#include <QtTest>

// Every resource path that a form or a source names is in the program's resources and, for an
// image, can be read.
class TstResources : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void namedPathResolves_data();
    void namedPathResolves();
};

void TstResources::initTestCase()
{
    Q_INIT_RESOURCE(admin);
    Q_INIT_RESOURCE(dialogs);
    Q_INIT_RESOURCE(icons);
    Q_INIT_RESOURCE(meritve);
    Q_INIT_RESOURCE(mrvl);
    Q_INIT_RESOURCE(update);
    Q_INIT_RESOURCE(video);
    Q_INIT_RESOURCE(visual);
    Q_INIT_RESOURCE(vutil);
    Q_INIT_RESOURCE(period);
    Q_INIT_RESOURCE(logs);
    Q_INIT_RESOURCE(export);
    Q_INIT_RESOURCE(docu);
    Q_INIT_RESOURCE(config);
    Q_INIT_RESOURCE(records);
}

void TstResources::namedPathResolves_data()
{
    QTest::addColumn<QString>("path");
    // ":/prefix/name.ext" in forms and sources; paths built from a pattern ("%1") are skipped.
    const QRegularExpression named(QStringLiteral(":(/[A-Za-z0-9_ ./-]+\\.(ico|png|svg))"));
    QSet<QString> seen;
    QDirIterator files(QStringLiteral(ORX_SOURCE_DIR "/src"),
                       { QStringLiteral("*.ui"), QStringLiteral("*.cpp"), QStringLiteral("*.h") },
                       QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        auto matches = named.globalMatch(text);
        while (matches.hasNext()) {
            const QString path = QLatin1Char(':') + matches.next().captured(1);
            if (seen.contains(path))
                continue;
            seen.insert(path);
            QTest::newRow(qPrintable(QFileInfo(file.fileName()).fileName() + ' ' + path)) << path;
        }
    }
}

void TstResources::namedPathResolves()
{
    QFETCH(QString, path);
    QVERIFY2(QFile::exists(path), qPrintable(path));
    QVERIFY2(!QIcon(path).pixmap(32, 32).isNull(), qPrintable(path));
}

QTEST_MAIN(TstResources)
#include "tst_resources.moc"
