#pragma once

#include "qany.h"

#include <QString>

// Sample PICT texts of a lane row (JSON: picture name to base64 JPEG).
namespace PictFixtures {

// A small JPEG in base64, of one colour.
QString jpegBase64(int width, int height, unsigned rgb);
// IMG1 and IMG2, both pictures.
QString twoPictures();
// IMG1 a picture, IMG2 an empty text.
QString onePictureAndEmpty();
// One key "IMG12" holding a picture: counts as both.
QString combinedKey();
// Text that is not JSON.
QString invalidJson();

// TDATE of a vehicle that putVehicle put into a slot.
inline constexpr char EntryTime[] = "2026-03-02 08:15:00";
// Lane slot id holds this vehicle with this PICT text, VER 5 and TDATE EntryTime.
bool putVehicle(int id, const QString &regno, const QString &pict);
// The lane record of the vehicle putVehicle put into slot id: ID, REGNO, TDATE and STATUS 1.
QAny slotVehicle(int id, const QString &regno);
// PICT and VER of lane slot id.
QString slotPict(int id);
qint64 slotVer(int id);
// The next `failures` writes of PICT in the lane fail (local database only); every attempt,
// failed or not, is timed (milliseconds since the epoch) for attemptTimes.
bool failPictureWrites(int failures);
QList<double> attemptTimes();
// LTEXT of the event-log rows whose text is like the pattern, oldest first.
QStringList logTexts(const QString &like);

} // namespace PictFixtures
