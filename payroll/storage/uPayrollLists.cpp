// Payroll lists: reading with their totals, numbering and the defaults of a
// new list, saving, deleting, approval and its withdrawal.
#include "payroll/storage/uPayrollCalcCache.h"

#include "contracts/uCivilContractRepository.h"
#include "core/uDataModule.h"
#include "core/uSqlDialect.h"
#include "domain/uCivilContractHelpers.h"
#include "domain/uMoney.h"
#include "domain/uPayrollError.h"
#include "domain/uPayrollValidation.h"
#include "payroll/storage/uPayrollTables.h"

#include <QScopeGuard>

namespace {

QString P(const char16_t* name) { return QString::fromUtf16(name); }

constexpr int DraftCode = 1;
constexpr int ApprovedCode = 2;

// The list's own row.
const QString PayrollColumnList = QStringLiteral(
    "l.id, l.id_firma, l.numer, l.rok, l.miesiac, l.data_wyplaty, l.opis, l.stopa_wypadkowa, l.stan, l.uwagi, "
    "l.utworzyl, l.data_utworzenia, l.zmienil, l.data_modyfikacji, l.wersja");
const QString PayrollColumns = QStringLiteral("SELECT ") + PayrollColumnList;
const QString NewestFirst = QStringLiteral(" ORDER BY l.rok DESC, l.miesiac DESC, l.data_wyplaty DESC, l.id DESC");

// The lists of the condition (on the list, alias l) with their item counts
// and totals, found in one pass over their items: a subquery per total would
// read every item of a company's lists once for each. Sums are added in
// whole grosze (SqlMoneySum), exact however many items a list has.
QString PayrollSelect(const TSqlDialect& d, const QString& condition)
{
    auto sum = [&](const QString& expression, const char* alias) {
        return SqlMoneySum(d, expression) + QStringLiteral(" AS ") + QLatin1String(alias);
    };
    return PayrollColumns +
           QStringLiteral(", COALESCE(t.liczba_pozycji, 0) AS liczba_pozycji, t.suma_brutto, t.suma_do_wyplaty, "
                          "t.suma_podatek, t.suma_zus FROM lista_plac l LEFT JOIN (SELECT p.id_lista_plac, COUNT(*) "
                          "AS liczba_pozycji, ") +
           sum(QStringLiteral("p.brutto"), "suma_brutto") + QStringLiteral(", ") +
           sum(QStringLiteral("p.do_wyplaty"), "suma_do_wyplaty") + QStringLiteral(", ") +
           sum(QStringLiteral("p.podatek"), "suma_podatek") + QStringLiteral(", ") +
           sum(QStringLiteral("p.emerytalna_ubezpieczony + p.emerytalna_platnik + p.rentowa_ubezpieczony + "
                              "p.rentowa_platnik + p.chorobowa + p.wypadkowa + p.fp + p.fgsp + p.fep + p.zdrowotna"),
               "suma_zus") +
           QStringLiteral(" FROM lista_plac_pozycja p WHERE p.id_lista_plac IN (SELECT l.id FROM lista_plac l WHERE ") +
           condition + QStringLiteral(") GROUP BY p.id_lista_plac) t ON t.id_lista_plac = l.id WHERE ") + condition;
}

// Without the item count and totals when they were not read.
TPayroll ReadPayrollRow(const TDbRow& r, bool withTotals = true)
{
    TPayroll l;
    l.Id = r.Int(u"id");
    l.CompanyId = r.Int(u"id_firma");
    l.Number = r.Text(u"numer");
    l.Year = r.Int(u"rok");
    l.Month = r.Int(u"miesiac");
    l.PaymentDate = r.Date(u"data_wyplaty");
    l.Description = r.Text(u"opis");
    l.AccidentRate = r.Money(u"stopa_wypadkowa");
    l.Status = TPayrollStatusHelper::FromCode(r.Int(u"stan"));
    l.Notes = r.Text(u"uwagi");
    l.CreatedBy = r.Text(u"utworzyl");
    l.CreatedAt = r.DateTime(u"data_utworzenia");
    l.ModifiedBy = r.Text(u"zmienil");
    l.ModifiedAt = r.DateTime(u"data_modyfikacji");
    l.Version = r.Int(u"wersja");
    if (!withTotals)
        return l;
    l.ItemCount = r.Int(u"liczba_pozycji");
    l.Gross = r.MoneySum(u"suma_brutto");
    l.Net = r.MoneySum(u"suma_do_wyplaty");
    l.Tax = r.MoneySum(u"suma_podatek");
    l.ZusTotal = r.MoneySum(u"suma_zus");
    return l;
}

QString ApprovedMessage(const QString& number)
{
    return QStringLiteral("Lista płac %1 jest zatwierdzona - najpierw cofnij zatwierdzenie.").arg(number);
}

}  // namespace

