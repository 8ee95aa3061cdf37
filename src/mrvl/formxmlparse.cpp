/*
 * Runs the pasted XML text through the reader that belongs to the clicked button and shows the
 * record it fills in the tree; all four slots share showRecord().
 */
#include "formxmlparse.h"

#include "mrvlxmlread.h"
#include "ui_formxmlparse.h"
#include "util.h"

namespace {
const int XmlParseTreeItems = 30;
}

FormXmlParse::FormXmlParse(QWidget *parent) : QWidget(parent), ui(new Ui::FormXmlParse)
{
    ui->setupUi(this);
}

FormXmlParse::~FormXmlParse()
{
    delete ui;
}

void FormXmlParse::showRecord(void (*reader)(const QString &, QAny &), const QString &title)
{
    // A new hash for each click, so that no field of an earlier answer remains in the record
    // shown.
    QAny rec(QAny::Hash);
    reader(ui->textEdit->toPlainText(), rec);
    addQAnyToTree(rec, ui->treeWidget, title, XmlParseTreeItems);
}

void FormXmlParse::on_pushButton_clicked()
{
    showRecord(getXmlZap, QStringLiteral("getXmlZapisnik"));
}

void FormXmlParse::on_pushButtonPod_clicked()
{
    showRecord(getXmlPod, QStringLiteral("getXmlPodatki"));
}

void FormXmlParse::on_pushButtonDod_clicked()
{
    showRecord(getXmlDod, QStringLiteral("getXmlDodatno"));
}

void FormXmlParse::on_pushButtonLog_clicked()
{
    showRecord(getXmlLog, QStringLiteral("getXmlLoginInfo"));
}
