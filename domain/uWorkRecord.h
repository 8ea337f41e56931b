#pragma once
// The record of hours actually worked by a person on a day, kept where the
// work differs from the schedule.

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

struct TWorkRecordDay {
    qint32 Id = 0;
    qint32 CompanyId = 0;
    qint32 PersonId = 0;
    QDate Date;
    qint32 StartMinute = 0;   // minutes after midnight
    qint32 Minutes = 0;       // length of the work; 0 records a planned day not worked
    QString Notes;
    QString CreatedBy;
    QDateTime CreatedAt;
    QString ModifiedBy;
    QDateTime ModifiedAt;
};

using TWorkRecordDays = QList<TWorkRecordDay>;

// The first record of that day; false and a cleared record when there is none.
bool FindWorkRecord(const TWorkRecordDays& records, const QDate& date, TWorkRecordDay& record);
