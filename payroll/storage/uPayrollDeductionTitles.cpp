// Deduction titles: the legal grounds on which part of a person's pay goes to
// a creditor, what was deducted under them on payroll items and bills, and
// the part of a contractor's pay that enforcement must leave free.
//
// A title already used on an approved list or bill is closed with its "to"
// day, never deleted: the deductions of settled months must keep pointing at
// it. Every write recalculates the persons' draft items in its transaction.
#include "payroll/storage/uPayrollCalcCache.h"

#include "base/uPolishText.h"
#include "contracts/uCivilContractRepository.h"
#include "core/uDataModule.h"
#include "domain/uMoney.h"
#include "domain/uPayrollError.h"

#include <QCollator>
#include <algorithm>

namespace {

QString P(const char16_t* name) { return QString::fromUtf16(name); }

// Stops before FROM so that QueryDeductions can put TitleTotals between the columns and the
// tables. The aliases t and w are the ones its joins, conditions and sort order use.
const QString TitleColumns = QStringLiteral(
    "SELECT t.id, t.id_firma, t.id_umowa_wykonawca, t.rodzaj, t.wierzyciel, t.adres_1, t.adres_2, t.sygnatura, "
    "t.rachunek, t.kwota_zadluzenia, t.kwota_miesieczna, t.data_od, t.data_do, t.kolejnosc, t.uwagi, t.utworzyl, "
    "t.data_utworzenia, t.zmienil, t.data_modyfikacji, t.wersja, t.zakres, t.data_doreczenia, w.nazwisko, w.imie");

// Everything deducted under the title, and the part on approved lists and
// bills (stored status 2).
const QString TitleTotals = QStringLiteral(
    ", (SELECT COALESCE(SUM(d.kwota), 0) FROM lista_plac_potracenie d WHERE d.id_potracenie = t.id) + (SELECT "
    "COALESCE(SUM(b.kwota), 0) FROM umowa_rachunek_potracenie b WHERE b.id_potracenie = t.id) AS potracono, (SELECT "
    "COALESCE(SUM(d.kwota), 0) FROM lista_plac_potracenie d JOIN lista_plac_pozycja p ON p.id = d.id_lista_plac_pozycja "
    "JOIN lista_plac l ON l.id = p.id_lista_plac WHERE d.id_potracenie = t.id AND l.stan = 2) + (SELECT "
    "COALESCE(SUM(b.kwota), 0) FROM umowa_rachunek_potracenie b JOIN umowa_rachunek r ON r.id = b.id_umowa_rachunek "
    "WHERE b.id_potracenie = t.id AND r.stan = 2) AS potracono_zatwierdzone");

// Works on a row of any query that selects nazwisko and imie; titles and the history share it, so
// a person is shown alike in both.
QString NameOf(const TDbRow& r) { return (r.Text(u"nazwisko") + u' ' + r.Text(u"imie")).trimmed(); }

TDeductionKind KindOf(int code) { return TDeductionKindHelper::FromCode(code); }

// totals must match the query: the two sums exist as columns only when TitleTotals was selected.
// Without them Deducted and DeductedApproved keep their initial values and say nothing about what
// was really deducted.
TDeductionTitle ReadTitleRow(const TDbRow& r, bool totals)
{
    TDeductionTitle t;
    t.Id = r.Int(u"id");
    t.CompanyId = r.Int(u"id_firma");
    t.PersonId = r.Int(u"id_umowa_wykonawca");
    t.Kind = KindOf(r.Int(u"rodzaj"));
    t.Scope = TDeductionScopeHelper::FromCode(r.Int(u"zakres"));
    t.ServedDate = r.Date(u"data_doreczenia");
    t.Creditor = r.Text(u"wierzyciel");
    t.Address1 = r.Text(u"adres_1");
    t.Address2 = r.Text(u"adres_2");
    t.Reference = r.Text(u"sygnatura");
    t.Account = r.Text(u"rachunek");
    t.Debt = r.Money(u"kwota_zadluzenia");
    t.MonthlyAmount = r.Money(u"kwota_miesieczna");
    t.DateFrom = r.Date(u"data_od");
    t.DateTo = r.Date(u"data_do");
    t.Order = r.Int(u"kolejnosc");
    t.Notes = r.Text(u"uwagi");
    t.CreatedBy = r.Text(u"utworzyl");
    t.CreatedAt = r.DateTime(u"data_utworzenia");
    t.ModifiedBy = r.Text(u"zmienil");
    t.ModifiedAt = r.DateTime(u"data_modyfikacji");
    t.Version = r.Int(u"wersja");
    t.PersonName = NameOf(r);
    if (totals) {
        t.Deducted = r.MoneySum(u"potracono");
        t.DeductedApproved = r.MoneySum(u"potracono_zatwierdzone");
    }
    return t;
}

TSqlParams TitleValues(const TDeductionTitle& t)
{
    // Each key here is also a placeholder in both the UPDATE and the INSERT of SaveDeduction, so a
    // new column has to be added in all three places. Empty texts go through SqlTextOrNull, and a
    // missing date is stored as NULL.
    return {{P(u"id_umowa_wykonawca"), t.PersonId},
            {P(u"rodzaj"), TDeductionKindHelper::Code(t.Kind)},
            {P(u"wierzyciel"), SqlTextOrNull(t.Creditor)},
            {P(u"adres_1"), SqlTextOrNull(t.Address1)},
            {P(u"adres_2"), SqlTextOrNull(t.Address2)},
            {P(u"sygnatura"), SqlTextOrNull(t.Reference)},
            {P(u"rachunek"), SqlTextOrNull(t.Account)},
            {P(u"kwota_zadluzenia"), t.Debt},
            {P(u"kwota_miesieczna"), t.MonthlyAmount},
            {P(u"data_od"), t.DateFrom.isValid() ? QVariant(t.DateFrom) : QVariant()},
            {P(u"data_do"), t.DateTo.isValid() ? QVariant(t.DateTo) : QVariant()},
            {P(u"kolejnosc"), t.Order},
            {P(u"uwagi"), SqlTextOrNull(t.Notes)},
            {P(u"zakres"), TDeductionScopeHelper::Code(t.Scope)},
            {P(u"data_doreczenia"), t.ServedDate.isValid() ? QVariant(t.ServedDate) : QVariant()}};
}

}  // namespace

