// Filling and editing a draft list: adding the employees of its month or one
// contract, saving the entered inputs of an item, deleting an item, and the
// warnings shown beside an item. Each write recalculates every draft item of
// the person concerned and is refused when an approved list would change.
#include "payroll/storage/uPayrollCalcCache.h"

#include "contracts/uCivilContractRepository.h"
#include "core/uDataModule.h"
#include "domain/uMoney.h"
#include "domain/uPayrollError.h"
#include "domain/uPayrollValidation.h"
#include "base/uDateTexts.h"
#include "payroll/storage/uPayrollItemOrder.h"

#include <QLocale>

namespace {

QString P(const char16_t* name) { return QString::fromUtf16(name); }

QString OnListMessage(const QString& contract, const QString& payroll)
{
    return QStringLiteral("Umowa %1 jest już na liście płac %2.").arg(contract, payroll);
}

// "0.##" in the user's number format.
QString HoursText(Currency hours)
{
    // The raw value counts ten-thousandths: 75000 becomes 7.5, is printed as "7,50" under a
    // decimal comma and is cut below to "7,5".
    QString text = QLocale().toString(double(hours.raw()) / 10000.0, 'f', 2);
    const QChar point = QLocale().decimalPoint().front();
    // Zeros are cut only from a text with a decimal point, so the zeros of a whole number such as
    // 100 stay: "100,00" loses its decimals, then the point.
    if (text.contains(point)) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(point))
            text.chop(1);
    }
    return text;
}

}  // namespace

// Checks the period first, then the status. Only prsApproved is refused here; an item on a list of
// another status may be written.
void TPayrollRepository::RequireDraftList(const TPayroll& payroll)
{
    RequireEditablePeriod(payroll);
    if (payroll.Status == prsApproved)
        throw EPayrollError(
            QStringLiteral("Lista płac %1 jest zatwierdzona - najpierw cofnij zatwierdzenie.").arg(payroll.Number));
}

// Reads the list afresh by id and checks that it can be edited. The callers run it inside their
// transaction, so the status they rely on is the current one and not the one shown to the user
// earlier. The text for a list that is gone comes from the caller.
TPayroll TPayrollRepository::DraftListNow(qint32 payrollId, const QString& missing)
{
    TPayroll payroll;
    if (!FindPayroll(payrollId, payroll))
        throw EPayrollError(missing);
    RequireDraftList(payroll);
    return payroll;
}

// Adds an item for each contract of the list's company that has days in its month and is not on
// the list yet, and returns how many were added. The items are collected first, because the
// snapshot needs all the persons concerned before the first insert.
int TPayrollRepository::AddEmployees(qint32 payrollId)
{
    TCalcScope scope(*this);
    int count = 0;
    // The list, its items and the contracts are read under the write lock: a
    // list approved (or filled) meanwhile by another user is seen as it is.
    RunInTransaction([&] {
        const TPayroll payroll =
            DraftListNow(payrollId, QStringLiteral("Nie znaleziono listy płac - zapisz najpierw listę."));
        const TPayrollItems onList = GetItems(payrollId);
        TPayrollItems added;
        QList<qint32> persons;
        for (const TEmploymentContract& contract : GetContracts(payroll.CompanyId, 0)) {
            QDate from, to;
            // The dates found are not used here; what counts is whether the contract has any days
            // in the list's month.
            if (!TEmploymentContractHelper::PeriodInMonth(contract, payroll.Year, payroll.Month, from, to))
                continue;
            // The match is by contract, not by person: someone with two contracts in the month
            // gets two items, and adding again fills in only the missing one.
            if (std::any_of(onList.begin(), onList.end(),
                            [&](const TPayrollItem& i) { return i.ContractId == contract.Id; }))
                continue;
            added.append(NewPayrollItem(payroll, contract));
            // A person with two added contracts is named once for the snapshot.
            if (!persons.contains(contract.PersonId))
                persons.append(contract.PersonId);
        }
        // This leaves only the lambda: nothing is written and the method returns 0.
        if (added.isEmpty())
            return;
        // The snapshot must be taken before the inserts, since RecalculateAndCheck needs the state
        // from before the write to tell whether an approved list would change.
        const TSnapshot snapshot = Snapshot(persons, DraftsOnly(added));
        for (const TPayrollItem& item : added)
            InsertItem(item);
        RecalculateAndCheck(snapshot, QDate());
        count = int(added.size());
    });
    return count;
}

