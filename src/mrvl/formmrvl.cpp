#include "formmrvl.h"

#include "db.h"
#include "dialoglogin.h"
#include "formsysmsg.h"
#include "globals.h"
#include "logging.h"
#include "mrvl/formdocmrvl.h"
#include "mrvl/formmrvlpod.h"
#include "mrvl/formxmlparse.h"
#include "mrvl/mrvlint.h"
#include "mrvl/mrvlxmlread.h"
#include "mrvl/mrvlxmlwrite.h"
#include "mrvl/xml2qany.h"
#include "record/docrecord.h"
#include "ui_formmrvl.h"
#include "util.h"
#include "utilveh.h"
#include "vozutil/formdocuedit.h"
#include "widgets/buttonkey.h"
#include "widgets/fieldcheck.h"
#include "widgets/prompt.h"
#include "widgets/unsavedquestion.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDomDocument>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLayout>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTimer>

namespace {

const int CodeListCount = 17;
const int RegisterLogItems = 30;
const int ParseLogItems = 20;
const int RecTypeRegister = 2;
const int RecTypeTypedIn = 3;

// What the register said, in its words; its error code only where it gave no words. The code
// stays in the operation log.
QString registerRefusalText(const QAny &error)
{
    const QString text = error.value(QStringLiteral("ERRMSG")).toString().trimmed();
    if (!text.isEmpty())
        return text;
    return QCoreApplication::translate("FormMrvl", "MRVL je zavrnil zahtevo (napaka %1).")
        .arg(error.value(QStringLiteral("ERRID")).toString());
}

// The register's refusal in the error block of a parsed message, when its id is above 0; empty
// otherwise.
QString registerErrorText(const QAny &message)
{
    const QAny error = mrvlErrorOf(message);
    if (error.value(QStringLiteral("ERRID")).toString().toInt() <= 0)
        return QString();
    return registerRefusalText(error);
}

// The text of an answer's "error": an RPC error record {code, message} as "code - message".
QString answerErrorText(const QAny &answer)
{
    const QAny error = answer.value(QStringLiteral("error"));
    if (error.type() != QAny::Hash)
        return error.toString();
    return error.value(QStringLiteral("code")).toString() + QStringLiteral(" - ")
        + error.value(QStringLiteral("message")).toString();
}

// What a confirmation says, without its markup; the text itself, tags dropped, when it is no
// well-formed XML.
QString confirmationText(const QString &xml)
{
    QDomDocument document;
    if (!document.setContent(xml))
        return QString(xml).remove(QRegularExpression(QStringLiteral("<[^>]*>?"))).simplified();
    const QString text = document.documentElement().text().simplified();
    return text.isEmpty() ? xml.simplified() : text;
}

QAny oneEntry(const char *key, const QString &value)
{
    QAny rec(QAny::Hash);
    rec.insert(QLatin1String(key), QAny(value));
    return rec;
}

} // namespace

FormMrvl::FormMrvl(QWidget *parent)
    : QWidget(parent),
      docuEdit(nullptr),
      ui(new Ui::FormMrvl),
      mrvlInt(nullptr),
      docMrvl(nullptr),
      mrvlPod(nullptr)
{
    Q_INIT_RESOURCE(mrvl);
    ui->setupUi(this);
    ButtonKey::bind({ { Qt::Key_F1, ui->pushButtonGetVozilo },
                      { Qt::Key_F2, ui->pushButtonGetZapisnik },
                      { Qt::Key_F4, ui->toolButtonClr },
                      { Qt::Key_F9, ui->toolButtonOdjava } });
    FieldCheck::limitLength(ui->lineEditRegNovo, FieldCheck::TypedText::Registration);
    FieldCheck::limitLength(ui->lineEditVinNovo, FieldCheck::TypedText::Vin);
    FieldCheck::limitLength(ui->comboBoxZnamka, FieldCheck::TypedText::Make);
    FieldCheck::limitLength(ui->comboBoxModel, FieldCheck::TypedText::Model);
    for (int i = 0; i < CodeListCount; ++i)
        ui->comboBoxSifranti->addItem(QString::asprintf("A%02d", i));
    ui->comboBoxSifranti->addItem(QString());

    mrvlInt = new MrvlInt(this);
    docuEdit = new FormDocuEdit(this, true);
    connect(docuEdit, &FormDocuEdit::initMrvl, this, &FormMrvl::clearPage);
    ui->horizontalLayoutDoc->addWidget(docuEdit);
    docMrvl = new FormDocMrvl(this);
    ui->horizontalLayout_4->addWidget(docMrvl);
    mrvlPod = new FormMrvlPod();
    ui->verticalLayoutPod->addWidget(mrvlPod);
    setRights();

    // What the radio shows at start; each operation reads MRVLSRV again.
    if (mrvlInt->usesDll())
        ui->radioButtonLocal->setChecked(true);
    else
        ui->radioButtonServer->setChecked(true);

    on_groupBoxMrvl_clicked(true);
    if (FormSysMsg *banner = sysMsgStrip())
        connect(this, &FormMrvl::mrvlMsg, banner, qOverload<QString, int>(&FormSysMsg::onNewMsg));
    ui->toolButtonOdjava->hide();
    // The title of the question asked before a mode switch clears the page.
    setWindowTitle(QStringLiteral("MRVL"));
    setFormMrvl(this);
}

