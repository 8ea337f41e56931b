// Payroll items with their pay components and deductions: reading, inserting
// an item with its entered inputs, replacing the entered components and
// storing the result of a calculation.
#include "payroll/storage/uPayrollCalcCache.h"
#include "payroll/storage/uPayrollItemColumns.h"

#include "domain/uRecordLists.h"

#include "base/uPolishText.h"
#include "core/uDataModule.h"
#include "domain/uMoney.h"
#include "domain/uPayrollDeductions.h"
#include "domain/uPayrollError.h"

#include <algorithm>
#include <array>
#include <optional>
#include <iterator>

namespace {

QString P(const char16_t* name) { return QString::fromUtf16(name); }

// The money columns of an item and their fields.
struct TMoneyColumn {
    const char16_t* Name;
    Currency TPayrollItem::*Field;
};

struct TIntColumn {
    const char16_t* Name;
    qint32 TPayrollItem::*Field;
};

const TMoneyColumn MoneyColumns[] = {
    {u"godziny_miesiaca", &TPayrollItem::MonthHours},
    {u"godziny_okresu", &TPayrollItem::PeriodHours},
    {u"godziny_pracy", &TPayrollItem::WorkHours},
    {u"brutto", &TPayrollItem::Gross},
    {u"podstawa_emerytalna", &TPayrollItem::PensionBase},
    {u"podstawa_spoleczna", &TPayrollItem::SocialBase},
    {u"podstawa_zdrowotna", &TPayrollItem::HealthBase},
    {u"emerytalna_ubezpieczony", &TPayrollItem::PensionInsured},
    {u"emerytalna_platnik", &TPayrollItem::PensionPayer},
    {u"rentowa_ubezpieczony", &TPayrollItem::DisabilityInsured},
    {u"rentowa_platnik", &TPayrollItem::DisabilityPayer},
    {u"chorobowa", &TPayrollItem::Sickness},
    {u"wypadkowa", &TPayrollItem::Accident},
    {u"fp", &TPayrollItem::LaborFund},
    {u"fgsp", &TPayrollItem::Fgsp},
    {u"zdrowotna_pelna", &TPayrollItem::HealthFull},
    {u"zdrowotna", &TPayrollItem::Health},
    {u"przychod", &TPayrollItem::TaxRevenue},
    {u"przychod_zwolniony", &TPayrollItem::ExemptRevenue},
    {u"skladki_odliczone", &TPayrollItem::DeductedSocial},
    {u"koszty", &TPayrollItem::Costs},
    {u"koszty_autorskie", &TPayrollItem::CopyrightCosts},
    {u"dochod", &TPayrollItem::Income},
    {u"podstawa_podatku", &TPayrollItem::TaxBase},
    {u"podstawa_32", &TPayrollItem::TaxBaseHigh},
    {u"pit2", &TPayrollItem::Pit2Reduction},
    {u"podatek", &TPayrollItem::Tax},
    {u"do_wyplaty", &TPayrollItem::Net},
    {u"potracenie_usprawiedliwione", &TPayrollItem::JustifiedDeduction},
    {u"potracenie_inne", &TPayrollItem::OtherDeduction},
    {u"nadgodziny_50", &TPayrollItem::Overtime50},
    {u"nadgodziny_100", &TPayrollItem::Overtime100},
    {u"godziny_nocne", &TPayrollItem::NightHours},
    {u"ppk_podstawa", &TPayrollItem::PpkBase},
    {u"ppk_pracownik", &TPayrollItem::PpkEmployee},
    {u"ppk_pracownik_dodatkowa", &TPayrollItem::PpkEmployeeExtra},
    {u"ppk_pracodawca", &TPayrollItem::PpkEmployer},
    {u"ppk_pracodawca_dodatkowa", &TPayrollItem::PpkEmployerExtra},
    {u"ppk_przychod", &TPayrollItem::PpkIncome},
    {u"kwota_wolna", &TPayrollItem::FreeAmount},
    {u"potracenia", &TPayrollItem::DeductionTotal},
    {u"zasilki", &TPayrollItem::Benefit},
    {u"zasilki_zaliczka", &TPayrollItem::BenefitTax},
    {u"macierzynski", &TPayrollItem::Maternity},
    {u"macierzynski_zwolniony", &TPayrollItem::MaternityExempt},
    {u"macierzynski_zaliczka", &TPayrollItem::MaternityTax},
    {u"macierzynski_podstawa", &TPayrollItem::MaternityPensionBase},
    {u"macierzynski_emerytalna", &TPayrollItem::MaternityPension},
    {u"macierzynski_rentowa", &TPayrollItem::MaternityDisability},
    {u"podwyzszenie", &TPayrollItem::ParentalTopUp},
    {u"swiadczenie_rodzicielskie", &TPayrollItem::ParentalMinimum},
    {u"swiadczenie_rodzicielskie_zasilek", &TPayrollItem::ParentalMinimumBenefit},
    {u"fep", &TPayrollItem::Fep},
    {u"swiadczenie_rodzicielskie_inne", &TPayrollItem::ParentalOtherBenefit},
};

const TIntColumn DayColumns[] = {
    {u"dni_wymagane", &TPayrollItem::RequiredDays},
    {u"dni_przepracowane", &TPayrollItem::WorkedDays},
    {u"dni_usprawiedliwione", &TPayrollItem::JustifiedDays},
    {u"dni_chorobowe", &TPayrollItem::SickPayDays},
    {u"dni_zasilku", &TPayrollItem::BenefitDays},
};

// The result and input columns of an item, in one order for the select, the
// reader and the result update.
const QStringList& ItemColumns()
{
    static const QStringList columns = QStringLiteral(
        "okres_od, okres_do, godziny_miesiaca, godziny_okresu, godziny_pracy, etat_licznik, etat_mianownik, brutto, "
        "kod_tytulu, podstawa_emerytalna, podstawa_spoleczna, podstawa_zdrowotna, emerytalna_ubezpieczony, "
        "emerytalna_platnik, rentowa_ubezpieczony, rentowa_platnik, chorobowa, wypadkowa, fp, fgsp, zdrowotna_pelna, "
        "zdrowotna, przychod, przychod_zwolniony, ulga, skladki_odliczone, koszty, koszty_autorskie, dochod, "
        "podstawa_podatku, podstawa_32, pit2, podatek, do_wyplaty, dni_wymagane, dni_przepracowane, "
        "dni_usprawiedliwione, dni_chorobowe, dni_zasilku, potracenie_usprawiedliwione, potracenie_inne, "
        "nadgodziny_50, nadgodziny_100, godziny_nocne, godziny_reczne, ppk_podstawa, ppk_pracownik, "
        "ppk_pracownik_dodatkowa, ppk_pracodawca, ppk_pracodawca_dodatkowa, ppk_przychod, kwota_wolna, potracenia, "
        "zasilki, zasilki_zaliczka, macierzynski, macierzynski_zwolniony, macierzynski_zaliczka, "
        "macierzynski_podstawa, macierzynski_emerytalna, macierzynski_rentowa, podwyzszenie, "
        "swiadczenie_rodzicielskie, swiadczenie_rodzicielskie_zasilek, fep, swiadczenie_rodzicielskie_inne, "
        "braki_wskaznikow")
                                          .split(QStringLiteral(", "));
    return columns;
}

const QString ItemJoinsAfterItem = QStringLiteral(
    " JOIN lista_plac l ON l.id = p.id_lista_plac JOIN umowa_o_prace u ON u.id = p.id_umowa_o_prace JOIN "
    "umowa_wykonawca w ON w.id = p.id_umowa_wykonawca");
const QString ItemJoins = QStringLiteral(" FROM lista_plac_pozycja p") + ItemJoinsAfterItem;

// The condition names no column of the list, the contract or the person.
bool OnItemColumnsOnly(const QString& condition)
{
    for (qsizetype n = 0; n + 1 < condition.size(); ++n)
        if (condition[n + 1] == u'.' && (condition[n] == u'l' || condition[n] == u'u' || condition[n] == u'w') &&
            (n == 0 || !condition[n - 1].isLetterOrNumber()))
            return false;
    return true;
}

// `indicatorNotes`: with the notes of missing indicators (see QueryItems).
QString ItemOwnColumns(bool indicatorNotes = true)
{
    const auto select = [](bool notes) {
        QStringList columns = ItemColumns();
        if (!notes)
            columns.removeOne(QStringLiteral("braki_wskaznikow"));
        return QStringLiteral("SELECT p.id, p.id_lista_plac, p.id_umowa_o_prace, p.id_umowa_wykonawca, p.") +
               columns.join(QStringLiteral(", p.")) + QStringLiteral(", p.uwagi, p.wersja");
    };
    static const QString withNotes = select(true), withoutNotes = select(false);
    return indicatorNotes ? withNotes : withoutNotes;
}

QString ItemSelect()
{
    static const QString select = ItemOwnColumns() +
                                  QStringLiteral(", l.numer AS numer_listy, l.rok, l.miesiac, "
                                                 "l.data_wyplaty, l.stan AS stan_listy, l.stopa_wypadkowa, l.id_firma, "
                                                 "u.numer AS numer_umowy, w.nazwisko, w.imie") +
                                  ItemJoins;
    return select;
}

// The item's own columns alone: the list, the contract and the person are
// read apart, once each (see ReadItemJoins).
QString ItemOwnSelect(bool indicatorNotes)
{
    static const QString withNotes = ItemOwnColumns() + QStringLiteral(" FROM lista_plac_pozycja p"),
                         withoutNotes = ItemOwnColumns(false) + QStringLiteral(" FROM lista_plac_pozycja p");
    return indicatorNotes ? withNotes : withoutNotes;
}

// The positions of the item select's columns, found at its first row: a
// person's three years of items are read column by column. `joined`: the
// select has the list's, the contract's and the person's columns;
// `indicatorNotes`: it has the notes of missing indicators.
struct TItemColumnsAt {
    TItemColumnsAt(const TDbRow& r, bool joined, bool indicatorNotes)
        : Id(r.Column(u"id")), PayrollId(r.Column(u"id_lista_plac")), ContractId(r.Column(u"id_umowa_o_prace")),
          PersonId(r.Column(u"id_umowa_wykonawca")), PeriodFrom(r.Column(u"okres_od")), PeriodTo(r.Column(u"okres_do")),
          WorkTimeNumerator(r.Column(u"etat_licznik")), WorkTimeDenominator(r.Column(u"etat_mianownik")),
          InsuranceCode(r.Column(u"kod_tytulu")), Relief(r.Column(u"ulga")), ManualHours(r.Column(u"godziny_reczne")),
          Notes(r.Column(u"uwagi")), IndicatorNotes(indicatorNotes ? r.Column(u"braki_wskaznikow") : -1),
          Version(r.Column(u"wersja")),
          Joined(joined)
    {
        if (joined) {
            PayrollNumber = r.Column(u"numer_listy");
            Year = r.Column(u"rok");
            Month = r.Column(u"miesiac");
            PaymentDate = r.Column(u"data_wyplaty");
            PayrollStatus = r.Column(u"stan_listy");
            AccidentRate = r.Column(u"stopa_wypadkowa");
            CompanyId = r.Column(u"id_firma");
            ContractNumber = r.Column(u"numer_umowy");
            LastName = r.Column(u"nazwisko");
            FirstName = r.Column(u"imie");
        }
        for (size_t n = 0; n < std::size(MoneyColumns); ++n)
            Money[n] = r.Column(MoneyColumns[n].Name);
        for (size_t n = 0; n < std::size(DayColumns); ++n)
            Days[n] = r.Column(DayColumns[n].Name);
    }
    int Id, PayrollId, ContractId, PersonId, PeriodFrom, PeriodTo, WorkTimeNumerator, WorkTimeDenominator,
        InsuranceCode, Relief, ManualHours, Notes, IndicatorNotes, Version;
    bool Joined;
    int PayrollNumber = -1, Year = -1, Month = -1, PaymentDate = -1, PayrollStatus = -1, AccidentRate = -1,
        CompanyId = -1, ContractNumber = -1, LastName = -1, FirstName = -1;
    std::array<int, std::size(MoneyColumns)> Money{};
    std::array<int, std::size(DayColumns)> Days{};
};

// The columns of the list, the contract and the person are the same for
// every item of one list, contract or person within one statement: a
// person's items, or a group's, come from a few dozen lists and one contract
// and person each, so each is read at its first row and shared after it.
struct TItemJoinedRead {
    QHash<qint32, TItemList> Lists;
    QHash<qint32, QString> ContractNumbers;
    QHash<qint32, QString> PersonNames;
    // The item's texts repeat over the rows as well: the insurance code, and
    // the notes of missing indicators, the same long text on every item of a
    // month the indicators lack.
    TDbTextPool Codes, Notes, IndicatorNotes;
};

QString PersonNameOf(const TDbRow& r, int lastName, int firstName)
{
    return (r.TextAt(lastName) + u' ' + r.TextAt(firstName)).trimmed();
}

void SetItemJoins(TPayrollItem& i, const TItemList& list, const QString& contractNumber, const QString& personName)
{
    SetItemList(i, list);
    i.ContractNumber = contractNumber;
    i.PersonName = personName;
}

// The list's, the contract's and the person's columns of the item; false
// when one of them is missing (the joined select would not give the item).
bool FillItemJoins(TPayrollItem& i, const TItemJoinedRead& joined)
{
    const auto list = joined.Lists.constFind(i.PayrollId);
    const auto contract = joined.ContractNumbers.constFind(i.ContractId);
    const auto name = joined.PersonNames.constFind(i.PersonId);
    if (list == joined.Lists.cend() || contract == joined.ContractNumbers.cend() || name == joined.PersonNames.cend())
        return false;
    SetItemJoins(i, *list, *contract, *name);
    return true;
}

TPayrollItem ReadItemRow(const TDbRow& r, const TItemColumnsAt& at, TItemJoinedRead& joined)
{
    TPayrollItem i;
    i.Id = r.IntAt(at.Id);
    i.PayrollId = r.IntAt(at.PayrollId);
    i.ContractId = r.IntAt(at.ContractId);
    i.PersonId = r.IntAt(at.PersonId);
    i.PeriodFrom = r.DateAt(at.PeriodFrom);
    i.PeriodTo = r.DateAt(at.PeriodTo);
    i.WorkTimeNumerator = r.IntAt(at.WorkTimeNumerator);
    i.WorkTimeDenominator = r.IntAt(at.WorkTimeDenominator);
    i.InsuranceCode = r.TextAt(at.InsuranceCode, joined.Codes);
    i.Relief = TBillReliefHelper::FromCode(r.IntAt(at.Relief));
    i.ManualHours = r.IntAt(at.ManualHours) == 1;
    for (size_t n = 0; n < std::size(MoneyColumns); ++n)
        i.*MoneyColumns[n].Field = r.MoneyAt(at.Money[n]);
    for (size_t n = 0; n < std::size(DayColumns); ++n)
        i.*DayColumns[n].Field = r.IntAt(at.Days[n]);
    i.Notes = r.TextAt(at.Notes, joined.Notes);
    if (at.IndicatorNotes >= 0)
        i.IndicatorNotes = r.TextAt(at.IndicatorNotes, joined.IndicatorNotes);
    i.Version = r.IntAt(at.Version);
    if (!at.Joined)
        return i;
    auto list = joined.Lists.constFind(i.PayrollId);
    if (list == joined.Lists.cend())
        list = joined.Lists.insert(i.PayrollId, ReadItemListRow(r, at.PayrollNumber, at.Year, at.Month, at.PaymentDate,
                                                            at.PayrollStatus, at.AccidentRate, at.CompanyId));
    auto contract = joined.ContractNumbers.constFind(i.ContractId);
    if (contract == joined.ContractNumbers.cend())
        contract = joined.ContractNumbers.insert(i.ContractId, r.TextAt(at.ContractNumber));
    auto name = joined.PersonNames.constFind(i.PersonId);
    if (name == joined.PersonNames.cend())
        name = joined.PersonNames.insert(i.PersonId, PersonNameOf(r, at.LastName, at.FirstName));
    SetItemJoins(i, *list, *contract, *name);
    return i;
}

// The ids, each once, as a list for IN ( … ): numbers read from the
// database, never a text.
template <typename IdOf>
QString IdsIn(const TPayrollItems& items, IdOf idOf)
{
    QList<qint32> ids;
    ids.reserve(items.size());
    // A person's items come one after the other: a repeat of the id before
    // is passed over at once.
    for (const TPayrollItem& i : items)
        if (const qint32 id = idOf(i); ids.isEmpty() || ids.constLast() != id)
            ids.append(id);
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    QString in = QStringLiteral(" IN (");
    for (qsizetype n = 0; n < ids.size(); ++n) {
        if (n > 0)
            in += u',';
        in += QString::number(ids[n]);
    }
    return in + u')';
}

// The lists, contracts and persons the items name, each read once.
TItemJoinedRead ReadItemJoins(TdmDatabase& db, const TPayrollItems& items)
{
    TItemJoinedRead joined;
    {
        TDbRow r = db.Select(
            QStringLiteral("SELECT id, numer, rok, miesiac, data_wyplaty, stan, stopa_wypadkowa, id_firma FROM "
                           "lista_plac WHERE id") +
            IdsIn(items, [](const TPayrollItem& i) { return i.PayrollId; }));
        while (r.Next())
            joined.Lists.insert(r.IntAt(0), ReadItemListRow(r, 1, 2, 3, 4, 5, 6, 7));
    }
    {
        TDbRow r = db.Select(QStringLiteral("SELECT id, numer FROM umowa_o_prace WHERE id") +
                             IdsIn(items, [](const TPayrollItem& i) { return i.ContractId; }));
        while (r.Next())
            joined.ContractNumbers.insert(r.IntAt(0), r.TextAt(1));
    }
    {
        TDbRow r = db.Select(QStringLiteral("SELECT id, nazwisko, imie FROM umowa_wykonawca WHERE id") +
                             IdsIn(items, [](const TPayrollItem& i) { return i.PersonId; }));
        while (r.Next())
            joined.PersonNames.insert(r.IntAt(0), PersonNameOf(r, 1, 2));
    }
    return joined;
}


// The positions of the component select's columns, found at its first row.
struct TComponentColumnsAt {
    explicit TComponentColumnsAt(const TDbRow& r)
        : Id(r.Column(u"id")), ItemId(r.Column(u"id_lista_plac_pozycja")), Kind(r.Column(u"rodzaj")),
          Name(r.Column(u"nazwa")), Amount(r.Column(u"kwota")), Fixed(r.Column(u"staly")), Zus(r.Column(u"zus")),
          Pit(r.Column(u"pit")), SicknessBase(r.Column(u"chorobowe")), Auto(r.Column(u"z_umowy")),
          Order(r.Column(u"kolejnosc")), BonusPeriod(r.Column(u"okres_premii")), ForFrom(r.Column(u"za_okres_od")),
          ForTo(r.Column(u"za_okres_do")), SourceId(r.Column(u"id_zrodla"))
    {
    }
    int Id, ItemId, Kind, Name, Amount, Fixed, Zus, Pit, SicknessBase, Auto, Order, BonusPeriod, ForFrom, ForTo,
        SourceId;
};

// `names`: the components' names, a few that repeat over every item.
TPayComponent ReadComponentRow(const TDbRow& r, const TComponentColumnsAt& at, TDbTextPool& names)
{
    TPayComponent c;
    c.Id = r.IntAt(at.Id);
    c.ItemId = r.IntAt(at.ItemId);
    c.Kind = TPayComponentKindHelper::FromCode(r.IntAt(at.Kind));
    c.Name = r.TextAt(at.Name, names);
    c.Amount = r.MoneyAt(at.Amount);
    c.Fixed = r.IntAt(at.Fixed) == 1;
    c.Zus = r.IntAt(at.Zus) == 1;
    c.Pit = r.IntAt(at.Pit) == 1;
    c.SicknessBase = r.IntAt(at.SicknessBase) == 1;
    c.Auto = r.IntAt(at.Auto) == 1;
    c.Order = r.IntAt(at.Order);
    c.BonusPeriod = TBonusPeriodHelper::FromCode(r.IntAt(at.BonusPeriod));
    c.ForFrom = r.DateAt(at.ForFrom);
    c.ForTo = r.DateAt(at.ForTo);
    c.SourceId = r.IntAt(at.SourceId);
    return c;
}

// The values of every result and input column of an item. The names are
// made once: every stored result binds them all.
TSqlParams BindItemColumns(const TPayrollItem& i)
{
    static const QStringList names = [] {
        QStringList list{P(u"okres_od"), P(u"okres_do"),       P(u"etat_licznik"),   P(u"etat_mianownik"),
                         P(u"kod_tytulu"), P(u"ulga"), P(u"godziny_reczne"), P(u"braki_wskaznikow")};
        for (const TMoneyColumn& c : MoneyColumns)
            list.append(P(c.Name));
        for (const TIntColumn& c : DayColumns)
            list.append(P(c.Name));
        return list;
    }();
    TSqlParams values;
    values.reserve(names.size() + 1);
    qsizetype n = 0;
    values.append({names[n++], i.PeriodFrom});
    values.append({names[n++], i.PeriodTo});
    values.append({names[n++], i.WorkTimeNumerator > 0 ? i.WorkTimeNumerator : 1});
    values.append({names[n++], i.WorkTimeDenominator > 0 ? i.WorkTimeDenominator : 1});
    values.append({names[n++], SqlTextOrNull(i.InsuranceCode)});
    values.append({names[n++], TBillReliefHelper::Code(i.Relief)});
    values.append({names[n++], i.ManualHours ? 1 : 0});
    values.append({names[n++], SqlTextOrNull(i.IndicatorNotes)});
    for (const TMoneyColumn& c : MoneyColumns)
        values.append({names[n++], i.*c.Field});
    for (const TIntColumn& c : DayColumns)
        values.append({names[n++], i.*c.Field});
    return values;
}

const QString ComponentInsert = QStringLiteral(
    "INSERT INTO lista_plac_skladnik (id_lista_plac_pozycja, rodzaj, nazwa, kwota, staly, zus, pit, chorobowe, "
    "z_umowy, kolejnosc, okres_premii, za_okres_od, za_okres_do, id_zrodla) VALUES (:id_lista_plac_pozycja, :rodzaj, "
    ":nazwa, :kwota, :staly, :zus, :pit, :chorobowe, :z_umowy, :kolejnosc, :okres_premii, :za_okres_od, "
    ":za_okres_do, :id_zrodla)");

TSqlParams ComponentValues(qint32 itemId, const TPayComponent& c, const QString& name, bool entered, int order)
{
    return {{P(u"id_lista_plac_pozycja"), itemId},
            {P(u"rodzaj"), TPayComponentKindHelper::Code(c.Kind)},
            {P(u"nazwa"), name},
            {P(u"kwota"), RoundGrosze(c.Amount)},
            {P(u"staly"), entered && c.Fixed ? 1 : 0},
            {P(u"zus"), c.Zus ? 1 : 0},
            {P(u"pit"), c.Pit ? 1 : 0},
            {P(u"chorobowe"), c.SicknessBase ? 1 : 0},
            {P(u"z_umowy"), entered && c.Auto ? 1 : 0},
            {P(u"kolejnosc"), order},
            {P(u"okres_premii"), TBonusPeriodHelper::Code(c.BonusPeriod)},
            {P(u"za_okres_od"), c.ForFrom},
            {P(u"za_okres_do"), c.ForTo},
            {P(u"id_zrodla"), c.SourceId}};
}

}  // namespace

