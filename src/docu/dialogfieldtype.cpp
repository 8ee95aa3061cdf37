/*
 * Lets the user edit the definition of one document field, held in def and exchanged with the
 * caller as JSON text. setFieldJson parses the text and spreads it over the tabs; the Select
 * button collects the open tab and the common inputs back into def and accepts the dialog, after
 * which getFieldJson returns the result. The tab index doubles as the field type, so the tab order
 * has to match the type numbers of DocFieldDef. Colour and font take another path: they go into
 * def as soon as they are picked. DaxDocu builds its widgets from the same keys.
 */
#include "dialogfieldtype.h"
#include "ui_dialogfieldtype.h"

#include "docfielddef.h"
#include "widgets/prompt.h"

using namespace DocFieldDef;

namespace {

// One line of inputs for a group-box item. The pointers belong to the dialog's ui; the struct just
// groups them so that loading, building and enabling can loop over the rows.
struct GroupItemRow
{
    QRadioButton *isDefault;
    QLineEdit *label;
    QLineEdit *save;
    QCheckBox *on; // null for the two items that are always there
};

} // namespace

// The four item rows of the group-box tab, in order.
static QList<GroupItemRow> groupItemRows(Ui::DialogFieldType *ui)
{
    return {
        { ui->radioButtonGBDef1, ui->lineEditGBDisLab1, ui->lineEditGBSaveLab1, nullptr },
        { ui->radioButtonGBDef2, ui->lineEditGBDisLab2, ui->lineEditGBSaveLab2, nullptr },
        { ui->radioButtonGBDef3, ui->lineEditGBDisLab3, ui->lineEditGBSaveLab3, ui->checkBoxGB3 },
        { ui->radioButtonGBDef4, ui->lineEditGBDisLab4, ui->lineEditGBSaveLab4, ui->checkBoxGB4 }
    };
}

DialogFieldType::DialogFieldType(QWidget *parent)
    : QDialog(parent), ui(new Ui::DialogFieldType), def(QAny::Null), typeSelected(false)
{
    // Qt needs this explicit call when the resource is linked in from a static library. It comes
    // before setupUi so that images are registered by the time the widgets ask for them.
    Q_INIT_RESOURCE(docu);
    ui->setupUi(this);
    for (QRadioButton *radio : { ui->radioButtonComboSql, ui->radioButtonComboList,
                                 ui->radioButtonComboSelect, ui->radioButtonComboEdit })
        connect(radio, &QRadioButton::toggled, this, &DialogFieldType::onComboToggled);
    for (QRadioButton *radio :
         { ui->radioButtonGBDefNo, ui->radioButtonGBDef1, ui->radioButtonGBDef2,
           ui->radioButtonGBDef3, ui->radioButtonGBDef4 })
        connect(radio, &QRadioButton::toggled, this, &DialogFieldType::onGBoxChange);
    // clicked is sent for user clicks but not for setChecked, so code that ticks these boxes has
    // to call onGBoxChange itself, as loadGroupBox does.
    for (QCheckBox *box : { ui->checkBoxGB3, ui->checkBoxGB4 })
        connect(box, &QCheckBox::clicked, this, &DialogFieldType::onGBoxChange);
    // The connections report later changes only; these two calls bring the enabled states in line
    // with what setupUi left checked.
    onComboToggled();
    onGBoxChange();
    ui->tabWidget->setCurrentIndex(LineEdit);
}

DialogFieldType::~DialogFieldType()
{
    delete ui;
}

// Expects a newly built dialog: combo items are appended and item boxes are only ticked, with
// nothing reset first. A type outside the known range leaves the open tab as it is, and the common
// keys are still loaded.
void DialogFieldType::setFieldJson(const QString &text)
{
    def = fromText(text);
    applyFont(ui->pushButtonFont, def);
    const qint64 type = def.value(KeyType).toLongLong();
    if (type >= LineEdit && type <= TextEdit)
        ui->tabWidget->setCurrentIndex(int(type));
    switch (type) {
    case LineEdit:
        ui->spinBoxLELenght->setValue(int(def.value(KeyLen).toLongLong()));
        break;
    case Number:
        ui->spinBoxNumMin->setValue(int(def.value(KeyMin).toLongLong()));
        ui->spinBoxNumMax->setValue(int(def.value(KeyMax).toLongLong()));
        break;
    case CheckBox:
        ui->lineEditCB0->setText(def.value(KeyV0).toString());
        ui->lineEditCB1->setText(def.value(KeyV1).toString());
        break;
    case ComboBox:
        loadComboBox();
        break;
    case GroupBox:
        loadGroupBox();
        break;
    case TextEdit:
        ui->spinBoxTELenght->setValue(int(def.value(KeyLen).toLongLong()));
        ui->spinBoxTEWidth->setValue(int(def.value(KeyColumnSpan).toLongLong()));
        ui->spinBoxTEHeight->setValue(int(def.value(KeyRowSpan).toLongLong()));
        ui->spinBoxTEMinHei->setValue(int(def.value(KeyMinHeight).toLongLong()));
        break;
    default:
        break;
    }
    loadCommonKeys();
}

