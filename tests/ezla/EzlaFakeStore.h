/*
 * Keeps the import's data in public lists that a test fills, hands over through the store
 * interface and then inspects directly. The list getters ignore their argument and return
 * everything they hold, so picking out one person's records is left to the caller. Writes go
 * through SaveAbsence and DeleteAbsence, which compare Id and Version as optimistic locking does,
 * while Store() puts absences in without those checks. Only absences are ever written through the
 * interface, which is why InTransaction needs a copy of that list alone.
 */
#pragma once
// The company's staff data as records for the e-ZLA import: two employees
// with open-ended contracts since 2024; writes go to the records, each
// transaction of them undone as a whole when it raises.

#include "domain/uPayrollError.h"
#include "ezla/uEzlaImport.h"

inline QDate D(int y, int m, int d) { return QDate(y, m, d); }

// The company's staff data as records; writes go to the records, each
// transaction of them undone as a whole when it raises.
class TFakeStore : public IEzlaImportStore {
public:
    TContractPersons Persons;
    TEmploymentContracts Contracts;
    TAbsences Absences;
    TPayrollItems Items;
    QString RefuseCertificate;  // a saved absence with this certificate is refused
    qint32 NextId = 1000;

    TContractPersons GetEmployees(qint32) override { return Persons; }
    TEmploymentContracts GetContracts(qint32) override { return Contracts; }
    TAbsences GetAbsences(qint32) override { return Absences; }
    // The days are worked out from Absences on each call, both end dates included, so they follow
    // every write at once.
    TAbsenceDays AbsenceDays(qint32 personId) override
    {
        TAbsenceDays days;
        for (const TAbsence& a : Absences)
            if (a.PersonId == personId)
                for (QDate d = a.DateFrom; d <= a.DateTo; d = d.addDays(1)) {
                    TAbsenceDay day;
                    day.Date = d;
                    day.AbsenceId = a.Id;
                    day.Kind = a.Kind;
                    // Weekend days are listed too, but with zero hours: 2025-03-05 to 2025-03-08
                    // gives three days of 8 hours and a Saturday of 0. Public holidays are not
                    // considered.
                    day.Hours = d.dayOfWeek() <= 5 ? Currency::fromInt(8) : Currency();
                    days.append(day);
                }
        return days;
    }
    TPayrollItems GetPersonItems(qint32) override { return Items; }
    bool FindAbsence(qint32 id, TAbsence& a) override
    {
        for (const TAbsence& x : Absences)
            if (x.Id == id) {
                a = x;
                return true;
            }
        return false;
    }
    // An Id of 0 adds a record, any other Id updates the stored one. Both ways the caller's
    // absence receives the new Id or Version, so it can be saved again without being read anew.
    void SaveAbsence(TAbsence& a, const QString&) override
    {
        // Leave passes even under the refused certificate number, so a row's leave parts can be
        // written before its sickness fails. The isEmpty test matters: without it an unset
        // RefuseCertificate would match every absence that has no certificate.
        if (!RefuseCertificate.isEmpty() && a.Certificate == RefuseCertificate && a.Kind != akLeave)
            throw EPayrollError(QStringLiteral("Nieobecność nakłada się na inną nieobecność pracownika."));
        if (a.Id == 0) {
            a.Id = ++NextId;
            a.Version = 1;
            Absences.append(a);
            return;
        }
        for (TAbsence& x : Absences)
            if (x.Id == a.Id) {
                if (x.Version != a.Version)
                    throw EPayrollError(QStringLiteral("Nieobecność zmienił w międzyczasie inny użytkownik."));
                // The version is raised in the argument before the copy, so record and caller
                // agree afterwards: a stored 3 becomes 4 in both.
                a.Version = x.Version + 1;
                x = a;
                return;
            }
        throw EPayrollError(QStringLiteral("Nie znaleziono nieobecności - mogła zostać usunięta."));
    }
    // An Id that is not in the list ends quietly, whereas SaveAbsence raises for one.
    void DeleteAbsence(qint32 id, qint32 version) override
    {
        for (qsizetype i = 0; i < Absences.size(); ++i)
            if (Absences[i].Id == id) {
                if (Absences[i].Version != version)
                    throw EPayrollError(QStringLiteral("Nieobecność zmienił lub usunął w międzyczasie inny użytkownik. Odśwież listę."));
                Absences.removeAt(i);
                return;
            }
    }
    // NextId is not set back, so Ids taken by a failed transaction stay unused. Ids and versions
    // already written into the caller's own absences are not undone either; the caller has to
    // restore those.
    void InTransaction(const std::function<void()>& work) override
    {
        const TAbsences saved = Absences;
        try {
            work();
        } catch (...) {
            Absences = saved;
            throw;
        }
    }

    TFakeStore()
    {
        AddPerson(7, QStringLiteral("85010112345"), QStringLiteral("Nowak"), QStringLiteral("Anna"));
        AddPerson(8, QStringLiteral("90020212345"), QStringLiteral("Kowal"), QStringLiteral("Jan"));
        for (qint32 person : {7, 8}) {
            TEmploymentContract c = NewEmploymentContract(1, person, D(2024, 1, 1));
            c.Id = person;
            c.StartDate = D(2024, 1, 1);
            Contracts.append(c);
        }
    }
    void AddPerson(qint32 id, const QString& pesel, const QString& last, const QString& first)
    {
        TContractPerson p;
        p.Id = id;
        p.CompanyId = 1;
        p.Pesel = pesel;
        p.LastName = last;
        p.FirstName = first;
        Persons.append(p);
    }
    // The counter is raised first, so the first absence gets Id 1001. The returned reference
    // points into Absences and must not be used after the list has grown.
    TAbsence& Store(qint32 person, TAbsenceKind kind, const QDate& from, const QDate& to, const QString& certificate = {})
    {
        TAbsence a = NewAbsence(1, person, kind, from, to);
        a.Id = ++NextId;
        a.Version = 1;
        a.Certificate = certificate;
        a.PersonName = person == 7 ? QStringLiteral("Nowak Anna") : QStringLiteral("Kowal Jan");
        Absences.append(a);
        return Absences.last();
    }
};

