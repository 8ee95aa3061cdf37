#pragma once

#include <QString>
#include <QWidget>

class QComboBox;
class QIcon;

namespace Ui {
class FormVehFilter;
}

// The vehicle filter of the record pages: registration, a second column chosen by a header
// click, report number, make, model, category, first registration, inspector, result, first or
// repeated inspection and lane, turned into conditions on orxR.testres and a line of HTML for
// export headings. Typed values enter the conditions only as escaped string literals.
class FormVehFilter : public QWidget
{
    Q_OBJECT

public:
    explicit FormVehFilter(QWidget *parent);
    ~FormVehFilter() override;

    // The given conditions continued by the filter's ("where" when they are empty, else "and");
    // unchanged while the filter is off.
    QString getWhere(QString where);
    // HTML: "<br>" and one line per active setting, the texts typed or chosen escaped; empty
    // while the filter is off.
    QString getDescription();
    // What an empty list says while a registration without "%" narrows it: the registration is
    // compared whole. Empty otherwise.
    QString noMatchHint() const;
    bool isFilterOn() const;

    QComboBox *getComboCat();
    QComboBox *getComboInsp();
    QComboBox *getComboMake();
    void setRegNo(QString regno);
    // Fills the category, inspector and make lists with the values of the 2000 newest finished
    // inspections, nothing chosen; the pages do it once, when they first show their list.
    void fillLists();
    // The mark of a filter tab: red while the filter is on, green while it is off.
    static QIcon stateIcon(bool on);

    // The ten Slovenian letters with a caron or stroke become "_", the one-letter wildcard.
    static QString replaceSumniki(QString s);

signals:
    void pAct();

public slots:
    void onPact();
    void onNewField(QString f);
    void on_toolButtonDel_clicked();
    void on_lineEditReg_textChanged(QString arg1);

private:
    QString getInspWhere();
    // The second text field filters the column last named by onNewField only when orxR.testres
    // has it; labelX shows the column's label.
    QString secondColumn() const;
    bool freeSqlAllowed() const;

    Ui::FormVehFilter *ui;
    QString secondField;
};
