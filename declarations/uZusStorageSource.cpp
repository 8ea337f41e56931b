/*
 * Reads what the ZUS month needs from the database, mostly through the payroll repository and its
 * person records, and with its own SQL for the year's items, absences and filings. Persons,
 * employment contracts and the year's items can be kept between calls: a kept copy carries the
 * database's change stamp and is reused only while the stamp, the company and, for items, the year
 * still match. Functions set for absence days, the parental leave base and PPK take the place of
 * the repository's answers. The finished month is kept by the same rule, so an unchanged database
 * gives it back without a rebuild.
 */
#include "declarations/uZusStorageSource.h"

#include "contracts/uCivilContractRepository.h"
#include "core/uCompanyRepository.h"
#include "core/uDataModule.h"
#include "core/uDbRow.h"
#include "core/uDbValues.h"
#include "declarations/uPayerDeclarations.h"
#include "domain/indicators/uIndicatorCatalog.h"
#include "domain/indicators/uIndicatorService.h"
#include "domain/uMoney.h"
#include "domain/uPpkMonth.h"
#include "payroll/storage/uPayrollItemColumns.h"
#include "payroll/storage/uPayrollItemsByList.h"
#include "payroll/storage/uPayrollRepository.h"

#include <algorithm>
#include <numeric>
#include <utility>
#include <vector>

TZusStorageSource::TZusStorageSource(TPayrollRepository* payroll, TServiceFunc indicators)
    : FPayroll(payroll), FIndicators(std::move(indicators))
{
    // The other methods use the repository without checking it, so a null one is refused here. The
    // indicators function may be empty; only ChildcareHealthBase needs it, and checks for itself.
    if (!FPayroll)
        throw EArgumentNullException(QStringLiteral("Dane ZUS płatnika wymagają repozytorium kadr i płac."));
}

TCompany TZusStorageSource::Company(qint32 companyId)
{
    TCompany company;
    // An unknown id throws, so a month is not built for an empty company record.
    if (!FPayroll->Companies().FindById(companyId, company))
        throw ECompanyError(QStringLiteral("Nie znaleziono firmy (id %1).").arg(companyId));
    return company;
}

TZusPayerKind TZusStorageSource::PayerKind(qint32 companyId)
{
    return FPayroll->Persons().GetPayerSettings(companyId).PayerKind;
}

// Gives the kept value while nothing has changed, otherwise runs the read. One value is held in
// each slot, that of the last company read: asking for company 1, then 2, then 1 again reads three
// times. With no stamp there is no proof that the data is unchanged, so the value is read and not
// kept.
template <typename T, typename Read>
T TZusStorageSource::KeptOfCompany(std::optional<TKeptOfCompany<T>>& kept, qint32 companyId, Read read)
{
    if (!FKeepReads)
        return read();
    // Taken before the read, as for the year's items.
    const std::optional<TDbChangeStamp> stamp = ChangeStamp();
    if (stamp && kept && kept->Stamp == *stamp && kept->CompanyId == companyId)
        return kept->Value;
    // Dropped before the read, so that a read that throws leaves no outdated value behind.
    kept.reset();
    T value = read();
    if (stamp)
        kept = TKeptOfCompany<T>{*stamp, companyId, value};
    return value;
}

TContractPersons TZusStorageSource::Persons(qint32 companyId)
{
    return KeptOfCompany(FKeptPersons, companyId, [&] { return FPayroll->Persons().GetPersons(companyId, true); });
}

TPersonStatements TZusStorageSource::Statements(qint32 personId) { return FPayroll->Persons().GetStatements(personId); }

TContractBills TZusStorageSource::YearBills(qint32 companyId, int year)
{
    return FPayroll->Persons().GetBills(companyId, TContractBillFilterHelper::Make(year, 0));
}

namespace {

// The items' and components' common condition: the list's year, or a payment
// date within the year.
const QString ItemsOfYear = QStringLiteral(
    "l.id_firma = :firma AND (l.rok = :rok OR (l.data_wyplaty >= :od AND l.data_wyplaty < :do))");

TSqlParams YearParams(qint32 companyId, int year)
{
    // The end date is exclusive: for 2024 the payment dates run from 1 January 2024 up to, but not
    // including, 1 January 2025. The names must match the placeholders of ItemsOfYear, which both
    // selects of YearItems share.
    return {{QStringLiteral("firma"), companyId},
            {QStringLiteral("rok"), year},
            {QStringLiteral("od"), QDate(year, 1, 1)},
            {QStringLiteral("do"), QDate(year + 1, 1, 1)}};
}

}  // namespace

