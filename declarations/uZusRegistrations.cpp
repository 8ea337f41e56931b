/*
 * Derives which ZUS registrations, deregistrations and contract reports a payer owes, with their
 * due dates and filing state. Registrations loads the data through the source, takes the
 * civil-contract events from ContractRegistrations, drops those that fall within an employment,
 * adds what EmploymentRegistrations derives and sorts the whole. Civil entries take their filing
 * date from the contract itself, employment entries from matching filing records. Nothing is kept
 * between calls, so the list is worked out anew for the given day.
 */
#include "declarations/uZusRegistrations.h"

#include "declarations/uPayerDeclarations.h"
#include "domain/uCivilContractHelpers.h"
#include "domain/uContractCalc.h"
#include "domain/uPayrollCalc.h"
#include "domain/uRecordLists.h"

#include <algorithm>

QString TZusRegistrationKindHelper::Caption(TZusRegistrationKind kind)
{
    // There is no default branch, so a value without a case of its own ends in the exception
    // below; a new kind needs its caption here.
    switch (kind) {
    case TZusRegistrationKind::crkZua: return QStringLiteral("ZUS ZUA");
    case TZusRegistrationKind::crkZza: return QStringLiteral("ZUS ZZA");
    case TZusRegistrationKind::crkZwua: return QStringLiteral("ZUS ZWUA");
    case TZusRegistrationKind::crkRud: return QStringLiteral("ZUS RUD");
    }
    throw EArgumentOutOfRangeException(QStringLiteral("Nieznany rodzaj zgłoszenia do ZUS (%1).").arg(int(kind)));
}

bool TPayerTerminationHelper::IsEmpty(const TPayerTermination& t)
{
    // Text made only of spaces counts as blank, and so does an initiator of 0.
    return t.EndDate.isNull() && t.ModeCode.trimmed().isEmpty() && t.LegalBasisCode.trimmed().isEmpty()
        && t.LegalBasisText.trimmed().isEmpty() && t.InitiatedBy == 0;
}

bool TPayerRegistrationHelper::IsOverdue(const TPayerRegistration& r, const QDate& today)
{
    // The due day itself is still in time: an entry due on the 8th becomes overdue on the 9th.
    // Entries without a due date are not reported as overdue.
    return !IsFiled(r) && !r.DueDate.isNull() && r.DueDate < today;
}

QString TPayerRegistrationHelper::TitleCaption(const TPayerRegistration& r)
{
    // The source is tested first because Registrations fills Civil only for entries that come from
    // civil contracts.
    if (r.Source == TPayerZusSource::pzsPayroll)
        return QStringLiteral("umowa o pracę");
    return r.Civil.Contract.Kind == TContractKind::ckSpecificWork ? QStringLiteral("umowa o dzieło")
                                                                   : QStringLiteral("umowa zlecenia");
}

QString TPayerRegistrationHelper::ReasonCaption(const TPayerRegistration& r)
{
    if (r.Kind == TZusRegistrationKind::crkZua && r.DataChange)
        return QStringLiteral("zmiana kodu zawodu (zgłoszenie zmiany danych)");
    if (r.Kind != TZusRegistrationKind::crkZwua)
        return {};
    // The code is tested before the source because a title change is worded the same way whatever
    // the entry came from.
    if (r.ReasonCode == u"600")
        return QStringLiteral("zmiana kodu tytułu ubezpieczenia (kod przyczyny 600)");
    return r.Source == TPayerZusSource::pzsPayroll ? QStringLiteral("ustanie zatrudnienia (kod przyczyny 100)")
                                                   : QStringLiteral("zakończenie umowy (kod przyczyny 100)");
}

TZusFiling TPayerRegistrationHelper::ToZusFiling(const TPayerRegistration& r, const QDate& filedOn)
{
    // Person, kind, event date and insurance code are the four values EmploymentRegistrations
    // compares to find a filing again. A change to how any of them is derived there would leave
    // stored filings unmatched.
    TZusFiling f;
    f.PersonId = r.Person.Id;
    f.Kind = r.Kind;
    f.EventDate = r.EventDate;
    f.InsuranceCode = r.InsuranceCode;
    f.FiledOn = filedOn;
    return f;
}

