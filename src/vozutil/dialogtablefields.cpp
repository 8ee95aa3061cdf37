/*
 * Lets the user tick which fields of a table are shown and remembers the ticks. setFields() fills
 * the list and restores the stored flags; clicks on a row and the two buttons change the ticks and
 * store them at once through saveSettings(). The field names, the labels and the stored flags are
 * matched by position alone, so they have to keep one order.
 */
#include "dialogtablefields.h"
#include "ui_dialogtablefields.h"

#include "logging.h"
#include "util.h"

#include <QSettings>

namespace {

const char tableFieldsFile[] = "TBLHDR.ini";
const char tableFieldsGroup[] = "TBLHDR";

} // namespace

DialogTableFields::DialogTableFields(QWidget *parent)
    : QDialog(parent), ui(new Ui::DialogTableFields)
{
    Q_INIT_RESOURCE(records);
    ui->setupUi(this);
}

DialogTableFields::~DialogTableFields()
{
    delete ui;
}

void DialogTableFields::setFields(const QString &key, const QStringList &fields,
                                  const QStringList &labels)
{
    if (key.isEmpty() || fields.isEmpty() || fields.size() != labels.size())
        return;
    setWindowTitle(tr("Polja za prikaz"));
    for (const QString &label : labels) {
        // Given the list as its parent, the item adds itself to it and is owned by it.
        auto *item = new QListWidgetItem(label, ui->listWidget);
        item->setCheckState(Qt::Unchecked);
    }
    this->fields = fields;
    this->key = key;
    // The key has to be set before this, as it names the value to read.
    restoreSettings();
}

QStringList DialogTableFields::checkedFields() const
{
    QStringList names;
    for (int i = 0; i < ui->listWidget->count() && i < fields.size(); ++i)
        if (ui->listWidget->item(i)->checkState() == Qt::Checked)
            names << fields[i];
    return names;
}

QString DialogTableFields::checkedFieldsText() const
{
    return checkedFields().join(QLatin1Char(','));
}

QStringList DialogTableFields::checkedLabels() const
{
    QStringList labels;
    for (int i = 0; i < ui->listWidget->count(); ++i)
        if (ui->listWidget->item(i)->checkState() == Qt::Checked)
            labels << ui->listWidget->item(i)->text();
    return labels;
}

void DialogTableFields::saveSettings()
{
    if (key.isEmpty())
        return;
    QStringList flags;
    // Three rows with the second unticked are stored as "1,0,1". The flags carry no names, so
    // reordering the fields under the same key would move the stored ticks to other fields.
    for (int i = 0; i < ui->listWidget->count(); ++i)
        flags << (ui->listWidget->item(i)->checkState() == Qt::Checked ? "1" : "0");
    QSettings settings(programFile(tableFieldsFile), QSettings::IniFormat);
    settings.beginGroup(tableFieldsGroup);
    settings.setValue(key, flags.join(QLatin1Char(',')));
    settings.endGroup();
    settings.sync();
    if (settings.status() != QSettings::NoError)
        qCWarning(lcUi) << "DialogTableFields::saveSettings():" << tableFieldsFile << "not written";
}

void DialogTableFields::restoreSettings()
{
    QSettings settings(programFile(tableFieldsFile), QSettings::IniFormat);
    settings.beginGroup(tableFieldsGroup);
    // A value read back as a list (the writer's quotes lost) is joined again.
    const QVariant value = settings.value(key);
    const QString flags = value.type() == QVariant::StringList
        ? value.toStringList().join(QLatin1Char(','))
        : value.toString();
    setCheckFlags(flags);
}

void DialogTableFields::setCheckFlags(const QString &flags)
{
    // With nothing stored under the key, the table starts with its whole set of fields.
    if (flags.isEmpty()) {
        setAllChecked(true);
        return;
    }
    const QStringList parts = flags.split(QLatin1Char(','));
    // Flags beyond the last row are ignored, and rows beyond the last flag keep the state they
    // have, which is unticked right after setFields() has filled the list.
    for (int i = 0; i < parts.size() && i < ui->listWidget->count(); ++i)
        ui->listWidget->item(i)->setCheckState(parts[i] == QLatin1String("1") ? Qt::Checked
                                                                              : Qt::Unchecked);
}

void DialogTableFields::setAllChecked(bool checked)
{
    for (int i = 0; i < ui->listWidget->count(); ++i)
        ui->listWidget->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void DialogTableFields::on_listWidget_itemClicked(QListWidgetItem *item)
{
    // The click may have just unticked the row; ID is ticked again before the state is stored, so
    // a click cannot take it out.
    if (item->text() == QLatin1String("ID"))
        item->setCheckState(Qt::Checked);
    saveSettings();
}

void DialogTableFields::on_toolButtonAll_clicked()
{
    if (ui->listWidget->count() == 0)
        return;
    setAllChecked(true);
    saveSettings();
}

void DialogTableFields::on_toolButtonNone_clicked()
{
    if (ui->listWidget->count() == 0)
        return;
    setAllChecked(false);
    // The first field stays ticked, so this button cannot store an empty choice.
    ui->listWidget->item(0)->setCheckState(Qt::Checked);
    saveSettings();
}
