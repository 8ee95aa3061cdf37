/*
 * Builds the main window around a login and switches its pages. showForm runs the login, and
 * buildForUser, started by the accepted login, adds the optional module pages, the configuration
 * page and the workstation. A module page and its toolbar button share one index in two parallel
 * arrays; togglePage works through them, so that opening a page hides the others, and then
 * refreshes the workstation's keys and the side panel. Focus changes in the application drive the
 * on-screen keyboard and are passed on to the countdown. The free functions at the end set the
 * application's look and register the window's shared objects.
 */
#include "mainwindow.h"

#include "db.h"
#include "dialoglogin.h"
#include "formprogact.h"
#include "formsysmsg.h"
#include "logging.h"
#include "mrvl/formmrvl.h"
#include "platform/onscreenkeyboard.h"
#include "platform/processstart.h"
#include "pregledi/formpregledi.h"
#include "prgconfig/dialogprgconfig.h"
#include "prgconfig/formconfig.h"
#include "schemaupgrade.h"
#include "security/storedpassword.h"
#include "servercon.h"
#include "ui_mainwindow.h"
#include "update/dialogupdate.h"
#include "util.h"
#include "utilveh.h"
#include "version.h"
#include "vozutil/formdocuedit.h"
#include "vozutil/formstat.h"
#include "vozutil/formvozila.h"
#include "widgets/activewindowreturn.h"
#include "widgets/buttonkey.h"
#include "widgets/prompt.h"
#include "widgets/screenlayout.h"
#include "widgets/wheelguard.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCommandLinkButton>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>

#include <cstdlib>

namespace {

QFont theDefaultAppFont;

const char *const CheckedButtonStyle = "background-color: #00aaff";
// The page area's colours: before the login, and while the side panel is shown.
const QColor LoginAreaColour(85, 170, 255);
const QColor SidePanelAreaColour(64, 146, 255);
const int UpdateCheckDelayMs = 500;

enum class KeyboardAction { Open, Close, Keep };

// What the focus moving to the widget asks of the on-screen keyboard.
KeyboardAction keyboardActionFor(QWidget *widget)
{
    // The choice goes by the object name, and the order of the tests matters: "lineEdit" and
    // "textEdit" also contain "Edit", so the general test must come after the two that look at
    // read-only.
    const QString name = widget->objectName();
    if (!widget->isVisible())
        return KeyboardAction::Close;
    if (name.contains(QLatin1String("lineEdit"), Qt::CaseInsensitive)) {
        // A widget with such a name that is no QLineEdit gives a null cast and still opens the
        // keyboard.
        auto *edit = qobject_cast<QLineEdit *>(widget);
        return edit && edit->isReadOnly() ? KeyboardAction::Keep : KeyboardAction::Open;
    }
    if (name.contains(QLatin1String("textEdit"), Qt::CaseInsensitive)) {
        auto *edit = qobject_cast<QTextEdit *>(widget);
        return edit && edit->isReadOnly() ? KeyboardAction::Keep : KeyboardAction::Open;
    }
    // Other editors, for example one named "dateEdit", open the keyboard without a look at
    // read-only.
    if (name.contains(QLatin1String("Edit"), Qt::CaseInsensitive))
        return KeyboardAction::Open;
    if (name.contains(QLatin1String("ComboBox"), Qt::CaseInsensitive)) {
        // Here a null cast means Close, unlike above: only a combo box known to take typed text
        // opens the keyboard.
        auto *combo = qobject_cast<QComboBox *>(widget);
        return combo && combo->isEditable() ? KeyboardAction::Open : KeyboardAction::Close;
    }
    return KeyboardAction::Close;
}

QString editionText()
{
    return isTeren() ? QStringLiteral(" - Terenska verzija") : QStringLiteral(" - mrežna verzija");
}

// Serves as the handler for a lost server connection for as long as setMainWindow has a window
// registered.
void tellServerLostAndRestart()
{
    Prompt::critical(mainWidget(), QStringLiteral("ORXPadDesk"),
                     QStringLiteral("Server Connection error!\n\nNeed to restart Application."));
    restartApplication();
}

} // namespace