TPayerRegistrations TPayerRegistrationArrayHelper::Unfiled(const TPayerRegistrations& list)
{
    TPayerRegistrations out;
    for (const TPayerRegistration& r : list)
        if (!TPayerRegistrationHelper::IsFiled(r))
            out.append(r);
    return out;
}

TContractRegistrations ContractRegistrations(const TCivilContracts& contracts, const TContractPersons& persons,
                                             const TZusStatementsFunc& statements, const TContractRates& rates,
                                             const QDate& asOf)
{
    TContractRegistrations list;
    // Maps a person's id to a position in the list; contracts of people not in it are skipped
    // below.
    const QHash<qint32, qsizetype> personAt = RecordIndexById(persons);
    for (const TCivilContract& c : contracts) {
        if (c.Status == TContractStatus::cstCancelled)
            continue;
        const qsizetype at = personAt.value(c.PersonId, -1);
        if (at < 0)
            continue;
        TContractRegistration r;
        r.Contract = c;
        r.Person = persons.at(at);
        // A specific-work contract gives one RUD entry and needs no insurance title, so it is
        // handled before the statement is looked up. Concluded on 3 March, it is due on 10 March.
        if (c.Kind == TContractKind::ckSpecificWork) {
            r.Kind = TZusRegistrationKind::crkRud;
            r.DueDate = c.ConclusionDate.addDays(7);
            r.FiledOn = c.RudSentOn;
            list.append(r);
            continue;
        }
        // The statement that applies on the start day decides the title for the whole contract.
        // Without a callback the lookup runs on an empty list.
        const TPersonStatement statement =
            TPersonStatementArrayHelper::StatementOn(statements ? statements(c.PersonId) : TPersonStatements(), c.StartDate);
        // Only a contract with a fixed amount has its own figure to pass on; for other pay kinds
        // the minimum wage is used to settle the title.
        const Currency gross = c.PayKind == TContractPayKind::cpkAmount ? c.Amount : rates.MinimumWage;
        const TContractInsurance title = ContractInsuranceTitle(c.Kind, r.Person, statement, c.StartDate, gross, rates);
        // Without a title there is nothing to register, and so no deregistration either.
        if (title == TContractInsurance::ciNone)
            continue;
        const bool social = TContractInsuranceHelper::HasSocial(title);
        r.Kind = social ? TZusRegistrationKind::crkZua : TZusRegistrationKind::crkZza;
        r.InsuranceCode = MandateInsuranceCode(statement);
        r.Insurance = title;
        // Voluntary sickness is carried over only with social insurance, whatever the statement
        // says.
        r.VoluntarySickness = social && statement.VoluntarySickness;
        r.DueDate = c.StartDate.addDays(7);
        r.FiledOn = c.ZusRegisteredOn;
        list.append(r);
        // A finished contract is deregistered at once, others only after their last day. With an
        // end on 31 March and asOf on 31 March, only a finished one qualifies; on 1 April both do.
        // The null test is needed because a null QDate compares as earlier than real dates.
        if (!c.EndDate.isNull() && (c.Status == TContractStatus::cstFinished || c.EndDate < asOf)) {
            // Copied from the registration so that person, insurance code and title agree in both
            // entries; only the kind and the dates differ.
            TContractRegistration d = r;
            d.Kind = TZusRegistrationKind::crkZwua;
            d.DueDate = c.EndDate.addDays(7);
            d.FiledOn = c.ZusDeregisteredOn;
            list.append(d);
        }
    }
    return list;
}

