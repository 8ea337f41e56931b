// The company's PPK settings and the participation entries of its persons.
// Both decide the PPK contributions of every payroll item, so each write
// recalculates the draft items it can reach in its own transaction and is
// refused when an approved list would change.
#include "payroll/storage/uPayrollCalcCache.h"

#include "base/uPolishText.h"
#include "contracts/uCivilContractRepository.h"
#include "core/uDataModule.h"
#include "core/uDbTable.h"
#include "domain/uPayrollError.h"

#include <QCollator>
#include <algorithm>

namespace {

// `QString::fromUtf16` gets no length here and reads up to the terminating zero, so `name` must be
// a null-terminated literal such as `u"id"`.
QString P(const char16_t* name) { return QString::fromUtf16(name); }

using enum TDbColumnKind;

// The contract number and the file format came after the audit columns.
const TDbTable& PpkSettingsTable()
{
    // Built on the first call and shared by later ones. The audit columns are spelled out in the
    // middle because two columns follow them, whereas `PpkMemberTable` asks for its own through
    // `TDbAudit::Full`.
    static const TDbTable table(
        QStringLiteral("ppk_ustawienia"),
        {{u"id", Int}, {u"id_firma", Int}, {u"obowiazuje_od", Date}, {u"instytucja", Text}, {u"rachunek", Text},
         {u"pracodawca_dodatkowa", Money}, {u"przychod_pracodawcy", Int}, {u"uwagi", Text}, {u"utworzyl", Text},
         {u"data_utworzenia", DateTime}, {u"zmienil", Text}, {u"data_modyfikacji", DateTime}, {u"wersja", Int},
         {u"numer_umowy", Text}, {u"plik_format", Int}});
    return table;
}

const TDbTable& PpkMemberTable()
{
    // The person's surname and first name are not columns of this table: `QueryPpkMembers` joins
    // them in for reading, and a save never writes them.
    static const TDbTable table(QStringLiteral("ppk_uczestnik"),
                                {{u"id", Int}, {u"id_firma", Int}, {u"id_umowa_wykonawca", Int}, {u"data_od", Date},
                                 {u"data_rezygnacji", Date}, {u"wplata_podstawowa", Money}, {u"wplata_dodatkowa", Money},
                                 {u"pracodawca_indywidualna", Bool}, {u"pracodawca_dodatkowa", Money}, {u"uwagi", Text}},
                                TDbAudit::Full);
    return table;
}

// Fields are taken by column name, so the order of the SELECT is free, but a column added here
// must also be added to the statement in `GetPpkSettings`.
TPpkSettings ReadSettingsRow(const TDbRow& r)
{
    TPpkSettings s;
    s.Id = r.Int(u"id");
    s.CompanyId = r.Int(u"id_firma");
    s.ValidFrom = r.Date(u"obowiazuje_od");
    s.Institution = r.Text(u"instytucja");
    s.Account = r.Text(u"rachunek");
    s.ContractNumber = r.Text(u"numer_umowy");
    s.FileFormat = TPpkFileFormatHelper::FromCode(r.Int(u"plik_format"));
    s.EmployerExtra = r.Money(u"pracodawca_dodatkowa");
    s.IncomeMoment = TPpkIncomeMomentHelper::FromCode(r.Int(u"przychod_pracodawcy"));
    s.Notes = r.Text(u"uwagi");
    s.CreatedBy = r.Text(u"utworzyl");
    s.CreatedAt = r.DateTime(u"data_utworzenia");
    s.ModifiedBy = r.Text(u"zmienil");
    s.ModifiedAt = r.DateTime(u"data_modyfikacji");
    s.Version = r.Int(u"wersja");
    return s;
}

// Needs a row that also carries `nazwisko` and `imie` from the joined person, so it fits the
// statement of `QueryPpkMembers` and not a plain read of `ppk_uczestnik`.
TPpkMember ReadMemberRow(const TDbRow& r)
{
    TPpkMember m;
    m.Id = r.Int(u"id");
    m.CompanyId = r.Int(u"id_firma");
    m.PersonId = r.Int(u"id_umowa_wykonawca");
    m.DateFrom = r.Date(u"data_od");
    m.ResignDate = r.Date(u"data_rezygnacji");
    m.EmployeeBasic = r.Money(u"wplata_podstawowa");
    m.EmployeeExtra = r.Money(u"wplata_dodatkowa");
    // Only a stored 1 means that the entry has an employer rate of its own; any other number reads
    // as false.
    m.EmployerExtraOwn = r.Int(u"pracodawca_indywidualna") == 1;
    m.EmployerExtra = r.Money(u"pracodawca_dodatkowa");
    m.Notes = r.Text(u"uwagi");
    m.CreatedBy = r.Text(u"utworzyl");
    m.CreatedAt = r.DateTime(u"data_utworzenia");
    m.ModifiedBy = r.Text(u"zmienil");
    m.ModifiedAt = r.DateTime(u"data_modyfikacji");
    m.Version = r.Int(u"wersja");
    // The trim removes the joining space when one part is empty: a surname "Nowak" without a first
    // name gives "Nowak", not "Nowak ".
    m.PersonName = (r.Text(u"nazwisko") + u' ' + r.Text(u"imie")).trimmed();
    return m;
}


}  // namespace