// Makes only what the login needs: the empty toolbars, the message strip and the login dialog. The
// page pointers stay null and the indexes -1 until buildForUser, and the methods that can run with
// a page missing test for that.
MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent),
      ui(new Ui::MainWindow),
      m_loginDialog(nullptr),
      m_sysMsgStrip(nullptr),
      m_formPregledi(nullptr),
      m_formMrvl(nullptr),
      m_formConfig(nullptr),
      m_formVozila(nullptr),
      m_formStat(nullptr),
      m_toolBarModules(new QToolBar(this)),
      m_toolBarPreg(new QToolBar(this)),
      m_buttons {},
      m_pages {},
      m_buttonCount(0),
      m_pagesLayout(nullptr),
      m_statIndex(-1),
      m_cfgIndex(-1),
      m_mrvlIndex(-1),
      m_vozIndex(-1),
      m_pregPanelShown(false)
{
    // Registers the compiled-in icons, which resources in a static library do not do by
    // themselves; it comes before setupUi so that icons named there can be found.
    Q_INIT_RESOURCE(icons);
    ui->setupUi(this);
    // The form's own toolbar gives way to the two made by this class; the pointer is cleared so
    // that it does not dangle.
    delete ui->mainToolBar;
    ui->mainToolBar = nullptr;
    for (QToolBar *toolBar : { m_toolBarPreg, m_toolBarModules }) {
        toolBar->setContextMenuPolicy(Qt::PreventContextMenu);
        toolBar->setMovable(false);
    }
    // saveState and restoreState match toolbars by object name, so these names must stay unique
    // and unchanged for a saved state to fit.
    m_toolBarPreg->setObjectName(QStringLiteral("toolBarPreg"));
    m_toolBarModules->setObjectName(QStringLiteral("toolBarModules"));
    // Stays hidden until buildForUser has filled it.
    m_toolBarModules->hide();
    setContextMenuPolicy(Qt::NoContextMenu);
    m_sysMsgStrip = new FormSysMsg(this);
    ui->horizontalLayoutMsg->addWidget(m_sysMsgStrip);
    reserveBannerPlace(m_sysMsgStrip);
    // Without parent: the window is disabled while the dialog runs.
    m_loginDialog = new DialogLogin();
    m_pagesLayout = ui->horizontalLayout;
    colourPageArea(LoginAreaColour);
}

MainWindow::~MainWindow()
{
    // Focus moves while the widgets go; the window's slot must not see a half-destroyed window.
    disconnect(qApp, &QApplication::focusChanged, this, &MainWindow::onSetWidgets);
    // The dialog has no parent that would delete it, so the window must.
    delete m_loginDialog;
    delete ui;
}

// Runs the login and returns with the window built and enabled, or ends the process when nobody
// has logged in.
void MainWindow::showForm()
{
    // Connected before the login, so that the fields of the login dialog get the on-screen
    // keyboard too.
    connect(qApp, &QApplication::focusChanged, this, &MainWindow::onSetWidgets);
    dbAccess()->log(QStringLiteral("Zagon programa"), LogSystem);
    // A login compares hashes only: plain texts in the files are hashed before it.
    StoredPassword::hashPlainTexts();
    setEnabled(false);
    setWindowTitle(QStringLiteral("Login"));
    m_loginDialog->setServer(serverName());
    // The window is built while the login shows its result: it is ready when the login closes.
    const QMetaObject::Connection building
        = connect(m_loginDialog, &DialogLogin::loginAccepted, this, &MainWindow::buildForUser);
    m_loginDialog->execLogin();
    // The connection serves this login only: a later one, after a logout, must not build the pages
    // a second time.
    disconnect(building);
    // QApplication::exec has not started yet, so a quit would have no loop to end; the process
    // ends here instead.
    if (!m_loginDialog->isLoggedIn())
        std::exit(0);
    // Covers a login that did not build the window through loginAccepted. When the workstation
    // exists, building again would double the pages and buttons.
    if (!m_formPregledi)
        buildForUser();
    // Enabled once the login has closed, the window takes the focus (changeEvent).
    setEnabled(true);
    qCDebug(lcUi) << "void MainWindow::showForm(); END";
}

