#include "formpregledi.h"

#include "db.h"
#include "dialoglogin.h"
#include "formprogact.h"
#include "formsysmsg.h"
#include "globals.h"
#include "logging.h"
#include "mainwindow.h"
#include "mrvl/formdocmrvl.h"
#include "pregledi/dialogteststat.h"
#include "pregledi/formallveh.h"
#include "pregledi/formeditdata.h"
#include "pregledi/formmeritve.h"
#include "pregledi/formorx605.h"
#include "prgconfig/dialogprgconfig.h"
#include "record/vehrecord.h"
#include "tabcam/camera.h"
#include "ui_formpregledi.h"
#include "util.h"
#include "widgets/buttonkey.h"
#include "widgets/prompt.h"
#include "widgets/screenlayout.h"

#include <QApplication>
#include <QCommandLinkButton>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>

namespace {

const QSize LargeIconSize(48, 48);
const int WorkFormButtonMinimumWidth = 200;
const int EnableMainDelayMs = 300;
const int SpacerMinimumHeight = 8;
const int UserNamePointSize = 16;
const int LeastUserNamePointSize = 13;

struct WorkFormLook
{
    const char *objectName;
    const char *text;
    int key; // 0: no key
    // The digit icons name the F-key; a form without a key shows none.
    const char *icon;
    const char *openStyle;
};

// By FormPregledi::WorkFormKind.
const WorkFormLook WorkFormLooks[] = {
    { "pushButtonMrvl", "Mrvl podatki", Qt::Key_F1, "1", "background-color: rgb(255, 170, 0)" },
    { "pushButtonEdit", "Vnos", Qt::Key_F2, "2", "background-color: rgb(200, 170, 0)" },
    { "pushButtonMeritve", QT_TRANSLATE_NOOP("FormPregledi", "Meritve"), Qt::Key_F3, "3",
      "background-color: rgb(85, 255, 127)" },
    { "pushButton605", QT_TRANSLATE_NOOP("FormPregledi", "VIS605"), Qt::Key_F4, "4",
      "background-color: rgb(0, 170, 255)" },
    { "pushButtonCam", QT_TRANSLATE_NOOP("FormPregledi", "CAM"), 0, "Screen",
      "background-color: rgb(0, 170, 255)" },
};

// closeForms and haveOpenForms visit the forms in this order.
const FormPregledi::WorkFormKind CloseOrder[]
    = { FormPregledi::FormMeasurements, FormPregledi::FormMrvlView, FormPregledi::FormEdit,
        FormPregledi::Form605, FormPregledi::FormCamera };

QString detailsStyle(int status)
{
    static const char *const Base = "border-style: outset;border-width: 2px;border-radius: 4px;"
                                    "font: 75 20pt 'Verdana';border-color: beige;";
    QString colour;
    switch (status) {
    case StatusInInspection:
        colour = QStringLiteral("background-color: rgb(0, 170, 255);");
        break;
    case StatusNoDefects:
        colour = QStringLiteral("background-color: rgb(85, 255, 127);");
        break;
    case StatusDeficiencies:
        colour = QStringLiteral("background-color: rgb(255, 85, 0);");
        break;
    case StatusRejected:
    case StatusCriticalDefects:
        colour = QStringLiteral("background-color: rgb(255, 0, 0);");
        break;
    case StatusStationProgram:
        colour = QStringLiteral("background-color: yellow;");
        break;
    default:
        return QString();
    }
    return colour + QLatin1String(Base);
}

bool onlyCtrlHeld()
{
    return QApplication::keyboardModifiers() == Qt::ControlModifier;
}

// The keypad's Enter (Qt::Key_Enter; the main Enter is Key_Return). Without the keypad
// modifier: X11 leaves it out of the keys a shortcut is matched against, and Qt matches an
// event that has it also without it.
QKeySequence keypadEnter()
{
    return QKeySequence(Qt::Key_Enter);
}

} // namespace

