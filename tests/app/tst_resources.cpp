/*
 * Reads the program's forms and sources as text when the tests run and checks what they contain
 * with regular expressions. The three checks are data-driven: Qt Test runs the _data slot first,
 * then the slot of the same name once for each row it added. Two of the _data slots build their
 * rows by walking the source tree, so a new form or path is covered without a change here. Image
 * paths are looked up in the resources linked into this test, which initTestCase must register
 * before the first row runs.
 */
#include <QDirIterator>
#include <QFile>
#include <QIcon>
#include <QRegularExpression>
#include <QtTest>

// Every resource path that a form or a source names is in the program's resources and, for an
// image, can be read; the texts of the forms read in Slovenian, without function names, English
// tips or a bare "Dialog" title.
class TstResources : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void namedPathResolves_data();
    void namedPathResolves();
    void noRawTextOnScreen_data();
    void noRawTextOnScreen();
    void dialogWindowsHaveTitles_data();
    void dialogWindowsHaveTitles();
};

namespace {

QString fileText(const QString &path)
{
    QFile file(path);
    // A file that can't be opened reads as empty text, which none of the patterns here match.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QStringList sourceFiles(const QStringList &patterns)
{
    QStringList names;
    // ORX_SOURCE_DIR must be a string literal, as it is joined to "/src" at compile time.
    QDirIterator files(QStringLiteral(ORX_SOURCE_DIR "/src"), patterns, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext())
        names << files.next();
    return names;
}

} // namespace

void TstResources::initTestCase()
{
    // Resources linked in from a static library are not registered by themselves; without these
    // calls their paths would not exist at run time. Each name is the base name of a .qrc file.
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
            // Group 1 starts at the slash: "url(:/a/b.png)" captures "/a/b.png", and the colon put
            // back makes ":/a/b.png".
            const QString path = QLatin1Char(':') + matches.next().captured(1);
            // A path named in several files gets one row, labelled with the file that was read
            // first.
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
    // A QIcon made from a path doesn't tell whether the image loads; asking for a pixmap forces
    // the decoding.
    QVERIFY2(!QIcon(path).pixmap(32, 32).isNull(), qPrintable(path));
}

void TstResources::noRawTextOnScreen_data()
{
    QTest::addColumn<QString>("pattern");
    // A row's pattern must match nowhere. This one takes a whole text such as "saveRow()", but not
    // one with other words around it.
    QTest::newRow("function name") << R"(<string>\w+\(\)</string>)";
    QTest::newRow("English tip") << "<string>Refresh table with selected filters and fields<";
    QTest::newRow("print choice") << "<string>DIALOG</string>";
    QTest::newRow("group key") << "<string>ProgramskiModuli</string>";
    QTest::newRow("mail title") << "E-mail Send Dialog";
    // [^<]* keeps the match inside a single string element.
    QTest::newRow("voyil") << "<string>[^<]*voyil";
    QTest::newRow("stevilka") << "<string>[^<]*[Ss]tevilka";
    QTest::newRow("vnešen") << QString::fromUtf8("vnešen");
    QTest::newRow("Kg") << R"(<string>Kg</string>|"Kg")";
    QTest::newRow("history header") << "History tree panel";
    QTest::newRow("update sign-in") << "Http authentication required|You need to supply a Username";
    QTest::newRow("rich-text window") << "The document has been modified|Rich Text";
}

void TstResources::noRawTextOnScreen()
{
    QFETCH(QString, pattern);
    const QRegularExpression raw(pattern);
    // Collected over all files first, so that one failure names every offender.
    QStringList found;
    for (const QString &name : sourceFiles({ "*.ui", "*.cpp" }))
        if (raw.match(fileText(name)).hasMatch())
            found << QFileInfo(name).fileName();
    QVERIFY2(found.isEmpty(), qPrintable(found.join(", ")));
}

void TstResources::dialogWindowsHaveTitles_data()
{
    QTest::addColumn<QString>("form");
    for (const QString &name : sourceFiles({ "*.ui" }))
        QTest::newRow(qPrintable(QFileInfo(name).fileName())) << name;
}

// A window left at Designer's "Dialog" is titled by its class's code (setWindowTitle).
void TstResources::dialogWindowsHaveTitles()
{
    QFETCH(QString, form);
    // \s* spans the line break between the property tag and its string.
    static const QRegularExpression untitled(R"(name="windowTitle">\s*<string>Dialog</string>)");
    if (!untitled.match(fileText(form)).hasMatch())
        return;
    // "name.ui" leads to "name.cpp", looked for in any directory below src.
    const QString unit = QFileInfo(form).completeBaseName() + QStringLiteral(".cpp");
    QStringList titled;
    for (const QString &name : sourceFiles({ unit }))
        if (fileText(name).contains(QStringLiteral("setWindowTitle(")))
            titled << name;
    QVERIFY2(!titled.isEmpty(), qPrintable(QFileInfo(form).fileName()));
}

// Creates the application object that pixmaps need before the slots run.
QTEST_MAIN(TstResources)
#include "tst_resources.moc"
