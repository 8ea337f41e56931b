// Absences of employees: reading, saving and deleting them with the checks
// that keep a person's absences consistent (one contract covering every day,
// no two absences sharing a day, approved lists untouched, leave limits) and
// the recalculation of the person's draft items in the same transaction.
#include "payroll/storage/uPayrollCalcCache.h"

#include "base/uDateTexts.h"
#include "contracts/uCivilContractRepository.h"
#include "core/uDataModule.h"
#include "core/uDbTable.h"
#include "core/uSqlDialect.h"
#include "domain/uPayrollError.h"

namespace {

// The name must end with a zero character, as fromUtf16 gets no length.
QString P(const char16_t* name) { return QString::fromUtf16(name); }

using enum TDbColumnKind;

const TDbTable& AbsenceTable()
{
    // Lists the columns that an insert or update may write, apart from the user and time, which
    // come with the stamp. A column added here also needs its place in AbsenceValues, the select
    // list and ReadAbsenceRow.
    static const TDbTable table(QStringLiteral("nieobecnosc"),
                                {{u"id", Int}, {u"id_firma", Int}, {u"id_umowa_wykonawca", Int}, {u"rodzaj", Int},
                                 {u"data_od", Date}, {u"data_do", Date}, {u"zaswiadczenie", Text}, {u"podstawa", Money},
                                 {u"urlop_rodzaj", Int}, {u"szpital_od", Date}, {u"szpital_do", Date},
                                 {u"inne_tytuly", Int}, {u"zasilek_inne_tytuly", Money}, {u"wyrownanie_wniosek", Date},
                                 {u"opieka_nad", Int}, {u"opieka_dni_wykorzystane", Int}, {u"uwagi", Text}},
                                TDbAudit::Full);
    return table;
}

// The order is a contract with ReadAbsenceRow: positions 0 to 21 come from the absence, 22 and 23
// from the person. A column put in the middle shifts every later index there.
const QString AbsenceColumns = QStringLiteral(
    "SELECT n.id, n.id_firma, n.id_umowa_wykonawca, n.rodzaj, n.data_od, n.data_do, n.zaswiadczenie, n.podstawa, "
    "n.urlop_rodzaj, n.szpital_od, n.szpital_do, n.inne_tytuly, n.zasilek_inne_tytuly, n.wyrownanie_wniosek, "
    "n.opieka_nad, n.opieka_dni_wykorzystane, n.uwagi, n.utworzyl, n.data_utworzenia, n.zmienil, n.data_modyfikacji, "
    "n.wersja, w.nazwisko, w.imie ");
// Ends in WHERE, so a condition must follow, and it has to use the aliases n and w.
const QString AbsenceSelect =
    AbsenceColumns + QStringLiteral("FROM nieobecnosc n JOIN umowa_wykonawca w ON w.id = n.id_umowa_wykonawca WHERE ");
// The id settles the order of absences that start on the same day.
const QString AbsenceOrder = QStringLiteral(" ORDER BY n.data_od, n.id");

// By position, in the order of the select list above: a name looked up in
// every row cost a large employer's absences window a tenth of its reading.
TAbsence ReadAbsenceRow(const TDbRow& r)
{
    TAbsence a;
    a.Id = r.IntAt(0);
    a.CompanyId = r.IntAt(1);
    a.PersonId = r.IntAt(2);
    a.Kind = TAbsenceKindHelper::FromCode(r.IntAt(3));
    a.DateFrom = r.DateAt(4);
    a.DateTo = r.DateAt(5);
    a.Certificate = r.TextAt(6);
    a.ManualBase = r.MoneyAt(7);
    a.MaternityLeave = TMaternityLeaveHelper::FromCode(r.IntAt(8));
    a.HospitalFrom = r.DateAt(9);
    a.HospitalTo = r.DateAt(10);
    a.OtherTitles = TMaternityOtherTitlesHelper::FromCode(r.IntAt(11));
    a.OtherBenefit = r.MoneyAt(12);
    a.CompensationRequest = r.DateAt(13);
    a.CareFor = TCareRecipientHelper::FromCode(r.IntAt(14));
    a.CareDaysUsed = r.IntAt(15);
    a.Notes = r.TextAt(16);
    a.CreatedBy = r.TextAt(17);
    a.CreatedAt = r.DateTimeAt(18);
    a.ModifiedBy = r.TextAt(19);
    a.ModifiedAt = r.DateTimeAt(20);
    a.Version = r.IntAt(21);
    // Trimming removes the joining space when either part of the name is empty.
    a.PersonName = (r.TextAt(22) + u' ' + r.TextAt(23)).trimmed();
    return a;
}

// The columns a save writes (company and person are written by the insert alone).
TSqlParams AbsenceValues(const TAbsence& a)
{
    // Insert and update share these values, so a field left out here would be read but never
    // saved.
    return {
        {P(u"rodzaj"), TAbsenceKindHelper::Code(a.Kind)},
        {P(u"data_od"), a.DateFrom},
        {P(u"data_do"), a.DateTo},
        {P(u"zaswiadczenie"), a.Certificate},
        {P(u"podstawa"), QVariant::fromValue(a.ManualBase)},
        {P(u"urlop_rodzaj"), TMaternityLeaveHelper::Code(a.MaternityLeave)},
        {P(u"szpital_od"), a.HospitalFrom},
        {P(u"szpital_do"), a.HospitalTo},
        {P(u"inne_tytuly"), TMaternityOtherTitlesHelper::Code(a.OtherTitles)},
        {P(u"zasilek_inne_tytuly"), QVariant::fromValue(a.OtherBenefit)},
        {P(u"wyrownanie_wniosek"), a.CompensationRequest},
        {P(u"opieka_nad"), TCareRecipientHelper::Code(a.CareFor)},
        {P(u"opieka_dni_wykorzystane"), a.CareDaysUsed},
        {P(u"uwagi"), a.Notes},
    };
}

// The kind is tested as well, so a parental leave code on an absence of another kind does not
// count. ChangeAbsence uses this to reach further back in the recalculation.
bool IsParentalAbsence(const TAbsence& a) { return a.Kind == akMaternity && IsParentalLeave(a.MaternityLeave); }

}  // namespace