TPayrollItems TPayrollRepository::QueryItems(const QString& condition, const TSqlParams& params, bool byPerson,
                                             qsizetype expected, bool indicatorNotes)
{
    // The items, their lists, components and deductions of one state of the
    // database: a commit between the statements would give an item the
    // components of another calculation.
    TPayrollItems items;
    FConnection->RunInReadTransaction(
        [&] { items = QueryItemsOfOneState(condition, params, byPerson, expected, indicatorNotes); });
    return items;
}

TPayrollItems TPayrollRepository::QueryItemsOfOneState(const QString& condition, const TSqlParams& params,
                                                       bool byPerson, qsizetype expected, bool indicatorNotes)
{
    // By person, the rows come in the order of the person index and no
    // statement sorts them: a sort of the wide item rows cost as much as
    // reading them.
    // By person on the item's own columns, the statement reads the items
    // alone: joined, every row would seek its list, contract and person,
    // while a group's items name a few dozen lists and one contract and
    // person each, read once after them.
    const bool ownColumns = byPerson && OnItemColumnsOnly(condition);
    TPayrollItems items;
    items.reserve(expected);
    {
        TKeptRow rowKept = SelectKept((ownColumns ? ItemOwnSelect(indicatorNotes) : ItemSelect()) +
                                          QStringLiteral(" WHERE ") + condition +
                                          (byPerson ? QStringLiteral(" ORDER BY p.id_umowa_wykonawca, p.id")
                                                    : QStringLiteral(" ORDER BY p.id")),
                                      params);
        TDbRow& row = *rowKept;
        std::optional<TItemColumnsAt> at;
        TItemJoinedRead joined;
        while (row.Next()) {
            if (!at)
                at.emplace(row, !ownColumns, !ownColumns || indicatorNotes);
            items.append(ReadItemRow(row, *at, joined));
        }
    }
    if (items.isEmpty())
        return items;
    if (ownColumns) {
        // An item whose list, contract or person is missing is left out, as
        // the joined statement leaves it out.
        const TItemJoinedRead joined = ReadItemJoins(*FConnection, items);
        TPayrollItem* const all = items.data();
        qsizetype kept = 0;
        for (qsizetype n = 0; n < items.size(); ++n)
            if (FillItemJoins(all[n], joined)) {
                if (kept != n)
                    all[kept] = std::move(all[n]);
                ++kept;
            }
        items.resize(kept);
        if (items.isEmpty())
            return items;
    }
    QHash<qint32, qsizetype> byId;
    if (byPerson)
        byId = RecordIndexById(items);
    // The item list is complete: its items are reached through one pointer
    // from here on, and an item's components and deductions come one after
    // the other, so the item found last is looked at first.
    TPayrollItem* const all = items.data();
    TPayrollItem* const end = all + items.size();
    TPayrollItem* last = nullptr;
    const auto itemOf = [&](qint32 id) -> TPayrollItem* {
        if (last && last->Id == id)
            return last;
        if (byPerson) {
            const auto at = byId.constFind(id);
            last = at != byId.cend() ? all + *at : nullptr;
        } else {
            TPayrollItem* found = std::lower_bound(all, end, id, [](const TPayrollItem& i, qint32 v) { return i.Id < v; });
            last = found != end && found->Id == id ? found : nullptr;
        }
        return last;
    };
    // Rows of items not read above are passed over, so a condition on the
    // item's own columns needs none of the item's joins here.
    const QString joins = OnItemColumnsOnly(condition) ? QString() : ItemJoinsAfterItem;
    {
        TKeptRow rowKept = SelectKept(
            QStringLiteral("SELECT s.id, s.id_lista_plac_pozycja, s.rodzaj, s.nazwa, s.kwota, s.staly, s.zus, s.pit, "
                           "s.chorobowe, s.z_umowy, s.kolejnosc, s.okres_premii, s.za_okres_od, s.za_okres_do, "
                           "s.id_zrodla FROM lista_plac_skladnik s JOIN lista_plac_pozycja p ON p.id = "
                           "s.id_lista_plac_pozycja") +
                joins + QStringLiteral(" WHERE ") + condition +
                (byPerson ? QStringLiteral(" ORDER BY p.id_umowa_wykonawca, p.id, s.id")
                          : QStringLiteral(" ORDER BY s.id_lista_plac_pozycja, s.kolejnosc, s.id")),
            params);
        TDbRow& row = *rowKept;
        std::optional<TComponentColumnsAt> at;
        TDbTextPool names;
        // An item's components come one after the other: they are gathered
        // and given to the item at once, in one block of their number, not
        // in the blocks a list grows by one component at a time.
        TPayrollItem* filling = nullptr;
        TPayComponents gathered;
        const auto give = [&] {
            if (!filling || gathered.isEmpty())
                return;
            TPayComponents& to = filling->Components;
            to.reserve(to.size() + gathered.size());
            for (TPayComponent& c : gathered)
                to.append(std::move(c));
            gathered.clear();
        };
        while (row.Next()) {
            if (!at)
                at.emplace(row);
            TPayrollItem* item = itemOf(row.IntAt(at->ItemId));
            if (item != filling) {
                give();
                filling = item;
            }
            if (item)
                gathered.append(ReadComponentRow(row, *at, names));
        }
        give();
        // Each item's components came by id: their order on the item.
        const auto inOrder = [](const TPayComponent& a, const TPayComponent& b) { return a.Order < b.Order; };
        if (byPerson)
            for (TPayrollItem& item : items)
                if (!std::is_sorted(item.Components.cbegin(), item.Components.cend(), inOrder))
                    std::stable_sort(item.Components.begin(), item.Components.end(), inOrder);
    }
    {
        TKeptRow rowKept = SelectKept(
            QStringLiteral("SELECT d.id, d.id_lista_plac_pozycja, d.id_potracenie, d.kwota, t.rodzaj, t.wierzyciel, "
                           "t.sygnatura FROM lista_plac_potracenie d JOIN potracenie t ON t.id = d.id_potracenie JOIN "
                           "lista_plac_pozycja p ON p.id = d.id_lista_plac_pozycja") +
                joins + QStringLiteral(" WHERE ") + condition +
                (byPerson ? QStringLiteral(" ORDER BY p.id_umowa_wykonawca, p.id, d.id")
                          : QStringLiteral(" ORDER BY d.id_lista_plac_pozycja, d.id")),
            params);
        TDbRow& row = *rowKept;
        // A title's kind and text, the same on each of its deductions here.
        QHash<qint32, QPair<TDeductionKind, QString>> titles;
        // By the positions of the select above.
        while (row.Next()) {
            TPayrollItem* item = itemOf(row.IntAt(1));
            if (!item)
                continue;
            TItemDeduction d;
            d.Id = row.IntAt(0);
            d.ItemId = item->Id;
            d.TitleId = row.IntAt(2);
            d.Amount = row.MoneyAt(3);
            auto title = titles.constFind(d.TitleId);
            if (title == titles.cend()) {
                TDeductionTitle read;
                read.Kind = TDeductionKindHelper::FromCode(row.IntAt(4));
                read.Creditor = row.TextAt(5);
                read.Reference = row.TextAt(6);
                title = titles.insert(d.TitleId, {read.Kind, DeductionTitleText(read)});
            }
            d.Kind = title->first;
            d.Description = title->second;
            item->Deductions.append(d);
        }
    }
    return items;
}