// The start-up sequence after the login: log lines, schema upgrade, program options, title, the
// module pages by options and the workstation.
void MainWindow::buildForUser()
{
    // Taken over first, since a server connection opened by the steps below takes its host from
    // this name.
    setServerName(m_loginDialog->serverText());
    dbAccess()->log(tr("Prijava") + QStringLiteral(" : ") + m_loginDialog->userName(), LogSystem);
    showStatus(QStringLiteral("Preverjam DB"));
    // Comes before the options are read and the pages are built, so that they meet the upgraded
    // schema.
    testVersionDb();
    showStatus(QStringLiteral("Konfiguracija"));
    const QAny options = getPrgCfg();
    setTitle();

    // The module pages join here as their subsystems are built; the workstation is always there.
    addToolBarSpacer(m_toolBarModules);
    // The order of these calls is the order of the buttons and of their indexes. With MRVL and
    // STAT set and the record list left out, the register gets index 0, the statistics 1 and the
    // configuration 2.
    if (options.value(QStringLiteral("MRVL")).toBool())
        buildRegisterPage();
    // An administrator gets the record list even with the option off.
    if (options.value(QStringLiteral("VOZILA")).toBool() || m_loginDialog->isAdmin())
        buildRecordList();
    if (options.value(QStringLiteral("STAT")).toBool())
        buildStatPage();
    buildConfigPage();
    addToolBarSpacer(m_toolBarModules);
    buildWorkstation();
    // The links between pages wait until buildWorkstation has run, because connect needs both
    // objects; the optional pages may be missing.
    if (m_formVozila)
        connect(m_formVozila, &FormVozila::showVehData, m_formPregledi,
                &FormPregledi::onShowVehData);
    if (m_formMrvl)
        connect(m_formMrvl, &FormMrvl::odjava, m_formPregledi, &FormPregledi::onLogout);
    // Within the class this calls the member, which asks the workstation directly and so does not
    // depend on the global function of the same name being set yet.
    connect(m_formConfig, &FormConfig::pActBlock, formProgAct(),
            &FormProgAct::onProgramActionBlock);
    addToolBar(Qt::LeftToolBarArea, m_toolBarPreg);
    addToolBar(Qt::LeftToolBarArea, m_toolBarModules);
    // Runs once the pages are there, since it hands the user's rights to those that exist.
    restrictPages();
    // Fires from an event loop, 500 ms later at the earliest, so the check cannot hold up the
    // building of the window.
    QTimer::singleShot(UpdateCheckDelayMs, this, &MainWindow::onCheckUpdate);
    // The field edition is named once the user is in, not only in the title.
    showStatus(isTeren() ? tr("Terenska verzija") : QString());
    // With the module pages hidden and no work form open, this shows the side panel and so
    // replaces the login colour of the page area.
    refreshPregPanel();
    m_toolBarModules->show();
}

void MainWindow::buildWorkstation()
{
    showStatus(QStringLiteral("Pregledi"));
    qCDebug(lcUi) << "fPreg= new FormPregledi (this); IN";
    m_formPregledi = new FormPregledi(this);
    qCDebug(lcUi) << "fPreg= new FormPregledi (this); OUT";
    // The workstation goes into the layout directly and not through addModulePage: it has no
    // module button, and hidePages must not hide it.
    m_pagesLayout->addWidget(m_formPregledi);
    connect(m_formPregledi, &FormPregledi::needClose, this, &MainWindow::onNeedClose);
    m_formPregledi->show();
    // onSetWidgets emits pAct at every focus change in the application, so this link reports those
    // changes to the countdown.
    connect(this, &MainWindow::pAct, m_formPregledi->countdown(), &FormProgAct::onProgramAction);
}

void MainWindow::buildRegisterPage()
{
    showStatus(QStringLiteral("MRVL"));
    m_formMrvl = new FormMrvl(this);
    m_mrvlIndex
        = addModulePage(QStringLiteral("MRVL"), m_formMrvl, &MainWindow::on_pushButtonMrvl_clicked);
    // The page's own request to close runs the same slot as its button; as the page is visible
    // then, togglePage hides it.
    connect(m_formMrvl->docuEdit, &FormDocuEdit::closeMrvl, this,
            &MainWindow::on_pushButtonMrvl_clicked);
    setButtonKey(m_mrvlIndex, 5);
}

void MainWindow::buildConfigPage()
{
    showStatus(QStringLiteral("Konfiguracija"));
    m_formConfig = new FormConfig(this);
    m_cfgIndex = addModulePage(QStringLiteral("Konfiguracija"), m_formConfig,
                               &MainWindow::on_pushButtonCfg_clicked);
    // This button gets an icon but no function key, unlike those of the register, the record list
    // and the statistics.
    setButtonIcon(m_buttons[m_cfgIndex], QStringLiteral(":/vtest/res/ctrlConfig.ico"));
}

