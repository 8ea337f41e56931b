// Employment contracts, their changes of terms, the terms in force on a day
// and the warnings shown beside a contract.
#include "payroll/storage/uPayrollCalcCache.h"

#include "base/uXmlChars.h"
#include "contracts/uCivilContractRepository.h"
#include "core/uDataModule.h"
#include "core/uDbApplicationLock.h"
#include "domain/uMoney.h"
#include "domain/uPayrollError.h"
#include "domain/uPayrollValidation.h"
#include "domain/uWorkSchedule.h"
#include "payroll/storage/uPayrollTables.h"

#include <cmath>

namespace {

// Column and parameter names are written as UTF-16 literals and turned into QString here; the
// literal must end with a zero, as fromUtf16 is given no length.
QString P(const char16_t* name) { return QString::fromUtf16(name); }

// The text ends with WHERE, so a caller must append a condition and cannot run it as it stands.
// The position of a column is its number in ReadContractRow: a column put in the middle shifts
// those after it, up to the surname at 39 and the first name at 40. The inner join leaves out a
// contract whose person row is missing.
const QString ContractSelect = QStringLiteral(
    "SELECT u.id, u.id_firma, u.id_umowa_wykonawca, u.numer, u.rodzaj, u.data_zawarcia, u.data_rozpoczecia, "
    "u.data_zakonczenia, u.stanowisko, u.etat_licznik, u.etat_mianownik, u.sposob_wynagrodzenia, u.wynagrodzenie, "
    "u.stawka_godzinowa, u.koszty, u.prawa_autorskie, u.uwagi, u.utworzyl, u.data_utworzenia, u.zmienil, "
    "u.data_modyfikacji, u.wersja, u.ubezpieczenie_chorobowe_od, u.bez_okresu_wyczekiwania, "
    "u.dni_chorobowe_poprzednio, u.staz_przed_umowa, u.wyksztalcenie, u.pierwsza_praca, u.system_czasu_pracy, "
    "u.okres_rozliczeniowy, u.praca_nocna_8, u.kod_zawodu, u.rozwiazanie_tryb, u.rozwiazanie_podstawa, "
    "u.rozwiazanie_podstawa_opis, u.rozwiazanie_strona, u.warunki_szczegolne, u.zwolnienie_fp_do, u.miejsce_pracy, "
    "w.nazwisko, w.imie FROM umowa_o_prace u JOIN umowa_wykonawca w ON w.id = u.id_umowa_wykonawca WHERE ");

// By position, in the order of the select list above: a large employer's
// contracts are read whole by several windows. A flag is set only by exactly
// 1, whatever else a foreign program stored.
TEmploymentContract ReadContractRow(const TDbRow& r)
{
    TEmploymentContract c;
    c.Id = r.IntAt(0);
    c.CompanyId = r.IntAt(1);
    c.PersonId = r.IntAt(2);
    c.Number = r.TextAt(3);
    c.Kind = TEmploymentKindHelper::FromCode(r.IntAt(4));
    c.ConclusionDate = r.DateAt(5);
    c.StartDate = r.DateAt(6);
    c.EndDate = r.DateAt(7);
    c.Position = r.TextAt(8);
    c.WorkTimeNumerator = r.IntAt(9);
    c.WorkTimeDenominator = r.IntAt(10);
    c.PayKind = TEmploymentPayKindHelper::FromCode(r.IntAt(11));
    c.MonthlySalary = r.MoneyAt(12);
    c.HourlyRate = r.MoneyAt(13);
    c.CostsKind = TEmploymentCostsKindHelper::FromCode(r.IntAt(14));
    c.CopyrightPercent = r.IntAt(15);
    c.Notes = r.TextAt(16);
    c.CreatedBy = r.TextAt(17);
    c.CreatedAt = r.DateTimeAt(18);
    c.ModifiedBy = r.TextAt(19);
    c.ModifiedAt = r.DateTimeAt(20);
    c.Version = r.IntAt(21);
    c.SicknessInsuredFrom = r.DateAt(22);
    c.NoWaitingPeriod = r.IntAt(23) == 1;
    c.PreviousSickDays = r.IntAt(24);
    c.PriorExperienceMonths = r.IntAt(25);
    c.Education = TEducationLevelHelper::FromCode(r.IntAt(26));
    c.FirstJob = r.IntAt(27) == 1;
    c.WorkTimeSystem = TWorkTimeSystemHelper::FromCode(r.IntAt(28));
    c.SettlementMonths = r.IntAt(29);
    c.LimitedNightWork = r.IntAt(30) == 1;
    c.OccupationCode = r.TextAt(31);
    c.TerminationModeCode = r.TextAt(32);
    c.TerminationLegalCode = r.TextAt(33);
    c.TerminationLegalText = r.TextAt(34);
    c.TerminationInitiatedBy = r.IntAt(35);
    c.SpecialConditions = r.IntAt(36) == 1;
    c.FundsExemptTo = r.DateAt(37);
    c.WorkPlace = r.TextAt(38);
    // The trim removes the joining space when the surname or the first name is empty.
    c.PersonName = (r.TextAt(39) + u' ' + r.TextAt(40)).trimmed();
    return c;
}

// The columns a save writes (the company is added by the insert alone).
TSqlParams ContractValues(const TEmploymentContract& c)
{
    // The keys are column names. Left out are the id, the version and the author and time of the
    // save, which SaveContract hands to the table separately. A new column needs an entry here as
    // well as in ContractSelect and ReadContractRow, otherwise it is read but not saved.
    return {
        {P(u"id_umowa_wykonawca"), c.PersonId},
        {P(u"numer"), c.Number},
        {P(u"rodzaj"), TEmploymentKindHelper::Code(c.Kind)},
        {P(u"data_zawarcia"), c.ConclusionDate},
        {P(u"data_rozpoczecia"), c.StartDate},
        {P(u"data_zakonczenia"), c.EndDate},
        {P(u"stanowisko"), c.Position},
        {P(u"etat_licznik"), c.WorkTimeNumerator},
        {P(u"etat_mianownik"), c.WorkTimeDenominator},
        {P(u"sposob_wynagrodzenia"), TEmploymentPayKindHelper::Code(c.PayKind)},
        {P(u"wynagrodzenie"), QVariant::fromValue(c.MonthlySalary)},
        {P(u"stawka_godzinowa"), QVariant::fromValue(c.HourlyRate)},
        {P(u"koszty"), TEmploymentCostsKindHelper::Code(c.CostsKind)},
        {P(u"prawa_autorskie"), c.CopyrightPercent},
        {P(u"uwagi"), c.Notes},
        {P(u"ubezpieczenie_chorobowe_od"), c.SicknessInsuredFrom},
        {P(u"bez_okresu_wyczekiwania"), c.NoWaitingPeriod},
        {P(u"dni_chorobowe_poprzednio"), c.PreviousSickDays},
        {P(u"staz_przed_umowa"), c.PriorExperienceMonths},
        {P(u"wyksztalcenie"), TEducationLevelHelper::Code(c.Education)},
        {P(u"pierwsza_praca"), c.FirstJob},
        {P(u"system_czasu_pracy"), TWorkTimeSystemHelper::Code(c.WorkTimeSystem)},
        {P(u"okres_rozliczeniowy"), c.SettlementMonths},
        {P(u"praca_nocna_8"), c.LimitedNightWork},
        {P(u"kod_zawodu"), c.OccupationCode},
        {P(u"rozwiazanie_tryb"), c.TerminationModeCode},
        {P(u"rozwiazanie_podstawa"), c.TerminationLegalCode},
        {P(u"rozwiazanie_podstawa_opis"), c.TerminationLegalText},
        {P(u"rozwiazanie_strona"), c.TerminationInitiatedBy},
        {P(u"warunki_szczegolne"), c.SpecialConditions},
        {P(u"zwolnienie_fp_do"), c.FundsExemptTo},
        {P(u"miejsce_pracy"), c.WorkPlace},
    };
}

// Read by column name, unlike contracts, so the order of the columns does not matter here. The row
// names only its contract; the person and the company have to be found through it.
TEmploymentChange ReadChangeRow(const TDbRow& r)
{
    TEmploymentChange z;
    z.Id = r.Int(u"id");
    z.ContractId = r.Int(u"id_umowa_o_prace");
    z.ValidFrom = r.Date(u"obowiazuje_od");
    z.Position = r.Text(u"stanowisko");
    z.WorkTimeNumerator = r.Int(u"etat_licznik");
    z.WorkTimeDenominator = r.Int(u"etat_mianownik");
    z.MonthlySalary = r.Money(u"wynagrodzenie");
    z.HourlyRate = r.Money(u"stawka_godzinowa");
    z.Notes = r.Text(u"uwagi");
    z.CreatedBy = r.Text(u"utworzyl");
    z.CreatedAt = r.DateTime(u"data_utworzenia");
    return z;
}

// Turns a failed validation into an exception with the validator's own message, so the save that
// called it stops before it writes.
void RequireValid(const TPayrollValidationResult& result)
{
    if (!result.Valid)
        throw EPayrollError(result.Message);
}

// The probation a fixed-term contract that follows it allows (art. 25 § 2 of
// the Labour Code): one month before a contract of less than 6 months, two
// before one of 6 to under 12 months; 0 when the general limit applies.
int ProbationLimitMonths(const TEmploymentContract& fixedTerm)
{
    // Without both dates the length is unknown, and 0 tells the caller that this contract sets no
    // limit of its own.
    if (!fixedTerm.StartDate.isValid() || !fixedTerm.EndDate.isValid())
        return 0;
    // The contract lasts n months when it ends on the day before the same day
    // n months later.
    const QDate end = fixedTerm.EndDate;
    // For a start on 1 January the sixth month ends on 30 June (1 July less a day): an end on 29
    // June gives a limit of one month, an end on 30 June goes on to the next test. addMonths falls
    // back to the last day of a shorter month.
    if (end < fixedTerm.StartDate.addMonths(6).addDays(-1))
        return 1;
    // With the same start on 1 January, an end on 30 December still gives two months, and 31
    // December, a full year, gives 0.
    if (end < fixedTerm.StartDate.addMonths(12).addDays(-1))
        return 2;
    return 0;
}

}  // namespace

