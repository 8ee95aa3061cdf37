#pragma once

#include <QDialog>
#include <QString>
#include <QVariantList>
#include <QVector>

class QLineEdit;
class QRadioButton;

namespace Ui {
class DialogCodeList;
}

// A picker over one register code list of orxG: a banner, an optional filter and the list; a
// click on any cell of a row chooses it and accepts. The members of the family describe their
// list and filter; this class runs them.
class DialogCodeList : public QDialog
{
    Q_OBJECT

public:
    ~DialogCodeList() override;

    // The SQL condition of the current filter, starting with a blank, with ? for the typed text;
    // empty without a filter.
    QString filterWhere() const;
    // The values for the condition's placeholders.
    QVariantList filterValues() const;

    // The choice: the register id (column 0 read as a number), or for a list of codes the code
    // itself, and the display text (column 1). -1, empty, empty before a choice.
    int id = -1;
    QString code;
    QString text;

public slots:
    void onRefTable();
    void on_tableWidget_cellClicked(int row, int column);

protected:
    enum class Choice { Id, Code };
    enum class TextMatch { Contains, Prefix };

    // list: the statement before the condition; tail: what follows the condition.
    DialogCodeList(QWidget *parent, const QString &banner, const QString &list,
                   const QStringList &keys, const QString &tail = QString(),
                   Choice choice = Choice::Id);

    // A radio filter; conditions are tested in the order the buttons are added.
    QRadioButton *addRadioFilter(const char *name, const QString &label, int row, int column,
                                 const QString &condition);
    // A text filter over column: its own line edit in the filter grid at (0, column 0 or 1).
    QLineEdit *addTextFilter(const char *name, const QString &column, TextMatch match,
                             int gridColumn);
    // The filter of the colour and fuel lists: a caption, the line and a button that empties it.
    QLineEdit *addClearableTextFilter(const QString &caption, const QString &column);
    void hideFilter();
    void setFilterTitle(const QString &title);
    void addFilterWidget(QWidget *widget, int row, int column);

private slots:
    void onClearFilter();

private:
    struct RadioFilter
    {
        QRadioButton *button;
        QString condition;
    };

    Ui::DialogCodeList *ui;
    const QString m_list;
    const QStringList m_keys;
    const QString m_tail;
    const Choice m_choice;
    QVector<RadioFilter> m_radioFilters;
    QLineEdit *m_textFilter = nullptr;
    QString m_textColumn;
    TextMatch m_textMatch = TextMatch::Contains;
};