FormPregledi::FormPregledi(MainWindow *mainWindow)
    : QWidget(mainWindow),
      m_countdown(nullptr),
      m_lane(nullptr),
      ui(new Ui::FormPregledi),
      m_splitter(new QSplitter(this)),
      m_toolBar(mainWindow->workstationToolBar()),
      m_sidePanel(new QToolBar()),
      m_mainWindow(mainWindow),
      m_logoutButton(nullptr),
      m_detailsButton(nullptr),
      m_dataEntry(nullptr),
      m_mrvlView(nullptr),
      m_evalOn(false),
      m_hideOnExit(false),
      m_modulePageShown(false),
      m_focus(nullptr)
{
    ui->setupUi(this);
    m_splitter->setFrameShape(QFrame::StyledPanel);
    m_splitter->setFrameShadow(QFrame::Sunken);
    m_splitter->setChildrenCollapsible(false);
    ui->horizontalLayout->addWidget(m_splitter);
    m_sidePanel->setObjectName(QStringLiteral("toolBarSidePanel"));
    m_sidePanel->setContextMenuPolicy(Qt::PreventContextMenu);
    m_sidePanel->setMovable(false);
    mainWindow->addToolBar(Qt::RightToolBarArea, m_sidePanel);
    m_lane = new FormAllVeh();
    m_lane->hide();
    setFormAllVeh(m_lane);
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget *, QWidget *now) { onFocusChanged(now); });
    initPreg();
}

FormPregledi::~FormPregledi()
{
    // The focus moves while the page's children are deleted after this destructor.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
    if (formAllVeh() == m_lane)
        setFormAllVeh(nullptr);
    if (formProgAct() == m_countdown)
        setFormProgAct(nullptr);
    delete m_lane;
    delete ui;
}

QWidget *FormPregledi::formsFrame() const
{
    return m_splitter;
}

void FormPregledi::initPreg()
{
    m_countdown = new FormProgAct(this, m_toolBar);
    m_countdown->show();
    connect(m_countdown, &FormProgAct::logout, this, &FormPregledi::onLogout);
    if (mainWidget() == m_mainWindow)
        setFormProgAct(m_countdown);

    const QAny options = getPrgCfg();
    m_evalOn = options.value(QStringLiteral("PREGEVAL")).toBool();
    m_hideOnExit = options.value(QStringLiteral("HIDEONEXIT")).toBool();
    if (options.value(QStringLiteral("AUTOLOGOUT")).toBool())
        m_countdown->start();
    else
        m_countdown->stop();

    if (options.value(QStringLiteral("PREGMRVL")).toBool()) {
        m_mrvlView = new FormDocMrvl(this);
        connect(m_lane, &FormAllVeh::showVeh, m_mrvlView, &FormDocMrvl::onShowVeh);
        connect(m_mrvlView, &FormDocMrvl::pAct, this, &FormPregledi::onProgramAction);
        addWorkForm(FormMrvlView, m_mrvlView);
    }
    if (options.value(QStringLiteral("PREGEDIT")).toBool()) {
        m_dataEntry = new FormEditData(this);
        connectWorkForm(m_dataEntry);
        addWorkForm(FormEdit, m_dataEntry);
        // Its own F3 ("V pregled") acts while the focus is inside it, the workstation's elsewhere.
        scopePageShortcuts(m_dataEntry);
    }
    if (options.value(QStringLiteral("PREGMER")).toBool()) {
        auto *measurements = new FormMeritve(this);
        connectWorkForm(measurements);
        connect(m_lane, &FormAllVeh::laneReadChanged, measurements, &FormMeritve::onLaneRead);
        measurements->onLaneRead(m_lane->isLaneRead());
        addWorkForm(FormMeasurements, measurements);
    }
    if (options.value(QStringLiteral("PREGTSV")).toBool()) {
        auto *visual = new FormOrx605(this);
        connectWorkForm(visual);
        addWorkForm(Form605, visual);
    }
    addCameraForm();

    addLogoutButton();
    auto *spacer = new QWidget();
    spacer->setMinimumHeight(SpacerMinimumHeight);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_toolBar->addWidget(spacer);
    addDetailsButton();
    connect(m_lane, &FormAllVeh::showVeh, this, &FormPregledi::onShowVeh);
    enableButtons(false);
}

// The local camera window is always a work form; its errors go to the banner.
void FormPregledi::addCameraForm()
{
    m_camera = new Camera();
    connect(m_lane, &FormAllVeh::showVeh, this, &FormPregledi::setCameraVehicle);
    if (FormSysMsg *banner = sysMsgStrip())
        connect(m_camera, &Camera::cameraMsg, banner,
                qOverload<QString, int>(&FormSysMsg::onNewMsg));
    addWorkForm(FormCamera, m_camera);
}

// The camera's panes read the vehicle's pictures, so a hidden window gets the vehicle only when
// it opens, not at every change of the lane; an emptied slot reads nothing and is shown at once.
void FormPregledi::setCameraVehicle(QAny veh)
{
    m_cameraVeh = veh;
    if (m_camera->isVisible() || veh.type() == QAny::Null)
        m_camera->onSetVehicle(veh);
}

