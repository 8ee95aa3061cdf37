/*
 * Runs a register list picker: it builds the statement, fills the table and takes the clicked row
 * as the choice. A derived dialog passes its statement and keys to the constructor, sets up its
 * filter and then calls onRefTable. A change of a filter is connected to onRefTable, which joins
 * the list, the condition of filterWhere and the tail, and binds the values of filterValues. A
 * click stores the first two columns and accepts, so the opener reads id or code, and text, after
 * the dialog closes.
 */
#include "dialogcodelist.h"

#include "db.h"
#include "globals.h"
#include "ui_dialogcodelist.h"
#include "util.h"
#include "writeoutcome.h"

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpacerItem>
#include <QToolButton>

// The order of keys matters: the click handler takes column 0 as the choice and column 1 as its
// text.
DialogCodeList::DialogCodeList(QWidget *parent, const QString &banner, const QString &list,
                               const QStringList &keys, const QString &tail, Choice choice)
    : QDialog(parent),
      ui(new Ui::DialogCodeList),
      m_list(list),
      m_keys(keys),
      m_tail(tail),
      m_choice(choice)
{
    ui->setupUi(this);
    ui->label->setText(banner);
    setWindowTitle(banner.trimmed());
}

DialogCodeList::~DialogCodeList()
{
    delete ui;
}

// A checked radio button wins over the text line; an empty text line gives no condition, so the
// whole list is read.
QString DialogCodeList::filterWhere() const
{
    for (const RadioFilter &filter : m_radioFilters) {
        if (filter.button->isChecked())
            return filter.condition;
    }
    if (m_textFilter && !m_textFilter->text().isEmpty())
        return QStringLiteral(" where %1 like ?").arg(m_textColumn);
    return QString();
}

// Must agree with filterWhere, as a value is due only where the condition has a placeholder.
// Typing slo gives slo% for Prefix and %slo% for Contains.
QVariantList DialogCodeList::filterValues() const
{
    if (filterWhere().isEmpty() || !m_textFilter)
        return {};
    const QString typed = m_textFilter->text();
    // The typed text keeps the wildcard meaning of "%" and "_".
    return { m_textMatch == TextMatch::Prefix ? typed + QLatin1Char('%')
                                              : QLatin1Char('%') + typed + QLatin1Char('%') };
}

void DialogCodeList::onRefTable()
{
    // The tail comes last because it can hold an order by, which SQL wants after the condition.
    QAny rows = dbAccess()->answeredQuery(m_list + filterWhere() + m_tail, filterValues());
    // None of the previous rows may stay listed: they need not match the filter.
    if (rows.type() != QAny::List) {
        showOnBanner(readFailedText(tr("seznam ni osvežen.")), LogError);
        rows = QAny(QAny::List);
    }
    qanyToTable(rows, ui->tableWidget, m_keys);
    ui->tableWidget->resizeColumnsToContents();
}

void DialogCodeList::on_tableWidget_cellClicked(int row, int /*column*/)
{
    const QTableWidgetItem *first = ui->tableWidget->item(row, 0);
    const QTableWidgetItem *second = ui->tableWidget->item(row, 1);
    const QString firstText = first ? first->text() : QString();
    // In a list of ids an empty or missing first cell gives id 0, as toInt returns 0 for text that
    // is no number.
    if (m_choice == Choice::Code)
        code = firstText;
    else
        id = firstText.toInt();
    text = second ? second->text() : QString();
    accept();
}

QRadioButton *DialogCodeList::addRadioFilter(const char *name, const QString &label, int row,
                                             int column, const QString &condition)
{
    auto *button = new QRadioButton(label, ui->groupBox);
    button->setObjectName(QLatin1String(name));
    ui->gridLayout->addWidget(button, row, column);
    m_radioFilters.append({ button, condition });
    connect(button, &QRadioButton::toggled, this, &DialogCodeList::onRefTable);
    return button;
}

QLineEdit *DialogCodeList::addTextFilter(const char *name, const QString &column, TextMatch match,
                                         int gridColumn)
{
    m_textFilter = new QLineEdit(ui->groupBox);
    m_textFilter->setObjectName(QLatin1String(name));
    m_textColumn = column;
    m_textMatch = match;
    ui->gridLayout->addWidget(m_textFilter, 0, gridColumn);
    connect(m_textFilter, &QLineEdit::textChanged, this, &DialogCodeList::onRefTable);
    return m_textFilter;
}

QLineEdit *DialogCodeList::addClearableTextFilter(const QString &caption, const QString &column)
{
    auto *label = new QLabel(caption);
    label->setObjectName(QStringLiteral("label_2"));
    addFilterWidget(label, 0, 0);
    QLineEdit *line = addTextFilter("lineEdit", column, TextMatch::Contains, 1);
    ui->gridLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding), 0, 2);
    auto *clear = new QToolButton;
    clear->setObjectName(QStringLiteral("toolButtonClr"));
    clear->setText(QStringLiteral("..."));
    clear->setIcon(QIcon(QStringLiteral(":/vutil/res/delete.ico")));
    clear->setIconSize(QSize(24, 24));
    addFilterWidget(clear, 0, 3);
    connect(clear, &QToolButton::clicked, this, &DialogCodeList::onClearFilter);
    return line;
}

// The button is connected after addTextFilter has made the line, so m_textFilter is set here.
// Emptying it emits textChanged, which reloads the list.
void DialogCodeList::onClearFilter()
{
    m_textFilter->clear();
}

void DialogCodeList::hideFilter()
{
    ui->groupBox->hide();
}

void DialogCodeList::setFilterTitle(const QString &title)
{
    ui->groupBox->setTitle(title);
}

void DialogCodeList::addFilterWidget(QWidget *widget, int row, int column)
{
    widget->setParent(ui->groupBox);
    ui->gridLayout->addWidget(widget, row, column);
}