TPayrolls TPayrollRepository::QueryPayrolls(const QString& condition, const TSqlParams& params)
{
    TPayrolls list;
    TDbRow row = FConnection->Select(PayrollSelect(FConnection->Dialect(), condition) + NewestFirst, params);
    while (row.Next())
        list.append(ReadPayrollRow(row));
    return list;
}

TPayrolls TPayrollRepository::GetPayrolls(qint32 companyId, const QDate& dateFrom, const QDate& dateTo)
{
    // The statement already leaves out the lists paid well outside the days,
    // so their items are not summed (a year's lists of a large employer out
    // of three years'); the days themselves are compared here as always, a
    // day wider on each side there whatever way the database keeps a time.
    QString condition = QStringLiteral("l.id_firma = :id_firma");
    TSqlParams params{{P(u"id_firma"), companyId}};
    if (dateFrom.isValid()) {
        condition += QStringLiteral(" AND (l.data_wyplaty IS NULL OR l.data_wyplaty >= :od)");
        params.append({P(u"od"), dateFrom.addDays(-1)});
    }
    if (dateTo.isValid()) {
        condition += QStringLiteral(" AND (l.data_wyplaty IS NULL OR l.data_wyplaty < :do)");
        params.append({P(u"do"), dateTo.addDays(2)});
    }
    TPayrolls list;
    for (const TPayroll& l : QueryPayrolls(condition, params)) {
        if (dateFrom.isValid() && l.PaymentDate < dateFrom)
            continue;
        if (dateTo.isValid() && l.PaymentDate > dateTo)
            continue;
        list.append(l);
    }
    return list;
}

bool TPayrollRepository::FindPayroll(qint32 id, TPayroll& payroll)
{
    const TPayrolls found = QueryPayrolls(QStringLiteral("l.id = :id"), {{P(u"id"), id}});
    payroll = found.isEmpty() ? TPayroll{} : found.first();
    return !found.isEmpty();
}

bool TPayrollRepository::FindPayrollHeading(qint32 id, TPayroll& payroll)
{
    payroll = TPayroll{};
    TKeptRow rowKept = SelectKept(PayrollColumns + QStringLiteral(" FROM lista_plac l WHERE l.id = :id"), {{P(u"id"), id}});
    TDbRow& row = *rowKept;
    if (!row.Next())
        return false;
    payroll = ReadPayrollRow(row, false);
    return true;
}

bool TPayrollRepository::NewestPayrollHeading(qint32 companyId, TPayroll& payroll)
{
    payroll = TPayroll{};
    TDbRow row = FConnection->Select(QStringLiteral("SELECT ") + SqlTop(*FConnection, 1) + PayrollColumnList +
                                         QStringLiteral(" FROM lista_plac l WHERE l.id_firma = :id_firma") + NewestFirst +
                                         SqlLimit(*FConnection, 1),
                                     {{P(u"id_firma"), companyId}});
    if (!row.Next())
        return false;
    payroll = ReadPayrollRow(row, false);
    row.Finish();
    return true;
}

QDate TPayrollRepository::LatestPaymentDate()
{
    QDate latest;
    for (const QString& table : {QStringLiteral("lista_plac"), QStringLiteral("umowa_rachunek")}) {
        TDbRow row = FConnection->Select(QStringLiteral("SELECT MAX(data_wyplaty) AS d FROM ") + table, {});
        if (row.Next()) {
            const QDate d = row.Date(u"d");
            if (d.isValid() && (!latest.isValid() || d > latest))
                latest = d;
        }
        row.Finish();
    }
    return latest;
}