void TPayrollRepository::RunInTransaction(const std::function<void()>& work)
{
    // Every write first takes the write lock of the payroll and contract data
    // (SQLite: BEGIN IMMEDIATE; SQL Server: the application lock), and only
    // then reads what it checks.
    RunUnderCompanyDataLock<EPayrollError>(*FConnection, work);
}

TContractPersons TPayrollRepository::GetEmployees(qint32 companyId, bool includeInactive)
{
    return FPersons->GetPersons(companyId, includeInactive);
}

// The one reader of contract rows in this class. The condition becomes part of the SQL text, so it
// may hold only column tests and named placeholders, with the values in params. The newest start
// comes first, and the id settles equal dates so that the order is total.
TEmploymentContracts TPayrollRepository::QueryContracts(const QString& condition, const TSqlParams& params)
{
    TEmploymentContracts list;
    TKeptRow rowKept = SelectKept(ContractSelect + condition + QStringLiteral(" ORDER BY u.data_rozpoczecia DESC, u.id DESC"), params);
    // row is a reference to what rowKept holds, so rowKept has to stay in scope until the loop is
    // done.
    TDbRow& row = *rowKept;
    while (row.Next())
        list.append(ReadContractRow(row));
    return list;
}

TEmploymentContracts TPayrollRepository::GetContracts(qint32 companyId, qint32 personId)
{
    // Person 0 stands for the whole company. A caller that wants one employee must therefore rule
    // out 0 first, or it gets everybody's contracts.
    if (personId == 0)
        return QueryContracts(QStringLiteral("u.id_firma = :id_firma"), {{P(u"id_firma"), companyId}});
    return QueryContracts(QStringLiteral("u.id_firma = :id_firma AND u.id_umowa_wykonawca = :id_osoby"),
                          {{P(u"id_firma"), companyId}, {P(u"id_osoby"), personId}});
}