// The pay a change of the company's settings can alter: the calculation
// reads the settings in force on a payment day (which exist, the employer's
// additional rate and when the employer's contribution becomes income), so
// nothing paid before the earlier of the two days from which they apply.
// The other fields (institution, account, contract, file format, notes)
// change no figure.
TPayrollRepository::TWriteReach TPayrollRepository::PpkSettingsReach(const TPpkSettings* before,
                                                                    const TPpkSettings* after)
{
    // Two results are told apart: without `Known` the reach could not be determined, while `Known`
    // with `InputsFrom` left untouched means that no figure changes.
    TPayrollRepository::TWriteReach reach;
    // A null `before` is an insert and a null `after` a deletion; at least one must be given, as
    // the other is then dereferenced. With both, the earlier day counts: settings moved from 1
    // March to 1 January already alter a payment of 10 January.
    const QDate from = !before ? after->ValidFrom
                       : !after ? before->ValidFrom
                                : std::min(before->ValidFrom, after->ValidFrom);
    // An invalid date gives no day to count from, so the reach goes back without being marked
    // known, rather than claiming that nothing is affected.
    if (!from.isValid() || (before && !before->ValidFrom.isValid()))
        return reach;
    reach.Known = true;
    // An insert or a deletion always counts as a change of figures. For an update only the day,
    // the employer's additional rate and the income moment are compared, so correcting just the
    // account number leaves `InputsFrom` unset.
    if (!before || !after || before->ValidFrom != after->ValidFrom || before->EmployerExtra != after->EmployerExtra ||
        before->IncomeMoment != after->IncomeMoment)
        reach.InputsFrom = from;
    return reach;
}

// ------------------------------------------------------------ settings

TPpkSettingsList TPayrollRepository::GetPpkSettings(qint32 companyId)
{
    TPpkSettingsList list;
    TKeptRow rowKept = SelectKept(
        QStringLiteral("SELECT id, id_firma, obowiazuje_od, instytucja, rachunek, numer_umowy, plik_format, "
                       "pracodawca_dodatkowa, przychod_pracodawcy, uwagi, utworzyl, data_utworzenia, zmienil, "
                       "data_modyfikacji, wersja FROM ppk_ustawienia WHERE id_firma = :id_firma ORDER BY "
                       "obowiazuje_od, id"),
        {{P(u"id_firma"), companyId}});
    // `row` is only a reference to what `rowKept` holds, so `rowKept` must live until the loop has
    // ended.
    TDbRow& row = *rowKept;
    while (row.Next())
        list.append(ReadSettingsRow(row));
    return list;
}

// Hands out a copy of the list, so a caller may change its own without touching the kept one.
TPpkSettingsList TPayrollRepository::CachedPpkSettings(qint32 companyId)
{
    // At depth 0 nothing is looked up or kept: each call reads the database and sees the settings
    // as they are now.
    if (FCache->Depth == 0)
        return GetPpkSettings(companyId);
    auto at = FCache->PpkSettings.find(companyId);
    // An empty list is kept as well, so a company without PPK settings is also queried just once
    // while the cache holds its entry.
    if (at == FCache->PpkSettings.end())
        at = FCache->PpkSettings.emplace(companyId, GetPpkSettings(companyId)).first;
    return at->second;
}