namespace {

// The item's amounts the ZUS month reads: the statement is made from this
// list and each row read by position, a year of a large employer's items
// being 120,000 rows of them.
const TItemMoneyColumns& ItemAmounts()
{
    static const TItemMoneyColumns columns{
        u"brutto", u"podstawa_emerytalna", u"podstawa_spoleczna", u"podstawa_zdrowotna", u"emerytalna_ubezpieczony",
        u"emerytalna_platnik", u"rentowa_ubezpieczony", u"rentowa_platnik", u"chorobowa", u"wypadkowa", u"fp", u"fgsp",
        u"fep", u"zdrowotna_pelna", u"zdrowotna", u"ppk_pracodawca", u"ppk_pracodawca_dodatkowa", u"ppk_przychod",
        u"zasilki", u"macierzynski", u"macierzynski_podstawa", u"macierzynski_emerytalna", u"macierzynski_rentowa",
        u"podwyzszenie"};
    return columns;
}

// The item's own columns after its keys and before the amounts, in this order.
const QString& ItemColumns()
{
    // The amounts' part of the select comes from the same list that later reads them, so their
    // order cannot drift apart. The three columns written out here have no such tie: adding or
    // moving one means changing the offsets in YearItems as well.
    static const QString columns = QStringLiteral("p.etat_licznik, p.etat_mianownik, p.kod_tytulu, ") +
                                   ItemAmounts().SelectList(QStringLiteral("p."));
    return columns;
}

}  // namespace

std::optional<TDbChangeStamp> TZusStorageSource::ChangeStamp() const { return FPayroll->Connection()->ChangeStamp(); }

// Runs two selects and joins them in memory by item id: the maternity components go into a hash
// first, then each item takes its own from it.
TPayrollItems TZusStorageSource::YearItems(qint32 companyId, int year)
{
    // The stamp is taken before the read: a write while it reads leaves
    // the kept items older than the stamp the next read sees.
    std::optional<TDbChangeStamp> stamp;
    if (FKeepReads) {
        stamp = ChangeStamp();
        // Only one year of one company is kept, so going back and forth between two years reads
        // each time.
        if (stamp && FKeptYear && FKeptYear->Stamp == *stamp && FKeptYear->CompanyId == companyId &&
            FKeptYear->Year == year)
            return FKeptYear->Items;
        FKeptYear.reset();
    }
    TdmDatabase* db = FPayroll->Connection();
    TPayrollItems items;
    // The components and the items of one state of the database.
    db->RunInReadTransaction([&] {
        // Only the maternity pay of the components: the month reads no
        // other, and a year of a large employer's items has 130,000 of them.
        QHash<qint32, TPayComponents> components;
        {
            TSqlParams params = YearParams(companyId, year);
            params.append({QStringLiteral("macierzynski"), TPayComponentKindHelper::Code(pckMaternity)});
            // The brackets around the OR in ItemsOfYear matter here: AND binds tighter, so without
            // them the test of the kind and that of the company would each cover only one side of
            // the OR, letting in other components and other companies' lists.
            TDbRow row = db->Select(QStringLiteral("SELECT s.id, s.id_lista_plac_pozycja, s.rodzaj, s.kwota, s.id_zrodla "
                                                   "FROM lista_plac_skladnik s "
                                                   "JOIN lista_plac_pozycja p ON p.id = s.id_lista_plac_pozycja "
                                                   "JOIN lista_plac l ON l.id = p.id_lista_plac WHERE ") +
                                        ItemsOfYear +
                                        QStringLiteral(" AND s.rodzaj = :macierzynski "
                                                       "ORDER BY s.id_lista_plac_pozycja, s.kolejnosc, s.id"),
                                    params);
            while (row.Next()) {
                TPayComponent c;
                c.Id = row.IntAt(0);
                c.ItemId = row.IntAt(1);
                c.Kind = TPayComponentKindHelper::FromCode(row.IntAt(2));
                c.Amount = row.MoneyAt(3);
                c.SourceId = row.IntAt(4);
                // The first component of an item creates its list; the select's order by kolejnosc
                // within the item becomes the order of the list.
                components[c.ItemId].append(c);
            }
        }
        items = ReadItemsByList(*db, {.ListCondition = ItemsOfYear,
                                      .Params = YearParams(companyId, year),
                                      .ListOrder = QStringLiteral("l.rok, l.miesiac, l.data_wyplaty, l.id"),
                                      .ItemColumns = ItemColumns(),
                                      .ReadItem = [](const TDbRow& row, TPayrollItem& i) {
                                          // The shared reader puts its own key columns first, so
                                          // this source's columns start after them: the two
                                          // working-time numbers at +0 and +1, the title code at
                                          // +2 and the amounts from +3 on.
                                          constexpr int at = TItemsByListRead::ItemKeyColumns;
                                          i.WorkTimeNumerator = row.IntAt(at);
                                          i.WorkTimeDenominator = row.IntAt(at + 1);
                                          i.InsuranceCode = row.TextAt(at + 2);
                                          ItemAmounts().Read(row, at + 3, i);
                                      }});
        // Taking moves the list out of the hash; an item without maternity pay gets an empty one.
        for (TPayrollItem& i : items)
            i.Components = components.take(i.Id);
    });
    // Reached only when the transaction has ended without an exception, so a half-read year is not
    // kept.
    if (stamp)
        FKeptYear = TKeptYear{*stamp, companyId, year, items};
    return items;
}