TPayrolls TPayrollRepository::DraftPayrollHeadings(qint32 companyId)
{
    TPayrolls list;
    TDbRow row = FConnection->Select(PayrollColumns + QStringLiteral(" FROM lista_plac l WHERE l.id_firma = :id_firma AND "
                                                                     "l.stan <> :zatwierdzona ORDER BY l.id"),
                                     {{P(u"id_firma"), companyId}, {P(u"zatwierdzona"), ApprovedCode}});
    while (row.Next())
        list.append(ReadPayrollRow(row, false));
    return list;
}

QList<qint32> TPayrollRepository::PayrollPersons(qint32 payrollId)
{
    QList<qint32> persons;
    TDbRow row = FConnection->Select(
        QStringLiteral("SELECT DISTINCT id_umowa_wykonawca FROM lista_plac_pozycja WHERE id_lista_plac = :id"),
        {{P(u"id"), payrollId}});
    while (row.Next())
        persons.append(row.Int(u"id_umowa_wykonawca"));
    return persons;
}

QString TPayrollRepository::NextPayrollNumber(qint32 companyId, int year)
{
    const QString prefix = QStringLiteral("LP/");
    const QString suffix = u'/' + QString::number(year);
    TDbRow numbers = FConnection->Select(QStringLiteral("SELECT numer FROM lista_plac WHERE id_firma = :id_firma"),
                                         {{P(u"id_firma"), companyId}});
    return NextNumberInSequence(numbers, prefix, suffix);
}

TPayroll TPayrollRepository::NewPayroll(qint32 companyId, int year, int month)
{
    TPayroll l = NewMonthPayroll(companyId, year, month);
    l.Number = NextPayrollNumber(companyId, year);
    l.PaymentDate = TContractPayerSettingsHelper::PaymentDate(FPersons->GetPayerSettings(companyId), year, month);
    // The payer's accident rate changes rarely: the newest list's is the guess.
    TPayroll newest;
    if (NewestPayrollHeading(companyId, newest))
        l.AccidentRate = newest.AccidentRate;
    return l;
}

void TPayrollRepository::RequireEditablePeriod(const TPayroll& payroll)
{
    RequirePayroll(payroll.CompanyId);
}

void TPayrollRepository::SavePayroll(TPayroll& payroll, const QString& user)
{
    TPayroll l = payroll;
    l.Number = l.Number.trimmed();
    l.Description = l.Description.trimmed();
    l.Notes = l.Notes.trimmed();
    const TPayrollValidationResult valid = ValidatePayroll(l);
    if (!valid.Valid)
        throw EPayrollError(valid.Message);
    RequireEditablePeriod(l);
    QList<qint32> persons;
    if (l.Id != 0) {
        TPayroll stored;
        if (!FindPayroll(l.Id, stored))
            throw EPayrollError(QStringLiteral("Nie znaleziono listy płac - mogła zostać usunięta."));
        if (stored.Status != prsDraft)
            throw EPayrollError(ApprovedMessage(stored.Number));
        if (stored.Version != l.Version)
            throw EPayrollConflictError(
                QStringLiteral("Listę płac %1 zmienił w międzyczasie inny użytkownik (%2) - zamknij okno i otwórz ją "
                               "ponownie.")
                    .arg(stored.Number, stored.ModifiedBy));
        l.CompanyId = stored.CompanyId;
        RequireEditablePeriod(stored);
        if (stored.Year != l.Year || stored.Month != l.Month || stored.PaymentDate != l.PaymentDate ||
            stored.AccidentRate != l.AccidentRate)
            persons = PayrollPersons(l.Id);
    }
    const qint64 sameNumber = ReadInt64(FConnection->GetValue(
        QStringLiteral("SELECT COUNT(*) FROM lista_plac WHERE id_firma = :id_firma AND numer = :numer AND id <> :id"),
        {{P(u"id_firma"), l.CompanyId}, {P(u"numer"), l.Number}, {P(u"id"), l.Id}}));
    if (sameNumber > 0)
        throw EPayrollError(QStringLiteral("Lista płac o numerze %1 już jest - zmień numer.").arg(l.Number));

    TCalcScope scope(*this);
    const TDbStamp stamp{user, Now()};
    RunInTransaction([&] {
        const TSnapshot snapshot = Snapshot(persons);
        TSqlParams values{{P(u"numer"), l.Number},
                          {P(u"rok"), l.Year},
                          {P(u"miesiac"), l.Month},
                          {P(u"data_wyplaty"), l.PaymentDate},
                          {P(u"opis"), l.Description},
                          {P(u"stopa_wypadkowa"), QVariant::fromValue(l.AccidentRate)},
                          {P(u"uwagi"), l.Notes}};
        if (l.Id == 0) {
            values.append({P(u"id_firma"), l.CompanyId});
            values.append({P(u"stan"), DraftCode});
            l.Id = qint32(PayrollTable().InsertAndGetId(*FConnection, values, stamp));
        } else {
            PayrollTable().UpdateVersioned<EPayrollConflictError>(
                *FConnection, l.Id, l.Version, values, stamp,
                QStringLiteral("Listę płac %1 zmienił w międzyczasie inny użytkownik - zamknij okno i otwórz ją ponownie.")
                    .arg(l.Number),
                {P(u"stan"), DraftCode});
        }
        RecalculateAndCheck(snapshot, QDate());
    });
    TPayroll stored;
    if (!FindPayroll(l.Id, stored))
        throw EPayrollError(QStringLiteral("Nie odczytano zapisanej listy płac."));
    payroll = stored;
}