void FormPregledi::addLogoutButton()
{
    m_logoutButton = new QCommandLinkButton(this);
    m_logoutButton->setObjectName(QStringLiteral("pushButtonLogout"));
    m_logoutButton->setIcon(QIcon(QStringLiteral(":/vtest/res/9.ico")));
    m_logoutButton->setIconSize(ToolBarIconSize);
    connect(m_logoutButton, &QCommandLinkButton::clicked, this,
            &FormPregledi::on_pushButtonLogout_clicked);
    new ButtonKey(QKeySequence(Qt::Key_F9), m_logoutButton);
    m_mainWindow->moduleToolBar()->addWidget(m_logoutButton);
    showUserName(loginDialog()->userName());
}

// The user's name stays within the column of the work-form and module buttons, so that no name
// widens the column and narrows the pages: a longer one is shortened, and its tip holds it whole.
void FormPregledi::showUserName(const QString &name)
{
    int widest = WorkFormButtonMinimumWidth;
    for (const QToolBar *bar : { m_toolBar, m_mainWindow->moduleToolBar() }) {
        for (const QWidget *button : bar->findChildren<QCommandLinkButton *>()) {
            if (button != m_logoutButton)
                widest = qMax(widest, button->sizeHint().width());
        }
    }
    m_logoutButton->setText(name);
    m_logoutButton->setToolTip(name);
    // A name of the usual length reads whole in a smaller font; a longer one is cut.
    QFont font = m_logoutButton->font();
    font.setWeight(QFont::Bold);
    const QWidget *button = m_logoutButton;
    // Polished, as in its tool bar: the style sheet would set the font again at its polish.
    m_logoutButton->ensurePolished();
    for (int size = UserNamePointSize; size >= LeastUserNamePointSize; --size) {
        font.setPointSize(size);
        m_logoutButton->setFont(font);
        if (button->sizeHint().width() <= widest)
            break;
    }
    for (QString shown = name; button->sizeHint().width() > widest && !shown.isEmpty();) {
        shown.chop(1);
        m_logoutButton->setText(shown.trimmed() + QChar(0x2026));
    }
}

void FormPregledi::addDetailsButton()
{
    m_detailsButton = new QPushButton(this);
    m_detailsButton->setObjectName(QStringLiteral("pushButtonDetails"));
    m_detailsButton->setIcon(QIcon(QStringLiteral(":/vtest/res/BlueCar.ico")));
    m_detailsButton->setIconSize(LargeIconSize);
    m_sidePanel->addWidget(m_detailsButton);
    m_lane->addTilesToToolBar(m_sidePanel);
    new ButtonKey(keypadEnter(), m_detailsButton);
    m_detailsButton->setStatusTip(tr("Pritisni desni ENTER za evaluacijo rezultatov"));
    connect(m_detailsButton, &QPushButton::clicked, this,
            &FormPregledi::on_pushButtonDetails_clicked);
}

// The button goes to the workstation tool bar; its key acts in the whole window unless the
// focus is in a page that holds the same key (scopePageShortcuts).
void FormPregledi::addWorkForm(WorkFormKind kind, QWidget *form)
{
    const WorkFormLook &look = WorkFormLooks[kind];
    auto *button = new QCommandLinkButton(tr(look.text));
    button->setObjectName(QLatin1String(look.objectName));
    button->setCheckable(true);
    button->setMinimumWidth(WorkFormButtonMinimumWidth);
    QFont font = button->font();
    font.setPointSize(17);
    font.setWeight(QFont::Bold);
    button->setFont(font);
    button->setIcon(QIcon(QStringLiteral(":/vtest/res/%1.ico").arg(QLatin1String(look.icon))));
    button->setMinimumHeight(ToolBarButtonMinimumHeight);
    button->setIconSize(ToolBarIconSize);
    m_toolBar->addWidget(button);
    static void (FormPregledi::*const clickHandlers[])()
        = { &FormPregledi::on_pushButtonMrvl_clicked, &FormPregledi::on_pushButtonEdit_clicked,
            &FormPregledi::on_pushButtonMeritve_clicked, &FormPregledi::on_pushButton605_clicked,
            &FormPregledi::on_pushButtonCam_clicked };
    connect(button, &QCommandLinkButton::clicked, this, clickHandlers[kind]);

    ButtonKey *key = look.key ? new ButtonKey(QKeySequence(look.key), button) : nullptr;
    form->hide();
    m_splitter->addWidget(form);
    m_workForms.push_back({ kind, form, button, key, QLatin1String(look.openStyle) });
}

