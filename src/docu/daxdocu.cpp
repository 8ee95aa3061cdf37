/*
 * Turns rows of field definitions into a grid of input widgets and moves values between those
 * widgets and a vehicle's data. setDocGrid reads the rows and hands them one by one to setName and
 * setField, which pass the current field along in the shared members name, label and def. A
 * widget's object name is its key in the stored values, so filling, reading and testing the form
 * find widgets by class and need no list of them. Edits reach onFieldChange, which signals the
 * change and lets onEnableSave decide about the Save button. That button stays disabled until
 * setDocGridData or getDocGridData has named the form.
 */
#include "daxdocu.h"

#include "daxfields.h"
#include "db.h"
#include "docfielddef.h"
#include "globals.h"
#include "logging.h"
#include "util.h"
#include "writeoutcome.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace DocFieldDef;

namespace {

const char daxMandatoryStyle[] = "background-color: rgb(255, 0, 0)";
constexpr int daxFieldsPerLine = 3;
constexpr int daxMostFields = 30;

// A number of the definition below 20 gives the fallback.
int daxSizeOr(const QAny &def, const QString &key, int fallback)
{
    // The limit itself counts as a size: with a fallback of 100, a stored 19 gives 100 and a
    // stored 20 gives 20.
    const qint64 value = def.value(key).toLongLong();
    return value < 20 ? fallback : int(value);
}

// Without usable sizes in the definition a widget is 100 to 200 wide and at least 20 high. The
// height is only a minimum, so the layout may still make the widget taller.
void daxApplySizeRule(QWidget *widget, const QAny &def)
{
    widget->setMinimumWidth(daxSizeOr(def, KeyMinWidth, 100));
    widget->setMaximumWidth(daxSizeOr(def, KeyMaxWidth, 200));
    widget->setMinimumHeight(daxSizeOr(def, KeyHeight, 20));
}

QVBoxLayout *daxSpacerLayout(int width, int height)
{
    auto *layout = new QVBoxLayout;
    layout->addItem(new QSpacerItem(width, height, QSizePolicy::Minimum, QSizePolicy::Minimum));
    return layout;
}

// The buttons come in the order setGroupBox created them. Callers pair button i with entry i of
// KeyItems, so that order must not change.
QList<QRadioButton *> daxRadioButtons(const DaxGroupBox *box)
{
    return box->findChildren<QRadioButton *>(QString(), Qt::FindDirectChildrenOnly);
}

// A text edit keeps the first LEN characters; without a LEN it keeps them all rather than none.
QString daxLimitedText(const DaxTextEdit *edit)
{
    // With a LEN of 5, "abcdefg" is read as "abcde". The widget itself goes on showing the whole
    // text.
    const qint64 length = edit->def.value(KeyLen).toLongLong();
    const QString text = edit->toPlainText();
    return length > 0 ? text.left(int(length)) : text;
}

// The mark of a mandatory field: red while it is empty, its own style otherwise.
bool daxMarkMandatory(QWidget *widget, const QAny &def, const QString &text)
{
    // The style sheet is replaced as a whole at each test, so a style set on the widget elsewhere
    // is lost; the field's own one has to come from KeyColor.
    const bool missing = text.isEmpty() && def.value(KeyMustEdit).toBool();
    widget->setStyleSheet(missing ? QLatin1String(daxMandatoryStyle)
                                  : def.value(KeyColor).toString());
    return !missing;
}

} // namespace

DaxDocu::DaxDocu() : def(QAny::Null), buttonSave(nullptr), formObject(nullptr) { }

void DaxDocu::setDocGrid(QGridLayout *gl)
{
    // An empty List is a valid answer and still gives a grid with the Save button. Any other type
    // means that the read failed, and buttonSave then keeps its earlier value, null on a new
    // object.
    const QAny rows = dbAccess()->answeredQuery(
        QStringLiteral(
            "select * from orxG.PARAMS where TYPE='DOC' and active=1 order by ind limit %1")
            .arg(daxMostFields));
    // Without its fields the form offers nothing to fill in, and no Save.
    if (rows.type() != QAny::List) {
        showOnBanner(readFailedText(tr("polja dokumentov niso prikazana.")), LogError);
        return;
    }
    gl->setHorizontalSpacing(20);
    int row = 0;
    int col = 0;
    for (int i = 0; i < rows.size(); ++i) {
        const QAny param = rows.value(i);
        // Cleared for each row because setEmptyField does not set def, and its label would
        // otherwise take the font of the previous field.
        def = QAny(QAny::Null);
        const QString mnemonic = param.value(QStringLiteral("MNEMONIC")).toString();
        const QString note = param.value(QStringLiteral("NOTE")).toString();
        setName(mnemonic, note.isEmpty() ? mnemonic : note);
        setField(gl, &row, &col, param.value(QStringLiteral("DATA")).toString());
        // A line takes four grid rows: labels, widgets, a spacer and one left free. The first
        // three fields therefore have their labels in row 0 and the fourth in row 4. A text edit
        // leaves col at -1, so the increment puts the next field in column 0.
        if (++col >= daxFieldsPerLine) {
            col = 0;
            row += 2;
            gl->addLayout(daxSpacerLayout(20, 10), row, 0);
            row += 2;
        }
    }
    // Steps past the label and widget rows of a line that is not full, so that Save does not land
    // on a field. The spacer shares the button's cell and keeps it tall.
    row += 2;
    gl->addLayout(daxSpacerLayout(20, 100), row, col);
    buttonSave = new QPushButton(tr("Save"));
    buttonSave->setEnabled(false);
    connect(buttonSave, &QPushButton::clicked, this, &DaxDocu::onSaveClicked);
    gl->addWidget(buttonSave, row, col);
}