FormMrvl::~FormMrvl()
{
    if (formMrvl() == this)
        setFormMrvl(nullptr);
    delete mrvlPod;
    delete docMrvl;
    delete docuEdit;
    delete mrvlInt;
    delete ui;
}

void FormMrvl::setRights()
{
    DialogLogin *login = loginDialog();
    ui->groupBoxAdmin->setVisible(login && login->isSuperAdmin());
    ui->groupBoxMrvlCon->setVisible(currentUser().admin);
    docMrvl->setRights(currentUser().admin);
    sharePanelColumn();
}

void FormMrvl::sharePanelColumn()
{
    // The entry form shows its first three rows and scrolls to the rest; the record view takes
    // what is left. A folded panel keeps its title row and leaves the column to the other.
    const struct
    {
        QGroupBox *panel;
        int share;
    } panels[] = { { ui->groupBox_2, 4 }, { ui->groupBoxMrvlPod, 5 } };
    for (const auto &entry : panels) {
        QGroupBox *panel = entry.panel;
        const bool open = panel->isChecked();
        panel->ensurePolished();
        // Its form has just come or gone: the layouts around it measure anew.
        for (QLayout *layout : panel->findChildren<QLayout *>())
            layout->invalidate();
        panel->setMinimumHeight(0);
        panel->setMinimumHeight(panel->minimumSizeHint().height());
        panel->setSizePolicy(panel->sizePolicy().horizontalPolicy(),
                             open ? QSizePolicy::Ignored : QSizePolicy::Maximum);
        ui->verticalLayoutPanels->setStretchFactor(panel, open ? entry.share : 0);
    }
}

// ---- Modes and clearing ---------------------------------------------------------------------

void FormMrvl::setMode(bool registerMode)
{
    ui->groupBoxMrvl->setVisible(registerMode);
    ui->groupBoxNovo->setVisible(!registerMode);
    ui->groupBoxMrvl->setChecked(true);
    ui->groupBoxNovo->setChecked(true);
    docMrvl->setVisible(registerMode);
    resetForm();
}

// Switching modes clears the page: typed or loaded data is asked about first, and stays with
// Prekliči. Shrani puts the vehicle into inspection, the page's only way of keeping it.
void FormMrvl::on_groupBoxMrvl_clicked(bool checked)
{
    if (mayClearPage())
        setMode(checked);
    else
        ui->groupBoxMrvl->setChecked(true);
}

void FormMrvl::on_groupBoxNovo_clicked(bool checked)
{
    if (mayClearPage())
        setMode(!checked);
    else
        ui->groupBoxNovo->setChecked(true);
}

bool FormMrvl::holdsEntry() const
{
    if (!ui->groupBoxNovo->isHidden())
        return !ui->lineEditRegNovo->text().isEmpty() || !ui->lineEditVinNovo->text().isEmpty()
            || !ui->comboBoxZnamka->currentText().isEmpty()
            || !ui->comboBoxModel->currentText().isEmpty();
    return zapisnikLoaded;
}

