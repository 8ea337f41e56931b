// Year-to-date figures of a person taken over from an earlier program, one
// row per person and year; every change recalculates the person's draft
// items from 1 January of that year.
#include "payroll/storage/uPayrollCalcCache.h"

#include "contracts/uCivilContractRepository.h"
#include "core/uDataModule.h"
#include "domain/uCivilContractHelpers.h"

namespace {

// Turns a UTF-16 literal into the QString that a parameter's name takes; no length is passed, so
// the text must end in a zero, as literals do.
QString P(const char16_t* name) { return QString::fromUtf16(name); }

// The common start of every read of the table here. It ends in a space after the alias d, so a
// caller appends its JOIN or WHERE directly. A column added here is picked up only once
// ReadOpeningRow reads it under the same name.
const QString OpeningColumns = QStringLiteral(
    "SELECT d.id, d.id_firma, d.id_umowa_wykonawca, d.rok, d.dzien_przejscia, d.przychod, d.koszty, "
    "d.przychod_autorskie, d.koszty_autorskie, d.podstawa_opodatkowania, d.zaliczka, d.skladki_odliczone, "
    "d.skladka_zdrowotna, d.przychod_zwolniony, d.ulga, d.skladki_od_zwolnionego, d.podstawa_emerytalna, "
    "d.nadgodziny, d.dni_chorobowe, d.niezdolnosc_od, d.dni_okresu_zasilkowego, d.zasilek_zus, d.uwagi, d.zmienil, "
    "d.data_modyfikacji FROM pracownik_dane_poczatkowe d ");

// Reads the row the cursor stands on, by column name, so the caller must have had a true Next()
// first.
TPayrollOpening ReadOpeningRow(const TDbRow& r)
{
    TPayrollOpening o;
    o.Id = r.Int(u"id");
    o.CompanyId = r.Int(u"id_firma");
    o.PersonId = r.Int(u"id_umowa_wykonawca");
    o.Year = r.Int(u"rok");
    o.TransitionDate = r.Date(u"dzien_przejscia");
    o.Revenue = r.Money(u"przychod");
    o.Costs = r.Money(u"koszty");
    o.CopyrightRevenue = r.Money(u"przychod_autorskie");
    o.CopyrightCosts = r.Money(u"koszty_autorskie");
    o.TaxBase = r.Money(u"podstawa_opodatkowania");
    o.Advance = r.Money(u"zaliczka");
    o.SocialDeducted = r.Money(u"skladki_odliczone");
    o.Health = r.Money(u"skladka_zdrowotna");
    o.ExemptRevenue = r.Money(u"przychod_zwolniony");
    o.Relief = TBillReliefHelper::FromCode(r.Int(u"ulga"));
    o.SocialExempt = r.Money(u"skladki_od_zwolnionego");
    o.PensionBase = r.Money(u"podstawa_emerytalna");
    // Hours travel as Currency, the same as the amounts, both here and in OpeningValues.
    o.OvertimeHours = r.Money(u"nadgodziny");
    o.SickPayDays = r.Int(u"dni_chorobowe");
    o.IncapacityFrom = r.Date(u"niezdolnosc_od");
    o.BenefitDays = r.Int(u"dni_okresu_zasilkowego");
    // Only a stored 1 reads as true; the save writes 1 or 0.
    o.BenefitFromZus = r.Int(u"zasilek_zus") == 1;
    o.Notes = r.Text(u"uwagi");
    o.ModifiedBy = r.Text(u"zmienil");
    o.ModifiedAt = r.DateTime(u"data_modyfikacji");
    return o;
}

// Every column a save writes except the company and the person, which only
// the insert writes.
TSqlParams OpeningValues(const TPayrollOpening& o)
{
    // Currency is not a type QVariant has a constructor for, so each amount is wrapped explicitly.
    const auto money = [](Currency c) { return QVariant::fromValue(c); };
    // Each name serves twice: as the column and as the placeholder. SaveOpening builds its SET
    // list from these names, so an entry added here reaches both the insert and the update, and
    // its name must be exactly the column's.
    return {
        {P(u"rok"), o.Year},
        {P(u"dzien_przejscia"), o.TransitionDate},
        {P(u"przychod"), money(o.Revenue)},
        {P(u"koszty"), money(o.Costs)},
        {P(u"przychod_autorskie"), money(o.CopyrightRevenue)},
        {P(u"koszty_autorskie"), money(o.CopyrightCosts)},
        {P(u"podstawa_opodatkowania"), money(o.TaxBase)},
        {P(u"zaliczka"), money(o.Advance)},
        {P(u"skladki_odliczone"), money(o.SocialDeducted)},
        {P(u"skladka_zdrowotna"), money(o.Health)},
        {P(u"przychod_zwolniony"), money(o.ExemptRevenue)},
        {P(u"ulga"), TBillReliefHelper::Code(o.Relief)},
        {P(u"skladki_od_zwolnionego"), money(o.SocialExempt)},
        {P(u"podstawa_emerytalna"), money(o.PensionBase)},
        {P(u"nadgodziny"), money(o.OvertimeHours)},
        {P(u"dni_chorobowe"), o.SickPayDays},
        {P(u"niezdolnosc_od"), o.IncapacityFrom},
        {P(u"dni_okresu_zasilkowego"), o.BenefitDays},
        {P(u"zasilek_zus"), o.BenefitFromZus ? 1 : 0},
        {P(u"uwagi"), o.Notes},
        {P(u"zmienil"), o.ModifiedBy},
        {P(u"data_modyfikacji"), o.ModifiedAt},
    };
}

}  // namespace