namespace {

bool EmployedOn(const TEmploymentContracts& contracts, qint32 personId, const QDate& date)
{
    // A null date matches no contract, so an event without a date counts as outside employment.
    for (const TEmploymentContract& e : contracts)
        if (e.PersonId == personId && !date.isNull() && TEmploymentContractHelper::ActiveOn(e, date))
            return true;
    return false;
}

TEmploymentContract ContractInForce(const TEmploymentPeriod& period, const QDate& date)
{
    // When contracts overlap, the first one active in list order wins. A later one replaces it
    // only if the first has no occupation code and the later one has. With none active, the result
    // is a default contract, from which callers read an empty code.
    const TEmploymentContract* found = nullptr;
    for (const TEmploymentContract& c : period.Contracts) {
        if (!TEmploymentContractHelper::ActiveOn(c, date))
            continue;
        if (!found)
            found = &c;
        else if (found->OccupationCode.trimmed().isEmpty() && !c.OccupationCode.trimmed().isEmpty())
            found = &c;
    }
    return found ? *found : TEmploymentContract();
}

QList<TEmploymentPeriod> PeriodsOf(const TEmploymentContracts& contracts)
{
    // Expects the contracts of one person sorted by start date, because each is compared with the
    // last period only.
    QList<TEmploymentPeriod> periods;
    for (const TEmploymentContract& c : contracts) {
        if (!periods.isEmpty()) {
            TEmploymentPeriod& last = periods.last();
            // Contracts that overlap or follow without a gap form one employment. After an end on
            // 31 March, a start on 1 April joins the period and a start on 2 April opens a new
            // one. An open-ended period takes in all that follow.
            if (last.EndDate.isNull() || c.StartDate <= last.EndDate.addDays(1)) {
                last.Numbers += QStringLiteral(", ") + c.Number;
                // The end only moves later, so a short contract inside a longer one doesn't cut
                // the period. A contract without an end makes it open, and it then stays open.
                if (!last.EndDate.isNull() && (c.EndDate.isNull() || c.EndDate > last.EndDate))
                    last.EndDate = c.EndDate;
                last.Contracts.append(c);
                continue;
            }
        }
        periods.append({c.StartDate, c.EndDate, c.Number, {c}});
    }
    return periods;
}

}  // namespace