// Adds one contract to the list and returns the item as stored. Unlike AddEmployees, which skips a
// contract already on the list, this raises an error that names the contract and the list.
TPayrollItem TPayrollRepository::AddItem(qint32 payrollId, qint32 contractId, const QString& user)
{
    Q_UNUSED(user);  // items carry no audit columns
    TCalcScope scope(*this);
    qint32 id = 0;
    RunInTransaction([&] {
        const TPayroll payroll =
            DraftListNow(payrollId, QStringLiteral("Nie znaleziono listy płac - zapisz najpierw listę."));
        TEmploymentContract contract;
        // A contract of another company is refused like one that does not exist, with the same
        // message.
        if (!FindContract(contractId, contract) || contract.CompanyId != payroll.CompanyId)
            throw EPayrollError(QStringLiteral("Umowa o pracę nie należy do firmy listy płac."));
        // Counted inside the transaction, so an item added by another user since the list was
        // shown is found.
        const qint64 onList = ReadInt64(FConnection->GetValue(
            QStringLiteral("SELECT COUNT(*) FROM lista_plac_pozycja WHERE id_lista_plac = :id AND id_umowa_o_prace = :umowa"),
            {{P(u"id"), payrollId}, {P(u"umowa"), contractId}}));
        if (onList > 0)
            throw EPayrollError(OnListMessage(contract.Number, payroll.Number));
        const TPayrollItem item = NewPayrollItem(payroll, contract);
        const TSnapshot snapshot = Snapshot({contract.PersonId}, DraftsOnly({item}));
        id = InsertItem(item);
        RecalculateAndCheck(snapshot, QDate());
    });
    // The item is read back after the transaction, because the recalculation works on the stored
    // items and not on the local one that was inserted.
    TPayrollItem stored;
    if (!FindItem(id, stored))
        throw EPayrollError(QStringLiteral("Nie odczytano dodanej pozycji listy płac."));
    return stored;
}

void TPayrollRepository::SaveItem(TPayrollItem& item, const TPayrollItem& asRead) { SaveItemOver(item, &asRead); }

// With no item as read to compare, this overload refuses only a version that changes between this
// save's own read of the row and its UPDATE.
void TPayrollRepository::SaveItem(TPayrollItem& item) { SaveItemOver(item, nullptr); }