// Works on a normalized copy and assigns `settings` only at the very end, so a save that throws
// leaves the caller's object as it was.
void TPayrollRepository::SavePpkSettings(TPpkSettings& settings, const QString& user)
{
    TPpkSettings s = TPpkSettingsHelper::Normalized(settings);
    RequirePayroll(s.CompanyId);
    const TPayrollValidationResult check = ValidatePpkSettings(s);
    if (!check.Valid)
        throw EPayrollError(check.Message);
    const TPpkSettingsList stored = GetPpkSettings(s.CompanyId);
    // Two settings of a company may not start on the same day. The row's own id is left out, so an
    // update can keep its day; a new one has id 0 and is compared with every stored row.
    for (const TPpkSettings& other : stored)
        if (other.Id != s.Id && other.ValidFrom == s.ValidFrom)
            throw EPayrollError(QStringLiteral("Ustawienia PPK od tego dnia już są - popraw je zamiast dodawać nowe."));
    // These checks run before the transaction and can name the user who made the other change.
    // They do not replace the versioned update below, since the row may still change between this
    // read and the write.
    if (s.Id != 0) {
        const int at = TPpkSettingsArrayHelper::IndexOf(stored, s.Id);
        if (at < 0)
            throw EPayrollError(QStringLiteral("Nie znaleziono ustawień PPK - mogły zostać usunięte."));
        if (stored[at].Version != s.Version)
            throw EPayrollConflictError(QStringLiteral("Ustawienia PPK zmienił w międzyczasie inny użytkownik (%1) - "
                                                       "zamknij okno i otwórz je ponownie.")
                                            .arg(stored[at].ModifiedBy));
    }
    const TDbStamp stamp{user, Now()};
    // Captured by reference in the write below: an update keeps this id and an insert replaces it
    // with the new one, which the final read then looks for.
    qint32 id = s.Id;
    // The settings as stored when the write starts: an update of other ones
    // fails on their version.
    const auto reach = [&] {
        const TPpkSettingsList now = GetPpkSettings(s.CompanyId);
        // A new record has id 0 and is not found, so it is passed on as an insert with no earlier
        // state.
        const int at = TPpkSettingsArrayHelper::IndexOf(now, s.Id);
        return PpkSettingsReach(at < 0 ? nullptr : &now[at], &s);
    };
    // Both lambdas run inside the transaction, `reach` before the write; called after it, `reach`
    // would compare the new settings with themselves and find no change.
    RecalculateCompanyWith(s.CompanyId, reach, [&] {
        TSqlParams values{{P(u"obowiazuje_od"), s.ValidFrom},
                          {P(u"instytucja"), s.Institution},
                          {P(u"rachunek"), s.Account},
                          {P(u"numer_umowy"), s.ContractNumber},
                          {P(u"plik_format"), TPpkFileFormatHelper::Code(s.FileFormat)},
                          {P(u"pracodawca_dodatkowa"), QVariant::fromValue(s.EmployerExtra)},
                          {P(u"przychod_pracodawcy"), TPpkIncomeMomentHelper::Code(s.IncomeMoment)},
                          {P(u"uwagi"), s.Notes}};
        if (s.Id != 0) {
            PpkSettingsTable().UpdateVersioned<EPayrollConflictError>(
                *FConnection, s.Id, s.Version, values, stamp,
                QStringLiteral("Ustawienia PPK zmienił w międzyczasie inny użytkownik - zamknij okno i otwórz je ponownie."));
            return;
        }
        // The company is written only on insert, so an update cannot move settings to another
        // company.
        values.append({P(u"id_firma"), s.CompanyId});
        id = qint32(PpkSettingsTable().InsertAndGetId(*FConnection, values, stamp));
    });
    // Read back after the transaction, so that the caller gets the new id, version and audit
    // fields; with the old version its next save would be refused as a conflict.
    const TPpkSettingsList after = GetPpkSettings(s.CompanyId);
    const int at = TPpkSettingsArrayHelper::IndexOf(after, id);
    if (at < 0)
        throw EPayrollError(QStringLiteral("Nie odczytano zapisanych ustawień PPK."));
    settings = after[at];
}