// The one reader of title rows. The order is by kind, then the order number, the start day and the
// id, so it is the same on every read. The totals add subqueries to each title, which is why the
// reads for the calculation leave them out.
TDeductionTitles TPayrollRepository::QueryDeductions(const QString& condition, const TSqlParams& params, bool totals)
{
    TDeductionTitles titles;
    TKeptRow rowKept = SelectKept(TitleColumns + (totals ? TitleTotals : QString()) +
                                      QStringLiteral(" FROM potracenie t JOIN umowa_wykonawca w ON w.id = "
                                                     "t.id_umowa_wykonawca WHERE ") +
                                      condition + QStringLiteral(" ORDER BY t.rodzaj, t.kolejnosc, t.data_od, t.id"),
                                  params);
    // row only refers to what rowKept holds, so rowKept must outlive the loop.
    TDbRow& row = *rowKept;
    while (row.Next())
        titles.append(ReadTitleRow(row, totals));
    return titles;
}

// Gives a person's titles for the calculation, from the nearest source: the list already kept,
// then the group read ahead, then a query for this person alone. The titles come without totals,
// so what was deducted cannot be taken from them.
TDeductionTitles TPayrollRepository::QueryPersonDeductionTitles(qint32 personId)
{
    // A person without titles is kept as an empty list, so the next call finds an entry and does
    // not ask the database again.
    auto at = FCache->DeductionTitles.find(personId);
    if (at != FCache->DeductionTitles.end())
        return at->second;
    // The lambda lets the cache load the next group of persons when it needs to. A null result
    // means that reading ahead does not serve this person, and the single query below takes over.
    if (const TDeductionTitles* ahead = FCache->Ahead(FCache->DeductionTitlesAhead, personId,
                                                      [this](qsizetype turn) { ReadDeductionTitlesAhead(turn); }))
        return FCache->DeductionTitles.emplace(personId, *ahead).first->second;
    return FCache->DeductionTitles
        .emplace(personId,
                 QueryDeductions(QStringLiteral("t.id_umowa_wykonawca = :id_osoby"), {{P(u"id_osoby"), personId}}, false))
        .first->second;
}

