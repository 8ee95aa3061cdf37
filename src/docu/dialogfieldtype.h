#pragma once

#include "qany.h"

#include <QDialog>
#include <QString>

namespace Ui {
class DialogFieldType;
}

// Edits one document-field definition. The caller loads the DATA text with setFieldJson, runs the
// dialog and, only when isType is then true (Select was pressed), stores getFieldJson.
class DialogFieldType : public QDialog
{
    Q_OBJECT

public:
    explicit DialogFieldType(QWidget *parent);
    ~DialogFieldType() override;

    void setFieldJson(const QString &text);
    QString getFieldJson() const;
    // A definition was built by Select; closing the dialog otherwise leaves it false.
    bool isType() const { return typeSelected; }

private slots:
    void onComboToggled();
    void onGBoxChange();
    void on_pushButtonSelect_clicked();
    void on_toolButtonComboListAdd_clicked();
    void on_toolButtonComboListDelete_clicked();
    void on_toolButtonComboEdit_clicked();
    void on_pushButtonColor_clicked();
    void on_lineEditComboSql_textChanged(const QString &arg1);
    void on_pushButtonFont_clicked();

private:
    void loadComboBox();
    void loadGroupBox();
    void loadCommonKeys();
    void buildComboBox();
    void buildGroupBox();
    void buildCommonKeys();

    Ui::DialogFieldType *ui;
    QAny def;
    bool typeSelected;
};
