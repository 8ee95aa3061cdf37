#include "formvehfilter.h"
#include "ui_formvehfilter.h"

#include "dates.h"
#include "dialoglogin.h"
#include "globals.h"
#include "record/vehrecord.h"
#include "util.h"
#include "widgets/dateboxes.h"
#include "widgets/screenlayout.h"

#include <QIcon>

namespace {

const char vehFilterPreviousStatusKey[] = "StatusPrejsnjegaPregleda=v izvajanju";

const char *const vehFilterListStatements[] = {
    "select distinct cattegory from orxR.testres where id>(select id from orxR.testres order by "
    "id desc limit 1)-2000  order by cattegory",
    "select distinct insp from orxR.testres where id>(select id from orxR.testres order by id "
    "desc limit 1)-2000  order by insp",
    "select distinct make from orxR.testres where id>(select id from orxR.testres order by id "
    "desc limit 1)-2000  order by make",
};

// A blank, the prefix word, the column, = or like, the value as a literal and a closing blank.
QString fieldComparison(const QString &prefix, const QString &column, const QString &value)
{
    const QString op
        = value.contains(QLatin1Char('%')) ? QStringLiteral(" like ") : QStringLiteral("=");
    return QStringLiteral(" %1 %2%3%4 ").arg(prefix, column, op, sqlString(value));
}

} // namespace

FormVehFilter::FormVehFilter(QWidget *parent) : QWidget(parent), ui(new Ui::FormVehFilter)
{
    Q_INIT_RESOURCE(records);
    ui->setupUi(this);
    keepTabTitlesWhole(ui->tabWidget);
    onNewField(ui->labelX->text());
    ui->groupBoxFilter->setChecked(false);
    for (QComboBox *combo : { ui->comboBoxCat, ui->comboBoxInsp, ui->comboBoxMake })
        connect(combo, &QComboBox::currentTextChanged, this, &FormVehFilter::onPact);
    for (QLineEdit *edit : { ui->lineEditReg, ui->lineEditVin, ui->lineEditZap, ui->lineEditModel })
        connect(edit, &QLineEdit::textChanged, this, &FormVehFilter::onPact);
    for (QRadioButton *button : { ui->radioButtonAll, ui->radioButtonCrit, ui->radioButtonFls,
                                  ui->radioButtonPog, ui->radioButtonRef })
        connect(button, &QRadioButton::toggled, this, &FormVehFilter::onPact);
    connect(ui->groupBoxFilter, &QGroupBox::clicked, this, &FormVehFilter::onPact);
    ui->lineEditReg->setToolTip(
        tr("Cela registrska oznaka (npr. LJAB123) ali njen začetek z znakom % (npr. LJAB%)"));
    ui->dateEditYear->setDisplayFormat(DisplayDateFormat);
    setStationDateRange(ui->dateEditYear);
    watchDateInput(ui->dateEditYear);
    ui->comboBoxYearF->addItems(
        { QString(), QStringLiteral("="), QStringLiteral(">="), QStringLiteral("<=") });
    on_toolButtonDel_clicked();
    if (freeSqlAllowed()) {
        ui->groupBoxAdmin->show();
        setMaximumWidth(900);
    } else {
        ui->groupBoxAdmin->hide();
    }
}

FormVehFilter::~FormVehFilter()
{
    delete ui;
}

bool FormVehFilter::freeSqlAllowed() const
{
    return loginDialog() && loginDialog()->isSuperAdmin();
}

QString FormVehFilter::replaceSumniki(QString s)
{
    static const QString letters = QString::fromUtf8("šŠđĐčČćĆžŽ");
    for (const QChar letter : letters)
        s.replace(letter, QLatin1Char('_'));
    return s;
}

QString FormVehFilter::secondColumn() const
{
    const QString &name = secondField;
    for (const QString &column : vehRecordColumns())
        if (column.compare(name, Qt::CaseInsensitive) == 0)
            return name;
    return QString();
}

QString FormVehFilter::getInspWhere()
{
    const QString name = replaceSumniki(ui->comboBoxInsp->currentText());
    if (ui->radioButtonPreg1->isChecked())
        return QStringLiteral("insp like %1 ").arg(sqlString(name));
    if (ui->radioButtonPreg2->isChecked())
        return QStringLiteral("doc like %1 ").arg(sqlString("%%PG_INSP2=" + name + "%%"));
    if (ui->radioButtonSam->isChecked())
        return QStringLiteral("doc like %1 ")
            .arg(sqlString("%%PG_INSP=" + name + "%%PG_INSP2=" + name + "%%"));
    return QStringLiteral("doc like %1 ").arg(sqlString("%%" + name + "%%"));
}

