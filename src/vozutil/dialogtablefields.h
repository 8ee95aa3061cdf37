#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QListWidgetItem;

namespace Ui {
class DialogTableFields;
}

// The column choice of a table: a checkable list of fields, kept after every change in
// "TBLHDR.ini" (group TBLHDR, one flag per field under the list's key). Embedded as a widget.
class DialogTableFields : public QDialog
{
    Q_OBJECT

public:
    explicit DialogTableFields(QWidget *parent);
    ~DialogTableFields() override;

    // Fills the list once and restores the stored choice; nothing happens with an empty key, no
    // fields or labels of another length.
    void setFields(const QString &key, const QStringList &fields, const QStringList &labels);
    // The checked names joined by ","; empty when none is checked.
    QString checkedFieldsText() const;
    QStringList checkedFields() const;
    QStringList checkedLabels() const;

    void saveSettings();
    void restoreSettings();

private slots:
    void on_listWidget_itemClicked(QListWidgetItem *item);
    void on_toolButtonAll_clicked();
    void on_toolButtonNone_clicked();

private:
    void setCheckFlags(const QString &flags);
    void setAllChecked(bool checked);

    Ui::DialogTableFields *ui;
    QStringList fields;
    QString key;
};