// The deduction titles of a group of persons in one read; each person's keep
// the order of a read of the person's alone (the order is total).
void TPayrollRepository::ReadDeductionTitlesAhead(qsizetype from)
{
    // The condition is the column name joined to group.In, and the rows are handed out to persons
    // by the last lambda, since one read returns them for the whole group.
    const TPersonGroup& group = PersonGroupAhead(from);
    FCache->ReadAhead(
        FCache->DeductionTitlesAhead, group,
        [&] { return QueryDeductions(QStringLiteral("t.id_umowa_wykonawca") + group.In, group.Params, false); },
        [](const TDeductionTitle& t) { return t.PersonId; });
}

// The list for display: with totals, for one person or, with person 0, for the whole company,
// sorted by name.
TDeductionTitles TPayrollRepository::GetDeductions(qint32 companyId, qint32 personId)
{
    TDeductionTitles titles =
        personId != 0 ? QueryDeductions(QStringLiteral("t.id_firma = :id_firma AND t.id_umowa_wykonawca = :id_osoby"),
                                        {{P(u"id_firma"), companyId}, {P(u"id_osoby"), personId}}, true)
                      : QueryDeductions(QStringLiteral("t.id_firma = :id_firma"), {{P(u"id_firma"), companyId}}, true);
    // Names are sorted here rather than in SQL so that Polish letters fall in their alphabetical
    // places whatever collation the database uses.
    const QCollator collator = PolishCollator(Qt::CaseInsensitive);
    std::stable_sort(titles.begin(), titles.end(), [&](const TDeductionTitle& a, const TDeductionTitle& b) {
        if (const int c = collator.compare(a.PersonName, b.PersonName); c != 0)
            return c < 0;
        // Reached when the names compare equal, as for two namesakes. The person id comes first so
        // that their titles do not mix; within a person the order is that of the query.
        return std::tie(a.PersonId, a.Kind, a.Order, a.DateFrom, a.Id) <
               std::tie(b.PersonId, b.Kind, b.Order, b.DateFrom, b.Id);
    });
    return titles;
}

bool TPayrollRepository::FindDeduction(qint32 id, TDeductionTitle& title)
{
    // Read with totals, because SaveDeduction tests Deducted and DeleteDeduction tests
    // DeductedApproved on the title found here.
    const TDeductionTitles found = QueryDeductions(QStringLiteral("t.id = :id"), {{P(u"id"), id}}, true);
    title = found.isEmpty() ? TDeductionTitle{} : found.first();
    return !found.isEmpty();
}