// The contracts of a group of persons in one read; each person's keep the
// order of a read of the person's alone (the order is total).
void TPayrollRepository::ReadContractsAhead(qsizetype from)
{
    // group.In is joined directly to the column name, so it has to complete the condition by
    // itself, with its values in group.Params. The second lambda tells the cache which person a
    // row belongs to, as one read returns the rows of several persons mixed.
    const TPersonGroup& group = PersonGroupAhead(from);
    FCache->ReadAhead(
        FCache->ContractsAhead, group,
        [&] { return QueryContracts(QStringLiteral("u.id_umowa_wykonawca") + group.In, group.Params); },
        [](const TEmploymentContract& c) { return c.PersonId; });
}

bool TPayrollRepository::FindContract(qint32 id, TEmploymentContract& contract)
{
    const TEmploymentContracts found = QueryContracts(QStringLiteral("u.id = :id"), {{P(u"id"), id}});
    // When nothing is found, contract is reset to an empty one, so a caller must not expect its
    // earlier content to survive a false result.
    contract = found.isEmpty() ? TEmploymentContract{} : found.first();
    return !found.isEmpty();
}

// For the year 2024 the sequence has the form UP/…/2024. The query returns the company's numbers
// of all years, and the prefix and suffix pick the sequence. The number is only proposed, not
// reserved: SaveContract looks for a duplicate when the contract is saved.
QString TPayrollRepository::NextContractNumber(qint32 companyId, int year)
{
    const QString prefix = QStringLiteral("UP/");
    const QString suffix = u'/' + QString::number(year);
    TDbRow numbers = FConnection->Select(QStringLiteral("SELECT numer FROM umowa_o_prace WHERE id_firma = :id_firma"),
                                         {{P(u"id_firma"), companyId}});
    return NextNumberInSequence(numbers, prefix, suffix);
}