void MainWindow::on_pushButtonCfg_clicked()
{
    togglePage(m_formConfig, m_cfgIndex);
}

void MainWindow::on_pushButtonMrvl_clicked()
{
    togglePage(m_formMrvl, m_mrvlIndex);
}

void MainWindow::buildRecordList()
{
    showStatus(QStringLiteral("Vozila"));
    m_formVozila = new FormVozila(this);
    m_vozIndex = addModulePage(QStringLiteral("Vozila"), m_formVozila,
                               &MainWindow::on_pushButtonVoz_clicked);
    // The form goes through its showForm once during the building and is hidden again at once,
    // because togglePage would take a visible page as one to close.
    m_formVozila->showForm();
    m_formVozila->hide();
    setButtonKey(m_vozIndex, 6);
}

void MainWindow::buildStatPage()
{
    showStatus(QStringLiteral("Statistika"));
    m_formStat = new FormStat(this);
    m_statIndex = addModulePage(QStringLiteral("Statistika"), m_formStat,
                                &MainWindow::on_pushButtonStat_clicked);
    m_formStat->showForm();
    m_formStat->hide();
    setButtonKey(m_statIndex, 7);
}

void MainWindow::on_pushButtonVoz_clicked()
{
    togglePage(m_formVozila, m_vozIndex);
}

void MainWindow::on_pushButtonStat_clicked()
{
    togglePage(m_formStat, m_statIndex);
}

// The record list and the statistics have a showForm of their own, which a plain show would
// bypass; togglePage therefore opens pages through here.
void MainWindow::showPage(QWidget *page)
{
    if (page == m_formVozila)
        m_formVozila->showForm();
    else if (page == m_formStat)
        m_formStat->showForm();
    else
        page->show();
}

// Null until buildWorkstation has run; setMainWindow already asks for it before the login.
FormProgAct *MainWindow::formProgAct() const
{
    return m_formPregledi ? m_formPregledi->countdown() : nullptr;
}

bool MainWindow::firstStart()
{
    return isFirstStartOfDay();
}

void MainWindow::setTitle()
{
    setWindowTitle(stationWindowTitle(programVersionText(), editionText()));
}

void MainWindow::showStatus(const QString &text)
{
    ui->statusBar->showMessage(text);
}

QCommandLinkButton *MainWindow::addModuleButton(const QString &text, QWidget *page)
{
    // Both arrays have a fixed size, so whoever adds a module page must make sure that a slot is
    // left.
    Q_ASSERT(m_buttonCount < int(m_buttons.size()));
    auto *button = new QCommandLinkButton(text, this);
    button->setCheckable(true);
    QFont font = button->font();
    font.setPointSize(16);
    font.setWeight(QFont::Bold);
    button->setFont(font);
    button->setIconSize(ToolBarIconSize);
    m_toolBarModules->addWidget(button);
    // Button and page take the same index; hiding, unchecking and toggling rely on the two arrays
    // staying in step.
    m_buttons[m_buttonCount] = button;
    m_pages[m_buttonCount] = page;
    ++m_buttonCount;
    return button;
}

// The page joins the pages hidden, with a module button that clicked toggles; the button's
// index.
int MainWindow::addModulePage(const QString &text, QWidget *page, void (MainWindow::*clicked)())
{
    m_pagesLayout->addWidget(page);
    page->hide();
    QCommandLinkButton *button = addModuleButton(text, page);
    connect(button, &QCommandLinkButton::clicked, this, clicked);
    // addModuleButton has already raised the count, so the new button lies one below it: the first
    // page gets index 0.
    return m_buttonCount - 1;
}

void MainWindow::setButtonKey(int index, int n)
{
    // Module pages take F5 to F8 only, as F1 to F4 belong to the workstation or the page shown.
    // Another number, or the index -1 of a page that was not built, is ignored.
    if (n < 5 || n > 8 || index < 0 || index >= m_buttonCount)
        return;
    QCommandLinkButton *button = m_buttons[index];
    // Qt numbers the function keys in a row, so n = 5 gives Key_F1 + 4, which is F5; the same
    // number picks the icon file, here 5.ico.
    new ButtonKey(QKeySequence(Qt::Key_F1 + n - 1), button);
    button->setIcon(QIcon(QStringLiteral(":/vtest/res/%1.ico").arg(n)));
    button->setIconSize(ToolBarIconSize);
}