// A personId of 0 reads the whole company; any other value narrows the read to that person, still
// within the company.
TPayrollOpenings TPayrollRepository::GetOpenings(qint32 companyId, qint32 personId)
{
    QString sql = OpeningColumns +
                  QStringLiteral("JOIN umowa_wykonawca w ON w.id = d.id_umowa_wykonawca WHERE d.id_firma = :id_firma");
    TSqlParams params{{P(u"id_firma"), companyId}};
    if (personId != 0) {
        sql += QStringLiteral(" AND d.id_umowa_wykonawca = :id_osoby");
        params.append({P(u"id_osoby"), personId});
    }
    TPayrollOpenings list;
    // The year comes first, so one person's rows run from the oldest year; the id settles rows
    // with equal names.
    TKeptRow rowKept = SelectKept(sql + QStringLiteral(" ORDER BY d.rok, w.nazwisko, w.imie, d.id"), params);
    TDbRow& row = *rowKept;
    while (row.Next())
        list.append(ReadOpeningRow(row));
    return list;
}

// Looks in three places in turn: the lists already kept for the calculation, the group read ahead,
// and last a read of this person alone. A person who is not found gets an empty list.
TPayrollOpenings TPayrollRepository::PersonOpenings(qint32 personId)
{
    auto at = FCache->Openings.find(personId);
    if (at != FCache->Openings.end())
        return at->second;
    TContractPerson person;
    TPayrollOpenings list;
    if (CachedPerson(personId, person)) {
        // The group read takes rows of every company, while GetOpenings filters by one. OfCompany
        // narrows the former so that both ways give the same list. A null result means there is
        // nothing read ahead to use, and the person is read alone.
        if (const TPayrollOpenings* ahead = FCache->Ahead(FCache->OpeningsAhead, personId,
                                                          [this](qsizetype turn) { ReadOpeningsAhead(turn); }))
            list = TCalcCache::OfCompany(*ahead, person.CompanyId);
        else
            list = GetOpenings(person.CompanyId, personId);
    }
    // The list is kept only while Depth is above zero; otherwise the next call reads again. An
    // empty list is kept too, so a person without opening data is not looked up repeatedly.
    if (FCache->Depth > 0)
        FCache->Openings.emplace(personId, list);
    return list;
}

// The opening data of a group of persons in one read, of every company; a
// person's rows come in the order of a read of the person's alone (the
// year, then the id, the person's name being one).
void TPayrollRepository::ReadOpeningsAhead(qsizetype from)
{
    // The group's In text is joined straight onto the column name and its Params fill the
    // placeholders, so the two must come from the same group.
    const TPersonGroup& group = PersonGroupAhead(from);
    FCache->ReadAhead(
        FCache->OpeningsAhead, group,
        [&] {
            TPayrollOpenings list;
            TKeptRow rowKept = SelectKept(OpeningColumns +
                                              QStringLiteral("JOIN umowa_wykonawca w ON w.id = d.id_umowa_wykonawca "
                                                             "WHERE d.id_umowa_wykonawca") +
                                              group.In + QStringLiteral(" ORDER BY d.rok, w.nazwisko, w.imie, d.id"),
                                          group.Params);
            TDbRow& row = *rowKept;
            while (row.Next())
                list.append(ReadOpeningRow(row));
            return list;
        },
        [](const TPayrollOpening& o) { return o.PersonId; });
}