// Saves the entered inputs of an item: Id 0 inserts it, any other Id updates the stored row. The
// work is done on a copy, so the caller's item stays as it was when a check or the transaction
// raises an error, and is replaced only at the end.
void TPayrollRepository::SaveItemOver(TPayrollItem& item, const TPayrollItem* asRead)
{
    TPayrollItem i = item;
    const QString noList = QStringLiteral("Nie znaleziono listy płac pozycji.");
    TPayroll payroll;
    if (!FindPayroll(i.PayrollId, payroll))
        throw EPayrollError(noList);
    RequireDraftList(payroll);
    const TPayrollValidationResult valid = ValidatePayrollItem(i);
    if (!valid.Valid)
        throw EPayrollError(valid.Message);
    TEmploymentContract contract;
    if (!FindContract(i.ContractId, contract) || contract.CompanyId != payroll.CompanyId)
        throw EPayrollError(QStringLiteral("Umowa o pracę pozycji nie należy do firmy listy płac."));
    // The person is taken from the contract and not from the caller's item, so the snapshot and
    // the recalculation cover the person the contract belongs to.
    i.PersonId = contract.PersonId;
    const QString deleted = QStringLiteral("Nie znaleziono pozycji listy płac - mogła zostać usunięta.");

    // Hours of an hourly-paid contract are entered by hand when they differ
    // from those the calculation gives the month.
    i.ManualHours = false;
    if (contract.PayKind == epkHourly && i.WorkHours > Currency()) {
        // The probe takes the month and payment date from the list and is calculated with the
        // manual flag off, which gives the hours to compare with. If 160 is entered and the
        // calculation gives 168, the flag is set; if 168 is entered, it stays off. Zero hours
        // never set it.
        TPayrollItem probe = i;
        probe.ManualHours = false;
        probe.Year = payroll.Year;
        probe.Month = payroll.Month;
        probe.PaymentDate = payroll.PaymentDate;
        Calculate(probe);
        i.ManualHours = i.WorkHours != probe.WorkHours;
    }

    TCalcScope scope(*this);
    RunInTransaction([&] {
        // What decides whether the save may go ahead is read again under the
        // write lock: the list may have been approved, the item deleted or
        // edited since the editor read them.
        const TPayroll current = DraftListNow(i.PayrollId, noList);
        // Taken before either branch writes, so that the check at the end compares with the state
        // before this save.
        const TSnapshot snapshot = Snapshot({i.PersonId});
        if (i.Id != 0) {
            TPayrollItem stored;
            // An item that now stands on another list is treated as deleted.
            if (!FindItem(i.Id, stored) || stored.PayrollId != i.PayrollId)
                throw EPayrollError(deleted);
            if (stored.ContractId != i.ContractId)
                throw EPayrollError(
                    QStringLiteral("Umowy pozycji listy płac nie można zmienić - usuń pozycję i dodaj pracownika."));
            // Every input the editor writes carries the item's version: a save
            // over another user's save of any of them is refused.
            const QString conflict = QStringLiteral(
                "Pozycję listy płac zmienił w międzyczasie inny użytkownik. Zamknij okno i otwórz je ponownie.");
            // Compares with the version the editor read, which catches a save made while the
            // editor was open.
            if (asRead && stored.Version != asRead->Version)
                throw EPayrollConflictError(conflict);
            // Only entered inputs are written here; the calculated amounts are left to the
            // recalculation below. The version bound is the one just read from the row.
            TSqlParams values{{P(u"godziny_pracy"), i.WorkHours},
                              {P(u"uwagi"), SqlTextOrNull(i.Notes.trimmed())},
                              {P(u"nadgodziny_50"), i.Overtime50},
                              {P(u"nadgodziny_100"), i.Overtime100},
                              {P(u"godziny_nocne"), i.NightHours},
                              {P(u"godziny_reczne"), i.ManualHours ? 1 : 0},
                              {P(u"id"), i.Id},
                              {P(u"wersja"), stored.Version}};
            // The row is matched by id and version, and its version goes up by one. After a save
            // of version 4 the row holds 5, so a later save that still carries 4 is refused.
            const int changed = FConnection->ExecSQL(
                QStringLiteral("UPDATE lista_plac_pozycja SET godziny_pracy = :godziny_pracy, uwagi = :uwagi, "
                               "nadgodziny_50 = :nadgodziny_50, nadgodziny_100 = :nadgodziny_100, godziny_nocne = "
                               ":godziny_nocne, godziny_reczne = :godziny_reczne, wersja = wersja + 1 WHERE id = :id "
                               "AND wersja = :wersja"),
                values);
            if (changed != 1)
                throw EPayrollConflictError(conflict);
            // Runs after the version check, so a refused save does not touch the item's
            // components.
            WriteComponents(i);
        } else {
            // The same contract may stand on a list only once; a second item would carry it twice.
            const qint64 onList = ReadInt64(FConnection->GetValue(
                QStringLiteral("SELECT COUNT(*) FROM lista_plac_pozycja WHERE id_lista_plac = :id AND "
                               "id_umowa_o_prace = :umowa"),
                {{P(u"id"), i.PayrollId}, {P(u"umowa"), i.ContractId}}));
            if (onList > 0)
                throw EPayrollError(OnListMessage(contract.Number, current.Number));
            // The new id goes into the copy, so the read after the transaction can find the
            // inserted item.
            i.Id = InsertItem(i);
        }
        RecalculateAndCheck(snapshot, QDate());
    });
    TPayrollItem stored;
    if (!FindItem(i.Id, stored))
        throw EPayrollError(QStringLiteral("Nie odczytano zapisanej pozycji listy płac."));
    // The caller gets the stored item with its recalculated amounts and new version, ready to be
    // passed as the item read for the next save.
    item = stored;
}

