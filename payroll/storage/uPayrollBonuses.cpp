// Bonus types and grants: reading, saving with their checks, granting to a
// group, the amount of a grant, the checks that tie a grant or an award to a
// payroll list, and the components grants and awards add to payroll items.
#include "payroll/storage/uPayrollBonusRepository.h"
#include "payroll/storage/uPayrollPaidComponents.h"

#include "base/uPolishText.h"
#include "contracts/uCivilContractRepository.h"
#include "core/uDataModule.h"
#include "core/uDbTable.h"
#include "domain/uCivilContractHelpers.h"
#include "domain/uMoney.h"
#include "domain/uPayrollCalendar.h"
#include "domain/uPayrollError.h"
#include "payroll/storage/uPayrollCalcCache.h"
#include "payroll/storage/uPayrollRepository.h"

#include <QHash>

#include <algorithm>
#include <cctype>

namespace {

// The queries and write lists below name their parameters with u literals; this turns each into
// the QString they take.
QString P(const char16_t* name) { return QString::fromUtf16(name); }

// Up to this many persons, the paid state of grants is read from their items.
constexpr qsizetype FewPersons = 50;

using enum TDbColumnKind;

const TDbTable& BonusTypeTable()
{
    // A function-local static is built once, on the first call, so it does not depend on the order
    // in which other static objects are initialised. The author, time and version columns that
    // ReadType reads are not listed here; the writes pass the stamp and the version as separate
    // arguments.
    static const TDbTable table(QStringLiteral("premia_rodzaj"),
                                {{u"id", Int}, {u"id_firma", Int}, {u"nazwa", Text}, {u"rodzaj", Int}, {u"okres", Int},
                                 {u"sposob", Int}, {u"wartosc", Money}, {u"zmniejszana", Bool}, {u"zus", Bool},
                                 {u"pit", Bool}, {u"aktywny", Bool}, {u"uwagi", Text}},
                                TDbAudit::Full);
    return table;
}

const TDbTable& BonusGrantTable()
{
    // SaveBonusGrant writes id_firma only on insert, so an update leaves the grant's stored
    // company as it was.
    static const TDbTable table(QStringLiteral("premia"),
                                {{u"id", Int}, {u"id_firma", Int}, {u"id_premia_rodzaj", Int},
                                 {u"id_umowa_wykonawca", Int}, {u"za_okres_od", Date}, {u"za_okres_do", Date},
                                 {u"rok_wyplaty", Int}, {u"miesiac_wyplaty", Int}, {u"id_lista_plac", Int},
                                 {u"kwota", Money}, {u"uwagi", Text}},
                                TDbAudit::Full);
    return table;
}

// The value of lista_plac.stan that FindPaidComponent takes as approved.
constexpr int ApprovedCode = 2;

TSqlParams IntParams(const QList<QPair<QString, qint32>>& params)
{
    TSqlParams list;
    for (const auto& p : params)
        list.append({p.first, p.second});
    return list;
}

// The text ends after the table alias, so each caller appends its own WHERE. A column added to
// ReadType has to be added here as well.
const QString TypeColumns = QStringLiteral(
    "SELECT r.id, r.id_firma, r.nazwa, r.rodzaj, r.okres, r.sposob, r.wartosc, r.zmniejszana, r.zus, r.pit, "
    "r.aktywny, r.uwagi, r.utworzyl, r.data_utworzenia, r.zmienil, r.data_modyfikacji, r.wersja FROM premia_rodzaj r ");

TBonusType ReadType(const TDbRow& r)
{
    TBonusType t;
    t.Id = r.Int(u"id");
    t.CompanyId = r.Int(u"id_firma");
    t.Name = r.Text(u"nazwa");
    t.Kind = TBonusKindHelper::FromCode(r.Int(u"rodzaj"));
    t.Period = TBonusPeriodHelper::FromCode(r.Int(u"okres"));
    t.Method = TBonusMethodHelper::FromCode(r.Int(u"sposob"));
    t.Value = r.Money(u"wartosc");
    // The flags are stored as numbers and only 1 counts as true; another value reads as false.
    t.ReducedForSickness = r.Int(u"zmniejszana") == 1;
    t.Zus = r.Int(u"zus") == 1;
    t.Pit = r.Int(u"pit") == 1;
    t.Active = r.Int(u"aktywny") == 1;
    t.Notes = r.Text(u"uwagi");
    t.CreatedBy = r.Text(u"utworzyl");
    t.CreatedAt = r.DateTime(u"data_utworzenia");
    t.ModifiedBy = r.Text(u"zmienil");
    t.ModifiedAt = r.DateTime(u"data_modyfikacji");
    t.Version = r.Int(u"wersja");
    return t;
}

// Unlike TypeColumns, this text ends with WHERE, so a condition must always follow it. The inner
// joins drop a grant whose type or person row does not exist.
const QString GrantColumns = QStringLiteral(
    "SELECT g.id, g.id_firma, g.id_premia_rodzaj, g.id_umowa_wykonawca, g.za_okres_od, g.za_okres_do, g.rok_wyplaty, "
    "g.miesiac_wyplaty, g.id_lista_plac, g.kwota, g.uwagi, g.utworzyl, g.data_utworzenia, g.zmienil, "
    "g.data_modyfikacji, g.wersja, r.nazwa AS nazwa_rodzaju, w.nazwisko, w.imie FROM premia g JOIN premia_rodzaj r ON "
    "r.id = g.id_premia_rodzaj JOIN umowa_wykonawca w ON w.id = g.id_umowa_wykonawca WHERE ");

// Fills what the grant's own row and the joined names give. Whether the grant has been paid is not
// known here; GetBonusGrants and FindBonusGrant add that through FillGrantPayState.
TBonusGrant ReadGrant(const TDbRow& r)
{
    TBonusGrant g;
    g.Id = r.Int(u"id");
    g.CompanyId = r.Int(u"id_firma");
    g.TypeId = r.Int(u"id_premia_rodzaj");
    g.PersonId = r.Int(u"id_umowa_wykonawca");
    g.ForFrom = r.Date(u"za_okres_od");
    g.ForTo = r.Date(u"za_okres_do");
    g.PayYear = r.Int(u"rok_wyplaty");
    g.PayMonth = r.Int(u"miesiac_wyplaty");
    g.PayrollId = r.Int(u"id_lista_plac");
    g.Amount = r.Money(u"kwota");
    g.Notes = r.Text(u"uwagi");
    g.CreatedBy = r.Text(u"utworzyl");
    g.CreatedAt = r.DateTime(u"data_utworzenia");
    g.ModifiedBy = r.Text(u"zmienil");
    g.ModifiedAt = r.DateTime(u"data_modyfikacji");
    g.Version = r.Int(u"wersja");
    g.TypeName = r.Text(u"nazwa_rodzaju");
    // Surname first, which is also what GetBonusGrants sorts by; the trim removes the joining
    // space when either part is empty.
    g.PersonName = (r.Text(u"nazwisko") + u' ' + r.Text(u"imie")).trimmed();
    return g;
}

// Letter case of A..Z aside; every other letter, Polish ones included, exactly.
bool SameNameAsciiCase(const QString& a, const QString& b)
{
    // Besides being a quick answer, equal lengths keep b.at(i) within range in the loop.
    if (a.size() != b.size())
        return false;
    // Only code units below 128 are folded, so "Premia" equals "PREMIA", while "Żniwna" and
    // "żniwna" stay different names.
    for (qsizetype i = 0; i < a.size(); ++i) {
        QChar x = a.at(i), y = b.at(i);
        if (x.unicode() < 128)
            x = QChar(QLatin1Char(char(std::tolower(x.unicode()))));
        if (y.unicode() < 128)
            y = QChar(QLatin1Char(char(std::tolower(y.unicode()))));
        if (x != y)
            return false;
    }
    return true;
}

}  // namespace

