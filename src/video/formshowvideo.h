#pragma once

#include "qany.h"

#include <QDialog>
#include <QImage>
#include <QWidget>

class QLabel;
class QScrollArea;
class QSplitter;

namespace Ui {
class FormShowVideo;
class DialogFullPict;
} // namespace Ui

// The two stored pictures of one inspection record, each in a scrollable pane of a splitter,
// with a zoom button for each; where the host allows it, a pane's context menu empties its
// picture in the lane record. A name holding "1" goes to pane 1, one holding "2" to pane 2.
class FormShowVideo : public QWidget
{
    Q_OBJECT

public:
    // A non-zero horizontal puts pane 1 left of pane 2, 0 above it.
    FormShowVideo(QWidget *parent, QAny veh, int horizontal, bool canDelete);
    ~FormShowVideo() override;

    void setVehicle(QAny veh, bool fromTestres);
    void loadPict(int id, bool fromTestres);
    // An already parsed PICT Hash; the panes are not cleared first.
    void showImages(QAny pict);
    void clearImages();
    void deleteImage(int ind);
    void clearWidgetImage(QWidget *w);

    // The decoded full-size pictures of pane 1 and 2; null when a pane shows none.
    QImage img1;
    QImage img2;

public slots:
    void ShowContextMenu1(const QPoint &pos);
    void deleteImage1();
    void ShowContextMenu2(const QPoint &pos);
    void deleteImage2();
    void on_toolButtonScale1_clicked();
    void on_toolButtonScale2_clicked();

private:
    enum class Sizing { Stored, Handed };
    void assignPictures(const QAny &pict, Sizing sizing);
    void showInPane(int pane, const QImage &image, Sizing sizing);
    void clearPane(int pane);
    void showContextMenu(int pane, const QPoint &pos);
    void zoom(const QImage &image);

    Ui::FormShowVideo *ui;
    QWidget *widget1;
    QWidget *widget2;
    QScrollArea *scrollArea1;
    QScrollArea *scrollArea2;
    // The word over a pane that holds no picture, so that an empty pane says it is empty.
    QLabel *emptyText1;
    QLabel *emptyText2;
    QSplitter *splitter;
    QAny veh;
};

// One picture at full size, or fitted into nine tenths of the screen when it is wider.
class DialogFullPict : public QDialog
{
    Q_OBJECT

public:
    DialogFullPict(QWidget *parent, QImage img);
    ~DialogFullPict() override;

private:
    Ui::DialogFullPict *ui;
};

// The picture of one stored value (JPEG only); null when it does not decode.
QImage string2img(QString simg);
