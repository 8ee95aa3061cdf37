/*
 * Builds two exports, tab-separated text for the clipboard and an HTML page for the editor window,
 * from a table widget or a list of rows. The constructor used decides the source: the slots take
 * the widget when table is set and the copied rows otherwise. Both HTML builders hand their
 * headers and a row callback to htmlPage, which lets events through between rows. An Escape
 * handled there sets goAbortAl, which ends the row loop.
 */
#include "dialogtblexport.h"
#include "ui_dialogtblexport.h"

#include "export/textedit.h"
#include "logging.h"
#include "util.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QSet>
#include <QTableWidget>

namespace {

// Events are processed after this many rows and then again after every further as many.
constexpr int exportRowsBetweenEvents = 51;

// QTableWidget returns null for a cell that was never given an item; the empty text keeps the
// later cells in their columns.
QString exportItemText(const QTableWidgetItem *item)
{
    return item ? item->text() : QString();
}

// One line of the clipboard text: every cell followed by a tab, then a line feed.
QString exportClipboardLine(const QStringList &cells)
{
    QString line;
    for (const QString &cell : cells)
        line += cell + QLatin1Char('\t');
    return line + QLatin1Char('\n');
}

// The keys of every row: rows of tables of different widths follow one another.
QStringList exportSortedKeys(const QAny &rows)
{
    // The set merges the rows' keys but has no fixed order, so sorting settles the columns: rows
    // with keys B, A and B, C give A, B, C.
    QSet<QString> keys;
    for (int row = 0; row < rows.size(); ++row) {
        const QStringList rowKeys = rows.value(row).keys();
        keys.unite(QSet<QString>(rowKeys.cbegin(), rowKeys.cend()));
    }
    QStringList sorted(keys.cbegin(), keys.cend());
    sorted.sort(Qt::CaseSensitive);
    return sorted;
}

QStringList exportRowTexts(const QAny &row, const QStringList &keys)
{
    QStringList cells;
    for (const QString &key : keys)
        cells << row.value(key).toString();
    return cells;
}

// Cells, heads and the title are plain text: a "<" or "&" in them shows as typed.
QString exportHtmlCell(const QString &text)
{
    // The non-breaking space must bypass the escaping, or an empty cell would show its entity as
    // text.
    return QStringLiteral("<td bkcolor=0>%1</td>")
        .arg(text.isEmpty() ? QStringLiteral("&nbsp;") : text.toHtmlEscaped());
}

} // namespace

DialogTblExport::DialogTblExport(QWidget *parent, QTableWidget *table, const QString &title,
                                 const QString &subtitle)
    : QDialog(parent),
      ui(new Ui::DialogTblExport),
      data(QAny::Null),
      table(table),
      goAbortAl(false),
      title(title),
      subtitle(subtitle)
{
    setupForm();
}

DialogTblExport::DialogTblExport(QWidget *parent, QAny rows)
    : QDialog(parent),
      ui(new Ui::DialogTblExport),
      data(rows.clone()),
      table(nullptr),
      goAbortAl(false)
{
    setupForm();
}

DialogTblExport::~DialogTblExport()
{
    delete ui;
}

void DialogTblExport::setupForm()
{
    Q_INIT_RESOURCE(export);
    ui->setupUi(this);
    ui->pushButtonExcel->hide();
    ui->pushButtonFull->hide();
    ui->progressBar->hide();
}

// Two columns A and B with one row 1, 2 give "A\tB\t\n1\t2\t\n\n".
QString DialogTblExport::clipboardText(QTableWidget *table)
{
    QStringList headers;
    for (int col = 0; col < table->columnCount(); ++col)
        headers << exportItemText(table->horizontalHeaderItem(col));
    QString text = exportClipboardLine(headers);
    for (int row = 0; row < table->rowCount(); ++row) {
        QStringList cells;
        for (int col = 0; col < table->columnCount(); ++col)
            cells << exportItemText(table->item(row, col));
        text += exportClipboardLine(cells);
    }
    return text + QLatin1Char('\n');
}

void DialogTblExport::copyToClipboard(QTableWidget *table)
{
    QApplication::clipboard()->setText(clipboardText(table), QClipboard::Clipboard);
}

QString DialogTblExport::clipboardText(QAny rows)
{
    // Without this return, no rows would still give two line feeds.
    if (rows.size() == 0)
        return QString();
    const QStringList keys = exportSortedKeys(rows);
    QString text = exportClipboardLine(keys);
    for (int row = 0; row < rows.size(); ++row)
        text += exportClipboardLine(exportRowTexts(rows.value(row), keys));
    return text + QLatin1Char('\n');
}