TPayrollBonusRepository::TPayrollBonusRepository(TPayrollRepository* payroll) : FPayroll(payroll)
{
    if (!payroll)
        throw EArgumentNullException(QStringLiteral("Premie i nagrody jubileuszowe wymagają repozytorium kadr i płac."));
}

// ---------------------------------------------------------------- shared checks

void TPayrollBonusRepository::RequireCompanyPerson(qint32 companyId, qint32 personId)
{
    TContractPerson person;
    // The person is looked up first and the company compared only when one was found. A missing
    // person and a person of another company are refused with the same message.
    if (!FPayroll->Persons().FindPerson(personId, person) || person.CompanyId != companyId)
        throw EPayrollError(QStringLiteral("Pracownik nie należy do firmy."));
}

qint32 TPayrollBonusRepository::CompanyOfPerson(qint32 personId)
{
    TContractPerson person;
    // 0 means that there is no such person.
    return FPayroll->Persons().FindPerson(personId, person) ? person.CompanyId : 0;
}

bool TPayrollBonusRepository::ContractOn(qint32 personId, const QDate& date, TEmploymentContract& contract)
{
    // Cleared before the lookup, so a caller that gets false is not left holding a contract from
    // an earlier call.
    contract = {};
    TContractPerson person;
    if (!FPayroll->Persons().FindPerson(personId, person))
        return false;
    return ContractOfOn(FPayroll->GetContracts(person.CompanyId, personId), date, contract);
}

bool TPayrollBonusRepository::ContractOfOn(const TEmploymentContracts& contracts, const QDate& date,
                                           TEmploymentContract& contract)
{
    contract = {};
    if (contracts.isEmpty())
        return false;
    // The first contract in force wins, so the order of the list decides between overlapping ones.
    // With none in force the first of the list is taken: given contracts that ended in 2022 and
    // 2020, in that order, a day in 2024 gives the one of 2022. Callers must therefore pass the
    // list in the order the repository reads it.
    for (const TEmploymentContract& c : contracts)
        if (TEmploymentContractHelper::ActiveOn(c, date)) {
            contract = c;
            return true;
        }
    contract = contracts.first();
    return true;
}

bool TPayrollBonusRepository::FindPaidComponent(TPayComponentKind kind, qint32 sourceId, Currency& amount,
                                                QString& number, bool& approved)
{
    // A source may have components on several lists. Sorting by the list's state, highest first,
    // makes the single row read here come from an approved list ahead of one in a lower state,
    // which RequireNotOnApprovedList depends on.
    TDbRow row = FPayroll->Connection()->Select(
        QStringLiteral("SELECT s.kwota, l.numer, l.stan FROM lista_plac_skladnik s JOIN lista_plac_pozycja p ON p.id = "
                       "s.id_lista_plac_pozycja JOIN lista_plac l ON l.id = p.id_lista_plac WHERE s.rodzaj = :rodzaj "
                       "AND s.id_zrodla = :id_zrodla ORDER BY l.stan DESC"),
        {{P(u"rodzaj"), TPayComponentKindHelper::Code(kind)}, {P(u"id_zrodla"), sourceId}});
    // No row means the source is on no list; the output arguments then keep the caller's values.
    if (!row.Next())
        return false;
    amount = row.Money(u"kwota");
    number = row.Text(u"numer");
    approved = row.Int(u"stan") == ApprovedCode;
    row.Finish();
    return true;
}

