#pragma once

#include "qany.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QWidget>

class QSplitter;
class QTreeWidgetItem;

namespace Ui {
class FormOrx605;
}

// The category text of a record, DOC/DOC/P_KATEGORIJA.
QString vehicleCategory(const QAny &veh);
// The catalogue column (M1, M2, M3, N, O, L or T) of a record's category DOC/DOC/P_KATEGORIJA.
QString catalogueColumn(const QAny &veh);

// The visual inspection of the selected vehicle against the defect catalogue: findings with
// their grades and remarks, the inspector of each item group and the second inspector.
class FormOrx605 : public QWidget
{
    Q_OBJECT

public:
    explicit FormOrx605(QWidget *parent = nullptr);
    ~FormOrx605() override;

    // Items, reasons and groups of a category column ("" = all); the tree is rebuilt only when
    // the column changed. The catalogue is read once, and again while it could not be read.
    void loadCatalogue(const QString &column);
    void readSettings();
    void writeSettings();
    // Unsaved findings, group inspectors or remarks: Save is on.
    bool hasUnsavedChanges() const;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

signals:
    void updateVehicle(QAny v, int tip);
    void pAct();

public slots:
    void onShowVeh(QAny v);
    void onConfig605(QAny);
    void onCollapse();
    void onExpand();
    void onCollapseOne();
    void onExpandOne();

private slots:
    void on_treeWidget605_itemClicked(QTreeWidgetItem *item, int column);
    void on_tableWidget_cellClicked(int row, int column);
    void on_toolButtonFilter_clicked();
    void on_toolButtonFilterClr_clicked();
    void on_tableWidgetRaz_cellClicked(int row, int column);
    void on_tableWidgetNap_cellClicked(int row, int column);
    void on_toolButtonDel_clicked();
    void on_toolButtonSave_clicked();
    void on_pushButton_clicked();
    void on_plainTextEdit_textChanged();
    void on_toolButtonRemList_clicked();
    void on_toolButton_clicked();
    void keepRoomForUser();
    void enableRemarkBox();

private:
    void takeKeys();
    QString remarkTitle(int characters) const;
    QString remarkHint() const;
    void keepRemarkHintWhole();
    bool isReasonMarkKey(QEvent *event) const;
    bool readCatalogue();
    void buildTree();
    void fitViewsToPage();
    void shareGroupsAndItems();
    void layOutByNeeds(QSplitter *splitter);
    int findingsRoom() const;
    void fillGroupTable();
    void resetItemIcons();
    void markFindingItems();
    void markSubtree(QTreeWidgetItem *item);
    QString itemPath() const;
    void applyGroupFilter(int row, bool expand);
    bool assignInspector(int row);
    // The second-inspector button names him, "/" while there is none.
    void showSecondInspector(const QString &name);
    void writeSecondInspector();
    void offerEntries(bool closed);

    void showVis();
    void saveVis();
    void refreshFindings();
    void showRemark();
    void discardChanges();
    void resetView();
    bool isOwnFinding(int index) const;
    void colourGroups(bool withFindings);
    void colourGroupsByFindings();
    bool hasGroupFinding(const QString &group) const;
    void clearGroupInspectors();
    void assignCurrentGroup();
    void selectGroupRow(const QString &group);
    void setCurrentGroupRow(int row);
    void markRecordedReasons();
    // Each reason cell says whether a click on it records, removes or cannot record a finding.
    void setReasonTips();
    int lastGroupRow() const;
    void addEvent(const QAny &value, const QString &title);
    void removeFinding(int index);
    void withdrawSaveReminder(const QString &reasonId);
    void withdrawSaveReminders();

    Ui::FormOrx605 *ui;
    QAny catalogue;
    QAny items;
    QAny reasons;
    QAny itemReasons;
    QAny groups;
    int selectedItemId = -1;
    QTreeWidgetItem *selectedItem = nullptr;
    QString selectedGroup;
    QString lastColumn = QStringLiteral("-");
    bool catalogueRead = false;
    // The reasons table keeps room for this many rows, fixed when the catalogue is read, so that
    // an item's click moves nothing.
    int mostReasons = 2;
    // The splitters without sizes of the user's: their parts get the room they need.
    QSet<QSplitter *> splittersByNeeds;

    QAny veh;
    QAny findings;
    bool findingsChanged = false;
    bool inInspection = false;
    // The banner has said that the inspection shown is closed.
    bool closedTold = false;
    // The logged-in inspector chose himself as the second one: written with the next save,
    // which then stores the inspectors too; empty while there is no choice.
    QString confirmedSecondInspector;
    // The banner's reminders to save the findings added, by their reasons' IDs; each stands while
    // its finding is added and not yet saved.
    QHash<QString, QString> saveReminders;
    // The banner's words on the last filter run.
    QString filterLine;
    bool remarkGuard = false;
    QString lastRegno;

    bool longItems = false;
    bool eventLogShown = false;
};