TPayerRegistrations TPayerDeclarations::EmploymentRegistrations(const TEmploymentContracts& contracts,
                                                                    const TContractPersons& persons,
                                                                    const TZusStatementsFunc& statements,
                                                                    const TZusFilings& filings, const QDate& asOf)
{
    // The loop below needs each person's contracts side by side, and PeriodsOf needs them by start
    // date. The id settles equal dates, so the result doesn't depend on the input order.
    TEmploymentContracts sorted = contracts;
    std::stable_sort(sorted.begin(), sorted.end(), [](const TEmploymentContract& a, const TEmploymentContract& b) {
        if (a.PersonId != b.PersonId)
            return a.PersonId < b.PersonId;
        if (a.StartDate != b.StartDate)
            return a.StartDate < b.StartDate;
        return a.Id < b.Id;
    });
    TPayerRegistrations list;
    const QHash<qint32, qsizetype> personAt = RecordIndexById(persons);
    qsizetype i = 0;
    while (i < sorted.size()) {
        const qint32 personId = sorted.at(i).PersonId;
        TEmploymentContracts own;
        // Moves past all of the person's contracts before the check below can skip them; otherwise
        // the outer loop would not advance for an unknown person.
        while (i < sorted.size() && sorted.at(i).PersonId == personId)
            own.append(sorted.at(i++));
        const qsizetype at = personAt.value(personId, -1);
        if (at < 0)
            continue;
        const TContractPerson& person = persons.at(at);
        const TPersonStatements st = statements ? statements(personId) : TPersonStatements();
        // The days on which the insurance code may change, each kept once and in ascending order;
        // the walk over title changes relies on that order.
        QList<QDate> changeDates;
        for (const TPersonStatement& s : st)
            if (!s.ValidFrom.isNull() && !changeDates.contains(s.ValidFrom))
                changeDates.append(s.ValidFrom);
        std::sort(changeDates.begin(), changeDates.end());
        auto codeOn = [&](const QDate& d) {
            return EmployeeInsuranceCode(TPersonStatementArrayHelper::StatementOn(st, d));
        };

        for (const TEmploymentPeriod& period : PeriodsOf(own)) {
            // Returns an index rather than a reference, because a later append may move the list's
            // elements. Callers use it to fill in the fields that only some entries have.
            auto add = [&](TZusRegistrationKind kind, const QDate& event, const QDate& due, const QString& code) {
                TPayerRegistration r;
                r.Kind = kind;
                r.Source = TPayerZusSource::pzsPayroll;
                r.Person = person;
                r.ContractNumber = period.Numbers;
                r.InsuranceCode = code;
                r.EventDate = event;
                r.DueDate = due;
                r.Insurance = TContractInsurance::ciObligatory;
                // If several filings match, the last one in the list sets the date.
                for (const TZusFiling& f : filings)
                    if (f.PersonId == personId && f.Kind == kind && f.EventDate == event
                        && f.InsuranceCode.compare(code, Qt::CaseInsensitive) == 0)
                        r.FiledOn = f.FiledOn;
                list.append(r);
                return list.size() - 1;
            };
            // Holds the code the person is currently registered under, so that each deregistration
            // names the code being left.
            QString current = codeOn(period.StartDate);
            qsizetype z = add(TZusRegistrationKind::crkZua, period.StartDate, period.StartDate.addDays(7), current);
            list[z].OccupationCode = ContractInForce(period, period.StartDate).OccupationCode;

            QList<QDate> titleChanges;
            for (const QDate& d : changeDates) {
                // A statement valid from the first day is already covered by the opening
                // registration, and one after the end no longer matters.
                if (d <= period.StartDate || (!period.EndDate.isNull() && d > period.EndDate))
                    continue;
                const QString next = codeOn(d);
                // A new statement that leads to the same code calls for no filing.
                if (next == current)
                    continue;
                // A title change is a pair on the same day: out with the old code, in with the
                // new. For a change on 1 June both entries carry that date and are due on 8 June.
                const qsizetype w = add(TZusRegistrationKind::crkZwua, d, d.addDays(7), current);
                list[w].ReasonCode = QStringLiteral("600");
                z = add(TZusRegistrationKind::crkZua, d, d.addDays(7), next);
                list[z].OccupationCode = ContractInForce(period, d).OccupationCode;
                titleChanges.append(d);
                current = next;
            }

            // Runs after the title changes are known, since a new registration made on the same
            // day already carries the occupation code.
            for (const TEmploymentContract& c : period.Contracts) {
                const QString occupation = c.OccupationCode.trimmed();
                if (c.StartDate <= period.StartDate || occupation.isEmpty())
                    continue;
                // Compares with the code in force the day before. If there was none, the new code
                // is not treated as a change.
                const QString before = ContractInForce(period, c.StartDate.addDays(-1)).OccupationCode.trimmed();
                if (before.isEmpty() || before == occupation || titleChanges.contains(c.StartDate))
                    continue;
                // With overlapping contracts the earlier one may still supply the code in force.
                // If X runs on while a contract with Y starts, the code stays X and no change is
                // reported.
                if (ContractInForce(period, c.StartDate).OccupationCode.trimmed() != occupation)
                    continue;
                z = add(TZusRegistrationKind::crkZua, c.StartDate, c.StartDate.addDays(7), codeOn(c.StartDate));
                list[z].OccupationCode = c.OccupationCode;
                list[z].DataChange = true;
                // Insurance under the present title began at the latest title change before this
                // contract, or else at the start of the period. With a start on 1 January, a title
                // change on 1 April and a new occupation on 1 June, it is 1 April.
                QDate insuredFrom = period.StartDate;
                for (const QDate& d : titleChanges)
                    if (d < c.StartDate)
                        insuredFrom = d;
                list[z].InsuredFrom = insuredFrom;
            }

            // The last day must have passed. The event is the first day without insurance, but the
            // term counts from the last day worked: an end on 31 March gives an event on 1 April,
            // due on 7 April.
            if (!period.EndDate.isNull() && asOf > period.EndDate) {
                const qsizetype w = add(TZusRegistrationKind::crkZwua, period.EndDate.addDays(1),
                                        period.EndDate.addDays(7), current);
                list[w].ReasonCode = QStringLiteral("100");
                // The termination details come from the contract that ends the period; if several
                // end that day, from the one that started last.
                const TEmploymentContract* last = nullptr;
                for (const TEmploymentContract& c : period.Contracts)
                    if (c.EndDate == period.EndDate && (!last || c.StartDate >= last->StartDate))
                        last = &c;
                if (last && TEmploymentContractHelper::HasTermination(*last))
                    list[w].Termination = {period.EndDate, last->TerminationModeCode, last->TerminationLegalCode,
                                           last->TerminationLegalText, last->TerminationInitiatedBy};
            }
        }
    }
    return list;
}