// An id that no longer exists is not an error: the method returns without checking rights or
// recalculating anything.
void TPayrollRepository::DeletePpkSettings(qint32 id)
{
    TDbRow row = FConnection->Select(QStringLiteral("SELECT id_firma FROM ppk_ustawienia WHERE id = :id"), {{P(u"id"), id}});
    if (!row.Next())
        return;
    const qint32 companyId = row.Int(u"id_firma");
    // The company id is already copied out, so the row can be finished before the recalculation
    // runs its own statements; otherwise it would live until the method returns.
    row.Finish();
    RequirePayroll(companyId);
    // The settings as stored when the write starts.
    const auto reach = [&] {
        const TPpkSettingsList now = GetPpkSettings(companyId);
        const int at = TPpkSettingsArrayHelper::IndexOf(now, id);
        // If another user deleted the row after the lookup above, there is nothing to compare, and
        // a default reach is returned.
        return at < 0 ? TWriteReach{} : PpkSettingsReach(&now[at], nullptr);
    };
    RecalculateCompanyWith(companyId, reach, [&] {
        FConnection->ExecSQL(QStringLiteral("DELETE FROM ppk_ustawienia WHERE id = :id"), {{P(u"id"), id}});
    });
}

// The settings decide the contributions of everybody paid by the company:
// one transaction over all of them, so that a refusal for one person leaves
// no one recalculated on settings that were never stored.
void TPayrollRepository::RecalculateCompanyWith(qint32 companyId, const std::function<TWriteReach()>& reach,
                                                const std::function<void()>& change)
{
    // Opened before the persons are listed and held until the method returns, so it spans the
    // whole transaction.
    TCalcScope scope(*this);
    QList<qint32> persons = CompanyPersons(companyId);
    std::sort(persons.begin(), persons.end());
    RunInTransaction([&] {
        // Must come before `change()`: the snapshot holds the state from before the write, which
        // `RequireApprovedUnchanged` compares with the recalculated one, and `reach()` reads the
        // settings still stored.
        const TSnapshot snapshot = Snapshot(persons, reach());
        change();
        // Opened only after `change()`, so items kept under it are not ones read before the write.
        TItemsKeptScope items(*this);
        PersonsInTurn(persons);
        // The snapshot, not `persons`, decides who is recalculated and what total the progress
        // shows. Each person is checked right after their own recalculation, so a refusal stops
        // the loop at the first one affected.
        for (qsizetype n = 0; n < snapshot.size(); ++n) {
            RecalculatePerson(snapshot[n].first, QDate());
            RequireApprovedUnchanged(snapshot[n].first, snapshot[n].second);
            // Progress counts from 1: with 40 persons it reports 1 of 40 up to 40 of 40. It is
            // called inside the transaction, so a slow handler keeps that open longer.
            if (FProgress)
                FProgress(int(n + 1), int(snapshot.size()));
        }
    });
}

// ------------------------------------------------------------ members

TPpkMembers TPayrollRepository::QueryPpkMembers(const QString& condition, const TSqlParams& params)
{
    // `condition` is pasted into the statement as it stands, so it must be SQL built by the code,
    // using the aliases `c` and `w`, with the values passed in `params`. The order by start day
    // and then id is total, which the read ahead relies on.
    TPpkMembers list;
    TKeptRow rowKept = SelectKept(
        QStringLiteral("SELECT c.id, c.id_firma, c.id_umowa_wykonawca, c.data_od, c.data_rezygnacji, "
                       "c.wplata_podstawowa, c.wplata_dodatkowa, c.pracodawca_indywidualna, c.pracodawca_dodatkowa, "
                       "c.uwagi, c.utworzyl, c.data_utworzenia, c.zmienil, c.data_modyfikacji, c.wersja, w.nazwisko, "
                       "w.imie FROM ppk_uczestnik c JOIN umowa_wykonawca w ON w.id = c.id_umowa_wykonawca WHERE ") +
            condition + QStringLiteral(" ORDER BY c.data_od, c.id"),
        params);
    TDbRow& row = *rowKept;
    while (row.Next())
        list.append(ReadMemberRow(row));
    return list;
}