// Deletes an item with its components and deductions, then recalculates the person's remaining
// drafts. An item or list that no longer exists ends the call quietly, so a second delete of the
// same id does nothing.
void TPayrollRepository::DeleteItem(qint32 id)
{
    TCalcScope scope(*this);
    RunInTransaction([&] {
        TPayrollItem item;
        if (!FindItem(id, item))
            return;
        TPayroll payroll;
        if (!FindPayroll(item.PayrollId, payroll))
            return;
        RequireDraftList(payroll);
        // Needs the person's id from the item and the state before the delete, so it comes ahead
        // of the three statements.
        const TSnapshot snapshot = Snapshot({item.PersonId});
        const TSqlParams key{{P(u"id"), id}};
        // Rows that refer to the item go before the item itself, and the transaction keeps the
        // three deletes together.
        FConnection->ExecSQL(QStringLiteral("DELETE FROM lista_plac_skladnik WHERE id_lista_plac_pozycja = :id"), key);
        FConnection->ExecSQL(QStringLiteral("DELETE FROM lista_plac_potracenie WHERE id_lista_plac_pozycja = :id"), key);
        FConnection->ExecSQL(QStringLiteral("DELETE FROM lista_plac_pozycja WHERE id = :id"), key);
        RecalculateAndCheck(snapshot, QDate());
    });
}

// The lists other than the item's that carry the month's salary of its
// contract, when the item carries less than the contract's whole month.
static QStringList SalaryListsOf(const TPayrollItem& item, const TEmploymentContract& contract,
                                 const TPayrollItems& personItems)
{
    QStringList lists;
    QDate from, to;
    // An item that covers the contract's whole part of the month has nothing standing elsewhere.
    // For a contract that starts on 10 June, an item from 10 to 30 June gives an empty result.
    if (!TEmploymentContractHelper::PeriodInMonth(contract, item.Year, item.Month, from, to) ||
        (item.PeriodFrom == from && item.PeriodTo == to))
        return lists;
    // Another item counts when it has a period of its own and is either approved or stored
    // earlier. Of two draft items of one contract and month, only the later one therefore points
    // to the other. A list number is named once even if several items match.
    for (const TPayrollItem& other : personItems)
        if (other.Id != item.Id && other.ContractId == item.ContractId && other.Year == item.Year &&
            other.Month == item.Month && other.PeriodFrom.isValid() &&
            (other.PayrollStatus == prsApproved || ItemStoredBefore(other, item)) && !lists.contains(other.PayrollNumber))
            lists << other.PayrollNumber;
    return lists;
}

// Gives the same lists that ItemWarnings puts into words. The result is empty when the item has no
// year or its contract is not found.
QStringList TPayrollRepository::MonthSalaryLists(const TPayrollItem& item)
{
    TEmploymentContract contract;
    if (item.Year == 0 || !FindContract(item.ContractId, contract))
        return {};
    return SalaryListsOf(item, contract, GetPersonItems(contract.PersonId));
}