void TPayrollBonusRepository::RequireNotOnApprovedList(TPayComponentKind kind, qint32 sourceId, const QString& subject)
{
    Currency amount;
    QString number;
    bool approved = false;
    // Passes when the source is on no list or the list found is not approved. The order of the
    // conditions matters, as approved is set only when a component was found.
    if (FindPaidComponent(kind, sourceId, amount, number, approved) && approved)
        throw EPayrollError(
            QStringLiteral("%1 jest na zatwierdzonej liście płac %2 - najpierw cofnij zatwierdzenie listy.")
                .arg(subject, number));
}

void TPayrollBonusRepository::CheckPayrollTarget(qint32 companyId, qint32 personId, qint32& payrollId, qint32& year,
                                                 qint32& month, const QString& subject)
{
    // With a list chosen, the list alone decides. It must exist, belong to the company and not be
    // approved.
    if (payrollId != 0) {
        TPayroll list;
        if (!FPayroll->FindPayroll(payrollId, list) || list.CompanyId != companyId)
            throw EPayrollError(QStringLiteral("Nie znaleziono listy płac do wypłaty - wybierz listę jeszcze raz."));
        if (list.Status == prsApproved)
            throw EPayrollError(QStringLiteral("Lista płac %1 jest zatwierdzona - %2 można wypłacić na liście roboczej.")
                                    .arg(list.Number, subject.toLower()));
        // The arguments are references, so the caller's month is overwritten by the list's: a
        // grant entered for May but tied to a June list is saved with June. Reading by year and
        // month then agrees with the list.
        year = list.Year;
        month = list.Month;
        return;
    }
    // Without a list the grant or award is due on the person's items of the pay month. If one of
    // these is already on an approved list, saving is refused, even when the person also has a
    // draft in that month.
    for (const TPayrollItem& item : FPayroll->GetPersonItems(personId))
        if (item.Year == year && item.Month == month && item.PayrollStatus == prsApproved)
            throw EPayrollError(QStringLiteral("Lista płac %1 za %2 z pracownikiem jest zatwierdzona - wskaż listę "
                                               "roboczą (np. listę premii) albo cofnij zatwierdzenie.")
                                    .arg(item.PayrollNumber, MonthYearText(year, month)));
}

bool BonusCarryingContract(const TEmploymentContracts& personContracts, const QList<qint32>& onList, int year,
                           int month, const QDate& paymentDate, TEmploymentContract& contract)
{
    // The month must be 1 to 12, or both dates are invalid; BonusComponents checks this before
    // calling.
    const QDate first(year, month, 1);
    const QDate last(year, month, first.daysInMonth());
    // Overlap with the month is enough: a contract that ends on the 1st or starts on the last day
    // is in force in it. An invalid end date means an open-ended contract.
    auto inMonth = [&](const TEmploymentContract& c) {
        return c.StartDate <= last && (!c.EndDate.isValid() || c.EndDate >= first);
    };
    auto onPayDay = [&](const TEmploymentContract& c) {
        return paymentDate.isValid() && TEmploymentContractHelper::ActiveOn(c, paymentDate);
    };
    // Lower is preferred; -1 leaves the contract out.
    auto rank = [&](const TEmploymentContract& c) {
        // Without items there is no preference among the contracts that qualify; they share rank 0
        // and the lowest id decides.
        if (onList.isEmpty())
            return (paymentDate.isValid() ? onPayDay(c) : inMonth(c)) ? 0 : -1;
        if (!onList.contains(c.Id))
            return -1;
        // The month weighs more than the payment day, giving ranks 0 to 3. For a January list paid
        // on 10 February, a contract that ended on 31 January gets 0 + 1 = 1 and one started on 1
        // February gets 2 + 0 = 2, so the ended one carries the bonus. With neither condition met
        // the rank is 3, but the contract still qualifies because it has an item on the list.
        return (inMonth(c) ? 0 : 2) + (onPayDay(c) ? 0 : 1);
    };
    const TEmploymentContract* found = nullptr;
    int foundRank = 0;
    for (const TEmploymentContract& c : personContracts) {
        const int r = rank(c);
        if (r < 0)
            continue;
        // Ties go to the lowest id whatever the order of the input, so each item of a list that
        // asks the same question gets the same carrier.
        if (!found || r < foundRank || (r == foundRank && c.Id < found->Id)) {
            found = &c;
            foundRank = r;
        }
    }
    // The output is written only on success; when nothing qualifies the caller's contract stays as
    // it was.
    if (found)
        contract = *found;
    return found != nullptr;
}

// A grant or award tied to a list is paid on an item the person has on that
// list; without any, it never is.
QStringList TPayrollBonusRepository::PayrollTargetWarnings(qint32 personId, qint32 payrollId, const QString& subject)
{
    // A grant without a list or without a person has nothing to check, so the dialog gets no
    // warning.
    if (payrollId == 0 || personId == 0)
        return {};
    TPayroll list;
    if (!FPayroll->FindPayroll(payrollId, list))
        return {};
    // One item of the person is enough, whichever contract it belongs to, because
    // BonusCarryingContract picks the carrier from the contracts on the list.
    for (const TPayrollItem& item : FPayroll->GetItems(payrollId))
        if (item.PersonId == personId)
            return {};
    return {QStringLiteral("%1 nie zostanie wypłacona: wybrana lista płac nie zawiera umowy, z którą wypłacane są "
                           "premie.")
                .arg(subject)};
}