// The work is done on a normalized copy, and contract itself is replaced only by the final read. A
// save that throws thus leaves the caller's object as the user typed it, with its old id and
// version.
void TPayrollRepository::SaveContract(TEmploymentContract& contract, const QString& user)
{
    // The texts of a contract reach the ZUS registration files and printouts:
    // characters XML cannot hold are refused as typed.
    for (const auto& [text, caption] : {std::pair{&contract.Number, u"Numer umowy"}, {&contract.Position, u"Stanowisko"},
                                        {&contract.WorkPlace, u"Miejsce pracy"},
                                        {&contract.TerminationLegalText, u"Podstawa prawna rozwiązania"},
                                        {&contract.Notes, u"Uwagi"}})
        if (const QString m = NonXmlCharMessage(QString::fromUtf16(caption), *text); !m.isEmpty())
            throw EPayrollError(m);
    // Normalizing comes before validation and the comparisons below, so that they judge the very
    // values that will be written.
    TEmploymentContract c = TEmploymentContractHelper::Normalized(contract);
    RequirePayroll(c.CompanyId);
    RequireValid(ValidateEmploymentContract(c));
    TContractPerson person;
    if (!FPersons->FindPerson(c.PersonId, person) || person.CompanyId != c.CompanyId)
        throw EPayrollError(QStringLiteral("Pracownik umowy nie należy do firmy."));

    // Stays 0 unless the save moves the contract to another employee.
    qint32 previousPerson = 0;
    if (c.Id != 0) {
        TEmploymentContract stored;
        if (!FindContract(c.Id, stored))
            throw EPayrollError(QStringLiteral("Nie znaleziono umowy o pracę - mogła zostać usunięta."));
        // This early test can name the user who made the change. The write lock is not held yet,
        // so UpdateVersioned is given the same version and tests it once more at the moment of
        // writing.
        if (stored.Version != c.Version)
            throw EPayrollConflictError(
                QStringLiteral("Umowę %1 zmienił w międzyczasie inny użytkownik (%2) - zamknij okno i otwórz ją ponownie.")
                    .arg(stored.Number, stored.ModifiedBy));
        // The company is written by the insert alone: a contract stays in its
        // company, and so must its employee.
        c.CompanyId = stored.CompanyId;
        // The first test used the company the caller passed in. If that was company 5 while the
        // contract is stored in company 3, an employee of 5 passes there and is refused here.
        if (person.CompanyId != c.CompanyId)
            throw EPayrollError(QStringLiteral("Pracownik umowy nie należy do firmy."));
        // Items are counted whatever the state of their list, so a draft is enough to fix the
        // employee and the pay kind. The amounts, the position and the other terms can still be
        // saved.
        const qint64 items = ReadInt64(FConnection->GetValue(
            QStringLiteral("SELECT COUNT(*) FROM lista_plac_pozycja WHERE id_umowa_o_prace = :id"), {{P(u"id"), c.Id}}));
        if (items > 0 && (stored.PersonId != c.PersonId || stored.PayKind != c.PayKind))
            throw EPayrollError(QStringLiteral("Umowa jest na listach płac - pracownika i sposobu wynagradzania nie można "
                                               "zmienić (zmianę warunków wpisz jako zmianę od dnia)."));
        if (stored.PersonId != c.PersonId)
            previousPerson = stored.PersonId;
    }
    // For a new contract the id is 0 and GetChanges returns nothing. Otherwise moving the start
    // must not overtake a change: with a change from 1 March, a start on 28 February is accepted
    // and one on 1 March is refused.
    for (const TEmploymentChange& z : GetChanges(c.Id))
        if (z.ValidFrom <= c.StartDate)
            throw EPayrollError(QStringLiteral("Umowa ma zmianę warunków obowiązującą przed dniem rozpoczęcia albo w tym "
                                               "dniu - popraw datę zmiany."));
    // The number must be unique within the company, not only for the employee. The test on the id
    // keeps a stored contract from colliding with itself when it is saved under an unchanged
    // number.
    const qint64 sameNumber = ReadInt64(FConnection->GetValue(
        QStringLiteral("SELECT COUNT(*) FROM umowa_o_prace WHERE id_firma = :id_firma AND numer = :numer AND id <> :id"),
        {{P(u"id_firma"), c.CompanyId}, {P(u"numer"), c.Number}, {P(u"id"), c.Id}}));
    if (sameNumber > 0)
        throw EPayrollError(QStringLiteral("Umowa o numerze %1 już jest - zmień numer.").arg(c.Number));

    // When the contract changes hands, both employees are affected: one loses it and the other
    // gains it, so both go into the snapshot and the recalculation.
    QList<qint32> persons{c.PersonId};
    if (previousPerson != 0)
        persons.append(previousPerson);
    // Opened before the transaction and alive until the method returns, so it covers the
    // recalculation and also the read at the end.
    TCalcScope scope(*this);
    const TDbStamp stamp{user, Now()};
    RunInTransaction([&] {
        // The snapshot has to be taken before the row is written, because RecalculateAndCheck
        // needs the state from before the change. Taken later, it would already contain the new
        // terms.
        const TSnapshot snapshot = Snapshot(persons);
        TSqlParams values = ContractValues(c);
        // An id of 0 marks a contract not stored yet. The insert puts the new id into c, which the
        // read after the transaction relies on.
        if (c.Id == 0) {
            values.append({P(u"id_firma"), c.CompanyId});
            c.Id = qint32(EmploymentContractTable().InsertAndGetId(*FConnection, values, stamp));
        } else {
            // c.Version is the version the user started from, not one read again here; a fresher
            // one would let this save overwrite another user's changes.
            EmploymentContractTable().UpdateVersioned<EPayrollConflictError>(
                *FConnection, c.Id, c.Version, values, stamp,
                QStringLiteral("Umowę %1 zmienił w międzyczasie inny użytkownik - zamknij okno i otwórz ją ponownie.")
                    .arg(c.Number));
        }
        RecalculateAndCheck(snapshot, QDate());
    });
    // Reading the row back gives the caller the stored version, the stamps and the joined person
    // name. The next save from the same window is compared with that version.
    TEmploymentContract stored;
    if (!FindContract(c.Id, stored))
        throw EPayrollError(QStringLiteral("Nie odczytano zapisanej umowy o pracę."));
    contract = stored;
}

