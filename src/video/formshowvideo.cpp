/*
 * Decodes the pictures of a record and shows them in two panes, keeping each at full size beside
 * the scaled copy that is painted. Pictures come from the picture store through setVehicle or
 * loadPict, or ready-made through showImages; both ways meet in assignPictures, which picks the
 * pane by name. Zooming opens the full-size image in a dialog fitted to the screen. Deleting works
 * on the record held in veh, so that record has to be set before the context menu offers anything.
 */
#include "formshowvideo.h"

#include "logging.h"
#include "pictures.h"
#include "ui_dialogfullpict.h"
#include "ui_formshowvideo.h"
#include "video/campicture.h"
#include "widgets/prompt.h"
#include "widgets/screenlayout.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>

QImage string2img(QString simg)
{
    const QImage image = Pictures::decode(simg);
    if (!image.isNull())
        qCDebug(lcVideo) << "string2img(QString simg): image size" << image.size();
    return image;
}

// Holds its own clone of the record, so later changes the host makes to its value do not reach it.
// No picture is loaded here: the panes stay empty until setVehicle, loadPict or showImages is
// called.
FormShowVideo::FormShowVideo(QWidget *parent, QAny veh, int horizontal, bool canDelete)
    : QWidget(parent), ui(new Ui::FormShowVideo), veh(veh.clone())
{
    Q_INIT_RESOURCE(video);
    Q_INIT_RESOURCE(dialogs);
    ui->setupUi(this);
    splitter = new QSplitter(horizontal ? Qt::Horizontal : Qt::Vertical, this);
    splitter->setFrameShape(QFrame::StyledPanel);
    splitter->setFrameShadow(QFrame::Sunken);
    // Keeps a pane from being dragged down to nothing, where its picture would seem lost.
    splitter->setChildrenCollapsible(false);
    scrollArea1 = new QScrollArea(splitter);
    scrollArea2 = new QScrollArea(splitter);
    widget1 = new QWidget(this);
    widget2 = new QWidget(this);
    widget1->setObjectName(QStringLiteral("widget1"));
    widget2->setObjectName(QStringLiteral("widget2"));
    scrollArea1->setWidget(widget1);
    scrollArea2->setWidget(widget2);
    splitter->addWidget(scrollArea1);
    splitter->addWidget(scrollArea2);
    emptyText1 = addEmptyAreaText(scrollArea1, tr("Ni slike"));
    emptyText2 = addEmptyAreaText(scrollArea2, tr("Ni slike"));
    ui->verticalLayout->addWidget(splitter);
    if (canDelete) {
        widget1->setContextMenuPolicy(Qt::CustomContextMenu);
        widget2->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(widget1, &QWidget::customContextMenuRequested, this,
                &FormShowVideo::ShowContextMenu1);
        connect(widget2, &QWidget::customContextMenuRequested, this,
                &FormShowVideo::ShowContextMenu2);
    }
}

FormShowVideo::~FormShowVideo()
{
    delete ui;
}

// Clearing comes first because loading may touch neither pane: loadPict returns at once for an ID
// below 1, and a record with one picture fills only that pane. The former vehicle's picture would
// otherwise stay beside the new one.
void FormShowVideo::setVehicle(QAny veh, bool fromTestres)
{
    this->veh = veh.clone();
    clearImages();
    loadPict(int(this->veh.value(QStringLiteral("ID")).toLongLong()), fromTestres);
}

// Leaves veh alone: deletion goes by the record given to the constructor or setVehicle, not by
// this id.
void FormShowVideo::loadPict(int id, bool fromTestres)
{
    if (id < 1)
        return;
    assignPictures(
        Pictures::read(id, fromTestres ? Pictures::Source::Archive : Pictures::Source::Lane),
        Sizing::Stored);
}

void FormShowVideo::showImages(QAny pict)
{
    assignPictures(pict, Sizing::Handed);
}

// Names in key order; a later name of the same pane wins.
void FormShowVideo::assignPictures(const QAny &pict, Sizing sizing)
{
    for (const QString &name : pict.keys()) {
        for (int pane = 1; pane <= 2; ++pane) {
            // The digit may stand anywhere in the name: "A12" would fill both panes, and a name
            // with neither digit fills none.
            if (!name.contains(QString::number(pane)))
                continue;
            // A value that does not decode still replaces the pane's image with a null one, and
            // showInPane then brings the empty text back.
            const QImage image = string2img(pict.value(name).toString());
            (pane == 1 ? img1 : img2) = image;
            showInPane(pane, image, sizing);
        }
    }
}