void TPayrollBonusRepository::FillGrantPayState(qint32 companyId, TBonusGrants& grants)
{
    if (grants.isEmpty())
        return;
    // A grant is paid on its own person's items. The grants of a few persons
    // (a grant just saved, one employee's) read those persons' items only:
    // the whole company's paid bonuses for each saved grant of a group made
    // the group's save grow with the square of the company.
    QList<qint32> persons;
    // Collecting stops once the list holds 51 distinct persons. That is enough to know the limit
    // of 50 is passed, and it keeps the linear search for duplicates short on a whole company's
    // grants.
    for (const TBonusGrant& g : grants)
        if (!persons.contains(g.PersonId) && persons.size() <= FewPersons)
            persons.append(g.PersonId);
    const bool few = persons.size() <= FewPersons;
    // Both statements are bound with the same kind and company. The short one gets a filter by
    // person added below; past the limit the shared company-wide statement is used as it stands.
    QString sql = few ? QStringLiteral("SELECT s.id_zrodla, s.kwota, l.numer, l.stan, l.data_wyplaty, l.id AS id_listy "
                                       "FROM lista_plac_skladnik s JOIN "
                                       "lista_plac_pozycja p ON p.id = s.id_lista_plac_pozycja JOIN lista_plac l ON l.id "
                                       "= p.id_lista_plac WHERE s.rodzaj = :rodzaj AND l.id_firma = :id_firma")
                      : CompanyPaidComponentsSelect();
    TSqlParams params{{P(u"rodzaj"), TPayComponentKindHelper::Code(pckBonusGrant)}, {P(u"id_firma"), companyId}};
    if (few) {
        QStringList marks;
        // One parameter for each person: three persons give :w0, :w1 and :w2 in the IN list. The
        // name is bound without its colon, hence the mid(1). The grants are not empty here, so the
        // list has at least one mark.
        for (qsizetype n = 0; n < persons.size(); ++n) {
            marks.append(QStringLiteral(":w%1").arg(n));
            params.append({marks.last().mid(1), persons[n]});
        }
        sql += QStringLiteral(" AND p.id_umowa_wykonawca IN (") + marks.join(u',') + u')';
    }
    TDbRow row = FPayroll->Connection()->Select(sql, params);
    // Every paid bonus of the company is one row here.
    AddPaidComponents(row, grants);
}

// ---------------------------------------------------------------- bonus types

TBonusTypes TPayrollBonusRepository::GetBonusTypes(qint32 companyId, bool activeOnly)
{
    TBonusTypes list;
    TDbRow row = FPayroll->Connection()->Select(
        TypeColumns + QStringLiteral("WHERE r.id_firma = :id_firma") + (activeOnly ? QStringLiteral(" AND r.aktywny = 1") : QString()),
        {{P(u"id_firma"), companyId}});
    while (row.Next())
        list.append(ReadType(row));
    // Sorted here rather than in SQL, since the order comes from ComparePolish. The id settles
    // equal names, so the order stays the same from one reading to the next.
    std::stable_sort(list.begin(), list.end(), [](const TBonusType& a, const TBonusType& b) {
        const int c = ComparePolish(a.Name, b.Name, true);
        return c != 0 ? c < 0 : a.Id < b.Id;
    });
    return list;
}

bool TPayrollBonusRepository::FindBonusType(qint32 id, TBonusType& type)
{
    // The output is emptied first, so a missing id leaves a blank type and not the caller's old
    // values.
    type = {};
    TDbRow row = FPayroll->Connection()->Select(TypeColumns + QStringLiteral("WHERE r.id = :id"), {{P(u"id"), id}});
    if (!row.Next())
        return false;
    type = ReadType(row);
    row.Finish();
    return true;
}