// Deletes a contract together with its changes of terms, provided no payroll item uses it. An
// unknown id is passed over in silence, so deleting what another user has already deleted is not
// an error.
void TPayrollRepository::DeleteContract(qint32 id)
{
    TEmploymentContract c;
    if (!FindContract(id, c))
        return;
    RequirePayroll(c.CompanyId);
    const qint64 items = ReadInt64(FConnection->GetValue(
        QStringLiteral("SELECT COUNT(*) FROM lista_plac_pozycja WHERE id_umowa_o_prace = :id"), {{P(u"id"), id}}));
    // Items on drafts count as well as those on approved lists. This first look spares the user
    // the wait for the lock; the one inside the transaction decides.
    if (items > 0)
        throw EPayrollError(
            QStringLiteral("Umowa %1 jest na listach płac - nie można jej usunąć (można wpisać datę zakończenia).")
                .arg(c.Number));
    TCalcScope scope(*this);
    RunInTransaction([&] {
        // An item added by another user since the first look keeps the contract.
        if (ReadInt64(FConnection->GetValue(QStringLiteral("SELECT COUNT(*) FROM lista_plac_pozycja WHERE "
                                                           "id_umowa_o_prace = :id"),
                                            {{P(u"id"), id}})) > 0)
            throw EPayrollError(
                QStringLiteral("Umowa %1 jest na listach płac - nie można jej usunąć (można wpisać datę zakończenia).")
                    .arg(c.Number));
        const TSnapshot snapshot = Snapshot({c.PersonId});
        // The changes go before the contract because their rows point at it by id.
        FConnection->ExecSQL(QStringLiteral("DELETE FROM umowa_o_prace_zmiana WHERE id_umowa_o_prace = :id"),
                             {{P(u"id"), id}});
        EmploymentContractTable().Delete(*FConnection, id);
        RecalculateAndCheck(snapshot, QDate());
    });
}