// A `personId` of 0 asks for the entries of the whole company.
TPpkMembers TPayrollRepository::GetPpkMembers(qint32 companyId, qint32 personId)
{
    TPpkMembers list =
        personId != 0 ? QueryPpkMembers(QStringLiteral("c.id_firma = :id_firma AND c.id_umowa_wykonawca = :id_osoby"),
                                        {{P(u"id_firma"), companyId}, {P(u"id_osoby"), personId}})
                      : QueryPpkMembers(QStringLiteral("c.id_firma = :id_firma"), {{P(u"id_firma"), companyId}});
    const QCollator collator = PolishCollator(Qt::CaseInsensitive);
    // Sorted here and not in SQL, to follow Polish collation without regard to case. The person's
    // id comes before the date so that namesakes do not mix: of two persons "Nowak Jan" with ids 7
    // and 12, all entries of 7 come first, by date, then those of 12.
    std::stable_sort(list.begin(), list.end(), [&](const TPpkMember& a, const TPpkMember& b) {
        if (const int c = collator.compare(a.PersonName, b.PersonName); c != 0)
            return c < 0;
        return std::tie(a.PersonId, a.DateFrom, a.Id) < std::tie(b.PersonId, b.DateFrom, b.Id);
    });
    return list;
}

// As with the settings, the caller's `member` is replaced only once the entry has been stored and
// read back.
void TPayrollRepository::SavePpkMember(TPpkMember& member, const QString& user)
{
    TPpkMember m = TPpkMemberHelper::Normalized(member);
    RequirePayroll(m.CompanyId);
    const TPayrollValidationResult check = ValidatePpkMember(m);
    if (!check.Valid)
        throw EPayrollError(check.Message);
    TContractPerson person;
    // The entry names both a company and a person, and they must agree; otherwise the entry would
    // be stored under a company that the person does not belong to.
    if (!FPersons->FindPerson(m.PersonId, person) || person.CompanyId != m.CompanyId)
        throw EPayrollError(QStringLiteral("Pracownik uczestnika PPK nie należy do firmy."));
    QList<qint32> persons{m.PersonId};
    if (m.Id != 0) {
        const TPpkMembers found = QueryPpkMembers(QStringLiteral("c.id = :id"), {{P(u"id"), m.Id}});
        if (found.isEmpty())
            throw EPayrollError(QStringLiteral("Nie znaleziono wpisu uczestnika PPK - mógł zostać usunięty."));
        if (found.first().Version != m.Version)
            throw EPayrollConflictError(QStringLiteral("Wpis PPK pracownika %1 zmienił w międzyczasie inny użytkownik "
                                                       "(%2) - zamknij okno i otwórz je ponownie.")
                                            .arg(found.first().PersonName, found.first().ModifiedBy));
        // An entry moved to another person changes the contributions of both. Moved from person 7
        // to person 12, it gives the list 12, 7; without the former person, their drafts would
        // keep contributions from an entry they no longer have.
        if (found.first().PersonId != m.PersonId)
            persons.append(found.first().PersonId);
    }
    // One entry per person and start day. The entries are those of the person being saved, so
    // moving an entry to someone who already has one from that day is refused too.
    for (const TPpkMember& other : QueryPpkMembers(QStringLiteral("c.id_firma = :id_firma AND c.id_umowa_wykonawca = "
                                                                  ":id_osoby"),
                                                   {{P(u"id_firma"), m.CompanyId}, {P(u"id_osoby"), m.PersonId}}))
        if (other.Id != m.Id && other.DateFrom == m.DateFrom)
            throw EPayrollError(
                QStringLiteral("Wpis PPK pracownika od tego dnia już jest - popraw go zamiast dodawać nowy."));
    const TDbStamp stamp{user, Now()};
    qint32 id = m.Id;
    ChangeAndRecalculate(persons, [&] {
        TSqlParams values{{P(u"id_umowa_wykonawca"), m.PersonId},
                          {P(u"data_od"), m.DateFrom},
                          {P(u"data_rezygnacji"), m.ResignDate},
                          {P(u"wplata_podstawowa"), QVariant::fromValue(m.EmployeeBasic)},
                          {P(u"wplata_dodatkowa"), QVariant::fromValue(m.EmployeeExtra)},
                          {P(u"pracodawca_indywidualna"), m.EmployerExtraOwn},
                          {P(u"pracodawca_dodatkowa"), QVariant::fromValue(m.EmployerExtra)},
                          {P(u"uwagi"), m.Notes}};
        if (m.Id != 0) {
            // Checks the version again at the write itself, for a change made since the check
            // above; the exception leaves the lambda, so the recalculation does not go on with the
            // old entry.
            PpkMemberTable().UpdateVersioned<EPayrollConflictError>(
                *FConnection, m.Id, m.Version, values, stamp,
                QStringLiteral("Wpis PPK zmienił w międzyczasie inny użytkownik - zamknij okno i otwórz je ponownie."));
            return;
        }
        values.append({P(u"id_firma"), m.CompanyId});
        id = qint32(PpkMemberTable().InsertAndGetId(*FConnection, values, stamp));
    });
    const TPpkMembers back = QueryPpkMembers(QStringLiteral("c.id = :id"), {{P(u"id"), id}});
    if (back.isEmpty())
        throw EPayrollError(QStringLiteral("Nie odczytano zapisanego wpisu uczestnika PPK."));
    member = back.first();
}