void MainWindow::setButtonIcon(QCommandLinkButton *button, const QString &iconFile)
{
    button->setIcon(QIcon(iconFile));
    button->setMinimumHeight(ToolBarButtonMinimumHeight);
    button->setIconSize(ToolBarIconSize);
}

void MainWindow::addToolBarSpacer(QToolBar *toolBar)
{
    // An empty widget that grows with the height of the bar. buildForUser adds one before and one
    // after the module buttons, which keeps them in the middle.
    auto *spacer = new QWidget(toolBar);
    spacer->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    toolBar->addWidget(spacer);
}

// The highlight is a style sheet, so clearing the check alone would leave the button coloured. The
// index is not tested here and must be that of a built page.
void MainWindow::uncheckButton(int index)
{
    m_buttons[index]->setChecked(false);
    m_buttons[index]->setStyleSheet(QString());
}

void MainWindow::togglePage(QWidget *page, int index)
{
    // The page decides and not the button, whose checked state the click has already flipped by
    // the time this runs.
    if (page->isVisible()) {
        uncheckButton(index);
        page->hide();
    } else {
        // A work form kept open by its question about unsaved edits keeps the user there.
        if (m_formPregledi && !m_formPregledi->closeForms()) {
            // The click has checked the button although its page does not open, so the check is
            // taken back.
            uncheckButton(index);
            return;
        }
        // Must come before showPage, or it would hide the page just opened; it also clears the
        // highlight of the page shown until now.
        hidePages();
        showPage(page);
        m_buttons[index]->setChecked(true);
        m_buttons[index]->setStyleSheet(QLatin1String(CheckedButtonStyle));
    }
    // Both calls read which pages are shown, so they come after the change.
    updateWorkstationKeys();
    refreshPregPanel();
}

bool MainWindow::modulePageShown() const
{
    // isHidden looks at the page's own flag, whereas isVisible would also be false for an open
    // page while the window itself is not shown.
    for (int i = 0; i < m_buttonCount; ++i)
        if (!m_pages[i]->isHidden())
            return true;
    return false;
}

// A module page's own F1 to F4 act while it is shown, the workstation's elsewhere.
void MainWindow::updateWorkstationKeys()
{
    if (m_formPregledi)
        m_formPregledi->setModulePageShown(modulePageShown());
}

void MainWindow::hidePages()
{
    for (int i = 0; i < m_buttonCount; ++i) {
        m_pages[i]->hide();
        uncheckButton(i);
        m_buttons[i]->setMinimumHeight(ToolBarButtonMinimumHeight);
    }
    if (m_formPregledi)
        m_formPregledi->closeForms();
    updateWorkstationKeys();
}

// Without configuration rights the statistics and configuration pages close; their buttons
// stay.
void MainWindow::restrictPages()
{
    // The pages adapt themselves to the rights for every user; the part after the return is for
    // users without configuration rights.
    if (m_formMrvl)
        m_formMrvl->setRights();
    if (m_formConfig)
        m_formConfig->applyRights();
    if (m_formVozila)
        m_formVozila->setRights();
    if (m_loginDialog->hasConfigRights())
        return;
    // The statistics page depends on an option, so its index can still be -1, which must not reach
    // the arrays.
    for (int index : { m_statIndex, m_cfgIndex }) {
        if (index < 0)
            continue;
        m_pages[index]->hide();
        uncheckButton(index);
    }
    // Closing a page here can hand F1 to F4 back to the workstation.
    updateWorkstationKeys();
}

// Returns whether the panel was shown until now; a repeated call changes nothing.
bool MainWindow::hidePregPanel()
{
    if (!m_pregPanelShown)
        return false;
    // An invalid colour makes colourPageArea fall back to the window colour of the application's
    // palette.
    colourPageArea(QColor());
    m_pregPanelShown = false;
    if (m_formPregledi)
        m_formPregledi->sidePanel()->hide();
    return true;
}

void MainWindow::showPregPanel()
{
    colourPageArea(SidePanelAreaColour);
    // refreshPregPanel and keyPressEvent go by this flag and not by the widget, so it must change
    // together with the panel.
    m_pregPanelShown = true;
    if (m_formPregledi)
        m_formPregledi->sidePanel()->show();
}