TPayrollItems TPayrollRepository::GetItems(qint32 payrollId)
{
    TPayrollItems items = QueryItems(QStringLiteral("p.id_lista_plac = :id"), {{P(u"id"), payrollId}});
    const QCollator collator = PolishCollator(Qt::CaseInsensitive);
    std::stable_sort(items.begin(), items.end(), [&collator](const TPayrollItem& a, const TPayrollItem& b) {
        const int byName = collator.compare(a.PersonName, b.PersonName);
        return byName != 0 ? byName < 0 : a.Id < b.Id;
    });
    return items;
}

bool TPayrollRepository::FindItem(qint32 id, TPayrollItem& item)
{
    const TPayrollItems found = QueryItems(QStringLiteral("p.id = :id"), {{P(u"id"), id}});
    item = found.isEmpty() ? TPayrollItem{} : found.first();
    return !found.isEmpty();
}

TPayrollItems TPayrollRepository::GetPersonItems(qint32 personId)
{
    if (FCache->KeepsItems())
        return KeptPersonItems(personId);
    return QueryItems(QStringLiteral("p.id_umowa_wykonawca = :id"), {{P(u"id"), personId}});
}

TPayrollItems TPayrollRepository::GetCompanyItemsPaidIn(qint32 companyId, int year, int month)
{
    const QDate first(year, month, 1);
    if (!first.isValid())
        return {};
    return QueryItems(QStringLiteral("l.id_firma = :id_firma AND l.data_wyplaty >= :od AND l.data_wyplaty < :do"),
                      {{P(u"id_firma"), companyId}, {P(u"od"), first}, {P(u"do"), first.addMonths(1)}});
}