bool FormMrvl::mayClearPage()
{
    if (holdsEntry())
        return mayCloseWithEdits(this, true, [this] { return docuEdit->takeIntoInspection(); });
    if (!holdsQuery())
        return true;
    // Nothing of it can be kept: the question drops it only on Da.
    QMessageBox question(QMessageBox::Warning, windowTitle(),
                         tr("Vpisani in prebrani podatki bodo izbrisani. Jih izbrišem?"),
                         QMessageBox::Yes | QMessageBox::No, this);
    question.setDefaultButton(QMessageBox::No);
    return Prompt::exec(question) == QMessageBox::Yes;
}

bool FormMrvl::holdsQuery() const
{
    return !ui->groupBoxMrvl->isHidden()
        && (mrvlPod->holdsTypedInput() || !mrvlVeh.keys().isEmpty());
}

void FormMrvl::on_groupBox_2_toggled(bool arg1)
{
    docuEdit->setVisible(arg1);
    ui->groupBox_2->setTitle(arg1 ? tr("Vozilo podatki") : tr("Vp"));
    arrangePage();
}

void FormMrvl::arrangePage()
{
    const bool entry = ui->groupBox_2->isChecked();
    bool wide = entry && availableWidth() >= wideMinimumWidth;
    if (pageArranged && wide == docuEdit->isWide() && entry == arrangedForEntry)
        return;
    pageArranged = true;
    arrangedForEntry = entry;
    arrangeForEntry(wide);
    if (wide) {
        // What the wide arrangement needs is known once it stands; where the page is narrower,
        // it gives way before anything is drawn.
        wideMinimumWidth = qMax(wideMinimumWidth, measuredMinimumWidth());
        if (wideMinimumWidth > availableWidth())
            arrangeForEntry(false);
    }
}

// The least width of the page as it is arranged now, its widgets measured anew.
int FormMrvl::measuredMinimumWidth()
{
    for (QWidget *widget : findChildren<QWidget *>())
        widget->updateGeometry();
    for (QLayout *layout : findChildren<QLayout *>())
        layout->invalidate();
    return minimumSizeHint().width();
}

// The width the page gets from the main window's page area: its viewport's, less what the
// page's frame around this form takes.
int FormMrvl::availableWidth() const
{
    const QScrollArea *area = pageArea();
    if (!area || !area->widget())
        return width();
    return area->viewport()->width() - (area->widget()->width() - width());
}

QScrollArea *FormMrvl::pageArea() const
{
    for (QWidget *ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        if (auto *area = qobject_cast<QScrollArea *>(ancestor))
            return area;
    }
    return nullptr;
}

void FormMrvl::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Its title is empty: it is as high as its radios, measured in the look it is shown in.
    ui->groupBoxMrvlCon->setMinimumHeight(0);
    ui->groupBoxMrvlCon->setMinimumHeight(ui->groupBoxMrvlCon->sizeHint().height());
    ui->groupBoxMrvlCon->setMaximumHeight(ui->groupBoxMrvlCon->minimumHeight());
    if (QScrollArea *area = pageArea())
        area->viewport()->installEventFilter(this);
    arrangePage();
    // Opened by its button or key, the page takes the plate at once.
    if (!event->spontaneous())
        mrvlPod->focusPlate();
}

bool FormMrvl::eventFilter(QObject *watched, QEvent *event)
{
    const QScrollArea *area = pageArea();
    if (area && watched == area->viewport() && event->type() == QEvent::Resize && isVisible())
        arrangePage();
    return QWidget::eventFilter(watched, event);
}