// Work forms show the lane's vehicle and store their changes through the lane widget.
// Each form writes over the record it was shown last, which the poll keeps current.
template<class Form> void FormPregledi::connectWorkForm(Form *form)
{
    connect(m_lane, &FormAllVeh::showVeh, form, &Form::onShowVeh);
    connect(form, &Form::updateVehicle, m_lane, &FormAllVeh::onUpdateVehicle);
    connect(form, &Form::pAct, this, &FormPregledi::onProgramAction);
}

const FormPregledi::WorkForm *FormPregledi::findWorkForm(WorkFormKind kind) const
{
    for (const WorkForm &workForm : m_workForms)
        if (workForm.kind == kind)
            return &workForm;
    return nullptr;
}

int FormPregledi::buttonIndex(WorkFormKind kind) const
{
    for (size_t i = 0; i < m_workForms.size(); ++i)
        if (m_workForms[i].kind == kind)
            return int(i);
    return -1;
}

QCommandLinkButton *FormPregledi::workFormButton(WorkFormKind kind) const
{
    const WorkForm *workForm = findWorkForm(kind);
    return workForm ? workForm->button : nullptr;
}

QWidget *FormPregledi::workForm(WorkFormKind kind) const
{
    const WorkForm *found = findWorkForm(kind);
    return found ? found->form : nullptr;
}

// The camera window opens and closes through its own calls.
void FormPregledi::setWorkFormShown(const WorkForm &workForm, bool shown)
{
    if (workForm.kind != FormCamera) {
        workForm.form->setVisible(shown);
    } else if (shown) {
        m_camera->onSetVehicle(m_cameraVeh);
        m_camera->showCamera();
    } else {
        m_camera->hideCamera();
    }
}

void FormPregledi::showWorkForm(const WorkForm &workForm)
{
    setWorkFormShown(workForm, true);
    workForm.button->setChecked(true);
    workForm.button->setStyleSheet(workForm.openStyle);
}

// A work form holding unsaved edits asks before it closes and may stay open.
bool FormPregledi::hideWorkForm(const WorkForm &workForm)
{
    if (workForm.kind != FormCamera && !workForm.form->close()) {
        workForm.button->setChecked(true);
        return false;
    }
    setWorkFormShown(workForm, false);
    workForm.button->setStyleSheet(QString());
    workForm.button->setChecked(false);
    return true;
}

void FormPregledi::toggleWorkForm(WorkFormKind kind)
{
    const WorkForm *workForm = findWorkForm(kind);
    if (!workForm)
        return;
    if (kind != FormCamera && onlyCtrlHeld()) {
        closeForms();
        showWorkForm(*workForm);
    } else if (workForm->form->isVisible()) {
        if (hideWorkForm(*workForm))
            m_mainWindow->refreshPregPanel();
    } else {
        // The open forms close first, as hidePages closes them; one that its question about
        // unsaved edits keeps open keeps the user where he was.
        if (!closeForms()) {
            workForm->button->setChecked(false);
            return;
        }
        m_mainWindow->hidePages();
        showWorkForm(*workForm);
        if (kind == FormEdit)
            m_dataEntry->showEdit();
        if (kind != FormEdit)
            showCurrentVeh();
    }
    emit pAct();
}

bool FormPregledi::closeForms()
{
    m_mainWindow->hidePregPanel();
    for (WorkFormKind kind : CloseOrder) {
        const WorkForm *workForm = findWorkForm(kind);
        if (workForm && workForm->form->isVisible() && !hideWorkForm(*workForm))
            return false;
    }
    return true;
}

bool FormPregledi::haveOpenForms()
{
    m_mainWindow->hidePregPanel();
    for (const WorkForm &workForm : m_workForms)
        if (workForm.kind != FormCamera && workForm.form->isVisible())
            return true;
    return false;
}

void FormPregledi::enableButtons(bool on)
{
    for (const WorkForm &workForm : m_workForms)
        workForm.button->setEnabled(on);
}

void FormPregledi::onShowVeh(QAny v)
{
    m_detailsButton->setStyleSheet(detailsStyle(vehStatus(v)));
    const QString regno = v.value(QStringLiteral("REGNO")).toString();
    m_detailsButton->setText(regno.isEmpty() ? QString() : QLatin1Char(' ') + regno + ' ');
    enableButtons(!regno.isEmpty());
}

