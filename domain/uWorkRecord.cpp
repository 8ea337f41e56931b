/*
 * Scans the records in their given order and copies the match, without needing them sorted.
 */
#include "domain/uWorkRecord.h"

bool FindWorkRecord(const TWorkRecordDays& records, const QDate& date, TWorkRecordDay& record)
{
    for (const TWorkRecordDay& r : records)
        if (r.Date == date) {
            record = r;
            return true;
        }
    record = TWorkRecordDay();
    return false;
}
