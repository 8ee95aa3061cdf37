/*
 * Calls FormMrvlService through its C-style functions and its button, first with nothing listening
 * and then against a register service running inside the test. The form takes the port from a
 * settings file below ORX3_HOME, so init points that at an empty directory and usePort writes the
 * port before a form is made. The functions fill a buffer of OutputSize bytes supplied by the
 * caller and return 1 for an answer or 0 for a failure. Calls and answers also appear in the
 * form's tree, newest on top.
 */
#include "testsupport.h"

#include "TabSer/xnetrpc2.h"
#include "mrvl/formmrvlservice.h"
#include "util.h"

#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

// A register service that echoes its parameters, refuses code lists and answers additional
// data with a text longer than the output buffer.
class TestService : public QObject
{
    Q_OBJECT

public slots:
    // The slots are what a client can call by name. There is no GetLoginInfoMrvl among them, and
    // the check for an unknown method depends on that.
    QAny GetPodatkiMrvl(QString, QAny params)
    {
        return answer("XML", QStringLiteral("čšž ") + params.toJson());
    }
    QAny GetSifrantMrvl(QString, QAny) { return answer("error", QStringLiteral("napaka čšž")); }
    QAny GetDodatnoMrvl(QString, QAny) { return answer("XML", QString(250000, QLatin1Char('a'))); }

private:
    // The key decides how the form takes the answer: text under "XML" is a result, text under
    // "error" a failure.
    static QAny answer(const char *key, const QString &text)
    {
        QAny result;
        result[QLatin1String(key)] = QAny(text);
        return result;
    }
};

} // namespace

class TestFormMrvlService : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void unreachable();
    void answersThroughTheLibraryInterface();
    void buttonAddsResponseAndVehicle();
    void treeKeepsThirty();

private:
    void usePort(quint16 port);

    // Replaced in init, which removes the old directory, so a port written by one test can't reach
    // the next.
    std::unique_ptr<QTemporaryDir> home;
    // Filled with a non-zero byte, so a text that ends properly proves that the form wrote the
    // closing zero itself.
    std::vector<char> out = std::vector<char>(FormMrvlService::OutputSize, '\x01');
};

void TestFormMrvlService::init()
{
    home = std::make_unique<QTemporaryDir>();
    qputenv("ORX3_HOME", QFile::encodeName(home->path()));
}

// The settings object is destroyed at the end of this function, which writes the value to the
// file, so a form made afterwards can read it.
void TestFormMrvlService::usePort(quint16 port)
{
    QSettings settings(settingsFileName(), QSettings::IniFormat);
    settings.setValue("FormMrvlService/PORT", port);
}

// Without a connection the call fails with 0, and the buffer gets the text "null" instead of
// staying as it was.
void TestFormMrvlService::unreachable()
{
    usePort(TestSupport::freeTcpPort());
    FormMrvlService form;
    QCOMPARE(form.funGetLoginInfoMrvl(out.data()), 0);
    QCOMPARE(QByteArray(out.data()), QByteArray("null"));
    QTest::mouseClick(form.findChild<QPushButton *>("pushButton"), Qt::LeftButton);
    auto *tree = form.findChild<QTreeWidget *>("treeWidget");
    // CALL of the function, then the button's item; no Response without a connection.
    QCOMPARE(tree->topLevelItemCount(), 2);
    QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("qaVehicle"));
    QCOMPARE(tree->topLevelItem(0)->child(0)->text(0), QStringLiteral("<NULL>"));
}

void TestFormMrvlService::answersThroughTheLibraryInterface()
{
    XNet2::RpcController server;
    TestService service;
    server.addService("mrvl", &service);
    // Port 0 lets the system choose a free port, which has to be asked for afterwards before it
    // can go into the settings.
    QVERIFY(server.startServer(QHostAddress::LocalHost, 0));
    const quint16 port = server.serverPort();
    usePort(port);
    FormMrvlService form;

    // Empty arguments, and the null one, are left out of the request, so the echo holds nothing
    // but FUNC. Once a plate is given, REG appears.
    QCOMPARE(form.funGetPodatkiMrvl("", nullptr, "", "", "", "", "", "", out.data()), 1);
    QCOMPARE(QString::fromUtf8(out.data()),
             QStringLiteral("čšž {\"FUNC\":\"mrvl.GetPodatkiMrvl\"}"));
    QCOMPARE(form.funGetPodatkiMrvl("LJ1", "", "", "", "", "", "", "", out.data()), 1);
    QVERIFY(QByteArray(out.data()).contains("\"REG\":\"LJ1\""));

    // A result is written as UTF-8, but in an error text each of the letters č, š and ž turns into
    // one question mark.
    QCOMPARE(form.funGetSifrantMrvl("", out.data()), 0);
    QCOMPARE(QByteArray(out.data()), QByteArray("napaka ???"));

    // The answer of 250000 characters is cut to OutputSize - 1 bytes to leave room for the closing
    // zero, and the call still counts as a success.
    QCOMPARE(form.funGetDodatnoMrvl("1", out.data()), 1);
    QCOMPARE(qstrlen(out.data()), uint(FormMrvlService::OutputSize - 1));

    // An unknown method: the framework's error record, its message written out.
    QCOMPARE(form.funGetLoginInfoMrvl(out.data()), 0);
    QCOMPARE(QByteArray(out.data()), QByteArray("No such method"));
}

// One click adds two items: the service's Response and then qaVehicle above it. The service echoes
// its parameters, so the text under qaVehicle also shows what the button sent.
void TestFormMrvlService::buttonAddsResponseAndVehicle()
{
    XNet2::RpcController server;
    TestService service;
    server.addService("mrvl", &service);
    QVERIFY(server.startServer(QHostAddress::LocalHost, 0));
    const quint16 port = server.serverPort();
    usePort(port);
    FormMrvlService form;
    form.resize(1280, 800);
    form.show();
    QTest::mouseClick(form.findChild<QPushButton *>("pushButton"), Qt::LeftButton);
    auto *tree = form.findChild<QTreeWidget *>("treeWidget");
    QCOMPARE(tree->topLevelItemCount(), 2);
    QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("qaVehicle"));
    QCOMPARE(tree->topLevelItem(1)->text(0), QStringLiteral("Response"));
    // A value hangs as a child below its key: the item, then the key "XML", then the text.
    const QString xml = tree->topLevelItem(0)->child(0)->child(0)->text(0);
    QVERIFY2(xml.contains("\"TT\":\"tt\""), qPrintable(xml));
    // Opened fully so that the saved picture shows the nested values.
    tree->expandAll();
    QVERIFY(form.grab().save(QStringLiteral(ORX_BINARY_DIR "/formmrvlservice.png")));
}

// Adds 0 to 30, which is 31 items for a tree that holds 30. The newest, "30", is on top and the
// oldest, "0", has been dropped, so "1" comes last.
void TestFormMrvlService::treeKeepsThirty()
{
    QTreeWidget tree;
    for (int i = 0; i < 31; ++i)
        FormMrvlService::addAnswerToTree(QAny(i), &tree, QString::number(i));
    QCOMPARE(tree.topLevelItemCount(), 30);
    QCOMPARE(tree.topLevelItem(0)->text(0), QStringLiteral("30"));
    QCOMPARE(tree.topLevelItem(29)->text(0), QStringLiteral("1"));
}

QTEST_MAIN(TestFormMrvlService)
#include "tst_formmrvlservice.moc"