// Gathers the texts shown beside an item: the general checks, the notes of its calculation, then
// salary paid on other lists, yearly overtime, maternity base and PPK. Nothing is written. Without
// rates, a year or a contract the result is empty.
QStringList TPayrollRepository::ItemWarnings(const TPayrollItem& item)
{
    TEmploymentContract contract;
    if (!FRates || item.Year == 0 || !FindContract(item.ContractId, contract))
        return {};
    QStringList warnings;
    // A payroll error raised here is shown as a warning itself, and the checks below still run.
    try {
        warnings = PayrollItemWarnings(item, contract, GetChanges(contract.Id), FRates->RatesOn(QDate(item.Year, item.Month, 1)));
    } catch (const EPayrollError& e) {
        warnings = QStringList{e.message()};
    }
    // What the item's calculation noted of the indicator values it lacked.
    warnings += item.IndicatorNotes.split(u'\n', Qt::SkipEmptyParts);

    const TPayrollItems personItems = GetPersonItems(contract.PersonId);
    // The month's salary is paid once: an item that carries fewer days than
    // the contract has in the month says where the rest stands.
    {
        const QStringList lists = SalaryListsOf(item, contract, personItems);
        if (!lists.isEmpty()) {
            const QString where = lists.join(QStringLiteral(", "));
            // An item without a period carries only entered components, so this text takes the
            // place of the warnings gathered so far. For an item with part of the month the text
            // is put first and the others stay.
            if (!item.PeriodFrom.isValid())
                warnings = QStringList{
                    QStringLiteral("Wynagrodzenie za %1 z umowy %2 jest już na liście płac %3 - ta pozycja zawiera "
                                   "tylko wpisane składniki (premie, nagrody, dodatki).")
                        .arg(MonthYearText(item.Year, item.Month), contract.Number, where)};
            else
                warnings.prepend(QStringLiteral("Wynagrodzenie za część miesiąca (%1) z umowy %2 jest już na liście płac %3 - "
                                                "ta pozycja zawiera wynagrodzenie za dni od %4 do %5.")
                                     .arg(MonthYearText(item.Year, item.Month), contract.Number, where,
                                          FormatAppDate(item.PeriodFrom), FormatAppDate(item.PeriodTo)));
        }
    }

    // Overtime is limited per calendar year (art. 151 § 3 KP).
    Currency overtime = item.Overtime50 + item.Overtime100;
    // The item's own hours come from the argument, so its stored copy is skipped by id and not
    // counted twice. With 100 hours here, 40 on other items and 12 in the openings, the total of
    // 152 gives a warning; exactly 150 does not.
    for (const TPayrollItem& other : personItems)
        if (other.Id != item.Id && other.Year == item.Year)
            overtime += other.Overtime50 + other.Overtime100;
    for (const TPayrollOpening& o : PersonOpenings(contract.PersonId))
        if (o.Year == item.Year)
            overtime += o.OvertimeHours;
    if (overtime > Currency::fromInt(150))
        warnings << QStringLiteral("Godziny nadliczbowe pracownika w %1 r.: %2 - ponad limit 150 godz. (art. 151 § 3 KP; "
                                   "inny limit tylko z układu, regulaminu pracy albo umowy).")
                        .arg(item.Year)
                        .arg(HoursText(overtime));

    // The expected base is the allowance plus the parental top-up. With 5000 and 500 and a base of
    // 4000, the warning shows 4000 against 5500.
    if (item.Maternity > Currency() && item.MaternityPensionBase < item.Maternity + item.ParentalTopUp)
        warnings << QStringLiteral("Zasiłek macierzyński: podstawa składek emerytalnej i rentowych z budżetu państwa %1 "
                                   "zamiast %2 - przekroczona roczna podstawa (30-krotność; raport RCA 12 40 00).")
                        .arg(FormatMoney(item.MaternityPensionBase), FormatMoney(item.Maternity + item.ParentalTopUp));

    if (item.PpkBase > Currency() && item.PaymentDate.isValid()) {
        TContractPerson person;
        FPersons->FindPerson(contract.PersonId, person);
        const TPpkRates ppk = PersonPpkRates(contract.CompanyId, person, item.PaymentDate);
        // Warns only when the person's rate is below 2% and the item's contribution differs from
        // what that rate gives. At 0.5% of a base of 5000 the reduced contribution is 25, so an
        // item holding 100 gets the warning.
        if (ppk.Active && ppk.EmployeeBasic < Currency::fromInt(2) &&
            ApplyPercent(item.PpkBase, ppk.EmployeeBasic) != item.PpkEmployee)
            warnings << QStringLiteral("PPK: obniżona wpłata podstawowa %1% nie przysługuje - wynagrodzenie wypłacone w "
                                       "miesiącu ponad 1,2 minimalnego; naliczono 2% (art. 27 ust. 5 ustawy o PPK).")
                            .arg(HoursText(ppk.EmployeeBasic));
    }
    return warnings;
}