void TPayrollRepository::DeletePpkMember(qint32 id)
{
    // Read in full because both the company, for the rights check, and the person, for the
    // recalculation, are needed after the row is gone.
    const TPpkMembers found = QueryPpkMembers(QStringLiteral("c.id = :id"), {{P(u"id"), id}});
    if (found.isEmpty())
        return;
    RequirePayroll(found.first().CompanyId);
    ChangeAndRecalculate({found.first().PersonId}, [&] {
        FConnection->ExecSQL(QStringLiteral("DELETE FROM ppk_uczestnik WHERE id = :id"), {{P(u"id"), id}});
    });
}

// ------------------------------------------------------------ rates

TPpkRates TPayrollRepository::PpkRatesOn(qint32 personId, const QDate& date)
{
    // The company is taken from the person's own record; an unknown person gets empty rates, not
    // an error.
    TContractPerson person;
    if (!FPersons->FindPerson(personId, person))
        return {};
    return PersonPpkRatesOf(person.CompanyId, person, date);
}

// Tries three sources in turn: the entries already kept for this company and person, those read
// ahead for a group of persons, and finally a read for this person alone.
TPpkMembers TPayrollRepository::CachedPpkMembers(qint32 companyId, qint32 personId)
{
    const auto read = [&] {
        return QueryPpkMembers(QStringLiteral("c.id_firma = :id_firma AND c.id_umowa_wykonawca = :id_osoby"),
                               {{P(u"id_firma"), companyId}, {P(u"id_osoby"), personId}});
    };
    if (!FCache->KeepsBatch())
        return read();
    // The read ahead is kept by person only and covers all their companies, hence `OfCompany`
    // below; this key includes the company, so lists of different companies stay apart.
    const auto key = std::make_pair(companyId, personId);
    auto at = FCache->PpkMembers.find(key);
    if (at != FCache->PpkMembers.end())
        return at->second;
    if (const TPpkMembers* ahead =
            FCache->Ahead(FCache->PpkMembersAhead, personId, [this](qsizetype turn) { ReadPpkMembersAhead(turn); }))
        return FCache->PpkMembers.emplace(key, FCache->OfCompany(*ahead, companyId)).first->second;
    // Reached when the read ahead offers no list for the person. An empty result is kept too, so a
    // person without PPK entries is not queried again.
    return FCache->PpkMembers.emplace(key, read()).first->second;
}

// The PPK entries of a group of persons in one read; each person's keep the
// order of a read of the person's alone (the order is total).
void TPayrollRepository::ReadPpkMembersAhead(qsizetype from)
{
    const TPersonGroup& group = PersonGroupAhead(from);
    // `group.In` completes the condition begun by the column name. No company is named, so one
    // read serves every company of these persons, and the last function tells whose list each
    // entry belongs to.
    FCache->ReadAhead(
        FCache->PpkMembersAhead, group,
        [&] { return QueryPpkMembers(QStringLiteral("c.id_umowa_wykonawca") + group.In, group.Params); },
        [](const TPpkMember& m) { return m.PersonId; });
}

TPpkRates TPayrollRepository::PersonPpkRatesOf(qint32 companyId, const TContractPerson& person, const QDate& day)
{
    const TPpkMembers members = CachedPpkMembers(companyId, person.Id);
    // Without any entry there are no rates, so the company's settings are not even looked up.
    if (members.isEmpty())
        return {};
    return PpkRatesForPerson(members, CachedPpkSettings(companyId), person, day);
}

bool TPayrollRepository::PpkIncomeSameMonthOf(qint32 companyId, const QDate& day)
{
    const TPpkSettings s = TPpkSettingsArrayHelper::ValidOn(CachedPpkSettings(companyId), day);
    // With no settings in force on the day the answer is false, the same as for settings that put
    // the income in another month; `PpkNotices` applies the same test.
    return !TPpkSettingsHelper::IsEmpty(s) && s.IncomeMoment == pimSameMonth;
}