// Works on a normalized copy and fills title only by the read at the end, so a refused save leaves
// what the user typed.
void TPayrollRepository::SaveDeduction(TDeductionTitle& title, const QString& user)
{
    TDeductionTitle t = TDeductionTitleHelper::Normalized(title);
    RequirePayroll(t.CompanyId);
    const TPayrollValidationResult check = ValidateDeductionTitle(t);
    if (!check.Valid)
        throw EPayrollError(check.Message);
    TContractPerson person;
    // The id alone is not enough: the person must also belong to the company of the title.
    if (!FPersons->FindPerson(t.PersonId, person) || person.CompanyId != t.CompanyId)
        throw EPayrollError(QStringLiteral("Pracownik potrącenia nie należy do firmy."));
    // The persons whose drafts will be recalculated; a second one joins when the title is moved.
    QList<qint32> persons{t.PersonId};
    if (t.Id != 0) {
        TDeductionTitle stored;
        if (!FindDeduction(t.Id, stored))
            throw EPayrollError(QStringLiteral("Nie znaleziono tytułu potrącenia - mógł zostać usunięty."));
        // Tested early in order to name the other user. The UPDATE repeats the test in its WHERE,
        // as the row can still change between here and the write.
        if (stored.Version != t.Version)
            throw EPayrollConflictError(QStringLiteral("Tytuł potrącenia zmienił w międzyczasie inny użytkownik (%1) - "
                                                       "zamknij okno i otwórz je ponownie.")
                                            .arg(stored.ModifiedBy));
        if (stored.PersonId != t.PersonId) {
            // Deducted includes drafts, so one draft deduction already ties the title to its
            // person. Until then it may move, and both persons are recalculated: the old one to
            // lose the deduction, the new one to gain it.
            if (stored.Deducted > Currency())
                throw EPayrollError(QStringLiteral("Z tytułu potrącano już wynagrodzenie - pracownika nie można "
                                                   "zmienić (dodaj nowy tytuł)."));
            persons.append(stored.PersonId);
        }
    }
    // Taken once, so that a new title has exactly the same time of creation and of modification.
    const QDateTime stamp = Now();
    const QString who = user.trimmed();
    // Kept apart from t.Id because the insert below sets it from inside the lambda, and the last
    // read needs it in both cases.
    qint32 id = t.Id;
    ChangeAndRecalculate(persons, [&] {
        TSqlParams values = TitleValues(t);
        values.append({P(u"zmienil"), SqlTextOrNull(who)});
        values.append({P(u"data_modyfikacji"), stamp});
        if (t.Id != 0) {
            values.append({P(u"id"), t.Id});
            values.append({P(u"wersja"), t.Version});
            // The version read by the user must still be in the row: if two windows hold version
            // 4, the first save makes it 5 and the second matches no row. The company and the
            // creation stamp are not in the list, so they stay as inserted.
            const int changed = FConnection->ExecSQL(
                QStringLiteral("UPDATE potracenie SET id_umowa_wykonawca = :id_umowa_wykonawca, rodzaj = :rodzaj, "
                               "wierzyciel = :wierzyciel, adres_1 = :adres_1, adres_2 = :adres_2, sygnatura = "
                               ":sygnatura, rachunek = :rachunek, kwota_zadluzenia = :kwota_zadluzenia, "
                               "kwota_miesieczna = :kwota_miesieczna, data_od = :data_od, data_do = :data_do, "
                               "kolejnosc = :kolejnosc, uwagi = :uwagi, zakres = :zakres, data_doreczenia = "
                               ":data_doreczenia, zmienil = :zmienil, data_modyfikacji = :data_modyfikacji, wersja "
                               "= wersja + 1 WHERE id = :id AND wersja = :wersja"),
                values);
            // No row changed means that the title was changed or deleted meanwhile; throwing here
            // keeps the save from being reported as done.
            if (changed == 0)
                throw EPayrollConflictError(QStringLiteral("Tytuł potrącenia zmienił w międzyczasie inny użytkownik - "
                                                           "zamknij okno i otwórz je ponownie."));
            // Leaves only the lambda: the recalculation and the reading back still follow.
            return;
        }
        values.append({P(u"id_firma"), t.CompanyId});
        values.append({P(u"utworzyl"), SqlTextOrNull(who)});
        values.append({P(u"data_utworzenia"), stamp});
        // The text from SqlOutputInsertedId goes between the column list and VALUES, the place
        // where SQL Server expects its OUTPUT clause. The version starts at 0, and the first
        // update makes it 1.
        id = qint32(FConnection->ExecInsertReturningId(
            QStringLiteral("INSERT INTO potracenie (id_firma, id_umowa_wykonawca, rodzaj, wierzyciel, adres_1, adres_2, "
                           "sygnatura, rachunek, kwota_zadluzenia, kwota_miesieczna, data_od, data_do, kolejnosc, uwagi, "
                           "zakres, data_doreczenia, utworzyl, data_utworzenia, zmienil, data_modyfikacji, wersja)") +
                SqlOutputInsertedId(*FConnection) +
                QStringLiteral(" VALUES (:id_firma, :id_umowa_wykonawca, :rodzaj, :wierzyciel, :adres_1, :adres_2, "
                               ":sygnatura, :rachunek, :kwota_zadluzenia, :kwota_miesieczna, :data_od, :data_do, "
                               ":kolejnosc, :uwagi, :zakres, :data_doreczenia, :utworzyl, :data_utworzenia, :zmienil, "
                               ":data_modyfikacji, 0)"),
            values));
    });
    // The read replaces title with the stored row, so the caller gets the new id, version, stamps
    // and totals after the recalculation.
    if (!FindDeduction(id, title))
        throw EPayrollError(QStringLiteral("Nie odczytano zapisanego tytułu potrącenia."));
}