// One visible module page is enough to hide the side panel. Without one the panel comes back,
// unless a work form is open, in which case it is left as it is.
void MainWindow::refreshPregPanel()
{
    for (int i = 0; i < m_buttonCount; ++i) {
        if (m_pages[i]->isVisible()) {
            hidePregPanel();
            return;
        }
    }
    if (!m_pregPanelShown && !(m_formPregledi && m_formPregledi->haveOpenForms()))
        showPregPanel();
}

// By the palettes of the widgets that draw the area and its frames: the scroll area, its viewport,
// the page holder and the workstation's frame of work forms. Under the program's style sheet a
// palette does not pass on to the widgets below, and a style sheet set on the area would polish
// every widget below it again.
void MainWindow::colourPageArea(const QColor &colour)
{
    QList<QWidget *> drawn { ui->scrollArea, ui->scrollArea->viewport(), ui->scrollArea->widget() };
    // The constructor colours the area before the login, when there is no workstation yet.
    if (m_formPregledi)
        drawn << m_formPregledi->formsFrame();
    const QColor window
        = colour.isValid() ? colour : QApplication::palette().color(QPalette::Window);
    for (QWidget *widget : drawn) {
        // Changes a copy of the widget's own palette, so that its other colours stay as they are.
        QPalette palette = widget->palette();
        palette.setColor(QPalette::Window, window);
        widget->setPalette(palette);
    }
}

bool MainWindow::isPregPanelShown() const
{
    return m_pregPanelShown;
}

void MainWindow::saveWindowState()
{
    QSettings settings(settingsFileName(), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("mainwindow"));
    settings.setValue(QStringLiteral("geometry"), saveGeometry());
    settings.setValue(QStringLiteral("savestate"), saveState(0));
    settings.setValue(QStringLiteral("maximized"), isMaximized());
    // While maximized, pos and size describe the maximized window. Returning here leaves the
    // values of the last normal window in the file for the next start.
    if (isMaximized())
        return;
    settings.setValue(QStringLiteral("pos"), pos());
    settings.setValue(QStringLiteral("size"), size());
}

void MainWindow::restoreWindowState()
{
    QSettings settings(settingsFileName(), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("mainwindow"));
    // The present geometry is the default, so without a saved value the call puts back what is
    // already there; the toolbar state below works the same way.
    restoreGeometry(settings.value(QStringLiteral("geometry"), saveGeometry()).toByteArray());
    // The version 0 must equal the one given to saveState, or restoreState refuses the saved
    // bytes.
    restoreState(settings.value(QStringLiteral("savestate"), saveState(0)).toByteArray(), 0);
    const QVariant savedPos = settings.value(QStringLiteral("pos"));
    const QVariant savedSize = settings.value(QStringLiteral("size"));
    // Without a saved place that fits, the window takes the screen, so that the pages have the
    // room they are laid out for.
    if (!savedPos.isValid() || !savedSize.isValid()
        || !restoreOnScreen(this, savedPos.toPoint(), savedSize.toSize()))
        fillScreen(this);
    // Comes after the window has its normal place and size. The flag is added to the present
    // window state, so that other state flags are kept.
    if (settings.value(QStringLiteral("maximized"), isMaximized()).toBool())
        setWindowState(windowState() | Qt::WindowMaximized);
}

// The details button's keypad Enter acts through the button's key while the side panel shows it;
// with a work form open the panel and the button are hidden, and the key comes here when the focus
// widget leaves it.
void MainWindow::keyPressEvent(QKeyEvent *event)
{
    // Qt reports the keypad's key as Key_Enter and the main one as Key_Return. The modifiers must
    // match exactly, so Shift or Ctrl with the keypad's key goes on to QMainWindow.
    const bool keypadEnter
        = event->key() == Qt::Key_Enter && event->modifiers() == Qt::KeypadModifier;
    if (keypadEnter && m_formPregledi && !m_pregPanelShown && !modulePageShown()) {
        QPushButton *details = m_formPregledi->detailsButton();
        // With the button missing or disabled the key is not swallowed but falls through to the
        // base class.
        if (details && details->isEnabled()) {
            details->click();
            return;
        }
    }
    QMainWindow::keyPressEvent(event);
}