TEmploymentChanges TPayrollRepository::GetChanges(qint32 contractId)
{
    // A contract not saved yet has the id 0 and no changes, so the database is not asked.
    TEmploymentChanges list;
    if (contractId == 0)
        return list;
    // The oldest change comes first, and this is the order in which TermsOn passes the list on.
    TKeptRow rowKept = SelectKept(EmploymentChangeTable().SelectSql() +
                                      QStringLiteral(" WHERE id_umowa_o_prace = :id ORDER BY obowiazuje_od, id"),
                                  {{P(u"id"), contractId}});
    TDbRow& row = *rowKept;
    while (row.Next())
        list.append(ReadChangeRow(row));
    return list;
}

// Saves one change of terms under its contract. As in SaveContract, the caller's object is written
// to only after the transaction has succeeded.
void TPayrollRepository::SaveChange(TEmploymentChange& change, const QString& user)
{
    TEmploymentChange z = change;
    z.Position = z.Position.trimmed();
    z.Notes = z.Notes.trimmed();
    const QString deleted = QStringLiteral("Nie znaleziono zmiany warunków - mogła zostać usunięta.");
    if (z.Id != 0) {
        // The contract of a change is written by the insert alone; the stored
        // one is the contract to check against.
        const QVariant stored = FConnection->GetValue(
            QStringLiteral("SELECT id_umowa_o_prace FROM umowa_o_prace_zmiana WHERE id = :id"), {{P(u"id"), z.Id}});
        if (stored.isNull())
            throw EPayrollError(deleted);
        // Whatever contract the caller put into the change is overwritten here, so an existing
        // change cannot be moved to another contract, and it is validated against the one it
        // belongs to.
        z.ContractId = qint32(ReadInt64(stored));
    }
    TEmploymentContract contract;
    // A new change entered under an unsaved contract arrives with the contract id 0, finds nothing
    // and gets the request to save the contract first.
    if (!FindContract(z.ContractId, contract))
        throw EPayrollError(QStringLiteral("Nie znaleziono umowy o pracę - zapisz najpierw umowę."));
    RequirePayroll(contract.CompanyId);
    // A change carries no pay kind: the contract's decides which amount counts.
    if (contract.PayKind == epkMonthly)
        z.HourlyRate = Currency();
    else
        z.MonthlySalary = Currency();
    RequireValid(ValidateEmploymentChange(z, contract));
    // Two changes from the same day would leave it open which terms apply. Skipping the change's
    // own id lets it be saved again without moving its day.
    for (const TEmploymentChange& other : GetChanges(contract.Id))
        if (other.Id != z.Id && other.ValidFrom == z.ValidFrom)
            throw EPayrollError(QStringLiteral("Zmiana warunków od tego dnia już jest - popraw ją zamiast dodawać nową."));

    TCalcScope scope(*this);
    const TDbStamp stamp{user, Now()};
    RunInTransaction([&] {
        // Only one person is listed, as a change cannot alter whose contract it belongs to.
        const TSnapshot snapshot = Snapshot({contract.PersonId});
        TSqlParams values{{P(u"obowiazuje_od"), z.ValidFrom},
                          {P(u"stanowisko"), z.Position},
                          {P(u"etat_licznik"), z.WorkTimeNumerator},
                          {P(u"etat_mianownik"), z.WorkTimeDenominator},
                          {P(u"wynagrodzenie"), QVariant::fromValue(z.MonthlySalary)},
                          {P(u"stawka_godzinowa"), QVariant::fromValue(z.HourlyRate)},
                          {P(u"uwagi"), z.Notes}};
        // The contract id is added for the insert alone. The author and the time are filled in by
        // hand because, unlike a contract, a change is not read back after the save.
        if (z.Id == 0) {
            values.append({P(u"id_umowa_o_prace"), z.ContractId});
            z.Id = qint32(EmploymentChangeTable().InsertAndGetId(*FConnection, values, stamp));
            z.CreatedBy = stamp.User.trimmed();
            z.CreatedAt = stamp.Time;
        } else if (EmploymentChangeTable().UpdateNeutral(*FConnection, z.Id, values) == 0) {
            // Changes carry no version, so the last save wins; but a change
            // deleted meanwhile must not be reported as saved.
            throw EPayrollError(deleted);
        }
        RecalculateAndCheck(snapshot, QDate());
    });
    // Assigned after the transaction: had the insert failed, the caller's change would still have
    // the id 0, and a second try would insert it instead of updating a row that does not exist.
    change = z;
}