// Removes a title together with its deductions on drafts. An id that is not found is passed over
// quietly, as the title is gone already.
void TPayrollRepository::DeleteDeduction(qint32 id)
{
    TDeductionTitle title;
    if (!FindDeduction(id, title))
        return;
    RequirePayroll(title.CompanyId);
    // Used twice with the same message: on the first reading, to refuse without starting a write,
    // and again inside the transaction.
    const auto requireNothingApproved = [this](const TDeductionTitle& t) {
        if (t.DeductedApproved > Currency())
            throw EPayrollError(QStringLiteral("Z tytułu „%1” potrącono %2 na zatwierdzonych listach płac lub "
                                               "rachunkach - zamiast usuwać wpisz dzień „do”.")
                                    .arg(DeductionTitleText(t), FormatMoney(t.DeductedApproved)));
    };
    requireNothingApproved(title);
    ChangeAndRecalculate({title.PersonId}, [&] {
        // A list or bill approved since the first reading keeps its deductions.
        TDeductionTitle now;
        // If the title has disappeared in the meantime there is nothing to test, and the deletes
        // below simply match no rows.
        if (FindDeduction(id, now))
            requireNothingApproved(now);
        const TSqlParams key{{P(u"id"), id}};
        // The deductions go before the title they point at. Their rows have no test of the list's
        // state, so it is the check just above that keeps approved amounts from being deleted with
        // them.
        FConnection->ExecSQL(QStringLiteral("DELETE FROM lista_plac_potracenie WHERE id_potracenie = :id"), key);
        FConnection->ExecSQL(QStringLiteral("DELETE FROM umowa_rachunek_potracenie WHERE id_potracenie = :id"), key);
        FConnection->ExecSQL(QStringLiteral("DELETE FROM potracenie WHERE id = :id"), key);
    });
}

