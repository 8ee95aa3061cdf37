/*
 * Shows the stored text of one column of an inspection, in bold. setVehicle keeps the record and
 * which table it belongs to, and on_itemClicked then reads the column of the checked radio button;
 * turning on another button takes the same path. After clear there is no ID, so choosing a column
 * reads nothing until the next setVehicle.
 */
#include "dialogexttablefields.h"
#include "ui_dialogexttablefields.h"

#include "db.h"
#include "globals.h"
#include "writeoutcome.h"

DialogExtTableFields::DialogExtTableFields(QWidget *parent)
    : QDialog(parent), ui(new Ui::DialogExtTableFields), finished(true)
{
    ui->setupUi(this);
    clear();
    for (QRadioButton *button :
         { ui->radioButtonBrakes, ui->radioButtonExhaust, ui->radioButtonLights,
           ui->radioButtonSpeed, ui->radioButtonVis, ui->radioButtonDoc, ui->radioButtonRem })
        // Only the button turned on reads: a change toggles two of them.
        connect(button, &QRadioButton::toggled, this, [this](bool checked) {
            if (checked)
                on_itemClicked();
        });
    QFont font = ui->textEdit->font();
    font.setBold(true);
    ui->textEdit->setFont(font);
}

DialogExtTableFields::~DialogExtTableFields()
{
    delete ui;
}

void DialogExtTableFields::setVehicle(QAny veh, bool finished)
{
    this->veh = veh.clone();
    this->finished = finished;
    on_itemClicked();
}

void DialogExtTableFields::clear()
{
    veh = QAny(QAny::Null);
    ui->textEdit->clear();
}

QString DialogExtTableFields::chosenColumn() const
{
    const std::pair<QRadioButton *, const char *> columns[]
        = { { ui->radioButtonBrakes, "BRK" },    { ui->radioButtonExhaust, "EXH" },
            { ui->radioButtonLights, "LIGHTS" }, { ui->radioButtonSpeed, "SPEED" },
            { ui->radioButtonVis, "VIS" },       { ui->radioButtonDoc, "DOC" },
            { ui->radioButtonRem, "REMARK" } };
    for (const auto &column : columns)
        if (column.first->isChecked())
            return QLatin1String(column.second);
    // REMARK is also the answer when no button is checked, so the query always has a column.
    return QStringLiteral("REMARK");
}

void DialogExtTableFields::on_itemClicked()
{
    if (!veh.contains(QStringLiteral("ID")))
        return;
    const QString column = chosenColumn();
    const QString sql = finished ? QStringLiteral("select %1 from orxR.testres where id=%2")
                                 : QStringLiteral("select %1 from orxR.tmpres where id=%2");
    // The column comes from the fixed names of chosenColumn and the ID goes in as a number, so no
    // typed text enters the statement.
    const QAny rows = dbAccess()->answeredQuery(
        sql.arg(column).arg(veh.value(QStringLiteral("ID")).toLongLong()));
    // Emptied before the answer is looked at, so that a failed read or a missing row does not
    // leave another column's text standing.
    ui->textEdit->clear();
    if (rows.type() != QAny::List)
        showOnBanner(readFailedText(tr("vsebina polja ni prikazana.")), LogError);
    else if (rows.size() > 0)
        ui->textEdit->setPlainText(rows.value(0).value(column).toString());
}
