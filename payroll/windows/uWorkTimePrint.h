#pragma once
// The two working-time printouts: the schedule of a settlement period, handed
// to the employee before the period starts (art. 129 § 3 KP), and the
// monthly working-time card (art. 149 KP). Pure functions of what is passed
// in: they read no storage and show nothing.

#include "base/uPrintDocument.h"
#include "core/uCompany.h"
#include "domain/uWorkSchedule.h"
#include "domain/uWorkTimeRecord.h"

// `days` are the schedule days of the period as the window holds them (saved
// or not), in any order.
TPrintDocument WorkScheduleDocument(const TCompany& company, const QString& personName,
                                    const TScheduleSettings& settings, const TSettlementPeriod& period,
                                    const TScheduleDays& days);
TPrintDocument WorkTimeCardDocument(const TCompany& company, const QString& personName,
                                    const TScheduleSettings& settings, const TWorkTimeCard& card);
