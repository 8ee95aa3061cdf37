/*
 * Lets the user pick a code table by radio button and hands its name to the base class's editor,
 * which loads it through refTable. The text of a button is its table code, so tableName turns the
 * checked button's label into the qualified name kept in currentTable. That name is set before the
 * editor is attached, and the buttons are connected last, once the first choice stands.
 */
#include "dialogsifranti.h"

#include "globals.h"
#include "prgconfig/dialogsifrantimp.h"
#include "ui_dialogsifranti.h"
#include "widgets/prompt.h"

#include <QRadioButton>

DialogSifranti::DialogSifranti(QWidget *parent)
    : TableEditorDialog(parent, QStringLiteral("DLGSIF")), ui(new Ui::DialogSifranti)
{
    ui->setupUi(this);
    currentTable = tableName(ui->radioButtonConfig->text());
    ui->radioButtonConfig->setChecked(true);
    // Without the right the constructor ends here: no editor is attached and no button is
    // connected, so a click reads no table.
    if (!checkRight(currentUser().globalAdmin))
        return;
    attachEditor({ ui->tableWidget, ui->gridLayoutPar, ui->treeWidget, ui->splitter,
                   ui->toolButtonUPD, ui->toolButtonDEL });
    const auto buttons = ui->groupBoxSifr->findChildren<QRadioButton *>();
    // A choice unchecks one button and checks another: the table is read for the checked one.
    for (QRadioButton *button : buttons)
        connect(button, &QRadioButton::toggled, this, [this](bool checked) {
            if (checked)
                onNewTable();
        });
}

DialogSifranti::~DialogSifranti()
{
    delete ui;
}

QString DialogSifranti::tableName(const QString &code)
{
    // The prefix match is case-sensitive: "R-ABC" gives orxR.ABC, but "r-ABC" falls through to
    // orxG.r-ABC.
    for (const char *prefix : { "L-", "R-", "G-" }) {
        if (code.startsWith(QLatin1String(prefix)))
            return QStringLiteral("orx") + QLatin1Char(prefix[0]) + QLatin1Char('.') + code.mid(2);
    }
    return QStringLiteral("orxG.") + code;
}

void DialogSifranti::onNewTable()
{
    const auto buttons = ui->groupBoxSifr->findChildren<QRadioButton *>();
    for (QRadioButton *button : buttons) {
        if (!button->isChecked())
            continue;
        currentTable = tableName(button->text());
        refTable();
    }
}

void DialogSifranti::on_toolButtonImport_clicked()
{
    DialogSifrantImp dialog(nullptr);
    Prompt::run(dialog);
}
