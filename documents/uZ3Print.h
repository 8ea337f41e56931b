#pragma once
// The printout of a Z-3 certificate: its content point by point in the order
// of the ZUS Z-3 model (update of 2026-03-02), for copying into eZUS or onto
// the paper form, and a page of the program's data to check. The official
// form is ZUS's; this only formats the record.

#include "base/uPrintDocument.h"
#include "documents/uZ3Certificate.h"

struct TZ3Print {
    static TPrintDocument Document(const TZ3Certificate& certificate);
};

QString Z3PeriodsText(const TZ3Periods& periods);
// The domain of the ZUS public web site named in the notes (a setting,
// "Drukowanie/StronaZus"; "www.zus.pl" when none).
QString Z3PublicSite();