void TPayrollBonusRepository::SaveBonusType(TBonusType& type, const QString& user)
{
    // The work is done on a normalised copy. The caller's object changes only at the end, when the
    // stored row is read back into it, so a refused save leaves it as entered.
    TBonusType t = TBonusTypeHelper::Normalized(type);
    FPayroll->RequirePayroll(t.CompanyId);
    const TPayrollValidationResult valid = ValidateBonusType(t);
    if (!valid.Valid)
        throw EPayrollError(valid.Message);
    // Inactive types are searched too, so a name stays taken after its type is switched off. The
    // type's own row is skipped, otherwise saving it under an unchanged name would be refused.
    for (const TBonusType& other : GetBonusTypes(t.CompanyId, false))
        if (other.Id != t.Id && SameNameAsciiCase(other.Name, t.Name))
            throw EPayrollError(
                QStringLiteral("Rodzaj premii „%1” już jest - popraw go zamiast dodawać nowy.").arg(t.Name));
    QList<qint32> persons;
    if (t.Id != 0) {
        TBonusType stored;
        if (!FindBonusType(t.Id, stored))
            throw EPayrollError(QStringLiteral("Nie znaleziono rodzaju premii - mógł zostać usunięty."));
        // This early check can name the user who made the other change. The versioned update below
        // checks again, for a change that arrives between this reading and the write.
        if (stored.Version != t.Version)
            throw EPayrollConflictError(QStringLiteral("Rodzaj premii zmienił w międzyczasie inny użytkownik (%1) - "
                                                       "zamknij okno i otwórz je ponownie.")
                                            .arg(stored.ModifiedBy));
        // The type's value, method and contribution flags go into the pay of everyone who holds a
        // grant of it, so these persons are recalculated, each once. A new type has no grants yet
        // and the list stays empty.
        for (const TBonusGrant& g : QueryGrants(QStringLiteral("g.id_premia_rodzaj = :id"), {{P(u"id"), t.Id}}))
            if (!persons.contains(g.PersonId))
                persons.append(g.PersonId);
    }
    const TDbStamp stamp{user, FPayroll->Now()};
    TdmDatabase& db = *FPayroll->Connection();
    FPayroll->ChangeAndRecalculate(persons, [&] {
        TSqlParams values{{P(u"nazwa"), t.Name},
                          {P(u"rodzaj"), TBonusKindHelper::Code(t.Kind)},
                          {P(u"okres"), TBonusPeriodHelper::Code(t.Period)},
                          {P(u"sposob"), TBonusMethodHelper::Code(t.Method)},
                          {P(u"wartosc"), QVariant::fromValue(t.Value)},
                          {P(u"zmniejszana"), t.ReducedForSickness},
                          {P(u"zus"), t.Zus},
                          {P(u"pit"), t.Pit},
                          {P(u"aktywny"), t.Active},
                          {P(u"uwagi"), t.Notes}};
        // The company is bound only on insert; editing a type does not rewrite it.
        if (t.Id != 0) {
            BonusTypeTable().UpdateVersioned<EPayrollConflictError>(
                db, t.Id, t.Version, values, stamp,
                QStringLiteral("Rodzaj premii zmienił w międzyczasie inny użytkownik - zamknij okno i otwórz je ponownie."));
        } else {
            values.append({P(u"id_firma"), t.CompanyId});
            t.Id = qint32(BonusTypeTable().InsertAndGetId(db, values, stamp));
        }
    });
    // Reading back gives the caller the new id, version and author data, which the next save needs
    // for its version check.
    if (!FindBonusType(t.Id, type))
        throw EPayrollError(QStringLiteral("Nie odczytano zapisanego rodzaju premii."));
}

void TPayrollBonusRepository::DeleteBonusType(qint32 id)
{
    TBonusType t;
    if (!FindBonusType(id, t))
        return;
    FPayroll->RequirePayroll(t.CompanyId);
    // Grants of any year count, paid or not, since each of them takes its name and rules from the
    // type through a join.
    const qint64 grants = ReadInt64(FPayroll->Connection()->GetValue(
        QStringLiteral("SELECT COUNT(*) FROM premia WHERE id_premia_rodzaj = :id"), {{P(u"id"), id}}));
    if (grants > 0)
        throw EPayrollError(QStringLiteral("Rodzaj premii „%1” ma przyznane premie - usuń je albo oznacz rodzaj jako "
                                           "nieaktywny.")
                                .arg(t.Name));
    FPayroll->Connection()->ExecSQL(QStringLiteral("DELETE FROM premia_rodzaj WHERE id = :id"), {{P(u"id"), id}});
}

// ---------------------------------------------------------------- grants

TBonusGrants TPayrollBonusRepository::QueryGrants(const QString& condition, const QList<QPair<QString, qint32>>& params)
{
    TBonusGrants list;
    // The condition text is joined into the statement, so callers pass fixed text with named
    // parameters and put the values in params.
    TDbRow row = FPayroll->Connection()->Select(GrantColumns + condition, IntParams(params));
    while (row.Next())
        list.append(ReadGrant(row));
    return list;
}

TBonusGrants TPayrollBonusRepository::GetBonusGrants(qint32 companyId, int year, qint32 personId)
{
    QString condition = QStringLiteral("g.id_firma = :id_firma");
    QList<QPair<QString, qint32>> params{{P(u"id_firma"), companyId}};
    // Each optional filter adds its text and its parameter together, which keeps the statement and
    // the bindings matched.
    if (year != 0) {
        condition += QStringLiteral(" AND g.rok_wyplaty = :rok");
        params.append({P(u"rok"), year});
    }
    if (personId != 0) {
        condition += QStringLiteral(" AND g.id_umowa_wykonawca = :id_osoby");
        params.append({P(u"id_osoby"), personId});
    }
    TBonusGrants list = QueryGrants(condition, params);
    FillGrantPayState(companyId, list);
    std::stable_sort(list.begin(), list.end(), [](const TBonusGrant& a, const TBonusGrant& b) {
        // Year and month become one number for comparison: December 2023 is 202312 and January
        // 2024 is 202401, so January comes first in the descending order. Within a month the order
        // is by person, then by id.
        const int ka = a.PayYear * 100 + a.PayMonth, kb = b.PayYear * 100 + b.PayMonth;
        if (ka != kb)
            return ka > kb;
        const int c = ComparePolish(a.PersonName, b.PersonName, true);
        return c != 0 ? c < 0 : a.Id < b.Id;
    });
    return list;
}

bool TPayrollBonusRepository::FindBonusGrant(qint32 id, TBonusGrant& grant)
{
    TBonusGrants found = QueryGrants(QStringLiteral("g.id = :id"), {{P(u"id"), id}});
    grant = {};
    if (found.isEmpty())
        return false;
    // The pay state is read for the grant's own company, as the caller supplies only an id. With a
    // single person in the list, the query filtered by person is used.
    FillGrantPayState(found.first().CompanyId, found);
    grant = found.first();
    return true;
}