TPayrollItems TPayrollRepository::GetCompanyItems(qint32 companyId, int year)
{
    if (year == 0)
        return QueryItems(QStringLiteral("l.id_firma = :id_firma"), {{P(u"id_firma"), companyId}});
    // The year goes into the statement, so a declaration of one year does not
    // read every year of the company: the list's year, or a payment day in it.
    return QueryItems(QStringLiteral("l.id_firma = :id_firma AND (l.rok = :rok OR (l.data_wyplaty >= :rok_od AND "
                                     "l.data_wyplaty < :rok_do))"),
                      {{P(u"id_firma"), companyId},
                       {P(u"rok"), year},
                       {P(u"rok_od"), QDate(year, 1, 1)},
                       {P(u"rok_do"), QDate(year + 1, 1, 1)}});
}

qint32 TPayrollRepository::InsertItem(const TPayrollItem& item)
{
    const QString sql = QStringLiteral("INSERT INTO lista_plac_pozycja (id_lista_plac, id_umowa_o_prace, "
                                       "id_umowa_wykonawca, godziny_pracy, uwagi, nadgodziny_50, nadgodziny_100, "
                                       "godziny_nocne, godziny_reczne)") +
                        SqlOutputInsertedId(*FConnection) +
                        QStringLiteral(" VALUES (:id_lista_plac, :id_umowa_o_prace, :id_umowa_wykonawca, :godziny_pracy, "
                                       ":uwagi, :nadgodziny_50, :nadgodziny_100, :godziny_nocne, :godziny_reczne)");
    const qint32 id = qint32(FConnection->ExecInsertReturningId(
        sql, {{P(u"id_lista_plac"), item.PayrollId},
              {P(u"id_umowa_o_prace"), item.ContractId},
              {P(u"id_umowa_wykonawca"), item.PersonId},
              {P(u"godziny_pracy"), item.WorkHours},
              {P(u"uwagi"), SqlTextOrNull(item.Notes.trimmed())},
              {P(u"nadgodziny_50"), item.Overtime50},
              {P(u"nadgodziny_100"), item.Overtime100},
              {P(u"godziny_nocne"), item.NightHours},
              {P(u"godziny_reczne"), item.ManualHours ? 1 : 0}}));
    TPayrollItem stored = item;
    stored.Id = id;
    WriteComponents(stored);
    return id;
}