// The output is always overwritten: with the row found, or with a default record when the person
// is unknown or has no row for the year.
bool TPayrollRepository::FindOpening(qint32 personId, int year, TPayrollOpening& opening)
{
    TContractPerson person;
    TPayrollOpenings list;
    if (FPersons->FindPerson(personId, person))
        list = GetOpenings(person.CompanyId, personId);
    const int at = TPayrollOpeningArrayHelper::IndexOf(list, personId, year);
    opening = at >= 0 ? list[at] : TPayrollOpening();
    return at >= 0;
}

void TPayrollRepository::SaveOpening(TPayrollOpening& opening, const QString& user)
{
    // Work goes on in a copy, and the caller's record is assigned only after the transaction. When
    // a check throws, the caller keeps its own values, including an Id of 0 for a new row.
    TPayrollOpening o = opening;
    o.Notes = o.Notes.trimmed();
    RequirePayroll(o.CompanyId);
    TContractPerson person;
    // The person's company must match the record's, because PersonOpenings and FindOpening look
    // for rows under the person's company.
    if (!FPersons->FindPerson(o.PersonId, person) || person.CompanyId != o.CompanyId)
        throw EPayrollError(QStringLiteral("Wybierz pracownika firmy."));
    const QString invalid = ValidatePayrollOpening(o);
    if (!invalid.isEmpty())
        throw EPayrollError(invalid);
    // Counted after trimming: 500 characters pass, 501 are refused.
    if (o.Notes.size() > 500)
        throw EPayrollError(QStringLiteral("Uwagi - najwyżej 500 znaków."));

    TCalcScope scope(*this);
    o.ModifiedBy = user.trimmed();
    o.ModifiedAt = Now();
    RunInTransaction([&] {
        TPayrollOpening same;
        // A new record has Id 0, so any row found for the year refuses it. An edited row may find
        // itself: row 7 kept in 2024 passes, but row 7 moved to 2024 where row 9 stands is
        // refused.
        if (FindOpening(o.PersonId, o.Year, same) && same.Id != o.Id)
            throw EPayrollError(QStringLiteral("Dane z poprzedniego programu pracownika %1 na %2 r. są już zapisane - "
                                               "popraw je.")
                                    .arg(TContractPersonHelper::NameLastFirst(person))
                                    .arg(o.Year));
        // Must be taken before the write, as it is what the approved items are compared with after
        // the recalculation.
        const TApprovedResults approved = ApprovedResultsOf(o.PersonId);
        TSqlParams values = OpeningValues(o);
        if (o.Id == 0) {
            values.append({P(u"id_firma"), o.CompanyId});
            values.append({P(u"id_umowa_wykonawca"), o.PersonId});
            o.Id = qint32(FConnection->InsertAndGetId(QStringLiteral("pracownik_dane_poczatkowe"), values));
        } else {
            // The row stays with its company and person: only the insert writes them.
            QStringList sets;
            // The SET list is built before the id joins the values, so the id appears only in the
            // WHERE.
            for (const auto& v : values)
                sets << v.Name + QStringLiteral(" = :") + v.Name;
            values.append({P(u"id"), o.Id});
            const int rows = FConnection->ExecSQL(QStringLiteral("UPDATE pracownik_dane_poczatkowe SET ") +
                                                      sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE id = :id"),
                                                  values);
            // No row matched the id, so the record is gone; the exception stops the save before
            // anything is recalculated.
            if (rows == 0)
                throw EPayrollError(QStringLiteral("Nie znaleziono danych początkowych - mogły zostać usunięte."));
        }
        RecalculatePerson(o.PersonId, QDate(o.Year, 1, 1));
        // Called within the transaction's function, so a refusal leaves it by an exception and the
        // caller's record is not assigned.
        RequireApprovedUnchanged(o.PersonId, approved);
    });
    opening = o;
}

// An id without a row is passed over silently. The company to check, the person and the year all
// come from the stored row, so it is read in full before the delete.
void TPayrollRepository::DeleteOpening(qint32 id)
{
    TDbRow row = FConnection->Select(OpeningColumns + QStringLiteral("WHERE d.id = :id"), {{P(u"id"), id}});
    if (!row.Next())
        return;
    const TPayrollOpening o = ReadOpeningRow(row);
    RequirePayroll(o.CompanyId);
    TCalcScope scope(*this);
    RunInTransaction([&] {
        // The same order as in a save: approved results first, then the write, the recalculation
        // and the comparison.
        const TApprovedResults approved = ApprovedResultsOf(o.PersonId);
        FConnection->ExecSQL(QStringLiteral("DELETE FROM pracownik_dane_poczatkowe WHERE id = :id"), {{P(u"id"), id}});
        RecalculatePerson(o.PersonId, QDate(o.Year, 1, 1));
        RequireApprovedUnchanged(o.PersonId, approved);
    });
}
