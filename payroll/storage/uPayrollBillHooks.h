#pragma once
// What a civil-contract bill learns from payroll: the person's employment
// figures of the year and month and the PPK situation (TPayrollContractIncome),
// and which enforcement titles of the person the bill pays and how much
// (TPayrollBillDeductions). The payroll repository installs one of each on the
// civil-contract repository it owns; both only read.

#include "contracts/uCivilContractRepository.h"

class TPayrollRepository;

class TPayrollContractIncome : public IContractOtherIncome {
public:
    explicit TPayrollContractIncome(TPayrollRepository& repository) : FRepository(repository) {}
    void AddTo(const TContractBill& bill, TContractCalcContext& context) override;

private:
    TPayrollRepository& FRepository;
};

class TPayrollBillDeductions : public IContractBillDeductions {
public:
    explicit TPayrollBillDeductions(TPayrollRepository& repository) : FRepository(repository) {}
    TBillDeductions Allocate(const TContractBill& bill, const TCivilContract& contract,
                             const TContractBills& otherBills) override;

private:
    TPayrollRepository& FRepository;
};

// A bill comes before another one: paid on an earlier day, or on the same day
// with a lower id, where a bill not yet stored comes last.
bool BillBefore(const TContractBill& earlier, const TContractBill& bill);
