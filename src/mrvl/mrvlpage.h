#pragma once

#include "qany.h"

// What the rest of the program needs of the register page. The register page implements it and
// registers itself; tests set a stand-in.
class MrvlPage
{
public:
    virtual ~MrvlPage() = default;

    // Writes the lane record's results into the register's inspection-record XML held in XMLF
    // and sends it with the register's vehicle id; true when the register accepted it.
    virtual bool setZapisnik(QAny veh) = 0;
};

// The register page; null while the program option MRVL is off or no page was made.
MrvlPage *formMrvl();
void setFormMrvl(MrvlPage *page);