QString FormVehFilter::getWhere(QString where)
{
    if (!ui->groupBoxFilter->isChecked())
        return where;
    QString prefix = where.isEmpty() ? QStringLiteral("where") : QStringLiteral("and");
    const auto add = [&](const QString &fragment) {
        where += fragment;
        prefix = QStringLiteral("and");
    };

    if (ui->radioButtonRef->isChecked())
        add(QStringLiteral(" %1 status=4 ").arg(prefix));
    else if (ui->radioButtonPog->isChecked())
        add(QStringLiteral(" %1 status=3 ").arg(prefix));
    else if (ui->radioButtonFls->isChecked())
        add(QStringLiteral(" %1 status=2 ").arg(prefix));
    else if (ui->radioButtonCrit->isChecked())
        add(QStringLiteral(" %1 status=5 ").arg(prefix));

    const QString category = ui->comboBoxCat->currentText();
    if (!category.isEmpty())
        add(QStringLiteral(" %1 cattegory like %2 ")
                .arg(prefix, sqlString(replaceSumniki(category))));
    if (!ui->comboBoxInsp->currentText().isEmpty())
        add(QStringLiteral(" %1 %2 ").arg(prefix, getInspWhere()));

    const QString column = secondColumn();
    const struct
    {
        QString column;
        QString value;
    } fields[] = { { QStringLiteral("regno"), ui->lineEditReg->text() },
                   { column, column.isEmpty() ? QString() : ui->lineEditVin->text() },
                   { QStringLiteral("repno"), ui->lineEditZap->text() },
                   { QStringLiteral("make"), ui->comboBoxMake->currentText() },
                   { QStringLiteral("model"), ui->lineEditModel->text() } };
    for (const auto &field : fields)
        if (!field.value.isEmpty())
            add(fieldComparison(prefix, field.column, field.value));

    const QString yearOp = ui->comboBoxYearF->currentText();
    if (!yearOp.isEmpty())
        add(QStringLiteral(" %1 pyear %2 '%3' ")
                .arg(prefix, yearOp, ui->dateEditYear->date().toString(StoredDateFormat)));
    if (ui->groupBoxSteza->isChecked())
        add(QStringLiteral(" %1 line=%2 ")
                .arg(prefix, ui->radioButtonSteza2->isChecked() ? "1" : "0"));
    if (ui->groupBoxTP->isChecked()) {
        if (ui->radioButtonTPPrvi->isChecked())
            add(QStringLiteral("%1 doc  not like '%%%2%%' ")
                    .arg(prefix, vehFilterPreviousStatusKey));
        else if (ui->radioButtonTPPonovni->isChecked())
            add(QStringLiteral("%1 doc  like '%%%2%%' ").arg(prefix, vehFilterPreviousStatusKey));
    }
    // Asked at the call: a right taken away after construction takes the free text with it.
    const QString freeSql = ui->plainTextEditAdminSql->toPlainText();
    if (ui->groupBoxAdmin->isVisibleTo(this) && freeSqlAllowed() && !freeSql.isEmpty())
        add(QStringLiteral("%1 %2").arg(prefix, freeSql));
    return where;
}

QString FormVehFilter::noMatchHint() const
{
    const QString regno = ui->lineEditReg->text();
    if (!ui->groupBoxFilter->isChecked() || regno.isEmpty() || regno.contains(QLatin1Char('%')))
        return QString();
    return tr("Ni vozila z registrsko oznako %1: vpišite celo oznako ali njen začetek z znakom "
              "%, npr. %1%")
        .arg(regno);
}

