#pragma once

#include "qany.h"

#include <QImage>
#include <QString>

#include <functional>

class QImageReader;

// The picture record of a lane vehicle on the database selector: the one place that reads and
// writes column PICT (layout in record/pictrecord.h). A store or an emptying is one statement
// that merges into the row as it is now and names the vehicle (ID, REGNO and TDATE), so two
// writers keep each other's pictures and a stale copy never writes into another vehicle's row.
namespace Pictures {

enum class Source { Lane, Archive }; // orxR.vintest, orxR.testres

// The PICT Hash of the record with this ID; Null when the read failed, Invalid when the ID is
// below 1, the read gives not exactly one row, or the text is no JSON object.
QAny read(qint64 id, Source source = Source::Lane);
// Whether a PICT Hash holds a non-empty first and second picture.
bool haveBoth(const QAny &pictures);

enum class Outcome {
    Stored,
    Skipped, // no ID of 1 or more, no registration, or nothing to empty: nothing written or logged
    Refused, // the picture is no acceptable JPEG or the name is not letters and digits
    NotHeld, // the slot holds another vehicle now
    Closed, // the vehicle's inspection was closed meanwhile
    Failed, // the read-back did not find the picture (after up to four executions)
    NotKnown, // the write's answer or its read-back was lost: the row may hold it or not
};
struct Result
{
    Outcome outcome = Outcome::Skipped;
    int repetitions = 0; // failed executions before the last one
};

// Stores the picture text under the name into the lane row of the vehicle (its ID, REGNO and
// TDATE).
Result store(const QAny &veh, const QString &name, const QString &text);
// Empties the first (0) or the second (any other value) picture of the vehicle's lane row:
// the last member in key order whose name holds "1" or "2".
Result clear(const QAny &veh, int which);
// The banner text of a failed store or emptying; empty for Stored and Skipped.
QString failureText(const Result &result, bool emptying);
// Shows failureText on the banner as an error.
void reportFailure(const Result &result, bool emptying);

// The picture of a value: decodeJpeg of the base64 text, the text at most PICT/MAXBYTES long;
// a null image otherwise.
QImage decode(const QString &text);
// JPEG only, at most 8192 pixels a side (read from the header before decoding); a null image
// otherwise.
QImage decodeJpeg(QByteArray bytes);
// Sets what part of a picture of this size is read, and at what size (QImageReader's clip
// rectangle and scaled size), so that the decoder makes the smaller picture itself.
using ReadPlan = std::function<void(QImageReader &reader, const QSize &size)>;
QImage decodeJpeg(QByteArray bytes, const ReadPlan &plan);
// The image as JPEG ("JPG", default quality) in base64; empty for a null image.
QString encode(const QImage &image);
// PICT/MAXBYTES of the settings file, 8 MiB when it is not set.
int maxTextBytes();
// A picture name the statement may carry: letters and digits, at least one.
bool isPictureName(const QString &name);

} // namespace Pictures