// Has to run before setField, which takes the object name and the caption from these members.
void DaxDocu::setName(const QString &nams, const QString &labs)
{
    name = nams;
    label = labs;
}

// Places the caption in *row and the widget below it. Only a text edit moves *row and *col; for
// the other types setDocGrid does the advancing. An unknown type adds nothing and leaves its cell
// empty. Signals are connected after the widget is set up, so that its initial state does not
// count as an edit.
void DaxDocu::setField(QGridLayout *gl, int *row, int *col, const QString &definition)
{
    if (definition.isEmpty()) {
        setEmptyField(gl, *row, *col);
        return;
    }
    def = fromText(definition);
    const int r = *row;
    const int c = *col;
    switch (def.value(KeyType).toLongLong()) {
    case LineEdit: {
        auto *edit = new DaxLineEdit(def);
        edit->setObjectName(name);
        edit->setMaxLength(int(def.value(KeyLen).toLongLong()));
        daxApplySizeRule(edit, def);
        edit->setStyleSheet(def.value(KeyColor).toString());
        edit->setReadOnly(def.value(KeyReadOnly).toBool());
        setLabel(gl, r, c);
        gl->addWidget(edit, r + 1, c);
        connect(edit, &QLineEdit::textChanged, this, &DaxDocu::onFieldChange);
        break;
    }
    case Number: {
        auto *spin = new DaxSpinBox(def);
        spin->setObjectName(name);
        // QSpinBox moves the other bound when the two cross: a maximum of 5 followed by a minimum
        // of 10 ends as the range 10 to 10.
        spin->setMaximum(int(def.value(KeyMax).toLongLong()));
        spin->setMinimum(int(def.value(KeyMin).toLongLong()));
        spin->setStyleSheet(def.value(KeyColor).toString());
        spin->setReadOnly(def.value(KeyReadOnly).toBool());
        setLabel(gl, r, c);
        gl->addWidget(spin, r + 1, c);
        connect(spin, QOverload<int>::of(&QSpinBox::valueChanged), this, &DaxDocu::onFieldChange);
        break;
    }
    case CheckBox: {
        auto *box = new DaxCheckBox(def);
        box->setObjectName(name);
        box->setText(label);
        // The box carries its own caption, so the label row above it stays empty and the box lines
        // up with its neighbours' widgets.
        gl->addWidget(box, r + 1, c);
        connect(box, &QCheckBox::toggled, this, &DaxDocu::onFieldChange);
        break;
    }
    case ComboBox:
        setCombo(gl, r, c);
        break;
    case GroupBox:
        setGroupBox(gl, r, c);
        break;
    case TextEdit:
        setTextEdit(gl, row, col);
        break;
    default:
        break;
    }
}

// A text edit begins a line of its own and ends it.
void DaxDocu::setTextEdit(QGridLayout *gl, int *row, int *col)
{
    // Beginning in column 0 at row 0 with a row span of 3, the label is in row 0, the edit in rows
    // 1 to 3, and the next field starts at row 5. If the line already holds fields, the edit first
    // moves down two rows, past their labels and widgets: label in row 2, edit in rows 3 to 5,
    // next field at row 9.
    const int rowSpan = int(def.value(KeyRowSpan).toLongLong());
    int advance = rowSpan + 2;
    if (*col != 0) {
        *row += 2;
        advance = rowSpan + 4;
    }
    auto *edit = new DaxTextEdit(def);
    edit->setObjectName(name);
    edit->setMinimumHeight(int(def.value(KeyMinHeight).toLongLong()));
    edit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    edit->setStyleSheet(def.value(KeyColor).toString());
    edit->setReadOnly(def.value(KeyReadOnly).toBool());
    setLabel(gl, *row, 0);
    gl->addWidget(edit, *row + 1, 0, rowSpan, int(def.value(KeyColumnSpan).toLongLong()));
    connect(edit, &QTextEdit::textChanged, this, &DaxDocu::onFieldChange);
    *row += advance;
    *col = -1;
}