void TPayrollBonusRepository::SaveBonusGrant(TBonusGrant& grant, const QString& user)
{
    TBonusGrant g = TBonusGrantHelper::Normalized(grant);
    FPayroll->RequirePayroll(g.CompanyId);
    const TPayrollValidationResult valid = ValidateBonusGrant(g);
    if (!valid.Valid)
        throw EPayrollError(valid.Message);
    TBonusType type;
    // A type of another company is treated like a missing one, so a grant can't join two
    // companies.
    if (!FindBonusType(g.TypeId, type) || type.CompanyId != g.CompanyId)
        throw EPayrollError(QStringLiteral("Nie znaleziono rodzaju premii firmy."));
    RequireCompanyPerson(g.CompanyId, g.PersonId);
    // The person now named is recalculated. When an edit moves the grant to someone else, the
    // earlier holder is added below, or that person's draft items would keep the bonus.
    QList<qint32> persons{g.PersonId};
    if (g.Id != 0) {
        TBonusGrant stored;
        if (!FindBonusGrant(g.Id, stored))
            throw EPayrollError(QStringLiteral("Nie znaleziono premii - mogła zostać usunięta."));
        // Checked before the transaction to tell the user whose change came first; UpdateVersioned
        // repeats the comparison at the moment of writing.
        if (stored.Version != g.Version)
            throw EPayrollConflictError(
                QStringLiteral("Premię zmienił w międzyczasie inny użytkownik (%1) - zamknij okno i otwórz je ponownie.")
                    .arg(stored.ModifiedBy));
        if (stored.PersonId != g.PersonId)
            persons.append(stored.PersonId);
    }

    const TDbStamp stamp{user, FPayroll->Now()};
    TdmDatabase& db = *FPayroll->Connection();
    FPayroll->ChangeAndRecalculate(persons, [&] {
        // The lists are looked at under the write lock: one approved just
        // before takes no grant.
        if (g.Id != 0)
            RequireNotOnApprovedList(pckBonusGrant, g.Id, QStringLiteral("Premia"));
        // This has to run before the values are built, because it may replace PayYear and PayMonth
        // with those of the chosen list.
        CheckPayrollTarget(g.CompanyId, g.PersonId, g.PayrollId, g.PayYear, g.PayMonth, QStringLiteral("Premię"));
        TSqlParams values{{P(u"id_premia_rodzaj"), g.TypeId},
                          {P(u"id_umowa_wykonawca"), g.PersonId},
                          {P(u"za_okres_od"), g.ForFrom},
                          {P(u"za_okres_do"), g.ForTo},
                          {P(u"rok_wyplaty"), g.PayYear},
                          {P(u"miesiac_wyplaty"), g.PayMonth},
                          {P(u"id_lista_plac"), g.PayrollId},
                          {P(u"kwota"), QVariant::fromValue(g.Amount)},
                          {P(u"uwagi"), g.Notes}};
        if (g.Id != 0) {
            BonusGrantTable().UpdateVersioned<EPayrollConflictError>(
                db, g.Id, g.Version, values, stamp,
                QStringLiteral("Premię zmienił w międzyczasie inny użytkownik - zamknij okno i otwórz je ponownie."));
        } else {
            values.append({P(u"id_firma"), g.CompanyId});
            // The id goes into the copy, where the reading after the transaction finds it.
            g.Id = qint32(BonusGrantTable().InsertAndGetId(db, values, stamp));
        }
    });
    if (!FindBonusGrant(g.Id, grant))
        throw EPayrollError(QStringLiteral("Nie odczytano zapisanej premii."));
}

int TPayrollBonusRepository::GrantToGroup(const TBonusGrant& grant, const QList<qint32>& personIds, const QString& user)
{
    int saved = 0;
    // One operation for the whole group: the rates and who pays benefits
    // (which counts every contract of the company) are read once, not once
    // a person; each person's own data are still read afresh.
    TCalcScope operation(*FPayroll);
    FPayroll->RunInTransaction([&] {
        // A person listed twice gets two grants, as nothing here removes duplicates. An empty list
        // saves nothing and returns 0.
        for (const qint32 personId : personIds) {
            TBonusGrant g = grant;
            // Id and version are cleared so that a template taken from a stored grant inserts new
            // rows and does not update that grant.
            g.Id = 0;
            g.Version = 0;
            g.PersonId = personId;
            // Each save runs its full checks inside the outer transaction. An error for one
            // person, such as an approved list, leaves the loop and undoes the whole group.
            SaveBonusGrant(g, user);
            ++saved;
        }
    });
    return saved;
}

void TPayrollBonusRepository::DeleteBonusGrant(qint32 id)
{
    TBonusGrant g;
    // A grant that is already gone is not an error, so deleting twice does no harm.
    if (!FindBonusGrant(id, g))
        return;
    FPayroll->RequirePayroll(g.CompanyId);
    FPayroll->ChangeAndRecalculate({g.PersonId}, [&] {
        // Asked inside the change, just before the row goes: a component on an approved list
        // refers to the grant by its id.
        RequireNotOnApprovedList(pckBonusGrant, g.Id, QStringLiteral("Premia"));
        FPayroll->Connection()->ExecSQL(QStringLiteral("DELETE FROM premia WHERE id = :id"), {{P(u"id"), id}});
    });
}

