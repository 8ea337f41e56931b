#pragma once
// The ZUS registration documents of a person (registration for social and
// health insurance, for health insurance only, deregistration, the report of
// a contract) and the record of one filed by the payer for an employee.

#include <QDate>
#include <QList>
#include <QString>

enum class TContractRegistrationKind { crkZua, crkZza, crkZwua, crkRud };

struct TContractRegistrationKindHelper {
    // "ZUA", "ZZA", "ZWUA", "RUD"; EPayrollError for a value out of range.
    static QString Caption(TContractRegistrationKind value);
    // True for the three documents an employee's filing records.
    static bool IsEmployeeDocument(TContractRegistrationKind value);
};

struct TPayrollZusFiling {
    qint32 PersonId = 0;
    TContractRegistrationKind Kind = TContractRegistrationKind::crkZua;
    QDate EventDate;        // start or end of the insurance the document reports
    QString InsuranceCode;  // insurance title code
    QDate FiledOn;          // empty: not filed
    QString FiledBy;
};

using TPayrollZusFilings = QList<TPayrollZusFiling>;