// Enabled after a login (the start's, or one after a logout), the window takes the focus itself:
// without a window manager the login's closing hands it to no window, and the keys stay dead
// until a click.
void MainWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // Disabling the window sends the same event, hence the test for isEnabled; a window that is
    // not shown is left alone.
    if (event->type() == QEvent::EnabledChange && isEnabled() && isVisible())
        takeFocus(this);
}

void MainWindow::onSetWidgets(QWidget *ow, QWidget *nw)
{
    Q_UNUSED(ow)
    emit pAct();
    // No widget has the focus, for example after a switch to another program, so there is nothing
    // to type into. pAct has gone out before this test and so covers this case too.
    if (!nw) {
        qCDebug(lcUi) << "closeKeyboard();2";
        hideOnScreenKeyboard();
        return;
    }
    qCDebug(lcUi) << nw->objectName();
    switch (keyboardActionFor(nw)) {
    case KeyboardAction::Open:
        qCDebug(lcUi) << "onShowKeyboard(); " << nw->objectName();
        showOnScreenKeyboard();
        break;
    case KeyboardAction::Close:
        qCDebug(lcUi) << "closeKeyboard();1";
        hideOnScreenKeyboard();
        break;
    // A read-only field leaves the keyboard as it is, so that stepping over one between two
    // editable fields does not close and reopen it.
    case KeyboardAction::Keep:
        break;
    }
}

void MainWindow::onCheckUpdate()
{
    // Later starts on the same day skip the check.
    if (!firstStart())
        return;
    if (checkUpdate())
        qCDebug(lcUi) << "************************UPDATE";
    else
        qCDebug(lcUi) << "*No**No**No**No*****************UPDATE";
}