Currency TPayrollBonusRepository::GrantAmount(const TBonusGrant& grant)
{
    TBonusType type;
    if (!FindBonusType(grant.TypeId, type))
        return {};
    TEmploymentContract contract;
    // The contract is chosen for the last day of the period the bonus is for, the same day
    // BonusGrantAmount uses for the terms of pay. The payment month plays no part.
    if (!ContractOn(grant.PersonId, grant.ForTo, contract))
        return {};
    // The absence days come from the payroll repository's own reading; they
    // are empty while absences are not kept.
    const TAbsenceDays days = FPayroll->CalculateAbsenceDays(grant.PersonId, FPayroll->PersonAbsences(grant.PersonId),
                                                             FPayroll->GetPersonItems(grant.PersonId));
    return BonusGrantAmount(*FPayroll, type, grant, contract, days);
}

QStringList TPayrollBonusRepository::GrantWarnings(const TBonusGrant& grant)
{
    return PayrollTargetWarnings(grant.PersonId, grant.PayrollId, QStringLiteral("Premia"));
}

// ---------------------------------------------------------------- components

Currency BonusGrantAmount(TPayrollRepository& payroll, const TBonusType& type, const TBonusGrant& grant,
                          const TEmploymentContract& contract, const TAbsenceDays& absenceDays)
{
    const QDate day = grant.ForTo;
    // The terms are those in force on the period's last day, with the contract's changes applied.
    // A rise from 1 March therefore does not affect a bonus for January and February paid in
    // March.
    const TEmploymentTerms terms = TEmploymentChangeArrayHelper::TermsOn(payroll.GetChanges(contract.Id), contract, day);
    Currency salary = terms.MonthlySalary;
    // An hourly contract has no monthly salary of its own, so one is worked out from the month's
    // hours norm and the working-time fraction. At 30.00 an hour, a norm of 160 and half time, it
    // is 30 × 160 × 1 / 2 = 2400.00.
    if (terms.PayKind == epkHourly) {
        // Without an end date there is no month to take the norm from; 0 hours make the salary 0.
        const int norm = day.isValid() ? MonthHoursNorm(day.year(), day.month()) : 0;
        // A denominator below 1 gives a zero salary and avoids dividing by zero. The product is
        // made in 128 bits and divided once at the end, so it neither overflows nor loses grosze
        // in between.
        salary = terms.WorkTimeDenominator < 1
                     ? Currency()
                     : RoundGroszeOfQuotient(PelvoInt128(terms.HourlyRate.raw()) * norm * terms.WorkTimeNumerator,
                                             terms.WorkTimeDenominator);
    }
    int sickDays = 0;
    // Both ends of the period count, and only absence days of a benefit kind; other absences do
    // not reduce the bonus.
    for (const TAbsenceDay& d : absenceDays)
        if (d.Date >= grant.ForFrom && d.Date <= grant.ForTo && IsBenefitKind(d.Kind))
            ++sickDays;
    // daysTo leaves out the first day, hence the 1 added: from 1 to 31 January it gives 30, and
    // the period has 31 days. An incomplete period is passed on as 0 days.
    const int periodDays =
        grant.ForFrom.isValid() && grant.ForTo.isValid() ? int(grant.ForFrom.daysTo(grant.ForTo)) + 1 : 0;
    return BonusAmount(type, grant, salary, sickDays, periodDays);
}