TAbsences TPayrollRepository::QueryAbsences(const QString& condition, const TSqlParams& params)
{
    TAbsences list;
    // The condition becomes part of the SQL text, so values belong in params and not in the
    // string.
    TKeptRow rowKept = SelectKept(AbsenceSelect + condition + AbsenceOrder, params);
    TDbRow& row = *rowKept;
    while (row.Next())
        list.append(ReadAbsenceRow(row));
    return list;
}

TAbsences TPayrollRepository::CompanyAbsences(qint32 companyId)
{
    // Most of a large company's absences: SQLite would go through the
    // company's persons by its index and fetch each of their absences from
    // elsewhere in the file; the absences read in the order of their table,
    // each with its person, take two thirds of that time for the same rows.
    if (!IsSqlite(*FConnection))
        return QueryAbsences(QStringLiteral("w.id_firma = :id_firma"), {{P(u"id_firma"), companyId}});
    TAbsences list;
    // NOT INDEXED keeps SQLite from choosing an index on the absences, and the unary plus keeps
    // the company condition from using one on the persons; both are needed to get the table scan.
    // The select list has to stay AbsenceColumns, as the rows go through the same reader.
    TKeptRow rowKept = SelectKept(AbsenceColumns +
                                      QStringLiteral("FROM nieobecnosc n NOT INDEXED JOIN umowa_wykonawca w ON w.id = "
                                                     "n.id_umowa_wykonawca WHERE +w.id_firma = :id_firma") +
                                      AbsenceOrder,
                                  {{P(u"id_firma"), companyId}});
    TDbRow& row = *rowKept;
    while (row.Next())
        list.append(ReadAbsenceRow(row));
    return list;
}

