#pragma once
// The contract-bill side of the yearly PIT figures: the contract part of one
// person's PIT-11 and the contract part of the payer's monthly tax table. A
// bill counts for a year when it is approved and paid in that year; its
// month is the month of its payment date.

#include "declarations/uPitRecords.h"

// The person reaches 60 years (a woman) or 65 (otherwise) on or before the
// date; false without a birth date.
bool IsSeniorReliefAge(const TContractPerson& person, const QDate& date);
// The contract rows, contributions, exemptions, health and bill count of the
// person's bills (the caller passes that person's bills only); lump-sum bills
// belong to PIT-8AR and are left out.
TContractPit11 NewContractPit11(const TContractPerson& person, const TContractBills& bills, int year);
// Advances and lump-sum tax of the bills by month.
TContractYearTax NewContractYearTax(const TContractBills& bills, int year);
// The bill counts for the year.
bool BillCountsForYear(const TContractBill& bill, int year);