TPayComponents BonusComponents(TPayrollRepository& payroll, const TPayrollItem& item,
                               const TEmploymentContract& contract, bool dueInMonth, const TAbsenceDays& absenceDays)
{
    // An item without a usable year and month has no pay month to match. The last condition spares
    // the queries below for persons known to have no bonuses, so it must not say no to someone who
    // has a grant or an award.
    if (contract.PersonId == 0 || item.Year == 0 || item.Month < 1 || item.Month > 12 ||
        !payroll.CalcPersonMayHaveBonuses(contract.PersonId))
        return {};
    // The person's contracts with an item on this list (the item being
    // calculated is on it, saved or not).
    QList<qint32> onList{contract.Id};
    if (item.PayrollId != 0)
        for (const qint32 id : payroll.CalcContractsOnList(item.PayrollId, contract.PersonId))
            if (!onList.contains(id))
                onList.append(id);
    TEmploymentContract carrier;
    // Each of the person's items on the list comes through here, and all but the carrier's leave
    // empty-handed; otherwise a person with two contracts would be paid the same grant twice. When
    // no carrier is found, the item goes on and may take the bonuses.
    if (BonusCarryingContract(payroll.CalcPersonContracts(contract.CompanyId, contract.PersonId), onList, item.Year,
                              item.Month, item.PaymentDate, carrier) &&
        carrier.Id != contract.Id)
        return {};

    // The same rule serves grants and awards, differing only in the table alias. An item without a
    // list matches nothing in the first part, because of the test for 0. With dueInMonth, a source
    // whose list no longer exists counts as untied: tied to a removed list 12 with pay month May
    // 2024, it falls due on the items of May 2024.
    auto condition = [&](const QString& a) {
        QString c = QStringLiteral("(%1.id_lista_plac = :id_lista_plac AND %1.id_lista_plac <> 0)").arg(a);
        if (dueInMonth)
            c += QStringLiteral(" OR ((%1.id_lista_plac = 0 OR %1.id_lista_plac IS NULL OR NOT EXISTS (SELECT 1 FROM "
                                "lista_plac l WHERE l.id = %1.id_lista_plac)) AND %1.rok_wyplaty = :rok AND "
                                "%1.miesiac_wyplaty = :miesiac)")
                     .arg(a);
        return c;
    };
    TSqlParams params{{P(u"id_osoby"), contract.PersonId}, {P(u"id_lista_plac"), item.PayrollId}};
    // Year and month are bound under the same condition that puts them into the statement.
    if (dueInMonth) {
        params.append({P(u"rok"), item.Year});
        params.append({P(u"miesiac"), item.Month});
    }
    TPayComponents result;
    TPayrollRepository::TKeptRow grantsKept = payroll.SelectKept(
        QStringLiteral("SELECT g.id, g.za_okres_od, g.za_okres_do, g.kwota, g.id_lista_plac, g.rok_wyplaty, "
                       "g.miesiac_wyplaty, r.nazwa, r.rodzaj, r.okres, r.sposob, r.wartosc, r.zmniejszana, r.zus, r.pit "
                       "FROM premia g JOIN premia_rodzaj r ON r.id = g.id_premia_rodzaj WHERE g.id_umowa_wykonawca = "
                       ":id_osoby AND (") +
            condition(QStringLiteral("g")) + QStringLiteral(") ORDER BY g.id"),
        params);
    TDbRow& grants = *grantsKept;
    struct TRow {
        TBonusType Type;
        TBonusGrant Grant;
    };
    // The grants are copied out and the reading finished before any amount is counted, because
    // BonusGrantAmount asks the repository for the contract's changes while it works.
    QList<TRow> rows;
    while (grants.Next()) {
        TRow r;
        r.Type.Name = grants.Text(u"nazwa");
        r.Type.Kind = TBonusKindHelper::FromCode(grants.Int(u"rodzaj"));
        r.Type.Period = TBonusPeriodHelper::FromCode(grants.Int(u"okres"));
        r.Type.Method = TBonusMethodHelper::FromCode(grants.Int(u"sposob"));
        r.Type.Value = grants.Money(u"wartosc");
        r.Type.ReducedForSickness = grants.Int(u"zmniejszana") == 1;
        r.Type.Zus = grants.Int(u"zus") == 1;
        r.Type.Pit = grants.Int(u"pit") == 1;
        r.Grant.Id = grants.Int(u"id");
        r.Grant.ForFrom = grants.Date(u"za_okres_od");
        r.Grant.ForTo = grants.Date(u"za_okres_do");
        r.Grant.Amount = grants.Money(u"kwota");
        rows.append(r);
    }
    grants.Finish();
    for (const TRow& r : rows) {
        const Currency amount = BonusGrantAmount(payroll, r.Type, r.Grant, contract, absenceDays);
        // A bonus reduced to nothing, for example by sickness, leaves no component on the item.
        if (amount <= Currency())
            continue;
        TPayComponent c = NewPayComponent(pckBonusGrant, amount);
        c.Name = BonusComponentName(r.Type, r.Grant);
        // These values replace whatever NewPayComponent set: a grant is paid once, so it is not
        // fixed pay, and its contributions and tax follow the bonus type.
        c.Fixed = false;
        c.Zus = r.Type.Zus;
        c.Pit = r.Type.Pit;
        // Only a periodic bonus that shrinks with sickness enters the sickness
        // benefit base; one paid in full despite sick leave would count twice.
        c.SicknessBase = r.Type.ReducedForSickness && r.Type.Zus && r.Type.Period != bnpNone;
        c.BonusPeriod = r.Type.Period;
        c.ForFrom = r.Grant.ForFrom;
        c.ForTo = r.Grant.ForTo;
        // The link back to the grant. FindPaidComponent and the pay state look components up by
        // kind and this id, so without it a paid grant would look unpaid and could still be
        // edited.
        c.SourceId = r.Grant.Id;
        result.append(c);
    }

    // Awards are chosen by the same condition and parameters as grants, so one tied to a list or
    // due in the month lands on the same carrier's item.
    TPayrollRepository::TKeptRow awardsKept = payroll.SelectKept(
        QStringLiteral("SELECT a.id, a.lata, a.data_nabycia, a.kwota FROM nagroda_jubileuszowa a WHERE "
                       "a.id_umowa_wykonawca = :id_osoby AND (") +
            condition(QStringLiteral("a")) + QStringLiteral(") ORDER BY a.id"),
        params);
    TDbRow& awards = *awardsKept;
    while (awards.Next()) {
        TJubileeAward award;
        award.Id = awards.Int(u"id");
        award.Years = awards.Int(u"lata");
        award.RightDate = awards.Date(u"data_nabycia");
        award.Amount = awards.Money(u"kwota");
        // The stored amount is taken as it is; no salary, absence or period enters here, so later
        // changes to the contract do not alter an award already saved.
        TPayComponent c = NewPayComponent(pckJubilee, award.Amount);
        c.Name = JubileeAwardName(award);
        c.Fixed = false;
        c.Zus = true;
        c.Pit = true;
        // Kept out of the sickness benefit base, although contributions and tax are counted on it.
        c.SicknessBase = false;
        c.BonusPeriod = bnpNone;
        // An award has no period of its own, so the day the right was acquired stands for both
        // ends.
        c.ForFrom = award.RightDate;
        c.ForTo = award.RightDate;
        c.SourceId = award.Id;
        result.append(c);
    }
    return result;
}
