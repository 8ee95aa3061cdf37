#pragma once

#include "qany.h"

#include <QImage>
#include <QWidget>

class QFrame;

// The pane of a vehicle's two pictures, each scaled into its half and painted as the half's
// background.
class FormShowVideo : public QWidget
{
    Q_OBJECT

public:
    // A non-zero orientation splits the pane side by side, 0 one above the other. Deleting
    // pictures is not offered by this pane.
    FormShowVideo(QWidget *parent, QAny veh, int orientation, bool allowDelete);

    void clearImages();
    // Keys containing "1" give picture 1, keys containing "2" picture 2 (base64 JPEG texts).
    void showImages(QAny pictures);

    // The picture shown in pane 1 or 2; null when there is none.
    QImage image(int pane) const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void paintPane(int index);

    QFrame *m_panes[2];
    QImage m_images[2];
};