// The inputs on the tabs are included only once Select has been clicked; until then def holds the
// loaded definition plus any colour or font picked since.
QString DialogFieldType::getFieldJson() const
{
    return def.toJson();
}

void DialogFieldType::loadComboBox()
{
    if (def.value(KeySel).toLongLong() == 0) {
        ui->radioButtonComboList->setChecked(true);
        const QAny items = def.value(KeyList);
        for (int i = 0; i < items.size(); ++i)
            ui->listWidgetComboItems->addItem(items.value(i).toString());
    } else {
        ui->radioButtonComboSql->setChecked(true);
        ui->lineEditComboSql->setText(def.value(KeySql).toString());
        ui->lineEditSqlFld->setText(def.value(KeySqlField).toString());
    }
    if (def.value(KeyCanEdit).toBool())
        ui->radioButtonComboEdit->setChecked(true);
    else
        ui->radioButtonComboSelect->setChecked(true);
    ui->spinBoxComboDefInd->setValue(int(def.value(KeyDefaultIndex).toLongLong()));
}

void DialogFieldType::loadGroupBox()
{
    // The default is counted from 1, with 0 for none: a stored 2 checks the button of rows.at(1),
    // the second item. Numbers above 4 leave the buttons unchanged.
    const qint64 byDefault = def.value(KeyDefault).toLongLong();
    const QList<GroupItemRow> rows = groupItemRows(ui);
    if (byDefault == 0)
        ui->radioButtonGBDefNo->setChecked(true);
    else if (byDefault >= 1 && byDefault <= rows.size())
        rows.at(int(byDefault) - 1).isDefault->setChecked(true);
    const QAny items = def.value(KeyItems);
    for (int i = 0; i < rows.size() && i < items.size(); ++i) {
        // An item present in the definition switches its row on; the first two rows have no box to
        // tick.
        if (rows.at(i).on)
            rows.at(i).on->setChecked(true);
        rows.at(i).label->setText(items.value(i).value(KeyItemLabel).toString());
        rows.at(i).save->setText(items.value(i).value(KeyItemSave).toString());
    }
    onGBoxChange();
}

void DialogFieldType::loadCommonKeys()
{
    ui->checkBoxMustEdit->setChecked(def.value(KeyMustEdit).toBool());
    ui->checkBoxReadOnly->setChecked(def.value(KeyReadOnly).toBool());
    ui->lineEditMinWidth->setText(def.value(KeyMinWidth).toString());
    ui->lineEditMaxWidth->setText(def.value(KeyMaxWidth).toString());
    ui->lineEditHeight->setText(def.value(KeyHeight).toString());
    ui->pushButtonColor->setStyleSheet(def.value(KeyColor).toString());
}

void DialogFieldType::on_pushButtonSelect_clicked()
{
    // An existing Hash is kept rather than rebuilt, so the colour, the font and keys that belong
    // to other types survive. A new one is made when no usable definition was loaded.
    if (def.type() != QAny::Hash)
        def = QAny(QAny::Hash);
    const int type = ui->tabWidget->currentIndex();
    def[KeyType] = QAny(qint64(type));
    switch (type) {
    case LineEdit:
        def[KeyLen] = QAny(qint64(ui->spinBoxLELenght->value()));
        break;
    case Number:
        def[KeyMin] = QAny(qint64(ui->spinBoxNumMin->value()));
        def[KeyMax] = QAny(qint64(ui->spinBoxNumMax->value()));
        break;
    case CheckBox:
        def[KeyV0] = QAny(ui->lineEditCB0->text());
        def[KeyV1] = QAny(ui->lineEditCB1->text());
        break;
    case ComboBox:
        buildComboBox();
        break;
    case GroupBox:
        buildGroupBox();
        break;
    case TextEdit:
        def[KeyLen] = QAny(qint64(ui->spinBoxTELenght->value()));
        def[KeyRowSpan] = QAny(qint64(ui->spinBoxTEHeight->value()));
        def[KeyColumnSpan] = QAny(qint64(ui->spinBoxTEWidth->value()));
        def[KeyMinHeight] = QAny(qint64(ui->spinBoxTEMinHei->value()));
        break;
    default:
        break;
    }
    buildCommonKeys();
    // Set before accept(), which closes the dialog and notifies its receivers, so that they
    // already see the flag.
    typeSelected = true;
    accept();
}

void DialogFieldType::buildComboBox()
{
    // Only the keys of the chosen source are written. Those of the other source may remain in def,
    // and KeySel tells the reader which to use.
    if (ui->radioButtonComboList->isChecked()) {
        def[KeySel] = QAny(qint64(0));
        QAny items(QAny::List);
        for (int i = 0; i < ui->listWidgetComboItems->count(); ++i)
            items.append(QAny(ui->listWidgetComboItems->item(i)->text()));
        def[KeyList] = items;
    } else {
        def[KeySel] = QAny(qint64(1));
        def[KeySql] = QAny(ui->lineEditComboSql->text());
        def[KeySqlField] = QAny(ui->lineEditSqlFld->text());
    }
    def[KeyCanEdit] = QAny(ui->radioButtonComboEdit->isChecked());
    def[KeyDefaultIndex] = QAny(qint64(ui->spinBoxComboDefInd->value()));
}