TAbsences TPayrollRepository::GetAbsences(qint32 companyId, qint32 personId, const QDate& from, const QDate& to)
{
    // The bounds go into the statement, so that a year's absences do not
    // read every year of the company.
    QString condition = QStringLiteral("n.id_firma = :id_firma");
    TSqlParams params{{P(u"id_firma"), companyId}};
    // A person id of 0 means the whole company.
    if (personId != 0) {
        condition += QStringLiteral(" AND n.id_umowa_wykonawca = :id_osoby");
        params.append({P(u"id_osoby"), personId});
    }
    // The two bounds select by overlap, not containment: for 1 to 31 March, an absence from 25
    // February to 3 March is included because it ends after the 1st and starts before the 31st. An
    // invalid date leaves its side open.
    if (from.isValid()) {
        condition += QStringLiteral(" AND n.data_do >= :od");
        params.append({P(u"od"), from});
    }
    if (to.isValid()) {
        condition += QStringLiteral(" AND n.data_od <= :do");
        params.append({P(u"do"), to});
    }
    return QueryAbsences(condition, params);
}

bool TPayrollRepository::FindAbsence(qint32 id, TAbsence& absence)
{
    const TAbsences found = QueryAbsences(QStringLiteral("n.id = :id"), {{P(u"id"), id}});
    // When nothing is found the caller's absence is reset to an empty one, so its old content does
    // not survive a false result.
    absence = found.isEmpty() ? TAbsence() : found.first();
    return !found.isEmpty();
}

TAbsences TPayrollRepository::PersonAbsences(qint32 personId)
{
    return QueryAbsences(QStringLiteral("n.id_umowa_wykonawca = :id"), {{P(u"id"), personId}});
}

TEmploymentContracts TPayrollRepository::PersonContracts(qint32 personId)
{
    // The company is taken from the person, so the caller needs only the person's id; an unknown
    // person has no contracts.
    TContractPerson person;
    if (!CachedPerson(personId, person))
        return {};
    return CachedPersonContracts(person.CompanyId, personId);
}

void TPayrollRepository::SaveAbsence(TAbsence& absence, const QString& user)
{
    const qint32 id = ChangeAbsence(absence, 0, user);
    // Read back so that the caller gets the new id, version and change stamps; with the old
    // version, its next save would be refused as a conflict.
    TAbsence stored;
    if (!FindAbsence(id, stored))
        throw EPayrollError(QStringLiteral("Nie odczytano zapisanej nieobecności."));
    absence = stored;
}

void TPayrollRepository::DeleteAbsence(qint32 id, qint32 version)
{
    TAbsence stored;
    // An absence that is already gone counts as deleted, without an error.
    if (!FindAbsence(id, stored))
        return;
    if (stored.Version != version)
        throw EPayrollConflictError(
            QStringLiteral("Nieobecność zmienił lub usunął w międzyczasie inny użytkownik. Odśwież listę."));
    // The empty user is harmless here, because the delete branch writes no stamp.
    ChangeAbsence(stored, id, QString());
}

TAbsenceDays TPayrollRepository::AbsenceDays(qint32 personId)
{
    TPersonReadScope scope(*this);
    return CalculateAbsenceDays(personId, GetPersonItems(personId), PersonAbsences(personId));
}

TAbsenceDays TPayrollRepository::PreviewAbsence(const TAbsence& absence)
{
    const TAbsence a = TAbsenceHelper::Normalized(absence);
    // An unfinished entry, with no person or with missing or reversed dates, gives an empty
    // preview instead of an error.
    if (a.PersonId == 0 || !a.DateFrom.isValid() || !a.DateTo.isValid() || a.DateFrom > a.DateTo)
        return {};
    TPersonReadScope scope(*this);
    TAbsences list;
    // Absences that share a day with the previewed one are left out together with its own stored
    // state. The preview therefore still gives days where a save would be refused for overlapping.
    for (const TAbsence& other : PersonAbsences(a.PersonId))
        if (other.Id != a.Id && !AbsenceOverlaps(other, a.DateFrom, a.DateTo))
            list.append(other);
    list.append(a);
    // The whole list is calculated, since other absences can affect the result, but only the days
    // of this one are returned; a new absence is found by its id 0.
    return TAbsenceDayArrayHelper::OfAbsence(CalculateAbsenceDays(a.PersonId, GetPersonItems(a.PersonId), list), a.Id);
}