void TPayrollRepository::DeleteChange(qint32 id)
{
    // The change itself names neither the company nor the person, so both are fetched through its
    // contract before the row is deleted.
    TDbRow row = FConnection->Select(
        QStringLiteral("SELECT z.id_umowa_o_prace, u.id_firma, u.id_umowa_wykonawca FROM umowa_o_prace_zmiana z "
                       "JOIN umowa_o_prace u ON u.id = z.id_umowa_o_prace WHERE z.id = :id"),
        {{P(u"id"), id}});
    if (!row.Next())
        return;
    const qint32 companyId = row.Int(u"id_firma");
    const qint32 personId = row.Int(u"id_umowa_wykonawca");
    // The two values are copied out first, then the read is ended so that it is not still open
    // when the write transaction starts.
    row.Finish();
    RequirePayroll(companyId);
    TCalcScope scope(*this);
    RunInTransaction([&] {
        const TSnapshot snapshot = Snapshot({personId});
        EmploymentChangeTable().Delete(*FConnection, id);
        RecalculateAndCheck(snapshot, QDate());
    });
}

// Reads the changes on each call, while the contract's own terms come from the object passed in,
// including edits not saved yet. For a contract with the id 0 those are the only terms there are.
TEmploymentTerms TPayrollRepository::TermsOn(const TEmploymentContract& contract, const QDate& date)
{
    return TEmploymentChangeArrayHelper::TermsOn(GetChanges(contract.Id), contract, date);
}