void DialogFieldType::buildGroupBox()
{
    const QList<GroupItemRow> rows = groupItemRows(ui);
    qint64 byDefault = 0;
    QAny items(QAny::List);
    for (int i = 0; i < rows.size(); ++i) {
        if (rows.at(i).isDefault->isChecked())
            byDefault = i + 1;
        // Rows switched off are left out, so the list has two to four entries: with the third box
        // ticked and the fourth not, it has three.
        if (rows.at(i).on && !rows.at(i).on->isChecked())
            continue;
        QAny item(QAny::Hash);
        item[KeyItemLabel] = QAny(rows.at(i).label->text());
        item[KeyItemSave] = QAny(rows.at(i).save->text());
        items.append(item);
    }
    def[KeyDefault] = QAny(byDefault);
    def[KeyItems] = items;
}

// Colour and font are missing here because their buttons write them to def directly. The sizes are
// stored as typed text; DaxDocu reads them as numbers and replaces those below 20 with its own
// defaults.
void DialogFieldType::buildCommonKeys()
{
    def[KeyMustEdit] = QAny(ui->checkBoxMustEdit->isChecked());
    def[KeyReadOnly] = QAny(ui->checkBoxReadOnly->isChecked());
    def[KeyMinWidth] = QAny(ui->lineEditMinWidth->text());
    def[KeyMaxWidth] = QAny(ui->lineEditMaxWidth->text());
    def[KeyHeight] = QAny(ui->lineEditHeight->text());
}

// Works from the current state, not from the sender, so it does not matter that one switch between
// the two sources makes both buttons send toggled.
void DialogFieldType::onComboToggled()
{
    const bool sql = ui->radioButtonComboSql->isChecked();
    ui->groupBoxComboSql->setEnabled(sql);
    ui->groupBoxComboItems->setEnabled(!sql);
}

void DialogFieldType::onGBoxChange()
{
    // Rows without a box are skipped and stay enabled. For the others the box decides whether the
    // texts can be edited and the item can be chosen as default.
    for (const GroupItemRow &row : groupItemRows(ui)) {
        if (!row.on)
            continue;
        const bool on = row.on->isChecked();
        row.label->setEnabled(on);
        row.save->setEnabled(on);
        row.isDefault->setEnabled(on);
    }
}

void DialogFieldType::on_toolButtonComboListAdd_clicked()
{
    // The number is the new count, so the third item starts out as "Item 3"; it is just a text to
    // be edited.
    ui->listWidgetComboItems->addItem(tr("Item %1").arg(ui->listWidgetComboItems->count() + 1));
}

void DialogFieldType::on_toolButtonComboListDelete_clicked()
{
    // Deleting a QListWidgetItem also takes it out of its list. With no current item the pointer
    // is null and the delete does nothing.
    delete ui->listWidgetComboItems->currentItem();
}

void DialogFieldType::on_toolButtonComboEdit_clicked()
{
    QListWidgetItem *item = ui->listWidgetComboItems->currentItem();
    if (!item)
        return;
    // Items added by text are not editable by default, and editItem would not open an editor
    // without this flag.
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    ui->listWidgetComboItems->editItem(item);
}

void DialogFieldType::on_pushButtonColor_clicked()
{
    const QColor colour = Prompt::getColor(Qt::black, this, tr("Pick a color"));
    // An invalid colour means that the choice was cancelled; the stored one is kept.
    if (!colour.isValid())
        return;
    // The whole style sheet text is stored, not just the colour: red becomes "background-color:
    // #ff0000 ". DaxDocu hands it to the field's widget as it is.
    const QString style = QStringLiteral("background-color: %1 ").arg(colour.name());
    def[KeyColor] = QAny(style);
    ui->pushButtonColor->setStyleSheet(style);
}

void DialogFieldType::on_lineEditComboSql_textChanged(const QString &arg1)
{
    // Also runs when loadComboBox sets the text, so a stored statement with a refused word shows
    // up as an empty field. DaxDocu makes the same check before it runs the query.
    if (hasRefusedWord(arg1))
        ui->lineEditComboSql->clear();
}

void DialogFieldType::on_pushButtonFont_clicked()
{
    bool chosen = false;
    // The dialog starts from the button's font, which setFieldJson has set from the definition, so
    // the button serves as both preview and current value.
    const QFont font
        = Prompt::getFont(&chosen, ui->pushButtonFont->font(), this, tr("Pick a font"));
    if (!chosen)
        return;
    def[KeyFont] = QAny(font.toString());
    ui->pushButtonFont->setFont(font);
}
