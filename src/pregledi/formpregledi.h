#pragma once

#include "qany.h"

#include <QPointer>
#include <QWidget>

#include <vector>

class Camera;
class FormAllVeh;
class FormDocMrvl;
class FormEditData;
class FormProgAct;
class MainWindow;
class ButtonKey;
class QCommandLinkButton;
class QPushButton;
class QSplitter;
class QToolBar;

namespace Ui {
class FormPregledi;
}

// The inspector's workstation: the lane tiles with the details button in a side panel, the
// work forms opened one at a time in a splitter by the buttons of the workstation tool bar, the
// auto-logout countdown, and logout and login.
class FormPregledi : public QWidget
{
    Q_OBJECT

public:
    // The work forms, in the order of their buttons.
    enum WorkFormKind { FormMrvlView, FormEdit, FormMeasurements, Form605, FormCamera };

    explicit FormPregledi(MainWindow *mainWindow);
    ~FormPregledi() override;

    // Closes the open work forms; false when one stays open after its question about unsaved
    // edits (the forms after it stay open too).
    bool closeForms();
    bool haveOpenForms();
    // Asks about unsaved edits of the work forms before the user leaves (log-out, closing the
    // program); false when the user stays.
    bool mayLeaveWorkForms();
    // Index of the work form's button in the workstation tool bar; -1 when it was not built.
    int buttonIndex(WorkFormKind kind) const;
    QCommandLinkButton *workFormButton(WorkFormKind kind) const;
    QWidget *workForm(WorkFormKind kind) const;
    FormAllVeh *lane() const { return m_lane; }
    FormProgAct *countdown() const { return m_countdown; }
    QToolBar *sidePanel() const { return m_sidePanel; }
    QPushButton *detailsButton() const { return m_detailsButton; }
    // The frame the work forms stand in.
    QWidget *formsFrame() const;
    QCommandLinkButton *logoutButton() const { return m_logoutButton; }
    // Moves the F1 to F4 shortcuts of the page's buttons into the page's own context, so that
    // they act only while the focus is inside the page and the workstation's keys act elsewhere.
    void scopePageShortcuts(QWidget *page);
    // While a module page of the main window is shown, its own F1 to F4 act, not the
    // workstation's.
    void setModulePageShown(bool shown);

signals:
    void pAct();
    void needClose();

public:
    // The buttons are built in code and connected here explicitly, not by name.
    void on_pushButtonDetails_clicked();
    void on_pushButtonLogout_clicked();
    void on_pushButtonEdit_clicked();
    void on_pushButtonMrvl_clicked();
    void on_pushButtonMeritve_clicked();
    void on_pushButton605_clicked();
    void on_pushButtonCam_clicked();

public slots:
    void enableButtons(bool on);
    void onProgramAction();
    void onShowVehData(QAny veh);
    void onShowVeh(QAny v);
    void onLogout();
    void onEnableMain();

private:
    struct WorkForm
    {
        WorkFormKind kind;
        QWidget *form;
        QCommandLinkButton *button;
        // The key goes with its button, which the tool bar may delete before this page.
        QPointer<ButtonKey> key;
        QString openStyle;
    };
    struct ScopedKey
    {
        QPointer<QWidget> page;
        int key;
    };

    void initPreg();
    void addWorkForm(WorkFormKind kind, QWidget *form);
    template<class Form> void connectWorkForm(Form *form);
    const WorkForm *findWorkForm(WorkFormKind kind) const;
    void toggleWorkForm(WorkFormKind kind);
    void setWorkFormShown(const WorkForm &workForm, bool shown);
    void showWorkForm(const WorkForm &workForm);
    bool hideWorkForm(const WorkForm &workForm);
    void addCameraForm();
    void showCurrentVeh();
    void setCameraVehicle(QAny veh);
    void addLogoutButton();
    void showUserName(const QString &name);
    void addDetailsButton();
    void onFocusChanged(QWidget *now);
    void updateWorkFormKeys();

    FormProgAct *m_countdown;
    FormAllVeh *m_lane;
    Ui::FormPregledi *ui;
    QSplitter *m_splitter;
    QToolBar *m_toolBar;
    QToolBar *m_sidePanel;
    MainWindow *m_mainWindow;
    QCommandLinkButton *m_logoutButton;
    QPushButton *m_detailsButton;
    FormEditData *m_dataEntry;
    FormDocMrvl *m_mrvlView;
    Camera *m_camera = nullptr;
    // The vehicle shown last, for the camera window when it opens.
    QAny m_cameraVeh = QAny(QAny::Null);
    std::vector<WorkForm> m_workForms;
    std::vector<ScopedKey> m_scopedKeys;
    bool m_evalOn;
    bool m_hideOnExit;
    bool m_modulePageShown;
    QPointer<QWidget> m_focus;
};