void DaxDocu::setCombo(QGridLayout *gl, int row, int col)
{
    auto *combo = new DaxComboBox(def);
    combo->setObjectName(name);
    setLabel(gl, row, col);
    gl->addWidget(combo, row + 1, col);
    applyFont(combo, def);
    // A KeySel of 1 takes the items from a query, any other value from the stored list.
    if (def.value(KeySel).toLongLong() != 1) {
        const QAny items = def.value(KeyList);
        for (int i = 0; i < items.size(); ++i)
            combo->addItem(items.value(i).toString());
    } else {
        // String literals may stand in double quotes in the definition; they reach the database in
        // single quotes. A statement with a refused word is not run and leaves the combo without
        // items.
        const QString sql
            = def.value(KeySql).toString().replace(QLatin1Char('"'), QLatin1Char('\''));
        const QString column = def.value(KeySqlField).toString();
        if (!hasRefusedWord(sql)) {
            qCDebug(lcDb) << "SQL: " << column << sql;
            const QAny rows = runItemQuery(sql, name);
            for (int i = 0; i < rows.size(); ++i)
                combo->addItem(rows.value(i).value(column).toString());
            qCDebug(lcDb) << "SQL: END";
        }
    }
    // Connected last, because adding items and choosing the default index change the current text
    // and would otherwise be reported as edits.
    combo->setEditable(def.value(KeyCanEdit).toBool());
    daxApplySizeRule(combo, def);
    combo->setCurrentIndex(int(def.value(KeyDefaultIndex).toLongLong()));
    combo->setStyleSheet(def.value(KeyColor).toString());
    connect(combo, &QComboBox::currentTextChanged, this, &DaxDocu::onFieldChange);
}

void DaxDocu::setGroupBox(QGridLayout *gl, int row, int col)
{
    auto *box = new DaxGroupBox(def);
    box->setObjectName(name);
    box->setTitle(label);
    daxApplySizeRule(box, def);
    // Buttons fill two columns, so items 0 to 3 go to cells (0,0), (0,1), (1,0) and (1,1). The box
    // covers both the label and the widget row, as its title serves as the caption.
    auto *layout = new QGridLayout(box);
    const QAny items = def.value(KeyItems);
    for (int i = 0; i < items.size(); ++i) {
        auto *radio = new QRadioButton(items.value(i).value(KeyItemLabel).toString(), box);
        layout->addWidget(radio, i / 2, i % 2);
        connect(radio, &QRadioButton::toggled, this, &DaxDocu::onFieldChange);
    }
    gl->addWidget(box, row, col, 2, 1);
}

// Stands in for a parameter without a definition. Being a DaxLineEdit, it is still filled and read
// with the others, but it is not connected to onFieldChange.
void DaxDocu::setEmptyField(QGridLayout *gl, int row, int col)
{
    auto *edit = new DaxLineEdit(QAny(QAny::Hash));
    edit->setObjectName(name);
    edit->setReadOnly(true);
    edit->setMaxLength(100);
    edit->setMinimumWidth(100);
    edit->setMaximumWidth(150);
    setLabel(gl, row, col);
    gl->addWidget(edit, row + 1, col);
}

void DaxDocu::setLabel(QGridLayout *gl, int row, int col)
{
    auto *text = new QLabel(label);
    applyFont(text, def);
    gl->addWidget(text, row, col);
}