// removeId is 0 for a save, the absence's id for a delete (the absence is
// then the stored one).
qint32 TPayrollRepository::ChangeAbsence(const TAbsence& absence, qint32 removeId, const QString& user)
{
    const bool deleting = removeId != 0;
    TAbsence a = TAbsenceHelper::Normalized(absence);
    RequirePayroll(a.CompanyId);
    TCalcScope scope(*this);

    // The stored absence, the approved lists and their days are read under
    // the write lock: what another user saved or approved just before is
    // what this change is checked against.
    qint32 written = 0;
    RunInTransaction([&] {
        TAbsence stored;
        // Also true for a delete, which arrives with the stored absence and its id.
        const bool hasStored = a.Id != 0;
        if (hasStored) {
            if (!FindAbsence(a.Id, stored))
                throw EPayrollError(QStringLiteral("Nie znaleziono nieobecności - mogła zostać usunięta."));
            // The version the user edited is compared with the one now stored, so a save based on
            // old data does not overwrite someone else's change.
            if (!deleting && stored.Version != a.Version)
                throw EPayrollConflictError(QStringLiteral("Nieobecność zmienił w międzyczasie inny użytkownik (%1) - "
                                                           "zamknij okno i otwórz ją ponownie.")
                                                .arg(stored.ModifiedBy));
        }
        if (!deleting) {
            const TAbsenceValidationResult valid = ValidateAbsence(a);
            if (!valid.Valid)
                throw EPayrollError(valid.Message);
            TContractPerson person;
            if (!FPersons->FindPerson(a.PersonId, person) || person.CompanyId != a.CompanyId)
                throw EPayrollError(QStringLiteral("Pracownik nieobecności nie należy do firmy."));
            // The checks and the recalculation below work on a.PersonId alone, so a moved absence
            // would leave the former person's items uncorrected.
            if (hasStored && stored.PersonId != a.PersonId)
                throw EPayrollError(
                    QStringLiteral("Pracownika nieobecności nie można zmienić - usuń ją i dodaj nową."));
            const TEmploymentContracts contracts = GetContracts(a.CompanyId, a.PersonId);
            // Each day needs some active contract, not the same one throughout: a contract active
            // through 31 March and another from 1 April together cover 30 March to 2 April. A
            // single day in a gap refuses the whole absence.
            for (QDate day = a.DateFrom; day <= a.DateTo; day = day.addDays(1)) {
                bool covered = false;
                for (const TEmploymentContract& c : contracts)
                    if (c.CompanyId == a.CompanyId && TEmploymentContractHelper::ActiveOn(c, day)) {
                        covered = true;
                        break;
                    }
                if (!covered)
                    throw EPayrollError(
                        QStringLiteral("Dzień %1 nieobecności jest poza okresem umowy o pracę pracownika.")
                            .arg(FormatAppDate(day)));
            }
        }

        // Before holds the stored absences, after what they will be. Editing absence 5 of 4 and 5
        // gives 4 and the new 5; deleting it leaves 4.
        const TAbsences before = PersonAbsences(a.PersonId);
        TAbsences after;
        for (const TAbsence& other : before) {
            // The absence's own stored row is skipped, otherwise moving it by a day would collide
            // with itself.
            if (!deleting && other.Id != a.Id && AbsenceOverlaps(other, a.DateFrom, a.DateTo))
                throw EPayrollError(
                    QStringLiteral("Nieobecność nakłada się na inną nieobecność pracownika (%1, %2 - %3).")
                        .arg(TAbsenceKindHelper::Caption(other.Kind), FormatAppDate(other.DateFrom),
                             FormatAppDate(other.DateTo)));
            if (other.Id != a.Id)
                after.append(other);
        }
        if (!deleting)
            after.append(a);

        TAbsenceDays daysBefore, daysAfter;
        TPayrollItems items;
        {
            TPersonReadScope reads(*this);
            // Both calculations use the same items and run before anything is written, so a
            // difference between them comes from the absences alone.
            items = GetPersonItems(a.PersonId);
            daysAfter = CalculateAbsenceDays(a.PersonId, items, after);
            daysBefore = CalculateAbsenceDays(a.PersonId, items, before);
        }
        RequireApprovedAbsenceDaysUnchanged(items, daysBefore, daysAfter);
        // Limits are checked against the days as they would be after the save; a delete skips
        // them.
        if (!deleting)
            RequireLeaveLimits(a, items, daysAfter);

        // Recalculation starts at the earlier of the old and new first day. An absence moved from
        // 10 March to 5 April starts it at 10 March, because the March items must lose it too.
        QDate start = a.DateFrom;
        if (hasStored && stored.DateFrom.isValid() && stored.DateFrom < start)
            start = stored.DateFrom;
        // Parental leave before or after the change moves the start back a year, from 10 March
        // 2025 to 10 March 2024. The stored kind counts too, so turning parental leave into
        // another kind also recalculates that year.
        if (IsParentalAbsence(a) || (hasStored && IsParentalAbsence(stored)))
            start = start.addMonths(-12);

        const TDbStamp stamp{user, Now()};
        // Taken before the write, as the reference for the comparison that follows the
        // recalculation.
        const TApprovedResults approved = ApprovedResultsOf(a.PersonId);
        if (deleting) {
            // The version in the condition makes the delete hit nothing if the row has changed or
            // gone, and zero rows is reported as a conflict.
            const int rows = FConnection->ExecSQL(QStringLiteral("DELETE FROM nieobecnosc WHERE id = :id AND wersja = :wersja"),
                                                  {{P(u"id"), removeId}, {P(u"wersja"), stored.Version}});
            if (rows == 0)
                throw EPayrollConflictError(
                    QStringLiteral("Nieobecność zmienił lub usunął w międzyczasie inny użytkownik. Odśwież listę."));
        } else if (a.Id == 0) {
            // Id 0 marks a new absence. Only here are the company and person added, and the new id
            // is kept in a.Id for the return value.
            TSqlParams values = AbsenceValues(a);
            values.append({P(u"id_firma"), a.CompanyId});
            values.append({P(u"id_umowa_wykonawca"), a.PersonId});
            a.Id = qint32(AbsenceTable().InsertAndGetId(*FConnection, values, stamp));
        } else {
            AbsenceTable().UpdateVersioned<EPayrollConflictError>(
                *FConnection, a.Id, a.Version, AbsenceValues(a), stamp,
                QStringLiteral("Nieobecność zmienił w międzyczasie inny użytkownik - zamknij okno i otwórz ją ponownie."));
        }
        // Runs after the row is written and in the same transaction, so the items are calculated
        // from the changed absences and saved together with them.
        RecalculatePerson(a.PersonId, start);
        // A second guard besides the comparison of days: it checks the approved results themselves
        // after the recalculation.
        RequireApprovedUnchanged(a.PersonId, approved);
        written = a.Id;
    });
    return written;
}

