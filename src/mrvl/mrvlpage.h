#pragma once

#include "qany.h"

#include <QString>

// What the rest of the program needs of the register page. The register page implements it and
// registers itself; tests set a stand-in.
class MrvlPage
{
public:
    virtual ~MrvlPage() = default;

    // Writes the lane record's results into the register's inspection-record XML held in XMLF
    // and sends it with the register's vehicle id; true when the register accepted it. answer,
    // when given, gets what the user is to read: the register's confirmation with the vehicle's
    // register id, or why the record was not accepted.
    virtual bool setZapisnik(QAny veh, QString *answer) = 0;
    bool setZapisnik(QAny veh) { return setZapisnik(veh, nullptr); }
};

// The register page; null while the program option MRVL is off or no page was made.
MrvlPage *formMrvl();
void setFormMrvl(MrvlPage *page);

// The register has accepted this inspection record: RECTYPE 4, the acceptance kept in its DOC,
// or an acceptance remembered in this run of the program, whose mark may not have been stored.
bool registerAccepted(const QAny &record);
// Remembers for this run that the register accepted the record (its registration and report
// number), also when the mark in its lane row could not be stored.
void rememberRegisterAcceptance(const QAny &record);
