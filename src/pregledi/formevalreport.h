#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

namespace Ui {
class FormEvalReport;
}

// The evaluation's report pane: coloured lines, each text shown once.
class FormEvalReport : public QWidget
{
    Q_OBJECT

public:
    explicit FormEvalReport(QWidget *parent = nullptr);
    ~FormEvalReport() override;

    // Appends the line in the colour's markup unless its text already stands in the pane.
    void addLine(QString line, QColor color);
    // The pane shows its lines from the first one, whole, however many were added.
    void showFromStart();
    QString plainText() const;

private:
    Ui::FormEvalReport *ui;
};
