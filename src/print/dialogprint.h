#pragma once

#include "qany.h"
#include "settingsfile.h"

#include <QDialog>
#include <QImage>

class QPainter;
class QPrinter;

namespace Ui {
class DialogPrint;
}

// Preview, printing and PDF files of one inspection report (one page, or two when the visual
// findings need more than five print lines).
class DialogPrint : public QDialog
{
    Q_OBJECT

public:
    // printDoc's record under DATA/VAL is prepared for printing in place.
    DialogPrint(QWidget *parent, QAny printDoc);
    ~DialogPrint() override;

    void readSettings();
    void writeSettings();
    QString readFPath();
    void writeFPath(QString path);
    void showPage(QAny doc);
    void showPage1();
    void showPage2();
    // The second page's template and data; false, with the reason on the banner, when a read
    // failed: such a page is not printed.
    bool loadPage2();
    // The PDF file to print into; empty when the user cancels or the folder cannot be made.
    QString getPdfPath(QString name);
    // The pages the choice names (page 1, page 2 or both; the one page of a one-page report);
    // empty when page 2 could not be read.
    QList<QAny> chosenPages();
    // The pages chosen as a new PDF file in "print/"; empty when it could not be written.
    QString writePdf();
    void markPrinted();

    // False when a read of the report's parts (the station, the parameters) failed: such a
    // report is not to be printed.
    bool allPartsRead() const { return partsRead; }
    bool isPage1Printed() const { return page1Printed; }
    bool isPage2Printed() const { return page2Printed; }

private slots:
    void on_radioButtonPg1_toggled(bool checked);
    void on_radioButtonPg2_toggled(bool checked);
    void on_toolButtonPrint_clicked();
    void on_toolButtonEmail_clicked();
    void on_toolButtonSave_clicked();
    void on_checkBoxFontSize_clicked();

private:
    // Widens the dialog, within the screen, to show the preview's page width whole: only the
    // page's height scrolls.
    void widenToPage();
    // What the dialog takes of its width beside the page it previews.
    int previewFraming() const;
    bool copyReport(const QString &pdf, const QString &chosen);
    // The preview of a page.
    QImage pageImage(QAny doc) const;
    // The page's template filled with its data, with the font-size choice of the dialog.
    void drawPage(QPainter &painter, const QAny &doc) const;
    // Draws the page documents onto the printer, one page each, with the margins of marginDoc;
    // false with the reason on the banner when the job could not be started or the file not
    // written.
    bool printPages(QPrinter &printer, const QList<QAny> &pages, QAny marginDoc);
    // Sets the printer's output: a PDF file or a print dialog; false when the user cancelled.
    bool chooseOutput(QPrinter &printer);
    QString registration() const;
    QVariantMap shownSettings() const;

    Ui::DialogPrint *ui;
    QAny pageDoc1;
    QAny pageDoc2;
    bool partsRead = true;
    bool page1Printed = false;
    bool page2Printed = false;
    int adjustR = 0;
    int adjustB = 0;
    // The options of the group PRINTDLG as read or last stored.
    ReadSettings m_settings;
};

// Sets the point size of the painter's font to 36.
void enlargePainterFont(QPainter *painter);