// Wide, a vehicle typed in has its four fields in one row above the entry form, each after its
// name; else they stand in the column of the design.
void FormMrvl::arrangeNewVehicle(bool wide)
{
    QGridLayout *grid = ui->gridLayout_4;
    if (novoPlaces.isEmpty()) {
        for (int i = 0; i < grid->count(); ++i) {
            QLayoutItem *item = grid->itemAt(i);
            NovoPlace place { item, 0, 0, 1, 1 };
            grid->getItemPosition(i, &place.row, &place.column, &place.rowSpan, &place.columnSpan);
            novoPlaces.append(place);
        }
    }
    const struct
    {
        QWidget *widget;
        int row;
        int column;
    } band[] = {
        { ui->label_13, 0, 0 },        { ui->lineEditRegNovo, 0, 1 }, { ui->label_14, 0, 2 },
        { ui->comboBoxZnamka, 0, 3 },  { ui->toolButtonMake, 0, 4 },  { ui->label_15, 0, 5 },
        { ui->comboBoxModel, 0, 6 },   { ui->toolButtonModel, 0, 7 }, { ui->label_17, 0, 8 },
        { ui->lineEditVinNovo, 0, 9 },
    };
    for (const NovoPlace &place : std::as_const(novoPlaces))
        grid->removeItem(place.item);
    if (wide) {
        for (const auto &cell : band) {
            for (const NovoPlace &place : std::as_const(novoPlaces)) {
                if (place.item->widget() == cell.widget)
                    grid->addItem(place.item, cell.row, cell.column);
            }
        }
        for (int column : { 1, 3, 6, 9 })
            grid->setColumnStretch(column, 1);
    } else {
        for (const NovoPlace &place : std::as_const(novoPlaces))
            grid->addItem(place.item, place.row, place.column, place.rowSpan, place.columnSpan);
        for (int column = 0; column < grid->columnCount(); ++column)
            grid->setColumnStretch(column, 0);
    }
    // The lines and the spacer that part the column are not in the band.
    ui->line->setVisible(!wide);
    ui->line_2->setVisible(!wide);
    ui->verticalSpacer_3->changeSize(20, wide ? 0 : 40, QSizePolicy::Minimum,
                                     wide ? QSizePolicy::Fixed : QSizePolicy::Expanding);
}