void TPayrollRepository::RequireApprovedAbsenceDaysUnchanged(const TPayrollItems& items, const TAbsenceDays& before,
                                                             const TAbsenceDays& after)
{
    for (const TPayrollItem& item : items) {
        // Drafts may change freely; an item without a valid period start has no days to compare.
        if (item.PayrollStatus != prsApproved || !item.PeriodFrom.isValid())
            continue;
        // Only the days within the item's period are compared. With March approved, extending an
        // absence of 30 to 31 March to 2 April passes if those two days keep their values, while
        // shortening it to 30 March leaves one day against two and is refused.
        const TAbsenceDays b = TAbsenceDayArrayHelper::Between(before, item.PeriodFrom, item.PeriodTo);
        const TAbsenceDays n = TAbsenceDayArrayHelper::Between(after, item.PeriodFrom, item.PeriodTo);
        // The sizes are compared first, which keeps the index valid in both lists; the loop stops
        // at the first difference. A day is the same only if its date, kind, pay, rate and daily
        // pay all match.
        bool same = b.size() == n.size();
        for (qsizetype i = 0; same && i < b.size(); ++i)
            same = b[i].Date == n[i].Date && b[i].Kind == n[i].Kind && b[i].Pay == n[i].Pay && b[i].Rate == n[i].Rate &&
                   b[i].DailyPay == n[i].DailyPay;
        if (!same)
            throw EPayrollError(QStringLiteral("Zmiana nieobecności zmienia wyliczenie zatwierdzonej listy płac %1 (%2) - "
                                               "najpierw cofnij zatwierdzenie listy %1.")
                                    .arg(item.PayrollNumber, item.PersonName));
    }
}
