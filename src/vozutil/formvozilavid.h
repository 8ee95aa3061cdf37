#pragma once

#include "qany.h"

#include <QImage>
#include <QString>
#include <QWidget>

class FormDatePeriod;
class FormShowVideo;
class FormVehFilter;

namespace Ui {
class FormVozilaVid;
}

// The stored pictures of finished inspections, reached only after the picture password: a list
// narrowed by the period and vehicle filters and the two pictures of the clicked record, which
// can be protected against deletion, exported stamped and printed. Every access is written to
// the picture log with the reason given at construction.
class FormVozilaVid : public QWidget
{
    Q_OBJECT

public:
    FormVozilaVid(QWidget *parent, const QString &reason);
    ~FormVozilaVid() override;

    QAny ShowResVeh(int id);
    // Draws "Izvoz :<user> Zap.:<report> Razlog:<reason>" right-aligned near the bottom.
    void stampImage(QImage &image);

    // A protected REMARK: a JSON object with the key "PROTECT", or text holding the marker
    // section that protecting appends.
    static bool isProtectedRemark(const QString &remark);
    // REMARK with the protection switched: a JSON object (or an empty text) gets or loses the key
    // "PROTECT"; other text gets or loses the marker section, the rest kept as it is.
    static QString toggledRemark(const QString &remark);

    void saveSettings();
    void restoreSettings();

signals:
    void newField(QString f);
    void pAct();
    void pActBlock(bool b);

public slots:
    void onFiltChg();
    void onPact();
    void onShowVozila();
    void headerClicked(int section);
    void on_pushButtonRef_clicked();
    void on_tableWidget_cellClicked(int row, int column);
    void on_groupBoxCount_toggled(bool arg1);
    void on_toolButtonExp_clicked();
    void on_pushButtonPrint_clicked();
    void on_toolButtonTag_clicked();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void showRecordPictures(const QAny &veh);
    QString logDetails() const;
    bool exportPicture(int n, const QString &folder);
    static QImage printSized(QImage image);

    Ui::FormVozilaVid *ui;
    FormVehFilter *vehFilter;
    FormDatePeriod *periodFilter;
    FormShowVideo *pictures;
    QString reason;
    int currentId;
    QWidget *parentWindow;
    QString regno;
    QString repno;
    // What the banner says of the last list read without rows.
    QString noRowsSaid;
};
