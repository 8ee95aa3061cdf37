#pragma once

#include "qany.h"

#include <QString>

// The pictures of a lane row: column PICT of orxR.vintest, JSON text of a Hash from picture
// name to a base64 JPEG. Picture 1 is any entry whose name contains "1", picture 2 any whose
// name contains "2"; an entry with an empty text is no picture.
namespace Pict {

inline constexpr char Column[] = "PICT";
// A record holding this key gets no pictures.
inline constexpr char NoPictures[] = "SHOWRES";

// "IMG%1": the name the cameras give picture n (1 or 2).
QString pictureName(int n);
bool isPictureKey(const QString &name, int n);

struct Presence
{
    bool first = false;
    bool second = false;
};
// Which of the two pictures a picture Hash holds.
Presence presence(const QAny &pictures);

} // namespace Pict
