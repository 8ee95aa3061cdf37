#pragma once

#include "configsetting.h"
#include "qany.h"

#include <QString>
#include <QStringList>

// The station's camera settings CAMSETT in orxL.config: {"CAM": {ON, SAVENP}, "CAM1".."CAM8":
// {ON, IND, CAMADR, CAMNAME, IMGNAME, USER, PASSWORD, TSIZE, PSIZE, LCOLOR, X, Y, W, H}}.
// Cameras 1 and 2 serve passenger cars, 3 and 4 trucks, 5 and 6 motorcycles, 7 and 8 plate
// recognition.

// The flags are read once per run by the first of the three questions; they only ever become
// true, so a change of CAMSETT reaches them at the next start. A read that fails is said on the
// banner and loads nothing, so the next question reads again; until then each question gives
// the answer that asks for pictures (video on, no saving without pictures, cameras for the
// vehicle).
bool loadCamFlags();
bool isCamVideoOn();
bool isSaveNoPict();
// Whether the cameras of the vehicle's kind are in use: LINE 0 the car cameras, else the
// motorcycle cameras for a motorcycle and the truck cameras for the rest.
bool isCamForVehicle(QAny veh);
// Forgets the loaded flags, as a new run would.
void forgetCamFlags();

// The eight position names; an index outside 0..7 gives the first.
const QStringList &camPositionNames();
QString camPositionName(int index);

namespace CamSettings {

// "CAM%1".
QString entryKey(int camera);
// CAMSETT as read now, for a Save over it.
ConfigSetting readSetting();
// The stored text as a value, the camera passwords in the clear; Invalid when nothing is stored
// or it is not a JSON object, Null when it could not be read.
QAny stored();
// Writes the record over CAMSETT as read, every camera password sealed (they are stored sealed,
// as the mail password is), a stored one dropped where the camera's address leads elsewhere than
// in the record read; true when stored. Not stored, not known, or changed by another
// workstation meanwhile goes to the banner, and read holds what the database holds.
bool save(const QAny &record, ConfigSetting &read);
// The frame and scale (X, Y, W, H, PSIZE) of the entry written into CAMSETT as it is now.
bool saveFrame(const QString &entryKey, const QAny &entry);
// The record read completed for editing (the default record when nothing is stored), the
// passwords as stored (sealed); Null when it could not be read. Passwords stored in the clear
// are stored sealed first.
QAny loadForEditing(ConfigSetting &read);
QAny defaultRecord();
// "http://" + NETCAM/DEFAULTHOST ("127.0.0.1") + "/snap.jpg".
QString defaultAddress();
QString defaultUser();
// A copy of the record with every camera login's password masked, for debug output.
QAny masked(const QAny &record);

// The entry's TSIZE within 8..100 and its PSIZE within 0..100.
int textSize(const QAny &entry);
int pictureScale(const QAny &entry);

// NETCAM/TIMEOUTMS (3000): a camera request ends after this long.
int requestTimeoutMs();
// NETCAM/RETRYMS (5000): the wait before the next request after a failed reply.
int retryMs();

} // namespace CamSettings
