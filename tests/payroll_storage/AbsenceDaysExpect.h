/*
 * Compares two lists of priced absence days position by position, so the order of the days counts
 * as well as their figures.
 */
#pragma once
// Two pricings of the same absence days agree in every figure a day has.

#include "domain/uPayrollAbsence.h"

#include <gtest/gtest.h>

inline void ExpectSameDays(const TAbsenceDays& a, const TAbsenceDays& b)
{
    // Fatal on purpose: with lists of different length the loop would index past the end of b.
    ASSERT_EQ(a.size(), b.size());
    for (qsizetype i = 0; i < a.size(); ++i) {
        // Puts the day into each failure message below.
        SCOPED_TRACE(a[i].Date.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(a[i].Date, b[i].Date);
        EXPECT_EQ(a[i].AbsenceId, b[i].AbsenceId);
        EXPECT_EQ(a[i].Kind, b[i].Kind);
        EXPECT_EQ(a[i].Pay, b[i].Pay);
        EXPECT_EQ(a[i].Rate, b[i].Rate);
        EXPECT_EQ(a[i].ChainStart, b[i].ChainStart);
        EXPECT_EQ(a[i].EmployerDay, b[i].EmployerDay);
        EXPECT_EQ(a[i].BenefitDay, b[i].BenefitDay);
        EXPECT_EQ(a[i].Base, b[i].Base);
        EXPECT_EQ(a[i].BaseRule, b[i].BaseRule);
        EXPECT_EQ(a[i].DailyPay, b[i].DailyPay);
        EXPECT_EQ(a[i].Hours, b[i].Hours);
        EXPECT_EQ(a[i].HourRate, b[i].HourRate);
    }
}