TCivilContracts TZusStorageSource::CivilContracts(qint32 companyId) { return FPayroll->Persons().GetContracts(companyId); }

TEmploymentContracts TZusStorageSource::EmploymentContracts(qint32 companyId)
{
    return KeptOfCompany(FKeptContracts, companyId, [&] { return FPayroll->GetContracts(companyId, 0); });
}

TEmploymentChanges TZusStorageSource::Changes(qint32 contractId) { return FPayroll->GetChanges(contractId); }

TPayrolls TZusStorageSource::Payrolls(qint32 companyId) { return FPayroll->GetPayrolls(companyId, QDate(), QDate()); }

TAbsences TZusStorageSource::Absences(qint32 companyId, qint32 personId, const QDate& from, const QDate& to)
{
    QString sql = QStringLiteral("SELECT id, id_firma, id_umowa_wykonawca, rodzaj, data_od, data_do, urlop_rodzaj "
                                 "FROM nieobecnosc WHERE id_firma = :firma");
    TSqlParams params{{QStringLiteral("firma"), companyId}};
    // Each optional condition is added together with its parameter, so the statement has no
    // placeholder without a value and no value without a placeholder.
    if (personId != 0) {
        sql += QStringLiteral(" AND id_umowa_wykonawca = :osoba");
        params.append({QStringLiteral("osoba"), personId});
    }
    // Overlap needs crossed comparisons, the start against the range's end and the end against its
    // start. For 1 to 31 March an absence of 25 February to 3 March is found, as 25 February is
    // not after 31 March and 3 March is not before the 1st.
    if (!to.isNull()) {
        sql += QStringLiteral(" AND data_od <= :do");
        params.append({QStringLiteral("do"), to});
    }
    if (!from.isNull()) {
        sql += QStringLiteral(" AND data_do >= :od");
        params.append({QStringLiteral("od"), from});
    }
    TDbRow row = FPayroll->Connection()->Select(sql + QStringLiteral(" ORDER BY id_umowa_wykonawca, data_od, id"), params);
    TAbsences list;
    while (row.Next()) {
        TAbsence a;
        a.Id = row.Int(u"id");
        a.CompanyId = row.Int(u"id_firma");
        a.PersonId = row.Int(u"id_umowa_wykonawca");
        a.Kind = TAbsenceKindHelper::FromCode(row.Int(u"rodzaj"));
        a.DateFrom = row.Date(u"data_od");
        a.DateTo = row.Date(u"data_do");
        a.MaternityLeave = TMaternityLeaveHelper::FromCode(row.Int(u"urlop_rodzaj"));
        list.append(a);
    }
    return list;
}

TAbsenceDays TZusStorageSource::AbsenceDays(qint32 personId)
{
    return FAbsenceDays ? FAbsenceDays(personId) : FPayroll->AbsenceDays(personId);
}

QHash<qint32, TAbsenceDays> TZusStorageSource::AbsenceDaysIn(qint32 companyId, const QList<qint32>& persons,
                                                             const QDate& from, const QDate& to)
{
    // The repository answers for all the persons in one call; a function set in its place knows
    // one person at a time, so the loop below asks it for each and keeps those with a day in the
    // range, with all their days.
    if (!FAbsenceDays)
        return FPayroll->AbsenceDaysTouching(companyId, persons, from, to);
    QHash<qint32, TAbsenceDays> days;
    for (qint32 personId : persons) {
        const TAbsenceDays all = FAbsenceDays(personId);
        if (!TAbsenceDayArrayHelper::Between(all, from, to).isEmpty())
            days.insert(personId, all);
    }
    return days;
}

bool TZusStorageSource::PayerPaysBenefits(qint32 companyId, int year)
{
    // The same answer the payroll items were calculated with.
    return FPayroll->BenefitsPayer(companyId, year).PayerPays;
}

bool TZusStorageSource::HasPayrollRates() { return FPayroll->Rates() != nullptr; }

TPayrollRates TZusStorageSource::PayrollRatesOn(const QDate& date)
{
    // Callers can ask HasPayrollRates first; this check turns a null provider into a readable
    // error.
    if (!FPayroll->Rates())
        throw EPayrollError(QStringLiteral("Brak stawek płacowych (moduł Wskaźniki)."));
    return FPayroll->Rates()->RatesOn(date);
}