TPayerRegistrations TPayerDeclarations::Registrations(IZusDataSource& source, qint32 companyId, const QDate& asOf)
{
    // Checked before anything is read, because the insurance titles of civil contracts can't be
    // settled without rates.
    if (!source.HasContractRates())
        throw ECivilContractError(QStringLiteral("Brak stawek (moduł Wskaźniki) - nie można ustalić zgłoszeń do ZUS."));
    const TContractPersons persons = source.Persons(companyId);
    const TCivilContracts civil = source.CivilContracts(companyId);
    const TContractRates rates = source.ContractRatesOn(asOf);
    // Both passes ask through the same function, so each person's statements are read from the
    // source once, however many contracts they have.
    QHash<qint32, TPersonStatements> cache;
    const TZusStatementsFunc statements = [&](qint32 personId) {
        auto it = cache.find(personId);
        if (it == cache.end())
            it = cache.insert(personId, source.Statements(personId));
        return *it;
    };
    const TContractRegistrations events = ContractRegistrations(civil, persons, statements, rates, asOf);
    const TEmploymentContracts employment = source.EmploymentContracts(companyId);

    TPayerRegistrations list;
    for (const TContractRegistration& e : events) {
        const TCivilContract& c = e.Contract;
        // Each event is tested on its own day, so entries of one contract can differ. For a
        // contract from 1 February to 31 May and employment from 1 April, the registration stays
        // and the deregistration is left out.
        const QDate reference = e.Kind == TZusRegistrationKind::crkZwua ? c.EndDate
            : e.Kind == TZusRegistrationKind::crkRud                    ? c.ConclusionDate
                                                                        : c.StartDate;
        // Work for one's own employer is insured as part of the employment.
        if (EmployedOn(employment, c.PersonId, reference))
            continue;
        TPayerRegistration r;
        r.Kind = e.Kind;
        r.Source = TPayerZusSource::pzsBills;
        r.Person = e.Person;
        r.Civil = e;
        r.ContractNumber = c.Number;
        r.InsuranceCode = e.InsuranceCode;
        r.Insurance = e.Insurance;
        r.VoluntarySickness = e.VoluntarySickness;
        r.OccupationCode = c.OccupationCode;
        r.DueDate = e.DueDate;
        r.FiledOn = e.FiledOn;
        if (e.Kind == TZusRegistrationKind::crkZwua) {
            // The day after the contract's last day, as for employment, while the due date still
            // counts from the last day itself.
            r.EventDate = c.EndDate.addDays(1);
            r.ReasonCode = QStringLiteral("100");
        } else if (e.Kind == TZusRegistrationKind::crkRud) {
            r.EventDate = c.ConclusionDate;
        } else {
            r.EventDate = c.StartDate;
        }
        list.append(r);
    }
    list += EmploymentRegistrations(employment, persons, statements, source.Filings(companyId), asOf);

    // Sorting by id after the name keeps two people with the same name from mixing. On one day a
    // deregistration goes before other entries, so a title change reads as leaving the old code
    // and then entering the new one. Remaining ties keep the order in which they were added.
    std::stable_sort(list.begin(), list.end(), [](const TPayerRegistration& a, const TPayerRegistration& b) {
        const int c = CompareZusNames(TContractPersonHelper::NameLastFirst(a.Person),
                                      TContractPersonHelper::NameLastFirst(b.Person));
        if (c != 0)
            return c < 0;
        if (a.Person.Id != b.Person.Id)
            return a.Person.Id < b.Person.Id;
        if (a.EventDate != b.EventDate)
            return a.EventDate < b.EventDate;
        const bool aOut = a.Kind == TZusRegistrationKind::crkZwua;
        const bool bOut = b.Kind == TZusRegistrationKind::crkZwua;
        return aOut && !bOut;
    });
    return list;
}