QString DialogTblExport::tableToHtml(QTableWidget *table)
{
    QList<int> columns;
    QStringList headers;
    for (int col = 0; col < table->columnCount(); ++col) {
        // The list holds the widget's own column indexes, so the cell lookup below stays right
        // when a column in between is hidden.
        if (table->isColumnHidden(col))
            continue;
        columns << col;
        headers << table->model()->headerData(col, Qt::Horizontal).toString();
    }
    // One arg call fills both places, so a "%2" typed in the title is not taken for the subtitle's
    // place.
    const QString headings
        = QStringLiteral("<h1>%1</h1><h2><i>%2</i></h2><br>").arg(title.toHtmlEscaped(), subtitle);
    return htmlPage(title, headings, headers, table->rowCount(), [&](int row) {
        QStringList cells;
        // Line breaks and runs of blanks become one space, and a cell of blanks alone becomes
        // empty, which exportHtmlCell then fills.
        for (int col : qAsConst(columns))
            cells << exportItemText(table->item(row, col)).simplified();
        return cells;
    });
}

QString DialogTblExport::qanyToHtml(QAny rows)
{
    if (rows.size() == 0)
        return QString();
    const QStringList keys = exportSortedKeys(rows);
    const QString html = htmlPage(QStringLiteral("Title"), QString(), keys, rows.size(),
                                  [&](int row) { return exportRowTexts(rows.value(row), keys); });
    qCDebug(lcPrint) << Q_FUNC_INFO << "Rows: " << rows.size() << "Cols: " << keys.size() << html;
    return html;
}

// The page around the table; the headings stand inside the table element, before its header row.
QString DialogTblExport::htmlPage(const QString &pageTitle, const QString &headings,
                                  const QStringList &headers, int rowCount,
                                  const std::function<QStringList(int)> &rowCells)
{
    QString html = QStringLiteral("<html>\n<head>\n<meta Content=\"Text/html; "
                                  "charset=Windows-1251\">\n");
    html += QStringLiteral("<title>%1</title>\n").arg(pageTitle.toHtmlEscaped());
    html += QStringLiteral("</head>\n<body bgcolor=#ffffff link=#5000A0>\n<table border=1 "
                           "cellspacing=0 cellpadding=2>\n");
    html += headings;
    html += QStringLiteral("<thead><tr bgcolor=#f0f0f0>");
    for (const QString &header : headers)
        html += QStringLiteral("<th>%1</th>").arg(header.toHtmlEscaped());
    html += QStringLiteral("</tr></thead>\n");
    int sinceEvents = 0;
    for (int row = 0; row < rowCount; ++row) {
        html += QStringLiteral("<tr>");
        for (const QString &cell : rowCells(row))
            html += exportHtmlCell(cell);
        html += QStringLiteral("</tr>\n");
        // The counter reaches 51 after the 51st row, so events are processed after the 52nd row,
        // the 104th and so on.
        if (sinceEvents >= exportRowsBetweenEvents) {
            processEvents();
            sinceEvents = 0;
        } else {
            ++sinceEvents;
        }
        // Tested after the row is appended, so an interrupted page holds whole rows and still gets
        // its closing tags. A flag left set from before would end the page after one row, hence
        // the reset in on_pushButtonPrint_clicked.
        if (goAbortAl)
            break;
    }
    html += QStringLiteral("</table>\n</body>\n</html>\n");
    return html;
}

void DialogTblExport::keyPressEvent(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Escape) {
        QDialog::keyPressEvent(event);
        return;
    }
    // Escape does not go to QDialog, whose own handling would not raise the flag that a build
    // waiting in processEvents checks.
    event->accept();
    goAbortAl = true;
    close();
}

void DialogTblExport::on_pushButtonExcel_clicked()
{
    goAbortAl = false;
}

void DialogTblExport::on_pushButtonClip_clicked()
{
    goAbortAl = false;
    if (table)
        copyToClipboard(table);
    else
        QApplication::clipboard()->setText(clipboardText(data), QClipboard::Clipboard);
    close();
}

void DialogTblExport::on_pushButtonFull_clicked() { }

void DialogTblExport::on_pushButtonPrint_clicked()
{
    qCDebug(lcPrint) << "goAbortAl=" << goAbortAl;
    goAbortAl = false;
    // After an Escape the page holds the rows done so far, and the editor is still created with
    // it.
    const QString html = table ? tableToHtml(table) : qanyToHtml(data);
    auto *editor = new TextEdit(this, tr("Izvoz tabele"), html);
    editor->show();
}
