#include "formevalreport.h"

#include "ui_formevalreport.h"

namespace {

struct LineFormat
{
    Qt::GlobalColor color;
    const char *htmlColor;
};

const LineFormat lineFormats[] = {
    { Qt::red, "Red" },           { Qt::green, "Green" },    { Qt::blue, "Blue" },
    { Qt::darkGreen, "#008000" }, { Qt::gray, "#a0a0a4" },   { Qt::lightGray, "#c0c0c0" },
    { Qt::cyan, "#00ffff" },      { Qt::yellow, "#ffff00" }, { Qt::darkYellow, "#808000" },
};

} // namespace

FormEvalReport::FormEvalReport(QWidget *parent) : QWidget(parent), ui(new Ui::FormEvalReport)
{
    ui->setupUi(this);
}

FormEvalReport::~FormEvalReport()
{
    delete ui;
}

void FormEvalReport::addLine(QString line, QColor color)
{
    if (ui->textEdit->toPlainText().contains(line))
        return;
    QString paragraph = line;
    for (const LineFormat &format : lineFormats) {
        if (color == QColor(format.color)) {
            paragraph = QStringLiteral("<font color=\"%1\" > <b>%2</b> </font>")
                            .arg(QLatin1String(format.htmlColor), line);
            break;
        }
    }
    ui->textEdit->append(paragraph);
}

void FormEvalReport::showFromStart()
{
    // An appended line scrolls a pane that stands at its end; the cursor at the start keeps the
    // first line in sight when the pane is laid out.
    ui->textEdit->moveCursor(QTextCursor::Start);
    ui->textEdit->ensureCursorVisible();
}

QString FormEvalReport::plainText() const
{
    return ui->textEdit->toPlainText();
}