void FormMrvl::arrangeForEntry(bool wide)
{
    // Wide, the room the page's title and buttons leave is the entry form's.
    ui->verticalLayout_5->setStretchFactor(ui->horizontalLayout_3, wide ? 1 : 0);
    docuEdit->setWide(wide);
    arrangeNewVehicle(wide);
    ui->horizontalLayout_3->setDirection(wide ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    ui->horizontalLayout_3->setStretch(0, 0);
    ui->horizontalLayout_3->setStretch(1, wide ? 1 : 0);
    ui->gridLayout_2->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    mrvlPod->setVisible(!wide);
    ui->verticalSpacer_2->changeSize(0, 0, QSizePolicy::Minimum,
                                     wide ? QSizePolicy::Fixed : QSizePolicy::Expanding);
    ui->groupBoxMrvlPod->setVisible(!wide && !ui->groupBoxMrvl->isHidden());
    sharePanelColumn();
}

void FormMrvl::on_groupBoxMrvlPod_toggled(bool arg1)
{
    docMrvl->setVisible(arg1);
    ui->groupBoxMrvlPod->setTitle(arg1 ? tr("Mrvl podatki") : tr("Mp"));
    sharePanelColumn();
}

// F4 asks about typed or loaded data as a mode switch does.
void FormMrvl::on_toolButtonClr_clicked()
{
    if (mayClearPage())
        clearPage();
}

void FormMrvl::clearPage()
{
    mrvlPod->clearPar();
    ui->pushButtonDodatno->setEnabled(false);
    ui->checkBoxDodatno->setEnabled(false);
    ui->pushButtonGetZapisnik->setEnabled(false);
    ui->lineEditRegNovo->clear();
    ui->lineEditVinNovo->clear();
    ui->comboBoxZnamka->setCurrentIndex(-1);
    ui->comboBoxModel->setCurrentIndex(-1);
    docuEdit->showVeh(QAny());
    docMrvl->onShowVeh(QAny());
    zapisnikLoaded = false;
    mrvlVeh.clear();
    // A vehicle typed in is entered at once; a register query first.
    ui->groupBox_2->setChecked(!ui->groupBoxNovo->isHidden());
    arrangePage();
}

// A vehicle typed in needs no register answer, so the entry form takes it at once.
void FormMrvl::resetForm()
{
    clearPage();
    if (ui->groupBoxNovo->isHidden())
        return;
    docuEdit->setEnabled(true);
    novoToVeh();
}

void FormMrvl::novoToVeh()
{
    QAny veh(QAny::Hash);
    veh.insert(QStringLiteral("RECTYPE"), QAny(RecTypeTypedIn));
    veh.insert(QStringLiteral("REGNO"), QAny(ui->lineEditRegNovo->text()));
    veh.insert(QStringLiteral("VIN"), QAny(ui->lineEditVinNovo->text()));
    veh.insert(QStringLiteral("MAKE"), QAny(ui->comboBoxZnamka->currentText()));
    veh.insert(QStringLiteral("MODEL"), QAny(ui->comboBoxModel->currentText()));
    veh.insert(QStringLiteral("STATUS"), QAny(1));
    // Shown only; the main inspector is taken as the vehicle goes on the lane.
    docuEdit->docToVeh(veh, false);
    if (!ui->lineEditRegNovo->text().isEmpty())
        docuEdit->showVeh(veh);
}

// The upper-cased text comes back through this handler.
void FormMrvl::on_lineEditRegNovo_textChanged(QString)
{
    if (!upperCaseText(ui->lineEditRegNovo))
        novoToVeh();
}

void FormMrvl::on_comboBoxZnamka_currentTextChanged(QString)
{
    novoToVeh();
}

void FormMrvl::on_comboBoxModel_currentTextChanged(QString)
{
    novoToVeh();
}

void FormMrvl::on_lineEditVinNovo_textChanged(QString)
{
    novoToVeh();
}

// The arrows fill the lists to pick from; a text typed before stays in the field.
void FormMrvl::fillKeepingTyped(QToolButton *button, QComboBox *combo,
                                const std::function<void()> &fill)
{
    const QString typed = combo->currentText();
    button->setEnabled(false);
    repaint();
    fill();
    if (!typed.isEmpty())
        combo->setCurrentText(typed);
    button->setEnabled(true);
}

void FormMrvl::on_toolButtonMake_clicked()
{
    fillKeepingTyped(ui->toolButtonMake, ui->comboBoxZnamka,
                     [this] { fillMakeCombo(ui->comboBoxZnamka); });
}

void FormMrvl::on_toolButtonModel_clicked()
{
    fillKeepingTyped(ui->toolButtonModel, ui->comboBoxModel, [this] {
        fillModelCombo(ui->comboBoxModel, ui->comboBoxZnamka->currentText());
    });
}

void FormMrvl::on_checkBoxDodatno_toggled(bool checked)
{
    ui->pushButtonDodatno->setEnabled(!checked);
}

// The backend is an administrator's choice; the page's own setting of the radio is not.
void FormMrvl::on_radioButtonServer_toggled(bool checked)
{
    if (currentUser().admin)
        mrvlInt->setUseDll(!checked);
}

void FormMrvl::on_toolButtonOdjava_clicked()
{
    emit odjava();
}

// ---- Register answers -----------------------------------------------------------------------

bool FormMrvl::answerXml(const QAny &ans, QString &xml)
{
    if (ans.contains(QStringLiteral("error"))) {
        emit mrvlMsg(answerErrorText(ans), LogSystem);
        return false;
    }
    xml = ans.value(QStringLiteral("XML")).toString();
    return true;
}

void FormMrvl::registerError(const QAny &rec)
{
    const QString message = rec.contains(QStringLiteral("ERRID"))
        ? registerRefusalText(rec)
        : rec.value(QStringLiteral("ERRMSG")).toString();
    emit mrvlMsg(message, LogSystem);
}

// The operation log is kept whether its group is shown or not.
void FormMrvl::addToTree(const QAny &value, QTreeWidget *tree, const QString &title, int limit)
{
    insertQAnyToTree(value, tree, title, limit);
}

void FormMrvl::logAnswer(const QAny &value, const QString &title)
{
    addToTree(value, ui->treeWidget, title, RegisterLogItems);
}

void FormMrvl::showMrvlVeh()
{
    docuEdit->showVeh(mrvlVeh);
    docMrvl->onShowVeh(mrvlVeh);
    ui->groupBox_2->setChecked(true);
}

// A register answer becomes the record's register data, logged and shown under the title.
void FormMrvl::takeRegisterAnswer(const QAny &answer, const QString &xml, const QString &title)
{
    const QAny before = mrvlVeh.clone();
    mrvlVeh[DocRecord::Column][DocRecord::SectionRegister] = answer.clone();
    keepFieldSources(before);
    mrvlVeh.insert(QStringLiteral("XMLF"), QAny(xml));
    mrvlVeh.insert(QStringLiteral("RECTYPE"), QAny(RecTypeRegister));
    mrvlPod->setPar(mrvlVeh);
    FormDocuEdit::mrvlToVeh(mrvlVeh);
    logAnswer(mrvlVeh, title);
    showMrvlVeh();
}

// The inspection record names fewer of the vehicle's data than the vehicle-data answer: an
// element the entry form's fields are made from that an earlier answer gave and this one leaves
// out or empty stays.
void FormMrvl::keepFieldSources(const QAny &before)
{
    const QString *const sources[]
        = { &DocRecord::RegRegistration, &DocRecord::RegMake,        &DocRecord::RegModel,
            &DocRecord::RegVin,          &DocRecord::RegCategoryId,  &DocRecord::RegTractorId,
            &DocRecord::RegFuelId,       &DocRecord::RegColourId,    &DocRecord::RegBodyId,
            &DocRecord::RegExtraBodyId,  &DocRecord::RegFirstRegDate };
    QAny &pod = mrvlVeh[DocRecord::Column][DocRecord::SectionRegister];
    for (const QString *key : sources) {
        const QString earlier = DocRecord::registerText(before, *key);
        if (!earlier.isEmpty() && pod.value(*key).toString().isEmpty())
            pod.insert(*key, QAny(earlier));
    }
}

QString FormMrvl::loadedVehicleId()
{
    const QString id = mrvlPod->getMrvlId();
    if (id.isEmpty() || id != DocRecord::registerText(mrvlVeh, DocRecord::RegVehicleId)) {
        emit mrvlMsg(tr("Ni MRVL ID številke!"), LogAppMsg);
        return QString();
    }
    return id;
}

void FormMrvl::on_pushButtonGetVozilo_clicked()
{
    ui->pushButtonGetZapisnik->setEnabled(false);
    ui->pushButtonDodatno->setEnabled(false);
    const QAny par = mrvlPod->getPar().clone();
    if (par.keys().isEmpty())
        return;
    QString xml;
    if (answerXml(mrvlInt->getPodatki(par), xml))
        loadPodatki(xml);
}

// A vehicle-data answer starts a new record; the entry form waits for the inspection record.
void FormMrvl::loadPodatki(const QString &xml)
{
    QAny pod(QAny::Hash);
    getXmlPod(xml, pod);
    logAnswer(pod, QStringLiteral("getXmlPodatki"));
    if (pod.contains(QStringLiteral("ERRMSG"))) {
        registerError(pod);
        return;
    }
    mrvlVeh.clear();
    mrvlVeh = QAny(QAny::Hash);
    takeRegisterAnswer(pod, xml, QStringLiteral("PODATKI"));
    docuEdit->setEnabled(false);
    ui->pushButtonGetZapisnik->setEnabled(true);
    ui->pushButtonDodatno->setEnabled(true);
    ui->checkBoxDodatno->setEnabled(true);
    zapisnikLoaded = false;
}

void FormMrvl::on_pushButtonGetZapisnik_clicked()
{
    const QString ids = loadedVehicleId();
    if (ids.isEmpty())
        return;
    if (mrvlPod->getRazlog().isEmpty()) {
        emit mrvlMsg(tr("Ni razloga pregleda!"), LogAppMsg);
        return;
    }
    QAny par = oneEntry("ids", ids);
    par.insert(QStringLiteral("razlog"), QAny(QString::number(mrvlPod->getRazlogId())));
    QString xml;
    if (!answerXml(mrvlInt->getZapisnik(par), xml) || !loadZapisnik(xml))
        return;
    if (ui->checkBoxDodatno->isChecked())
        on_pushButtonDodatno_clicked();
}

// The inspection record completes the record loaded before; the vehicle may go on the lane.
bool FormMrvl::loadZapisnik(const QString &xml)
{
    QAny zap(QAny::Hash);
    getXmlZap(xml, zap);
    logAnswer(zap, QStringLiteral("getXmlZapisnik"));
    if (zap.contains(QStringLiteral("ERRMSG"))) {
        registerError(zap);
        return false;
    }
    takeRegisterAnswer(zap, xml, QStringLiteral("ZAPISNIK"));
    docuEdit->setEnabled(true);
    zapisnikLoaded = true;
    return true;
}

void FormMrvl::on_pushButtonDodatno_clicked()
{
    const QString id = loadedVehicleId();
    if (id.isEmpty())
        return;
    QString xml;
    if (!answerXml(mrvlInt->getDodatno(oneEntry("id", id)), xml))
        return;
    QAny dod(QAny::Hash);
    getXmlDod(xml, dod);
    logAnswer(dod, QStringLiteral("getXmlDodatno"));
    if (dod.contains(QStringLiteral("ERRMSG"))) {
        registerError(dod);
    } else {
        QAny &pod = mrvlVeh[DocRecord::Column][DocRecord::SectionRegister];
        const QStringList keys = dod.keys();
        for (const QString &key : keys)
            pod[key] = QAny(dod.value(key).toString());
        logAnswer(mrvlVeh, QStringLiteral("PODATKI dodatno qVoz"));
        showMrvlVeh();
        docuEdit->setEnabled(zapisnikLoaded);
    }
    ui->plainTextEdit->appendPlainText(xml);
}

void FormMrvl::on_pushButtonLogInfo_clicked()
{
    QString xml;
    if (!answerXml(mrvlInt->getLoginInfo(), xml))
        return;
    QAny log(QAny::Hash);
    getXmlLog(xml, log);
    logAnswer(log, QStringLiteral("getXmlLoginInfo"));
    if (log.contains(QStringLiteral("ERRMSG"))) {
        registerError(log);
        ui->plainTextEdit->appendPlainText(xml);
        return;
    }
    logAnswer(log, QStringLiteral("getXmlLoginInfoOK"));
    const QString message = log.value(QStringLiteral("Ime")).toString() + QLatin1Char(' ')
        + log.value(QStringLiteral("Priimek")).toString() + QStringLiteral(" - ")
        + log.value(QStringLiteral("IzvajalnaEnota")).toString();
    emit mrvlMsg(message, LogEvent);
    ui->plainTextEdit->appendPlainText(message);
}

void FormMrvl::on_pushButtonGetSifrant_clicked()
{
    const QString ids = ui->comboBoxSifranti->currentText();
    if (ids.isEmpty()) {
        emit mrvlMsg(tr("šifrant ni izbran!"), LogAppMsg);
        return;
    }
    QString xml;
    if (!answerXml(mrvlInt->getSifrant(oneEntry("ids", ids)), xml))
        return;
    QAny sif(QAny::Hash);
    getXmlSifrant(xml, sif);
    logAnswer(sif, QStringLiteral("getXmlSifrant"));
    if (sif.contains(QStringLiteral("ERRMSG")))
        registerError(sif);
    else
        logAnswer(sif, QStringLiteral("getXmlSifrantOK"));
    ui->plainTextEdit->appendPlainText(xml);
}

// ---- Sending the inspection record ----------------------------------------------------------

bool FormMrvl::refuseSend(const QString &error, QString *answer)
{
    writeResFile(QStringLiteral("setZapisnikERR"), error);
    if (FormSysMsg *banner = sysMsgStrip())
        banner->onNewMsg(error, LogSystem);
    if (answer)
        *answer = error.isEmpty() ? tr("MRVL zapisnika ni sprejel.")
                                  : tr("MRVL zapisnika ni sprejel: %1").arg(error);
    return false;
}

bool FormMrvl::notSent(const QString &reason, QString *answer)
{
    emit mrvlMsg(reason, LogAppMsg);
    if (answer)
        *answer = tr("Zapisnik ni poslan: %1").arg(reason);
    return false;
}

bool FormMrvl::setZapisnik(QAny veh, QString *answer)
{
    const QString xmlf = veh.value(QStringLiteral("XMLF")).toString();
    if (xmlf.isEmpty())
        return notSent(QStringLiteral("Ni XML datoteke Vozila!"), answer);
    writeResFile(QStringLiteral("setZapisnikXMLF"), xmlf);
    // The writer reads REMTRA; the caller's record stays as it was.
    QAny work = veh.clone();
    if (ui->checkBoxRemoveTrailer->isChecked())
        work.insert(QStringLiteral("REMTRA"), QAny(1));
    const QString xmlfs = writeVehToXml(xmlf, work);
    if (xmlfs.isEmpty())
        return notSent(QStringLiteral("Napaka v XML datoteki!"), answer);
    const QString ids = DocRecord::registerText(veh, DocRecord::RegVehicleId);
    if (ids.isEmpty())
        return notSent(QStringLiteral("Ni MRVL-ID Vozila!"), answer);
    QAny par = oneEntry("xmlfs", xmlfs);
    par.insert(QStringLiteral("ids"), QAny(ids));
    writeResFile(QStringLiteral("setZapisnikPAR"), par.toJson());
    qCDebug(lcMrvl) << "IDS: " << ids;
    const QAny r = mrvlInt->setZapisnik(par);
    qCDebug(lcMrvl) << "QAny r= " << r;
    writeResFile(QStringLiteral("setZapisnikQAnyANS"), r.toJson());

    if (r.contains(QStringLiteral("error")))
        return refuseSend(answerErrorText(r), answer);
    const QAny confirmation = r.value(QStringLiteral("XML"));
    if (confirmation.type() != QAny::String)
        return refuseSend(tr("Neveljaven odgovor MRVL: %1").arg(r.toJson()), answer);
    const QString x = confirmation.toString();
    QAny message;
    if (xmlToQAny(x, message)) {
        const QString refusal = registerErrorText(message);
        if (!refusal.isEmpty())
            return refuseSend(refusal, answer);
    }
    writeResFile(QStringLiteral("setZapisnikOK"), x);
    // The banner and the event log get what the register said, never its markup.
    const QString accepted
        = tr("MRVL je sprejel zapisnik (MRVL-ID vozila %1): %2").arg(ids, confirmationText(x));
    if (FormSysMsg *banner = sysMsgStrip())
        banner->onNewMsg(accepted, LogEvent);
    if (answer)
        *answer = accepted;
    return true;
}

// ---- Support tools --------------------------------------------------------------------------

void FormMrvl::on_toolButton_clicked()
{
    const QString text = ui->plainTextEdit->toPlainText();
    if (ui->checkBoxZap->isChecked())
        loadZapisnik(text);
    else
        loadPodatki(text);
}

// The page stays; the dialog takes its form along when it goes.
void FormMrvl::on_toolButton_2_clicked()
{
    QDialog dialog(this);
    dialog.setWindowTitle(tr("Preizkus branja XML"));
    auto *layout = new QHBoxLayout(&dialog);
    layout->addWidget(new FormXmlParse(&dialog));
    dialog.setModal(true);
    Prompt::run(dialog);
}

void FormMrvl::on_pushButtonXml2Qany_clicked()
{
    const QString text = ui->plainTextEdit->toPlainText();
    QAny q;
    if (parseMrvlMsg(text, q))
        return;
    parseDodatno(q);
    writeResFile(QStringLiteral("parseMrvlMsgQanyErr"), text);
    addToTree(q, ui->treeWidget, QStringLiteral("Xml2Qany"), ParseLogItems);
}

bool FormMrvl::parseMrvlMsg(const QString &text, QAny &q)
{
    if (!xmlToQAny(text, q)) {
        writeResFile(QStringLiteral("parseMrvlMsgQanyErr"), text);
        emit mrvlMsg(QStringLiteral("Napaka v XML datoteki!"), LogWarning);
        return true;
    }
    addToTree(q, ui->treeWidget, QStringLiteral("QANYParseMrvlMessage"), ParseLogItems);
    if (!q.contains(QStringLiteral("Message")))
        return false;
    writeResFile(QStringLiteral("parseMrvlMsg"), text);
    const QString refusal = registerErrorText(q);
    if (refusal.isEmpty())
        return false;
    emit mrvlMsg(refusal, LogWarning);
    addToTree(q, ui->treeWidget, QStringLiteral("ParseMrvlMessage"), ParseLogItems);
    return true;
}

// The additional data of a pasted message into the record view, each element's text.
void FormMrvl::parseDodatno(QAny q)
{
    const QAny p = xmlChildPath(
        q,
        { QStringLiteral("Message"), QStringLiteral("Method"), QStringLiteral("Parameter"),
          QStringLiteral("MRVLVoziloStezaDataDodatno"), QStringLiteral("PodatkiOVozilu") });
    if (p.keys().isEmpty())
        return;
    QAny d(QAny::Hash);
    QAny &pod = d[DocRecord::Column][DocRecord::SectionRegister];
    const QStringList keys = p.keys();
    for (const QString &key : keys) {
        const QAny children = p.value(key);
        if (children.type() == QAny::List)
            pod[key] = QAny(children.value(0).value(QStringLiteral("=")).toString());
    }
    addToTree(d, ui->treeWidget, QStringLiteral("parseDodatno"), ParseLogItems);
    docMrvl->onShowVehDodatno(d);
}
