#pragma once

#include "qany.h"

#include <QString>
#include <QStringList>

// Turns an inspection record, in place, into the record the print templates read: result
// texts, print dates, the visual findings as numbered lines, the brake print values, the
// station block, headlamp aim texts and the placeholder "/" for what a template expects and the
// record lacks. Never writes to the database: callers that keep the record pass a clone.
class PrepackData
{
public:
    // The lines of the visual list the first page holds; more go on to the second page.
    static constexpr int FirstPageLines = 5;

    // The preparation before every print; 0, or -1 when the station's data (its code, its
    // GARAGE block, its row of orxG.tslist) could not be read: no paper then.
    int eva(QAny &veh);
    // Placeholders and parameter lists, then eva, then the remaining placeholders.
    void prepack(QAny &veh);
    // prepack with the truck axle table exactly four columns wide.
    void prepackTruck(QAny &veh);

    // The visual list: PrepackData/ItemsLen and PrepackData/LastItemOff of the settings file.
    void readSettings();
    // The text wrapped into lines of at most ItemsLen characters (the fifth line of the whole
    // list LastItemOff shorter); startLine is the list index of the first line made.
    QStringList wrapText(const QString &text, int startLine) const;
    int vislist(QAny &veh);
    int visItems(QAny &veh);
    int remItems(QAny &veh);
    // REMARK/PRINT/REMLIST: the remark lines of the report.
    int remarkList(QAny &veh);

    int brkParams(QAny &veh);
    int exhParams(QAny &veh);
    int ligParams(QAny &veh);
    int speedParams(QAny &veh);
    int docItems(QAny &veh);
    // The station block GARAGE; -1, and the banner says why, when it could not be read.
    int garage(QAny &veh);
    void noExh(QAny &veh);
    void ligIncl(QAny &veh);
    void ligText(QAny &veh);

    int ItemsLen = 129;
    int LastItemOff = 25;

private:
    void resultTexts(QAny &veh, int status);
    void printDates(QAny &veh);
    void exhaustOfTheFuel(QAny &veh);
    void registerFixes(QAny &veh);
    void ownerFromRegister(QAny &veh);
    void noiseSection(QAny &veh);
    int appendWrapped(QStringList &list, const QString &text, const QString &firstFormat);

    // Inside prepack the visual list passes over the placeholder items of visItems.
    bool skipPlaceholderItems = false;
};

// Older stored record layouts brought up to the current one, in memory only.
int oVeh2nVeh(QAny &veh);
int oVis2nVis(QAny &veh);
int oRem2nRem(QAny &veh);
void oPod2nPod(QAny &veh);