void TPayrollRepository::DeletePayroll(qint32 id)
{
    TPayroll l;
    if (!FindPayroll(id, l))
        return;
    RequireEditablePeriod(l);
    if (l.Status == prsApproved)
        throw EPayrollError(ApprovedMessage(l.Number));
    TCalcScope scope(*this);
    RunInTransaction([&] {
        // A list approved by another user since the first look stays.
        TPayroll now;
        if (!FindPayroll(id, now))
            return;
        if (now.Status == prsApproved)
            throw EPayrollError(ApprovedMessage(now.Number));
        const TSnapshot snapshot = Snapshot(PayrollPersons(id));
        const TSqlParams key{{P(u"id"), id}};
        FConnection->ExecSQL(QStringLiteral("DELETE FROM lista_plac_skladnik WHERE id_lista_plac_pozycja IN (SELECT id "
                                            "FROM lista_plac_pozycja WHERE id_lista_plac = :id)"),
                             key);
        FConnection->ExecSQL(QStringLiteral("DELETE FROM lista_plac_potracenie WHERE id_lista_plac_pozycja IN (SELECT id "
                                            "FROM lista_plac_pozycja WHERE id_lista_plac = :id)"),
                             key);
        FConnection->ExecSQL(QStringLiteral("DELETE FROM lista_plac_pozycja WHERE id_lista_plac = :id"), key);
        PayrollTable().Delete(*FConnection, id);
        // The persons' later draft items lose this list's year-to-date figures.
        RecalculateAndCheck(snapshot, QDate());
    });
}

void TPayrollRepository::ApprovePayroll(qint32 id, const QString& user)
{
    TPayroll l;
    if (!FindPayroll(id, l))
        throw EPayrollError(QStringLiteral("Nie znaleziono listy płac."));
    RequireEditablePeriod(l);
    if (l.Status == prsApproved)
        return;
    if (l.ItemCount == 0)
        throw EPayrollError(QStringLiteral("Lista płac %1 nie ma pozycji - dodaj pracowników.").arg(l.Number));
    TCalcScope scope(*this);
    const TDbStamp stamp{user, Now()};
    RunInTransaction([&] {
        // Nothing is written before the recalculation: the items read for the
        // snapshot serve it as well.
        TItemsKeptScope items(*this);
        const QList<qint32> persons = PayrollPersons(id);
        PersonsInTurn(persons);
        LimitItemsToReach(id);
        // The list's own items, still drafts, are calculated from the data of
        // this moment: the approved figures are those of the approval. A
        // person's approved items read only the person's own items and bills,
        // so each person's snapshot is taken just before the person is
        // recalculated, and the items read for it serve the recalculation.
        for (qsizetype n = 0; n < persons.size(); ++n) {
            if (FCache->KeepsItems())
                KeptPersonItems(persons[n]);
            const TSnapshot snapshot = Snapshot({persons[n]}, DraftsOnly());
            RecalculatePerson(persons[n], QDate());
            RequireApprovedUnchanged(persons[n], snapshot.first().second);
            if (FProgress)
                FProgress(int(n + 1), int(persons.size()));
        }
        // A list approved meanwhile by someone else stays as it is.
        PayrollTable().UpdateIfStatus(*FConnection, id, {P(u"stan"), DraftCode}, {{P(u"stan"), ApprovedCode}}, stamp);
        ListStatusChanged(id);
        // The persons' drafts now count the approved items as they stand. A
        // person without a draft left has nothing to recalculate, and nothing
        // of the person can change.
        RecalculateDraftsAndCheck(PersonsWithDrafts(id));
    });
}