// Lists single deductions from payroll items and from bills as one history. The company is that of
// the title; title 0 takes all its titles.
QList<TDeductionHistoryLine> TPayrollRepository::GetDeductionHistory(qint32 companyId, qint32 titleId)
{
    TSqlParams params{{P(u"id_firma"), companyId}};
    QString only;
    if (titleId != 0) {
        // The added condition is fixed text with a placeholder, and both queries use it with the
        // same params, so the alias t must mean the title in each of them.
        only = QStringLiteral(" AND t.id = :id_tytulu");
        params.append({P(u"id_tytulu"), titleId});
    }
    // Fills what the two sources have in common; both queries therefore have to return these
    // columns under the same names.
    auto fill = [](TDeductionHistoryLine& line, const TDbRow& r) {
        line.TitleId = r.Int(u"id_potracenie");
        line.Amount = r.Money(u"kwota");
        line.PersonId = r.Int(u"id_umowa_wykonawca");
        line.Kind = KindOf(r.Int(u"rodzaj"));
        line.Creditor = r.Text(u"wierzyciel");
        line.Reference = r.Text(u"sygnatura");
        line.PersonName = NameOf(r);
        line.PaymentDate = r.Date(u"data_wyplaty");
        // The same stored status 2 that TitleTotals counts as approved.
        line.Approved = r.Int(u"stan") == 2;
    };
    QList<TDeductionHistoryLine> payroll, bills;
    TDbRow row = FConnection->Select(
        QStringLiteral("SELECT d.id_potracenie, d.kwota, p.id AS id_pozycji, p.id_umowa_wykonawca, l.id AS id_listy, "
                       "l.numer, l.rok, l.miesiac, l.data_wyplaty, l.stan, t.rodzaj, t.wierzyciel, t.sygnatura, "
                       "w.nazwisko, w.imie FROM lista_plac_potracenie d JOIN potracenie t ON t.id = d.id_potracenie "
                       "JOIN lista_plac_pozycja p ON p.id = d.id_lista_plac_pozycja JOIN lista_plac l ON l.id = "
                       "p.id_lista_plac JOIN umowa_wykonawca w ON w.id = p.id_umowa_wykonawca WHERE t.id_firma = "
                       ":id_firma") +
            only + QStringLiteral(" ORDER BY l.data_wyplaty DESC, d.id DESC"),
        params);
    // The year and month are those of the payroll list, which can differ from the month of
    // payment, for example a December list paid in January.
    while (row.Next()) {
        TDeductionHistoryLine line;
        fill(line, row);
        line.ItemId = row.Int(u"id_pozycji");
        line.PayrollId = row.Int(u"id_listy");
        line.PayrollNumber = row.Text(u"numer");
        line.Year = row.Int(u"rok");
        line.Month = row.Int(u"miesiac");
        payroll.append(line);
    }
    // The first read is ended before the second one starts on the same connection.
    row.Finish();
    TDbRow billRow = FConnection->Select(
        QStringLiteral("SELECT b.id_potracenie, b.kwota, r.id AS id_rachunku, r.id_umowa_wykonawca, r.numer, "
                       "r.data_wyplaty, r.stan, t.rodzaj, t.wierzyciel, t.sygnatura, w.nazwisko, w.imie FROM "
                       "umowa_rachunek_potracenie b JOIN potracenie t ON t.id = b.id_potracenie JOIN umowa_rachunek r "
                       "ON r.id = b.id_umowa_rachunek JOIN umowa_wykonawca w ON w.id = r.id_umowa_wykonawca WHERE "
                       "t.id_firma = :id_firma") +
            only + QStringLiteral(" ORDER BY r.data_wyplaty DESC, b.id DESC"),
        params);
    while (billRow.Next()) {
        TDeductionHistoryLine line;
        fill(line, billRow);
        line.BillId = billRow.Int(u"id_rachunku");
        line.PayrollNumber = billRow.Text(u"numer");
        // A bill has no period of its own in this query, so the payment day supplies it: a payment
        // on 10 May 2024 is shown under May 2024. Without a valid day both numbers are 0.
        line.Year = line.PaymentDate.year();
        line.Month = line.PaymentDate.month();
        bills.append(line);
    }
    // Newest payment first; on the same day the payroll lines lead.
    QList<TDeductionHistoryLine> merged;
    // Each list is already sorted with the newest payment first, so walking through both once is
    // enough; the merge depends on that ORDER BY.
    qsizetype p = 0, b = 0;
    while (p < payroll.size() || b < bills.size()) {
        // The sizes are tested before the dates, so an exhausted list is not indexed. With payroll
        // on 10 May and 10 April and bills on 10 May and 20 April, the result is payroll 10 May,
        // bill 10 May, bill 20 April, payroll 10 April.
        if (p < payroll.size() && (b >= bills.size() || !(payroll[p].PaymentDate < bills[b].PaymentDate)))
            merged.append(payroll[p++]);
        else
            merged.append(bills[b++]);
    }
    return merged;
}

// Works out the net minimum wage for a person on a day by running the payroll calculation on an
// item made up for the purpose. Without rates or without the person the result is zero, which a
// caller cannot tell from a computed zero.
Currency TPayrollRepository::ContractFreeAmount(qint32 personId, const QDate& date)
{
    if (!FRates)
        return {};
    TContractPerson person;
    if (!FPersons->FindPerson(personId, person))
        return {};
    // This item exists only in memory and is not saved; it carries just what ties the calculation
    // to a company, a person and a month.
    TPayrollItem item;
    item.CompanyId = person.CompanyId;
    item.PersonId = personId;
    // The month is taken from the day passed in, so the calculation period and the payment day
    // always agree.
    item.Year = date.year();
    item.Month = date.month();
    item.PaymentDate = date;
    // A fresh contract for that day stands in for a stored one, so the person's real employment
    // contracts have no influence on the amount.
    const TEmploymentContract contract = NewEmploymentContract(person.CompanyId, personId, date);
    const TPersonStatement statement = FPersons->StatementOn(personId, date);
    // The person's statement and the rates are both taken for the same day. Unlike
    // ContractWarnings, nothing is caught here: an error from the rates goes on to the caller.
    return NetMinimumWage(item, contract, person, statement, TPayrollCalcContext{}, FRates->RatesOn(date), 1, 1);
}
