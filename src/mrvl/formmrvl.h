#pragma once

#include "mrvl/mrvlpage.h"
#include "qany.h"

#include <QList>
#include <QWidget>

#include <functional>

class FormDocMrvl;
class FormDocuEdit;
class FormMrvlPod;
class MrvlInt;
class QComboBox;
class QLayoutItem;
class QScrollArea;
class QToolButton;
class QTreeWidget;

namespace Ui {
class FormMrvl;
}

// The register page: the inspector fetches a vehicle's register data (F1) and its inspection
// record for the chosen reason (F2), checks them in the entry form beside the register record
// view and puts the vehicle on the lane; or types in a vehicle the register does not know. The
// lane sends the finished inspection back through setZapisnik. All register traffic goes through
// the page's MrvlInt.
class FormMrvl : public QWidget, public MrvlPage
{
    Q_OBJECT

public:
    explicit FormMrvl(QWidget *parent = nullptr);
    ~FormMrvl() override;

    using MrvlPage::setZapisnik;
    bool setZapisnik(QAny veh, QString *answer) override;
    // The connection choice for administrators, the support tools for super administrators and
    // the record view's tree, for the user logged in now.
    void setRights();

    FormDocuEdit *docuEdit;

signals:
    void mrvlMsg(QString msg, int tip);
    void odjava();

private slots:
    void on_pushButtonGetVozilo_clicked();
    void on_pushButtonGetZapisnik_clicked();
    void on_pushButtonDodatno_clicked();
    void on_pushButtonLogInfo_clicked();
    void on_pushButtonGetSifrant_clicked();
    void on_toolButtonClr_clicked();
    void on_groupBoxMrvl_clicked(bool checked);
    void on_groupBoxNovo_clicked(bool checked);
    void on_groupBox_2_toggled(bool arg1);
    void on_groupBoxMrvlPod_toggled(bool arg1);
    void on_checkBoxDodatno_toggled(bool checked);
    void on_radioButtonServer_toggled(bool checked);
    void on_toolButtonMake_clicked();
    void on_toolButtonModel_clicked();
    void on_lineEditRegNovo_textChanged(QString arg1);
    void on_comboBoxZnamka_currentTextChanged(QString arg1);
    void on_comboBoxModel_currentTextChanged(QString arg1);
    void on_lineEditVinNovo_textChanged(QString arg1);
    void on_toolButtonOdjava_clicked();
    void on_toolButton_clicked();
    void on_toolButton_2_clicked();
    void on_pushButtonXml2Qany_clicked();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setMode(bool registerMode);
    // While the entry form holds a vehicle it takes the page's width, under the page's buttons in
    // one row, when the page is wide enough for that: the query panel and the record view fold.
    // Else they stand beside each other and the entry form shares the record view's column.
    void arrangePage();
    void arrangeForEntry(bool wide);
    int measuredMinimumWidth();
    void arrangeNewVehicle(bool wide);
    int availableWidth() const;
    // The main window's area the page stands in, if any.
    QScrollArea *pageArea() const;
    // The entry form and the record view share their column in a fixed measure, whatever
    // they show, so that neither moves from one register answer to the next; a folded one
    // leaves its room to the other.
    void sharePanelColumn();
    // Typed new-vehicle fields, or a loaded inspection record.
    bool holdsEntry() const;
    // A query typed in the panel, or the register's answer to one.
    bool holdsQuery() const;
    // Asks before the page's entry is cleared; false keeps the page as it is.
    bool mayClearPage();
    // Empties the page without asking: after the vehicle went on the lane, or once asked.
    void clearPage();
    void fillKeepingTyped(QToolButton *button, QComboBox *combo, const std::function<void()> &fill);
    void resetForm();
    void novoToVeh();
    void loadPodatki(const QString &xml);
    bool loadZapisnik(const QString &xml);
    void showMrvlVeh();
    void takeRegisterAnswer(const QAny &answer, const QString &xml, const QString &title);
    // The register elements of the entry form's fields that the latest answer left empty, from
    // the record before.
    void keepFieldSources(const QAny &before);
    // The register's answer text into xml; false after reporting its "error" on the banner.
    bool answerXml(const QAny &ans, QString &xml);
    void registerError(const QAny &rec);
    // The panel's register id when it names the loaded vehicle; empty, with a banner note, else.
    QString loadedVehicleId();
    // The register refused: banner and dump; answer says so.
    bool refuseSend(const QString &error, QString *answer);
    // The record could not be sent for the reason.
    bool notSent(const QString &reason, QString *answer);
    void addToTree(const QAny &value, QTreeWidget *tree, const QString &title, int limit);
    void logAnswer(const QAny &value, const QString &title);
    bool parseMrvlMsg(const QString &text, QAny &q);
    void parseDodatno(QAny q);

    Ui::FormMrvl *ui;
    MrvlInt *mrvlInt;
    FormDocMrvl *docMrvl;
    FormMrvlPod *mrvlPod;
    QAny mrvlVeh;
    bool zapisnikLoaded = false;
    // The new vehicle's fields and spacers in the grid of the design.
    struct NovoPlace
    {
        QLayoutItem *item;
        int row;
        int column;
        int rowSpan;
        int columnSpan;
    };
    QList<NovoPlace> novoPlaces;
    // The page's least width in its wide arrangement, as far as it has been measured.
    int wideMinimumWidth = 0;
    bool pageArranged = false;
    bool arrangedForEntry = false;
};
