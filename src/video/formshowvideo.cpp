#include "formshowvideo.h"

#include "util.h"

#include "record/pictrecord.h"

#include <QBoxLayout>
#include <QFrame>
#include <QPixmap>

FormShowVideo::FormShowVideo(QWidget *parent, QAny /*veh*/, int orientation, bool /*allowDelete*/)
    : QWidget(parent)
{
    QBoxLayout *layout = orientation != 0 ? static_cast<QBoxLayout *>(new QHBoxLayout(this))
                                          : static_cast<QBoxLayout *>(new QVBoxLayout(this));
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    for (int index = 0; index < 2; ++index) {
        m_panes[index] = new QFrame(this);
        m_panes[index]->setObjectName(QStringLiteral("framePict%1").arg(index + 1));
        m_panes[index]->setFrameShape(QFrame::StyledPanel);
        m_panes[index]->setAutoFillBackground(true);
        m_panes[index]->setMinimumSize(80, 60);
        layout->addWidget(m_panes[index]);
    }
}

void FormShowVideo::clearImages()
{
    for (int index = 0; index < 2; ++index) {
        m_images[index] = QImage();
        paintPane(index);
    }
}

void FormShowVideo::showImages(QAny pictures)
{
    const QStringList names = pictures.keys();
    for (const QString &name : names) {
        for (int n = 1; n <= 2; ++n) {
            if (!Pict::isPictureKey(name, n))
                continue;
            QImage image;
            imageFromBase64(image, pictures.value(name).toString());
            m_images[n - 1] = image;
            paintPane(n - 1);
        }
    }
}

QImage FormShowVideo::image(int pane) const
{
    return pane == 1 || pane == 2 ? m_images[pane - 1] : QImage();
}

void FormShowVideo::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    for (int index = 0; index < 2; ++index)
        paintPane(index);
}

void FormShowVideo::paintPane(int index)
{
    QFrame *pane = m_panes[index];
    QPalette palette = pane->palette();
    if (m_images[index].isNull()) {
        palette.setBrush(QPalette::Window, QBrush());
    } else {
        const QImage scaled
            = m_images[index].scaled(pane->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        palette.setBrush(QPalette::Window, QBrush(QPixmap::fromImage(scaled)));
    }
    pane->setPalette(palette);
}