QString FormVehFilter::getDescription()
{
    if (!ui->groupBoxFilter->isChecked())
        return QString();
    QString text = QStringLiteral("<br>");
    if (ui->radioButtonRef->isChecked())
        text += tr("Zavrnjena vozila") + "<br>";
    else if (ui->radioButtonPog->isChecked())
        text += tr("Pogojno Brezhibna vozila") + "<br>";
    else if (ui->radioButtonFls->isChecked())
        text += tr("Brezhibna vozila") + "<br>";
    else if (ui->radioButtonCrit->isChecked())
        text += tr("Vozila s Kritično napako") + "<br>";

    const QString line = QStringLiteral("%1: %2<br>");
    if (!ui->comboBoxCat->currentText().isEmpty())
        text += QStringLiteral("%1 : %2<br>")
                    .arg(tr("Kategorija"), ui->comboBoxCat->currentText().toHtmlEscaped());
    if (!ui->comboBoxInsp->currentText().isEmpty())
        text += line.arg(tr("Preglednik"), ui->comboBoxInsp->currentText().toHtmlEscaped());
    const QString vin = secondColumn().isEmpty() ? QString() : ui->lineEditVin->text();
    const QPair<QString, QString> fields[]
        = { { tr("Reg.Oznaka"), ui->lineEditReg->text() },
            { tr("VIN"), vin },
            { tr("Zapisnik"), ui->lineEditZap->text() },
            { tr("Proizvajalec"), ui->comboBoxMake->currentText() },
            { tr("Model"), ui->lineEditModel->text() } };
    for (const auto &field : fields)
        if (!field.second.isEmpty())
            text += line.arg(field.first, field.second.toHtmlEscaped());
    if (!ui->comboBoxYearF->currentText().isEmpty())
        text += QStringLiteral("%1: %2 %3<br>")
                    .arg(tr("Datum 1. reg."), ui->comboBoxYearF->currentText().toHtmlEscaped(),
                         displayDate(ui->dateEditYear->date()));
    if (ui->groupBoxSteza->isChecked())
        text += ui->radioButtonSteza2->isChecked() ? QStringLiteral("Steza: 2<br>")
                                                   : QStringLiteral("Steza: 1<br>");
    if (ui->groupBoxTP->isChecked()) {
        if (ui->radioButtonTPPrvi->isChecked())
            text += QStringLiteral("Prvi pregled<br>");
        else if (ui->radioButtonTPPonovni->isChecked())
            text += QStringLiteral("Ponovni pregled<br>");
        else
            text += QStringLiteral("Prvi in ponovni pregled<br>");
    }
    return text;
}

bool FormVehFilter::isFilterOn() const
{
    return ui->groupBoxFilter->isChecked();
}

QComboBox *FormVehFilter::getComboCat()
{
    return ui->comboBoxCat;
}

QComboBox *FormVehFilter::getComboInsp()
{
    return ui->comboBoxInsp;
}

QComboBox *FormVehFilter::getComboMake()
{
    return ui->comboBoxMake;
}

void FormVehFilter::setRegNo(QString regno)
{
    ui->lineEditReg->setText(regno);
}

void FormVehFilter::fillLists()
{
    QComboBox *const lists[] = { ui->comboBoxCat, ui->comboBoxInsp, ui->comboBoxMake };
    for (int i = 0; i < 3; ++i)
        fillComboFromSql(lists[i], QLatin1String(vehFilterListStatements[i]));
    for (QComboBox *list : lists)
        list->setCurrentIndex(-1);
}

QIcon FormVehFilter::stateIcon(bool on)
{
    return QIcon(on ? QStringLiteral(":/vutil/res/rCross.ico")
                    : QStringLiteral(":/vutil/res/gCross.ico"));
}

void FormVehFilter::onPact()
{
    emit pAct();
}

void FormVehFilter::onNewField(QString f)
{
    secondField = f;
    ui->labelX->setText(columnLabel(f));
}

void FormVehFilter::on_toolButtonDel_clicked()
{
    emit pAct();
    for (QLineEdit *edit : { ui->lineEditReg, ui->lineEditVin, ui->lineEditZap, ui->lineEditModel })
        edit->clear();
    for (QComboBox *combo : { ui->comboBoxCat, ui->comboBoxInsp, ui->comboBoxMake })
        combo->setEditText(QString());
    ui->radioButtonAll->setChecked(true);
    ui->comboBoxYearF->setCurrentIndex(-1);
    ui->groupBoxTP->setChecked(false);
    ui->groupBoxSteza->setChecked(false);
    ui->radioButtonPregOba->setChecked(true);
}

void FormVehFilter::on_lineEditReg_textChanged(QString)
{
    upperCaseText(ui->lineEditReg);
}