void TPayrollRepository::WriteComponents(const TPayrollItem& item)
{
    FConnection->ExecSQL(QStringLiteral("DELETE FROM lista_plac_skladnik WHERE id_lista_plac_pozycja = :id"),
                         {{P(u"id"), item.Id}});
    // Entered components take their places in the array as their order.
    for (qsizetype n = 0; n < item.Components.size(); ++n) {
        const TPayComponent& c = item.Components[n];
        FConnection->ExecSQL(ComponentInsert, ComponentValues(item.Id, c, c.Name.trimmed(), true, int(n + 1)));
    }
}

QList<Currency> ItemMoneyFigures(const TPayrollItem& item)
{
    QList<Currency> figures;
    figures.reserve(qsizetype(std::size(MoneyColumns)));
    for (const TMoneyColumn& c : MoneyColumns)
        figures.append(item.*c.Field);
    return figures;
}

void TPayrollRepository::StoreItemResult(const TPayrollItem& item)
{
    static const QString update = [] {
        QStringList sets;
        for (const QString& column : ItemColumns())
            sets << column + QStringLiteral(" = :") + column;
        return QStringLiteral("UPDATE lista_plac_pozycja SET ") + sets.join(QStringLiteral(", ")) +
               QStringLiteral(" WHERE id = :id");
    }();
    TSqlParams values = BindItemColumns(item);
    values.append({P(u"id"), item.Id});
    ExecKept(update, values);

    for (const TPayComponent& c : item.Components)
        if (c.Auto && c.Id != 0)
            ExecKept(
                QStringLiteral("UPDATE lista_plac_skladnik SET kwota = :kwota WHERE id = :id AND z_umowy = 1"),
                {{P(u"kwota"), RoundGrosze(c.Amount)}, {P(u"id"), c.Id}});
    // Every calculated component is made anew by each calculation.
    ExecKept(
        QStringLiteral("DELETE FROM lista_plac_skladnik WHERE id_lista_plac_pozycja = :id AND rodzaj >= :rodzaj"),
        {{P(u"id"), item.Id}, {P(u"rodzaj"), TPayComponentKindHelper::Code(pckSickPay)}});
    // Calculated components sort after every entered one (1000 and up), in
    // the order the calculation made them.
    for (qsizetype n = 0; n < item.Components.size(); ++n) {
        const TPayComponent& c = item.Components[n];
        if (TPayComponentHelper::IsCalculated(c))
            ExecKept(ComponentInsert, ComponentValues(item.Id, c, c.Name, false, int(n + 1000)));
    }
    ExecKept(QStringLiteral("DELETE FROM lista_plac_potracenie WHERE id_lista_plac_pozycja = :id"), {{P(u"id"), item.Id}});
    for (const TItemDeduction& d : item.Deductions)
        ExecKept(QStringLiteral("INSERT INTO lista_plac_potracenie (id_lista_plac_pozycja, id_potracenie, kwota) "
                                "VALUES (:id_lista_plac_pozycja, :id_potracenie, :kwota)"),
                 {{P(u"id_lista_plac_pozycja"), item.Id}, {P(u"id_potracenie"), d.TitleId}, {P(u"kwota"), d.Amount}});
}

TPayrollItem* ItemOfId(TPayrollItems& byId, qint32 id)
{
    auto at = std::lower_bound(byId.begin(), byId.end(), id, [](const TPayrollItem& i, qint32 v) { return i.Id < v; });
    return at != byId.end() && at->Id == id ? &*at : nullptr;
}

void ReadItemKeys(const TDbRow& r, TPayrollItem& item)
{
    item.Id = r.Int(u"id");
    item.PayrollId = r.Int(u"id_lista_plac");
    item.ContractId = r.Int(u"id_umowa_o_prace");
    item.PersonId = r.Int(u"id_umowa_wykonawca");
    item.PeriodFrom = r.Date(u"okres_od");
    item.PeriodTo = r.Date(u"okres_do");
    item.WorkTimeNumerator = r.Int(u"etat_licznik");
    item.WorkTimeDenominator = r.Int(u"etat_mianownik");
}

Currency TPayrollItem::*ItemMoneyField(QStringView column)
{
    for (const TMoneyColumn& c : MoneyColumns)
        if (column == QStringView(c.Name))
            return c.Field;
    return nullptr;
}