void DaxDocu::setFormDetails(QObject *form, QAny values)
{
    // Setting a widget runs onFieldChange, which emits pAct. If a receiver writes the half-filled
    // form back into values, the fields still to come are read from the copy and keep their stored
    // contents.
    const QAny copy = values.clone();
    const auto valueOf = [&](const QObject *widget) { return copy.value(widget->objectName()); };
    for (DaxLineEdit *edit : form->findChildren<DaxLineEdit *>())
        edit->setText(valueOf(edit).toString());
    for (DaxTextEdit *edit : form->findChildren<DaxTextEdit *>())
        edit->setPlainText(valueOf(edit).toString());
    // setEditText has no effect on a combo that is not editable, so there the matching entry has
    // to be selected instead.
    for (DaxComboBox *combo : form->findChildren<DaxComboBox *>()) {
        if (combo->isEditable())
            combo->setEditText(valueOf(combo).toString());
        else
            combo->setCurrentIndex(findComboText(combo, valueOf(combo).toString()));
    }
    // Bounded as qint64 before the cast: with a maximum of 100, 4294967301 gives 100, whereas
    // casting first would turn it into 5.
    for (DaxSpinBox *spin : form->findChildren<DaxSpinBox *>())
        spin->setValue(
            int(qBound<qint64>(spin->minimum(), valueOf(spin).toLongLong(), spin->maximum())));
    for (DaxCheckBox *box : form->findChildren<DaxCheckBox *>()) {
        const QAny value = valueOf(box);
        box->setChecked(value.toLongLong() == 1 || value.toBool());
    }
    for (DaxGroupBox *box : form->findChildren<DaxGroupBox *>()) {
        const QString value = valueOf(box).toString();
        const QAny items = box->def.value(KeyItems);
        const QList<QRadioButton *> radios = daxRadioButtons(box);
        for (int i = 0; i < radios.size(); ++i) {
            // Exclusive buttons cannot all be cleared otherwise.
            radios.at(i)->setAutoExclusive(false);
            radios.at(i)->setChecked(items.value(i).value(KeyItemSave).toString() == value);
            radios.at(i)->setAutoExclusive(true);
        }
    }
}

void DaxDocu::getFormDetails(QObject *form, QAny values)
{
    for (DaxLineEdit *edit : form->findChildren<DaxLineEdit *>())
        values[edit->objectName()] = QAny(edit->text());
    for (DaxTextEdit *edit : form->findChildren<DaxTextEdit *>())
        values[edit->objectName()] = QAny(daxLimitedText(edit));
    for (DaxComboBox *combo : form->findChildren<DaxComboBox *>())
        values[combo->objectName()] = QAny(combo->currentText());
    for (DaxSpinBox *spin : form->findChildren<DaxSpinBox *>())
        values[spin->objectName()] = QAny(qint64(spin->value()));
    for (DaxCheckBox *box : form->findChildren<DaxCheckBox *>())
        values[box->objectName()]
            = QAny(box->def.value(box->isChecked() ? KeyV1 : KeyV0).toString());
    // The stored value is the chosen item's KeyItemSave text, not its label or index; it is empty
    // when no button is checked.
    for (DaxGroupBox *box : form->findChildren<DaxGroupBox *>()) {
        QString chosen;
        const QAny items = box->def.value(KeyItems);
        const QList<QRadioButton *> radios = daxRadioButtons(box);
        for (int i = 0; i < radios.size(); ++i) {
            if (radios.at(i)->isChecked())
                chosen = items.value(i).value(KeyItemSave).toString();
        }
        values[box->objectName()] = QAny(chosen);
    }
}

bool DaxDocu::testFormDetails(QObject *form)
{
    // The marking call stands to the left of &&, so it runs for the remaining fields too after one
    // has failed, and all their marks are brought up to date. Spin boxes, check boxes and group
    // boxes are not tested.
    bool passed = true;
    for (DaxLineEdit *edit : form->findChildren<DaxLineEdit *>())
        passed = daxMarkMandatory(edit, edit->def, edit->text()) && passed;
    for (DaxTextEdit *edit : form->findChildren<DaxTextEdit *>())
        passed = daxMarkMandatory(edit, edit->def, daxLimitedText(edit)) && passed;
    for (DaxComboBox *combo : form->findChildren<DaxComboBox *>())
        passed = daxMarkMandatory(combo, combo->def, combo->currentText()) && passed;
    return passed;
}

// Filling the widgets sets off onFieldChange and may enable Save; the last call disables it again,
// so it must stay after setFormDetails.
void DaxDocu::setDocGridData(QObject *form, QAny veh)
{
    formObject = form;
    setFormDetails(form, fieldValues(veh));
    onEnableSave(false);
}

bool DaxDocu::getDocGridData(QObject *form, QAny veh)
{
    formObject = form;
    getFormDetails(form, fieldValues(veh));
    return true;
}

void DaxDocu::onFieldChange()
{
    emit pAct();
    onEnableSave(true);
}

void DaxDocu::onSaveClicked()
{
    // Save is disabled after the signal, so field changes made by directly connected receivers do
    // not leave it enabled.
    emit docSave();
    onEnableSave(false);
}

// True is a request, granted only when a form is known and testFormDetails passes. False just
// disables the button and leaves the red marks as they are.
void DaxDocu::onEnableSave(bool en)
{
    if (!buttonSave)
        return;
    buttonSave->setEnabled(false);
    if (en && formObject && testFormDetails(formObject))
        buttonSave->setEnabled(true);
}
