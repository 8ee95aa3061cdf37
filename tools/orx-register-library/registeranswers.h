#pragma once

#include <QMap>
#include <QString>

// The answers of the register stand-ins, from a folder of fixture documents:
//   login.xml, sifrant-<ids>.xml, podatki-<reg or vin>.xml, dodatno-<id>.xml,
//   zapisnik-<ids>.xml, potrditev.xml (any sent record);
// a document that is missing answers notfound.xml, the register's refusal.
namespace RegisterAnswers {

// The fixture folder built in; ORX_REGISTER_DATA of the build.
QString defaultFolder();

// The answer document of an operation ("GetLoginInfo", "GetSifrantMrvl", "GetPodatkiMrvl",
// "GetDodatnoMrvl", "GetZapisnikMrvl", "SetZapisnikMrvl") for its parameters (lower-case keys);
// a null text when the folder holds no answer at all.
QString answer(const QString &folder, const QString &operation,
               const QMap<QString, QString> &params);

// Keeps a sent inspection record: {"ids", "xmlfs"} as the next numbered file sent-NNNN.json of
// the folder, which is made when missing; false when it cannot be written.
bool recordSent(const QString &folder, const QString &ids, const QString &xmlfs);

} // namespace RegisterAnswers