// A form hidden when the record came in gets it when it opens: the lane's selected vehicle.
void FormPregledi::showCurrentVeh()
{
    if (m_lane->selectedIndex() >= 0)
        m_lane->showSelectedVeh();
}

// A record picked in the record list is shown there, on the list's page. The lane's button and
// the work forms show only the lane, where no tile stays selected.
void FormPregledi::onShowVehData(QAny veh)
{
    Q_UNUSED(veh)
    m_lane->onDeselectVehicle();
    onShowVeh(QAny(QAny::Hash));
}

void FormPregledi::on_pushButtonDetails_clicked()
{
    emit pAct();
    const QAny veh = m_lane->selectedVeh().clone();
    if (!m_evalOn || !veh.contains(QStringLiteral("REGNO")))
        return;
    const bool panelWasShown = m_mainWindow->hidePregPanel();
    DialogTestStat dialog(this, int(vehId(veh)), vehStatus(veh),
                          veh.value(QStringLiteral("REGNO")).toString());
    connect(&dialog, &DialogTestStat::pAct, m_countdown, &FormProgAct::onProgramAction);
    connect(&dialog, &DialogTestStat::pActBlock, m_countdown, &FormProgAct::onProgramActionBlock);
    Prompt::run(dialog);
    if (panelWasShown)
        m_mainWindow->showPregPanel();
}

bool FormPregledi::mayLeaveWorkForms()
{
    return !m_dataEntry || m_dataEntry->mayLeave();
}

void FormPregledi::on_pushButtonLogout_clicked()
{
    if (!mayLeaveWorkForms())
        return;
    // A restarted program is a new process; this one only quits.
    if (onlyCtrlHeld()) {
        restartApplication();
        return;
    }
    if (m_hideOnExit) {
        closeForms();
        m_mainWindow->hidePages();
    }
    onLogout();
}

void FormPregledi::on_pushButtonEdit_clicked()
{
    toggleWorkForm(FormEdit);
}

void FormPregledi::on_pushButtonMrvl_clicked()
{
    toggleWorkForm(FormMrvlView);
}

void FormPregledi::on_pushButtonMeritve_clicked()
{
    toggleWorkForm(FormMeasurements);
}

void FormPregledi::on_pushButton605_clicked()
{
    toggleWorkForm(Form605);
}

void FormPregledi::on_pushButtonCam_clicked()
{
    toggleWorkForm(FormCamera);
}

void FormPregledi::onProgramAction()
{
    emit pAct();
}

void FormPregledi::onLogout()
{
    m_logoutButton->setText(tr("Odjava"));
    m_countdown->pause();
    m_mainWindow->setEnabled(false);
    DialogLogin *login = loginDialog();
    login->execLogin();
    if (!login->isLoggedIn()) {
        emit needClose();
        return;
    }
    dbAccess()->log(tr("Prijava") + QStringLiteral(" : ") + login->userName(), LogSystem);
    m_countdown->resume();
    showUserName(login->userName());
    m_camera->updateMenuBar();
    QTimer::singleShot(EnableMainDelayMs, this, &FormPregledi::onEnableMain);
    if (m_mrvlView)
        m_mrvlView->setRights(currentUser().admin);
    m_mainWindow->restrictPages();
    m_mainWindow->refreshPregPanel();
}

void FormPregledi::onEnableMain()
{
    m_mainWindow->setEnabled(true);
}

void FormPregledi::scopePageShortcuts(QWidget *page)
{
    for (int key : ButtonKey::scopeToPage(page, Qt::Key_F1, Qt::Key_F4))
        m_scopedKeys.push_back({ page, key });
}

void FormPregledi::onFocusChanged(QWidget *now)
{
    m_focus = now;
    updateWorkFormKeys();
}

void FormPregledi::setModulePageShown(bool shown)
{
    m_modulePageShown = shown;
    updateWorkFormKeys();
}

void FormPregledi::updateWorkFormKeys()
{
    for (const WorkForm &workForm : m_workForms) {
        if (!workForm.key)
            continue;
        bool inScopedPage = false;
        for (const ScopedKey &scoped : m_scopedKeys)
            if (m_focus && scoped.page && scoped.key == workForm.key->key()[0]
                && (scoped.page == m_focus || scoped.page->isAncestorOf(m_focus)))
                inScopedPage = true;
        workForm.key->setEnabled(!inScopedPage && !m_modulePageShown);
    }
}
