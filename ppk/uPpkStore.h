#pragma once
// What the PPK window and its dialogs read and write of payroll storage: the
// PPK settings and participant entries of a company with their saves and
// deletes, the rates and notices, the month and the files, and the persons
// and contracts the participant dialog offers. Payroll storage answers it;
// window tests give it records in memory.

#include "domain/uCivilContract.h"
#include "domain/uEmploymentContract.h"
#include "ppk/uPpkService.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>

class IPpkStore : public IPpkFileSource {
public:
    // Ordered by ValidFrom, then Id.
    virtual TPpkSettingsList GetPpkSettings(qint32 companyId) = 0;
    // Of one person when personId is not 0, with PersonName filled.
    virtual TPpkMembers GetPpkMembers(qint32 companyId, qint32 personId) = 0;
    // Normalise, validate and store; the saved entry comes back in the
    // argument. Refusals are EPayrollError.
    virtual void SavePpkSettings(TPpkSettings& settings, const QString& userName) = 0;
    virtual void SavePpkMember(TPpkMember& member, const QString& userName) = 0;
    virtual void DeletePpkSettings(qint32 id) = 0;
    virtual void DeletePpkMember(qint32 id) = 0;
    virtual TPpkRates PpkRatesOn(qint32 personId, const QDate& day) = 0;
    virtual TPpkNotices PpkNotices(qint32 companyId, const QDate& day) = 0;
    // The company's register, inactive persons too, by last name, first name, id.
    virtual TContractPersons GetEmployees(qint32 companyId) = 0;
    virtual bool FindPerson(qint32 personId, TContractPerson& person) = 0;
    virtual TEmploymentContracts GetContracts(qint32 companyId) = 0;
    virtual TCivilContracts GetCivilContracts(qint32 companyId) = 0;
    // Told after each person a change of the settings recalculates (done,
    // all); an exception it raises stops the change whole. A store that
    // changes no persons tells nothing.
    virtual void SetProgress(std::function<void(int done, int total)> progress) { Q_UNUSED(progress); }
};
