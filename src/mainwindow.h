#pragma once

#include "globals.h"

#include <QMainWindow>
#include <QString>

#include <array>

class DataBase;
class DbAccess;
class DialogLogin;
class FormConfig;
class FormMrvl;
class FormPregledi;
class FormStat;
class FormVozila;
class FormProgAct;
class FormSysMsg;
class QApplication;
class QCommandLinkButton;
class QHBoxLayout;
class QKeyEvent;
class QToolBar;

namespace Ui {
class MainWindow;
}

// The one top-level window: module pages toggled by the buttons of the module tool bar, the
// workstation tool bar, the message banner and the status line. It owns the login dialog.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // The start-up sequence: login (the process ends when nobody logs in), log lines, schema
    // upgrade, program options, title, the module pages by options and the workstation.
    void showForm();
    // Whether this is the first start of the day; records this start.
    bool firstStart();

    DialogLogin *loginDialog() const { return m_loginDialog; }
    FormSysMsg *sysMsgStrip() const { return m_sysMsgStrip; }
    FormProgAct *formProgAct() const;
    FormPregledi *formPregledi() const { return m_formPregledi; }
    QToolBar *moduleToolBar() const { return m_toolBarModules; }
    QToolBar *workstationToolBar() const { return m_toolBarPreg; }

    void showStatus(const QString &text);
    QCommandLinkButton *addModuleButton(const QString &text, QWidget *page);
    int addModulePage(const QString &text, QWidget *page, void (MainWindow::*clicked)());
    void setButtonKey(int index, int n);
    void setButtonIcon(QCommandLinkButton *button, const QString &iconFile);
    void addToolBarSpacer(QToolBar *toolBar);
    void togglePage(QWidget *page, int index);
    void hidePages();
    void restrictPages();
    bool hidePregPanel();
    void showPregPanel();
    void refreshPregPanel();
    bool isPregPanelShown() const;

    void saveWindowState();
    void restoreWindowState();

signals:
    void pAct();

public slots:
    void onSetWidgets(QWidget *ow, QWidget *nw);
    void onNeedClose();
    void onCheckUpdate();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;
    // The logged-in user is asked about unsaved edits before the program closes.
    void closeEvent(QCloseEvent *event) override;

public:
    // The module buttons are built in code and connected explicitly, not by name.
    void on_pushButtonMrvl_clicked();
    void on_pushButtonCfg_clicked();
    void on_pushButtonVoz_clicked();
    void on_pushButtonStat_clicked();

private:
    void setTitle();
    void buildForUser();
    void buildWorkstation();
    void buildRegisterPage();
    void buildConfigPage();
    void buildRecordList();
    void buildStatPage();
    // A record page is brought up through its showForm.
    void showPage(QWidget *page);
    bool modulePageShown() const;
    void updateWorkstationKeys();
    void uncheckButton(int index);
    // The colour of the page area; an invalid one gives the window's own.
    void colourPageArea(const QColor &colour);

    Ui::MainWindow *ui;
    DialogLogin *m_loginDialog;
    FormSysMsg *m_sysMsgStrip;
    FormPregledi *m_formPregledi;
    FormMrvl *m_formMrvl;
    FormConfig *m_formConfig;
    FormVozila *m_formVozila;
    FormStat *m_formStat;
    QToolBar *m_toolBarModules;
    QToolBar *m_toolBarPreg;
    std::array<QCommandLinkButton *, 8> m_buttons;
    std::array<QWidget *, 8> m_pages;
    int m_buttonCount;
    QHBoxLayout *m_pagesLayout;
    // Button indexes of the statistics and configuration pages; -1 while they are not built.
    int m_statIndex;
    int m_cfgIndex;
    int m_mrvlIndex;
    int m_vozIndex;
    // Whether the workstation's side panel is shown.
    bool m_pregPanelShown;
};

// The application font as the platform gave it, before start-up set "Monaco" 16 pt.
QFont defaultAppFont();
// Installs the application-wide style sheet, the wheel guard and the "Monaco" 16 pt font,
// keeping the default font.
void setUpApplicationLook(QApplication *app);
// The application-wide style sheet; its images are read from "styles/cb" of the program folder.
QString applicationStyleSheet();

// The main window, and its login dialog, banner and countdown as the process-wide objects.
MainWindow *mainWindow();
void setMainWindow(MainWindow *window);
