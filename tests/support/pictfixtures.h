#pragma once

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

} // namespace PictFixtures