bool TZusStorageSource::HasContractRates() { return FPayroll->Persons().Rates() != nullptr; }

TContractRates TZusStorageSource::ContractRatesOn(const QDate& date)
{
    if (!FPayroll->Persons().Rates())
        throw ECivilContractError(QStringLiteral("Brak stawek (moduł Wskaźniki)."));
    return FPayroll->Persons().Rates()->RatesOn(date);
}

Currency TZusStorageSource::ParentalLeaveBase(qint32 personId, const QDate& leaveStart, const QDate& monthStart)
{
    if (FParentalBase)
        return FParentalBase(personId, leaveStart, monthStart);
    // Only receives the repository's last argument; the base alone is passed on.
    QString rule;
    return FPayroll->ParentalLeaveBase(personId, leaveStart, monthStart, rule);
}

Currency TZusStorageSource::ChildcareHealthBase(const QDate& date)
{
    // The service is fetched anew at each call. A missing function and a null service both end in
    // the exception, since a zero base could be taken for a real one.
    TIndicatorService* service = FIndicators ? FIndicators() : nullptr;
    if (!service)
        throw EPayrollError(QStringLiteral("Brak wskaźników - nie można ustalić podstawy składki zdrowotnej "
                                           "za urlop wychowawczy."));
    return service->GetValue(IndicatorCodes::ZUS_ZDROWOTNA_PODSTAWA_WYCHOWAWCZY, date);
}

TZusPpkTransfers TZusStorageSource::PpkEmployerTransfers(qint32 companyId, const TPayrollItems& items,
                                                         const TContractBills& bills, int year, int month)
{
    if (FPpk)
        return FPpk(companyId, items, bills, year, month);
    TZusPpkTransfers transfers;
    // The leading :: picks the free function; without it the name would find this method, whose
    // parameters differ. Each result is then copied field by field into the declarations' own
    // type.
    for (const TPpkEmployerTransfer& t :
         ::PpkEmployerTransfers(items, bills, FPayroll->GetPpkSettings(companyId), year, month))
        transfers.append({.PersonId = t.PersonId,
                          .FromBill = t.FromBill,
                          .InsuranceCode = t.InsuranceCode,
                          .WorkTimeNumerator = t.WorkTimeNumerator,
                          .WorkTimeDenominator = t.WorkTimeDenominator,
                          .PaymentDate = t.PaymentDate,
                          .Amount = t.Amount});
    return transfers;
}

TZusFilings TZusStorageSource::Filings(qint32 companyId)
{
    TDbRow row = FPayroll->Connection()->Select(
        QStringLiteral("SELECT id_umowa_wykonawca, rodzaj, data_zdarzenia, kod_tytulu, data_zlozenia, utworzyl "
                       "FROM pelvo_zgloszenie_zus WHERE id_firma = :firma ORDER BY id"),
        {{QStringLiteral("firma"), companyId}});
    TZusFilings list;
    while (row.Next()) {
        const int kind = row.Int(u"rodzaj");
        // The stored code is the ordinal plus 1, so 1, 2 and 3 give ZUA, ZZA and ZWUA. A row with
        // another code, such as 0 or the 4 that RUD would have, is skipped and not cast.
        // Reordering TZusRegistrationKind would change the meaning of stored rows.
        if (kind < 1 || kind > 3)
            continue;
        TZusFiling f;
        f.PersonId = row.Int(u"id_umowa_wykonawca");
        f.Kind = TZusRegistrationKind(kind - 1);
        f.EventDate = row.Date(u"data_zdarzenia");
        f.InsuranceCode = row.Text(u"kod_tytulu");
        f.FiledOn = row.Date(u"data_zlozenia");
        f.FiledBy = row.Text(u"utworzyl");
        list.append(f);
    }
    return list;
}

// Keeps one finished month, so asking for another month or company replaces it. An unchanged stamp
// means the same build would read the same rows, which is why the copy can be handed out.
TPayerZusMonth TKeptZusMonth::Get(TZusStorageSource& source, qint32 companyId, int year, int month)
{
    // Taken before the build: a write made during it leaves the kept month with an older stamp,
    // and the next call builds again. Taken afterwards, the stamp would vouch for data the build
    // had not seen.
    const std::optional<TDbChangeStamp> stamp = source.ChangeStamp();
    if (stamp && FKept && FKept->Stamp == *stamp && FKept->CompanyId == companyId && FKept->Year == year &&
        FKept->Month == month)
        return FKept->Built;
    // Cleared first, so that a build that throws, for instance for lack of rates, leaves nothing
    // kept.
    FKept.reset();
    TPayerZusMonth built = TPayerDeclarations::ZusMonth(source, companyId, year, month);
    // Without a stamp the month is returned but not kept, and every call builds it.
    if (stamp)
        FKept = TKept{*stamp, companyId, year, month, built};
    return built;
}