// The persons of the list with an item on another list that is a draft.
QList<qint32> TPayrollRepository::PersonsWithDrafts(qint32 payrollId)
{
    QList<qint32> persons;
    // From the few draft lists to their items: from the persons, every item
    // of every year would be looked at.
    TDbRow row = FConnection->Select(
        QStringLiteral("SELECT DISTINCT p.id_umowa_wykonawca FROM lista_plac l CROSS JOIN lista_plac_pozycja p WHERE "
                       "p.id_lista_plac = l.id AND l.stan <> :zatwierdzona AND l.id <> :id AND "
                       "p.id_umowa_wykonawca IN (SELECT id_umowa_wykonawca FROM lista_plac_pozycja WHERE "
                       "id_lista_plac = :lista) ORDER BY p.id_umowa_wykonawca"),
        {{P(u"zatwierdzona"), ApprovedCode}, {P(u"id"), payrollId}, {P(u"lista"), payrollId}});
    while (row.Next())
        persons.append(row.Int(u"id_umowa_wykonawca"));
    return persons;
}

// The sickness base, the leave pay and the leave equivalent of a draft count
// approved items only, so a change of status changes the drafts, and through
// them the approved items of later months that read the drafts' figures
// (the employer's PPK, the year's bases and thresholds). The approved items
// the drafts can reach are calculated on the status as it now stands, the
// drafts recalculated, and the write refused when one of those items would
// change. One person at a time: a person's approved items read only the
// person's own items.
void TPayrollRepository::RecalculateDraftsAndCheck(const QList<qint32>& persons)
{
    for (qint32 person : persons) {
        const TSnapshot before = Snapshot({person}, DraftsOnly());
        RecalculateItems(person, QDate());
        RequireApprovedUnchanged(person, before.first().second);
    }
}

void TPayrollRepository::UnapprovePayroll(qint32 id, const QString& user)
{
    TPayroll l;
    if (!FindPayroll(id, l))
        throw EPayrollError(QStringLiteral("Nie znaleziono listy płac."));
    RequireEditablePeriod(l);
    if (l.Status != prsApproved)
        return;
    TCalcScope scope(*this);
    const TDbStamp stamp{user, Now()};
    RunInTransaction([&] {
        // A list withdrawn meanwhile by someone else stays as it is.
        PayrollTable().UpdateIfStatus(*FConnection, id, {P(u"stan"), ApprovedCode}, {{P(u"stan"), DraftCode}}, stamp);
        // The list's items keep the figures they were approved, paid and
        // filed with: a rule changed since (or data changed meanwhile) shows
        // only when the clerk recalculates or changes them. The persons'
        // other drafts counted them as approved and no longer do: they are
        // recalculated, and the withdrawal is refused when an approved list
        // that reads them would change.
        TItemsKeptScope items(*this);
        FKeptFiguresList = id;
        const auto release = qScopeGuard([this] { FKeptFiguresList = 0; });
        RecalculateAndCheck(Snapshot(PayrollPersons(id), DraftsOnly()), QDate());
    });
}

TPayrollFigureChanges TPayrollRepository::FigureChangesOf(qint32 payrollId, const std::function<void()>& write)
{
    const TPayrollItems before = GetItems(payrollId);
    TPayrollItems after;
    // Runs as the write itself would (its lock, its checks), and is undone.
    FConnection->StartTransaction();
    try {
        write();
        after = GetItems(payrollId);
    } catch (...) {
        FConnection->Rollback();
        throw;
    }
    FConnection->Rollback();
    TPayrollFigureChanges changes;
    for (const TPayrollItem& now : after)
        for (const TPayrollItem& was : before)
            if (was.Id == now.Id && (was.Gross != now.Gross || was.Net != now.Net))
                changes.append({now.Id, now.PersonName, was.Gross, now.Gross, was.Net, now.Net});
    return changes;
}