// Fitted into the pane's scroll area less a twelfth of its width; pictures handed in go into
// a small area as if it were at least 350 x 250.
void FormShowVideo::showInPane(int pane, const QImage &image, Sizing sizing)
{
    const QScrollArea *area = pane == 1 ? scrollArea1 : scrollArea2;
    QSize box = area->size();
    // The area keeps its proportions as it grows. A 240 x 120 area becomes 350 x 175, the width
    // limit is then 350 - 29 = 321, and a 1280 x 960 picture is shown at 233 x 175.
    if (sizing == Sizing::Handed && box.width() < 300)
        box = box.scaled(350, 250, Qt::KeepAspectRatio);
    const QImage shown = image.scaled(box.width() - box.width() / 12, box.height(),
                                      Qt::KeepAspectRatio, Qt::FastTransformation);
    CamPicture::showOn(pane == 1 ? widget1 : widget2, shown);
    (pane == 1 ? emptyText1 : emptyText2)->setVisible(image.isNull());
}

void FormShowVideo::clearImages()
{
    clearPane(1);
    clearPane(2);
}

// The painted copy, the full-size image and the empty text change together; were the image left
// behind, zoom would still open a picture the pane no longer shows.
void FormShowVideo::clearPane(int pane)
{
    clearWidgetImage(pane == 1 ? widget1 : widget2);
    (pane == 1 ? img1 : img2) = QImage();
    (pane == 1 ? emptyText1 : emptyText2)->show();
}

void FormShowVideo::clearWidgetImage(QWidget *w)
{
    CamPicture::clearOn(w);
}

// Empties the picture in the lane row; a failure goes to the banner.
void FormShowVideo::deleteImage(int ind)
{
    const qint64 id = veh.value(QStringLiteral("ID")).toLongLong();
    qCDebug(lcVideo) << "deleteImage(int ind) " << ind << " ID: " << id;
    if (id < 1)
        return;
    // The index counts from 0, the panes from 1. The pane is emptied before the lane row is
    // written, whatever that write returns.
    clearPane(ind == 0 ? 1 : 2);
    Pictures::reportFailure(Pictures::clear(veh, ind), true);
}

void FormShowVideo::ShowContextMenu1(const QPoint &pos)
{
    showContextMenu(1, pos);
}

void FormShowVideo::deleteImage1()
{
    deleteImage(0);
}

void FormShowVideo::ShowContextMenu2(const QPoint &pos)
{
    showContextMenu(2, pos);
}

void FormShowVideo::deleteImage2()
{
    deleteImage(1);
}

// Offered only while a lane record is held.
void FormShowVideo::showContextMenu(int pane, const QPoint &pos)
{
    // deleteImage makes the same test again, since it can also be called without the menu.
    if (veh.value(QStringLiteral("ID")).toLongLong() < 1)
        return;
    QMenu menu;
    menu.setIcon(QIcon(QStringLiteral(":/cfgimg/res/delete.ico")));
    QAction *remove = menu.addAction(tr("Izbriši sliko"));
    connect(remove, &QAction::triggered, this,
            pane == 1 ? &FormShowVideo::deleteImage1 : &FormShowVideo::deleteImage2);
    // The position arrives in the picture widget's own coordinates, so the same widget must map it
    // to the screen. exec returns after the menu closes, which lets the menu live on the stack.
    menu.exec((pane == 1 ? widget1 : widget2)->mapToGlobal(pos));
}

void FormShowVideo::on_toolButtonScale1_clicked()
{
    zoom(img1);
}

void FormShowVideo::on_toolButtonScale2_clicked()
{
    zoom(img2);
}

// Takes the kept full-size picture, so detail lost in the pane's scaled copy is there again.
void FormShowVideo::zoom(const QImage &image)
{
    DialogFullPict dialog(this, image);
    Prompt::run(dialog);
}

DialogFullPict::DialogFullPict(QWidget *parent, QImage img)
    : QDialog(parent), ui(new Ui::DialogFullPict)
{
    ui->setupUi(this);
    // A picture wider or taller than the screen is shown at nine tenths of the screen, so that
    // the window with its frame stays on it.
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Without a screen the picture's own size is the limit, so it is shown unscaled.
    const QSize screenSize = screen ? screen->availableGeometry().size() : img.size();
    // On a 1920 x 1040 screen area the limits are 1728 x 936, and a 2560 x 1440 picture is shown
    // at 1664 x 936.
    if (img.width() > screenSize.width() || img.height() > screenSize.height())
        img = img.scaled(screenSize.width() - screenSize.width() / 10,
                         screenSize.height() - screenSize.height() / 10, Qt::KeepAspectRatio,
                         Qt::FastTransformation);
    CamPicture::showOn(ui->widget, img);
}

DialogFullPict::~DialogFullPict()
{
    delete ui;
}
