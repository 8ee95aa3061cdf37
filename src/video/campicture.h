#pragma once

#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QRect>
#include <QString>

class QWidget;

// The steps a camera picture goes through before it is shown and stored: cut out the frame,
// scale by a percentage, limit the width, and stamp the registration, time and date.
namespace CamPicture {

inline constexpr int MaxWidth = 1920;
inline constexpr char NoVehicle[] = "Ni-R.T.";

// The frame of the picture; W and H both 0 give the whole picture, only one of them 0 an empty
// picture, parts outside the picture come out black.
QImage crop(const QImage &picture, const QRect &frame);
// Fitted into n x n with n = width * percent / 100; unchanged at 100.
QImage scaleByPercent(const QImage &picture, int percent);
// Fitted into maxWidth x maxWidth when it is wider.
QImage limitWidth(const QImage &picture, int maxWidth = MaxWidth);
// The camera's JPEG as crop, scaleByPercent and limitWidth make it, the frame cut out and
// scaled by the decoder; cameraSize gets the camera picture's size, an invalid one when the
// bytes are no picture the program takes.
QImage framedFromJpeg(const QByteArray &jpeg, const QRect &frame, int percent,
                      QSize *cameraSize);
// "%1 %2 %3": registration, "hh:mm", "dd.MM.yy".
QString stampText(const QString &regno, const QDateTime &when = QDateTime::currentDateTime());
// The text in bold Verdana at pointSize, right-aligned in the band 0, 0, width, 2 * pointSize.
void stamp(QImage &picture, const QString &text, const QColor &colour, int pointSize);
// Writes the picture as "camim/<name>-<width>-ID<number><suffix>.jpg" in the program folder, the
// name (a camera's CAMNAME) made a part of a file name.
void writeCapture(const QImage &picture, const QString &name, int number, const QString &suffix);
// The picture as the widget's background, the widget fixed to the picture's size.
void showOn(QWidget *widget, const QImage &picture);
// The widget's background emptied.
void clearOn(QWidget *widget);
// The picture as it comes back from its stored JPEG text.
QImage jpegRoundTrip(const QImage &picture);

} // namespace CamPicture
