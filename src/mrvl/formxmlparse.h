#pragma once

#include "qany.h"

#include <QWidget>

namespace Ui {
class FormXmlParse;
}

// Tries the register XML readers by hand: a pasted answer, one button per reader, and the
// resulting records in a tree (newest first, at most 30).
class FormXmlParse : public QWidget
{
    Q_OBJECT

public:
    explicit FormXmlParse(QWidget *parent = nullptr);
    ~FormXmlParse() override;

private slots:
    void on_pushButton_clicked();
    void on_pushButtonPod_clicked();
    void on_pushButtonDod_clicked();
    void on_pushButtonLog_clicked();

private:
    void showRecord(void (*reader)(const QString &, QAny &), const QString &title);

    Ui::FormXmlParse *ui;
};