// Collects remarks for display and changes nothing. The contract may be one still being edited;
// its neighbours and its changes of terms are read from the database.
QStringList TPayrollRepository::ContractWarnings(const TEmploymentContract& contract, const QDate& date)
{
    QStringList warnings;
    if (contract.WorkTimeSystem == wtsEquivalent && contract.SettlementMonths > 1)
        warnings << QStringLiteral("System równoważny z okresem rozliczeniowym %1 mies. - tylko w szczególnie "
                                   "uzasadnionych przypadkach (do 3 miesięcy) albo przy pracach sezonowych lub zależnych "
                                   "od warunków atmosferycznych (do 4) - art. 135 § 2-3 KP.")
                        .arg(contract.SettlementMonths);

    // A probation followed the next day by a fixed-term contract of the same
    // employee may be only as long as that contract allows; the warning stands
    // beside both, whichever of the two was entered last.
    if ((contract.Kind == ekProbation || contract.Kind == ekFixedTerm) && contract.PersonId != 0 &&
        contract.StartDate.isValid() && contract.EndDate.isValid()) {
        // The test for person 0 above matters here, because GetContracts would take it as a
        // request for the whole company.
        for (const TEmploymentContract& other : GetContracts(contract.CompanyId, contract.PersonId)) {
            if (other.Id == contract.Id || !other.StartDate.isValid() || !other.EndDate.isValid())
                continue;
            // The two must touch: a probation ending on 31 March is matched by a fixed-term
            // contract from 1 April, but not by one from 2 April.
            const bool probationFirst = contract.Kind == ekProbation && other.Kind == ekFixedTerm &&
                                        other.StartDate == contract.EndDate.addDays(1);
            const bool probationBefore = contract.Kind == ekFixedTerm && other.Kind == ekProbation &&
                                         contract.StartDate == other.EndDate.addDays(1);
            if (!probationFirst && !probationBefore)
                continue;
            const TEmploymentContract& probation = probationFirst ? contract : other;
            // The limit comes from the length of the fixed-term contract, while the days compared
            // with it are those of the probation, whichever of the two is the one shown.
            const int limit = ProbationLimitMonths(probationFirst ? other : contract);
            // A probation from 1 January to 31 March before a contract from 1 April to 31 August:
            // the contract is under 6 months, so the limit is 1, the last allowed day is 31
            // January, and the warning appears.
            if (limit > 0 && probation.EndDate > probation.StartDate.addMonths(limit).addDays(-1))
                warnings << QStringLiteral("Okres próbny przekracza %1 mies. dopuszczalne przy umowie na czas określony, "
                                           "która po nim następuje (art. 25 § 2 Kodeksu pracy).")
                                .arg(limit);
            // The first adjoining contract settles the matter, even when it gives no warning.
            break;
        }
    }

    // The comparison with the minimum wage needs rates and a monthly amount, and the denominator
    // is divided by. The warnings gathered so far are returned all the same.
    if (!FRates || contract.PayKind == epkHourly || contract.WorkTimeDenominator <= 0)
        return warnings;
    // Without a day from the caller, the terms and rates of the contract's first day are compared.
    const QDate day = date.isValid() ? date : contract.StartDate;
    if (!day.isValid())
        return warnings;
    // When the rates or terms for the day cannot be had, the message becomes one more warning, so
    // the window still opens and shows the others.
    try {
        const TPayrollRates rates = FRates->RatesOn(day);
        const TEmploymentTerms terms = TermsOn(contract, day);
        // Tested again because a change of terms carries its own fraction, which need not be the
        // contract's.
        if (terms.WorkTimeDenominator <= 0)
            return warnings;
        // The fraction of the minimum wage in floating point, to the nearest
        // ten-thousandth (ties to even), then to grosze.
        const double share = double(rates.MinimumWage.raw()) * terms.WorkTimeNumerator / terms.WorkTimeDenominator;
        const Currency minimum = RoundGrosze(Currency::fromRaw(qint64(std::nearbyint(share))));
        // A salary of zero counts as not entered and gives no warning; one equal to the minimum
        // passes.
        if (terms.MonthlySalary > Currency() && terms.MonthlySalary < minimum)
            warnings << QStringLiteral("Wynagrodzenie %1 jest niższe niż minimalne przy etacie %2 (%3).")
                            .arg(FormatMoney(terms.MonthlySalary), TEmploymentTermsHelper::WorkTimeText(terms),
                                 FormatMoney(minimum));
    } catch (const EPayrollError& e) {
        warnings << e.message();
    }
    return warnings;
}
