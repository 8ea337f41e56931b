#pragma once
// The PPK (employee capital plan) rates of a person on a date, as payroll
// storage fills them from the PPK data and hands them to the payroll
// calculation, which reads Active and the four percent rates.

#include "base/uCurrency.h"

struct TPpkRates {
    bool Active = false;
    qint32 MemberId = 0;
    qint32 SettingsId = 0;
    Currency EmployeeBasic;
    Currency EmployeeExtra;
    Currency EmployerBasic;
    Currency EmployerExtra;
    bool Reenrolled = false;
};