// close goes through closeEvent, so unsaved work forms can still hold back a request from the
// workstation.
void MainWindow::onNeedClose()
{
    close();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // The work forms are asked only while someone is logged in; otherwise the window closes
    // without a question. An ignored event keeps the window open.
    if (m_formPregledi && m_loginDialog->isLoggedIn() && !m_formPregledi->mayLeaveWorkForms()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

// A default-constructed font until setUpApplicationLook has run, then the font that was in force
// before the program set its own.
QFont defaultAppFont()
{
    return theDefaultAppFont;
}

QString applicationStyleSheet()
{
    // The slash at the end belongs to the path, because the sheet puts the file names directly
    // after %1.
    const QString cb = programFile(QStringLiteral("styles/cb")) + QLatin1Char('/');
    QString sheet = QStringLiteral(
        "QCheckBox::indicator:unchecked:enabled { image: url(%1checkbox_unchecked_disabled.png); }"
        "QCheckBox::indicator:unchecked:disabled { image: url(%1checkbox_unchecked.png); }"
        "QCheckBox::indicator:checked:enabled { image: url(%1checkbox_checked_disabled.png); }"
        "QCheckBox::indicator:checked:disabled { image: url(%1checkbox_checked.png); }"
        "QRadioButton::indicator:unchecked:enabled { image: url(%1radio_unchecked_disabled.png); }"
        "QRadioButton::indicator:unchecked:disabled { image: url(%1radio_unchecked.png); }"
        "QRadioButton::indicator:checked:enabled { image: url(%1radio_checked_disabled.png); }"
        "QRadioButton::indicator:checked:disabled { image: url(%1radio_checked.png); }"
        "QGroupBox::indicator { width: 32px; height: 32px; margin-left: 4px; }"
        "QGroupBox::indicator:unchecked:enabled { image: url(%1checkbox_unchecked_disabled.png); }"
        "QGroupBox::indicator:unchecked:disabled { image: url(%1checkbox_unchecked.png); }"
        "QGroupBox::indicator:checked:enabled { image: url(%1checkbox_checked_disabled.png); }"
        "QGroupBox::indicator:checked:disabled { image: url(%1checkbox_checked.png); }"
        "QListWidget::indicator { width: 32px; height: 32px; margin-left: 0px; }"
        "QListWidget::indicator:unchecked:enabled { image: url(%1checkbox_unchecked_disabled.png); "
        "}"
        "QListWidget::indicator:unchecked:disabled { image: url(%1checkbox_unchecked.png); }"
        "QListWidget::indicator:checked:enabled { image: url(%1checkbox_checked_disabled.png); }"
        "QListWidget::indicator:checked:disabled { image: url(%1checkbox_checked.png); }"
        "QListWidget::item { padding-left: 10px; padding-top: 4px; padding-bottom: 4px; }"
        "QTableWidget::item { padding-left: 10px; padding-top: 8px; padding-bottom: 8px; }"
        "QScrollBar:horizontal { height: 32px; margin: 2px 16px 2px 16px;"
        " background-color: #19232D; border: 1px solid #32414B; border-radius: 8px; }"
        "QScrollBar:vertical { width: 32px; margin: 16px 2px 16px 2px;"
        " background-color: #19232D; border: 1px solid #32414B; border-radius: 8px; }"
        "QScrollBar::handle:horizontal { background-color: #787878; border: 1px solid #32414B;"
        " border-radius: 8px; min-width: 16px; }"
        "QScrollBar::handle:vertical { background-color: #787878; border: 1px solid #32414B;"
        " border-radius: 8px; min-height: 16px; }"
        "QScrollBar::handle:hover { background-color: #148CD2; border: 1px solid #148CD2; }"
        "QScrollBar::add-line:horizontal { border-image: url(%1arrow_right_disabled.png);"
        " width: 24px; height: 24px; subcontrol-position: right; subcontrol-origin: margin; }"
        "QScrollBar::add-line:vertical { border-image: url(%1arrow_down_disabled.png);"
        " width: 24px; height: 24px; subcontrol-position: bottom; subcontrol-origin: margin; }"
        "QScrollBar::sub-line:horizontal { border-image: url(%1arrow_left_disabled.png);"
        " width: 24px; height: 24px; subcontrol-position: left; subcontrol-origin: margin; }"
        "QScrollBar::sub-line:vertical { border-image: url(%1arrow_up_disabled.png);"
        " width: 24px; height: 24px; subcontrol-position: top; subcontrol-origin: margin; }"
        "QScrollBar::add-line:horizontal:hover, QScrollBar::add-line:horizontal:pressed"
        " { border-image: url(%1arrow_right.png); }"
        "QScrollBar::add-line:vertical:hover, QScrollBar::add-line:vertical:pressed"
        " { border-image: url(%1arrow_down.png); }"
        "QScrollBar::sub-line:horizontal:hover, QScrollBar::sub-line:horizontal:pressed"
        " { border-image: url(%1arrow_left.png); }"
        "QScrollBar::sub-line:vertical:hover, QScrollBar::sub-line:vertical:pressed"
        " { border-image: url(%1arrow_up.png); }"
        "QScrollBar::up-arrow, QScrollBar::down-arrow, QScrollBar::left-arrow,"
        " QScrollBar::right-arrow, QScrollBar::add-page, QScrollBar::sub-page"
        " { background: none; }"
        "QSplitter::handle { background-color: #676798; border: 6px solid #d1d1e0; }"
        "QSplitter::handle:horizontal { width: 48px; }"
        "QSplitter::handle:vertical { height: 48px; }"
        "QCalendarWidget QToolButton { icon-size: 30px; }");
    // One arg call replaces every %1, so the single directory serves all the images.
    return sheet.arg(cb);
}

void setUpApplicationLook(QApplication *app)
{
    app->setStyleSheet(applicationStyleSheet());
    WheelGuard::install(app);
    // Read before setFont below, or the program's own font would be kept in its place.
    theDefaultAppFont = QApplication::font();
    QFont font = QApplication::font();
    font.setFamily(QStringLiteral("Monaco"));
    font.setPointSize(16);
    QApplication::setFont(font);
}

MainWindow *mainWindow()
{
    // The cast is not checked at run time: it relies on the registered widget being a MainWindow,
    // as setMainWindow provides. Null stays null.
    return static_cast<MainWindow *>(mainWidget());
}

// Registers the window together with the objects it holds, or clears them all when given null. The
// entry function passes null before it deletes the window, so that these globals do not point to
// deleted objects.
void setMainWindow(MainWindow *window)
{
    setMainWidget(window);
    setLoginDialog(window ? window->loginDialog() : nullptr);
    setSysMsgStrip(window ? window->sysMsgStrip() : nullptr);
    setFormProgAct(window ? window->formProgAct() : nullptr);
    // Without a window an empty function takes the handler's place, so that a lost connection no
    // longer leads to the message and restart above.
    setServerLostHandler(window ? tellServerLostAndRestart : std::function<void()>());
}
