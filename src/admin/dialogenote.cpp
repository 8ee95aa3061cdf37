/*
 * Binds the shared table editor to this dialog's widgets and table; when checkRight fails, the
 * dialog is still built but no editor is attached.
 */
#include "dialogenote.h"

#include "globals.h"
#include "ui_dialogenote.h"

DialogEnote::DialogEnote(QWidget *parent)
    : TableEditorDialog(parent, QStringLiteral("DLGENOTE")), ui(new Ui::DialogEnote)
{
    // Comes first: the lines below use widgets that it creates.
    ui->setupUi(this);
    ui->toolButtonImport->hide();
    currentTable = tableName(QStringLiteral("TSLIST"));
    if (checkRight(currentUser().globalAdmin))
        attachEditor({ ui->tableWidget, ui->gridLayoutPar, ui->treeWidget, ui->splitter,
                       ui->toolButtonUPD, ui->toolButtonDEL });
}

DialogEnote::~DialogEnote()
{
    delete ui;
}

QString DialogEnote::tableName(const QString &name)
{
    return QStringLiteral("orxG.%1").arg(name);
}

// The station units have no import.
void DialogEnote::on_toolButtonImport_clicked() { }
