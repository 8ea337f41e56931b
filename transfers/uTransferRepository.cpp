/*
 * Stores the bank accounts of companies and their transfers in the tables firma_rachunek and
 * przelew, on SQLite or SQL Server. Rows become records in ReadAccount and ReadTransfer, the
 * latter with a cache of time zone offsets that lives for one read. Updates of a transfer carry
 * their conditions (company, state, sometimes version) in the WHERE clause, so a row changed
 * elsewhere in the meantime shows up as zero affected rows. RaiseStateConflict then reads the row
 * again and picks the error to throw. CreateSchema has to have run before accounts or transfers
 * are read or written.
 */
#include "transfers/uTransferRepository.h"

#include "core/uCompanyRepository.h"
#include "core/uDataModule.h"
#include "core/uDbApplicationLock.h"
#include "core/uDbMigrator.h"
#include "core/uDbRow.h"
#include "core/uSqlDialect.h"

#include <QHash>
#include <QTimeZone>
#include <algorithm>

namespace {

// An invalid date becomes a null that still carries the date type, so the bound parameter does not
// lose its type.
QVariant DateOrNull(const QDate& d) { return d.isValid() ? QVariant(d) : QVariant(QMetaType(QMetaType::QDate)); }
QVariant TimeOrNull(const QDateTime& t)
{
    return t.isValid() ? QVariant(t) : QVariant(QMetaType(QMetaType::QDateTime));
}

// The column values of a transfer (every column but id).
TSqlParams TransferValues(const TTransfer& t)
{
    // The wersja column is left out on purpose: SaveTransfer raises it inside its UPDATE and takes
    // it as 1 after an insert. Each name serves as both column and parameter name, since
    // SaveTransfer builds "name = :name" from it. A column added here reaches both the insert and
    // the update.
    return {
        {QStringLiteral("id_firma"), t.CompanyId},
        {QStringLiteral("rodzaj"), TTransferKindHelper::Code(t.Kind)},
        {QStringLiteral("stan"), TTransferStatusHelper::Code(t.Status)},
        {QStringLiteral("id_firma_rachunek"), SqlIdOrNull(t.CompanyAccountId)},
        {QStringLiteral("rachunek_zleceniodawcy"), SqlTextOrNull(t.PayerAccount)},
        {QStringLiteral("odbiorca_nazwa"), t.RecipientName},
        {QStringLiteral("odbiorca_adres1"), SqlTextOrNull(t.RecipientAddress1)},
        {QStringLiteral("odbiorca_adres2"), SqlTextOrNull(t.RecipientAddress2)},
        {QStringLiteral("odbiorca_rachunek"), t.RecipientAccount},
        {QStringLiteral("odbiorca_nip"), SqlTextOrNull(t.RecipientNip)},
        {QStringLiteral("id_kontrahent"), SqlIdOrNull(t.ContractorId)},
        {QStringLiteral("kwota"), t.Amount},
        {QStringLiteral("waluta"), t.CurrencyCode},
        {QStringLiteral("tytul"), SqlTextOrNull(t.Title)},
        {QStringLiteral("data_realizacji"), DateOrNull(t.ExecutionDate)},
        {QStringLiteral("numer_faktury"), SqlTextOrNull(t.InvoiceNumber)},
        {QStringLiteral("kwota_vat"), t.VatAmount},
        {QStringLiteral("typ_identyfikatora"), SqlTextOrNull(t.TaxIdentifierType)},
        {QStringLiteral("identyfikator"), SqlTextOrNull(t.TaxIdentifier)},
        {QStringLiteral("okres"), SqlTextOrNull(t.TaxPeriod)},
        {QStringLiteral("symbol_formularza"), SqlTextOrNull(t.TaxForm)},
        {QStringLiteral("identyfikacja_zobowiazania"), SqlTextOrNull(t.TaxObligationId)},
        {QStringLiteral("status_bialej_listy"), TTransferWhiteListStatusHelper::Code(t.WhiteListStatus)},
        {QStringLiteral("data_bialej_listy"), TimeOrNull(t.WhiteListDate)},
        {QStringLiteral("dowod_bialej_listy"), SqlTextOrNull(t.WhiteListEvidence.left(50))},
        {QStringLiteral("id_przelew_eksport"), SqlIdOrNull(t.ExportId)},
        {QStringLiteral("utworzyl"), SqlTextOrNull(t.CreatedBy)},
        {QStringLiteral("data_utworzenia"), TimeOrNull(t.CreatedAt)},
        {QStringLiteral("data_modyfikacji"), TimeOrNull(t.ModifiedAt)},
        {QStringLiteral("uwagi"), SqlTextOrNull(t.Notes)},
    };
}

// Builds the inside of an SQL IN list. The codes are integers from the enum helper, so they can go
// into the statement as text, and sorting gives the same set the same SQL. An empty set would give
// an empty list, so callers test for that first.
QString StatusList(const TTransferStatuses& statuses)
{
    QList<int> codes;
    for (TTransferStatus s : statuses)
        codes.append(TTransferStatusHelper::Code(s));
    std::sort(codes.begin(), codes.end());
    QStringList texts;
    for (int c : codes)
        texts.append(QString::number(c));
    return texts.join(QStringLiteral(", "));
}

// The states in which SaveTransfer and SetWhiteList may still change a row. SaveTransfer also asks
// IsEditable of the row it reads back, so the two have to name the same states.
const QString EditableStates = QStringLiteral("(1, 2)");

// Reads `count` digits starting at `from`; from 5, two digits of "2024-03-09" give 3. It only ever
// clears `ok` and never sets it, so a row of calls can share one flag that is checked once at the
// end. The bounds test lets it run on a text that is too short.
int Digits(QStringView text, int from, int count, bool& ok)
{
    int value = 0;
    for (int i = from; i < from + count; ++i) {
        if (i >= text.size() || !text[i].isDigit()) {
            ok = false;
            return 0;
        }
        value = value * 10 + text[i].digitValue();
    }
    return value;
}

}  // namespace

// Times are stored as local wall-clock text on SQLite. Turning a wall-clock
// time into an instant asks the C library for the time zone, which checks
// the zone file on every call: a list of 10,000 transfers reads 20,000 such
// times. The offset from UTC is asked once per day and hour of a read and
// kept; a text in another form, or a time whose offset cannot be trusted,
// goes the storage kit's way.
class TTransferRepository::TLocalTimes {
public:
    // A null column gives an invalid time. A value that does not arrive as text is left to the
    // row's own conversion, and only text goes through the offset cache.
    QDateTime Read(const TDbRow& row, QStringView column)
    {
        const QVariant v = row.Value(column);
        if (v.isNull() || !v.isValid())
            return {};
        if (v.metaType().id() != QMetaType::QString)
            return row.DateTime(column);
        const QString text = v.toString();
        // Two forms pass: 19 characters as in "2024-03-09 14:05:07", or 23 with a dot and
        // milliseconds. The length is tested first so that the fixed positions exist.
        bool ok = text.size() >= 19 && text[4] == u'-' && text[7] == u'-' && text[10] == u' ' && text[13] == u':' &&
                  text[16] == u':';
        const QDate day(Digits(text, 0, 4, ok), Digits(text, 5, 2, ok), Digits(text, 8, 2, ok));
        int ms = 0;
        if (ok && text.size() == 23 && text[19] == u'.')
            ms = Digits(text, 20, 3, ok);
        else if (text.size() != 19)
            ok = false;
        const QTime time(Digits(text, 11, 2, ok), Digits(text, 14, 2, ok), Digits(text, 17, 2, ok), ms);
        if (!ok || !day.isValid() || !time.isValid())
            return row.DateTime(column);
        // One key for each hour of each day. The hour is at most 23, so days cannot overlap:
        // Julian day 2460000 at 13:40 gives 2460000 * 24 + 13 = 59040013.
        const qint64 key = day.toJulianDay() * 24 + time.hour();
        auto found = FOffsets.constFind(key);
        if (found == FOffsets.cend()) {
            // The offset is asked at the full hour and compared with the last second of that hour
            // and the second before it. The look backwards matters where clocks jump from 02:00 to
            // 03:00: the hour from 03:00 has one offset throughout, but the second before it has
            // another, so it is not taken as steady.
            const QDateTime probe(day, QTime(time.hour(), 0));
            // A wall time that does not exist or exists twice keeps the slow way.
            const bool steady = probe.isValid() && probe.offsetFromUtc() == probe.addSecs(3599).offsetFromUtc() &&
                                probe.offsetFromUtc() == probe.addSecs(-1).offsetFromUtc();
            // An unsteady hour is stored as well, so that its probe is not repeated for the next
            // row.
            found = FOffsets.insert(key, steady ? probe.offsetFromUtc() : NoOffset);
        }
        if (*found == NoOffset)
            return row.DateTime(column);
        // The result has a fixed offset instead of local time. It is the same instant with the
        // same clock reading, but adding days to it across a clock change keeps the old offset.
        return QDateTime(day, time, Qt::OffsetFromUTC, *found);
    }

private:
    // Offsets are seconds within a day (under 86400), so this value cannot be mistaken for a real
    // one.
    static constexpr int NoOffset = 1 << 30;
    QHash<qint64, int> FOffsets;
};

TTransferRepository::TTransferRepository(TdmDatabase* connection) : FConnection(connection)
{
    // The null test must precede the Kind() call below, which uses the pointer.
    if (!connection)
        throw EArgumentNullException(QStringLiteral("Repozytorium przelewów wymaga połączenia z bazą danych."));
    if (connection->Kind() != TDbKind::SQLite && connection->Kind() != TDbKind::SqlServer)
        throw ETransferError(QStringLiteral("Przelewy są obsługiwane w bazach SQL Server i SQLite (wybrano: %1).")
                                 .arg(connection->ProviderName()));
    // The company repository works on the same connection, so its checks and the writes here go to
    // the same database.
    FCompanies = std::make_unique<TCompanyRepository>(connection);
}

// Defined here because destroying the unique_ptr member needs the complete type of
// TCompanyRepository.
TTransferRepository::~TTransferRepository() = default;

// Answers by provider name what the constructor checks by Kind(), so a further database has to be
// added in both places.
bool TTransferRepository::IsSupportedProvider(const QString& provider)
{
    return provider.compare(QStringLiteral("SQL Server"), Qt::CaseInsensitive) == 0 ||
           provider.compare(QStringLiteral("SQLite"), Qt::CaseInsensitive) == 0;
}

bool TTransferRepository::SchemaExists() const
{
    // The table przelew stands for the whole schema. Its presence does not tell whether later
    // migration steps have run.
    for (const QString& t : FConnection->Tables())
        if (t.compare(QStringLiteral("przelew"), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void TTransferRepository::CreateSchema()
{
    // Companies come first: accounts and transfers carry id_firma, and the writes here ask
    // FCompanies whether the company may be edited.
    FCompanies->CreateSchema();
    // The migrator is global and outlives this object, so a second call must not register the
    // steps again.
    if (!TDbMigrator::Global().HasModule(QStringLiteral("Przelewy")))
        RegisterTransferSchemaSteps(TDbMigrator::Global());
    QString error;
    if (!TDbMigrator::Global().MigrateModule(FConnection, QStringLiteral("Przelewy"), error))
        throw ETransferError(error);
}

TTransferPayer TTransferRepository::Payer(qint32 companyId)
{
    TCompany c;
    if (!FCompanies->FindById(companyId, c))
        throw ETransferError(QStringLiteral("Nie znaleziono firmy (id %1).").arg(companyId));
    // The fields are filled by position, so this order has to follow the declaration of
    // TTransferPayer.
    return {c.Name, c.AddressLine1, c.AddressLine2, c.Nip};
}

// ---- company accounts ------------------------------------------------------

TCompanyBankAccount TTransferRepository::ReadAccount(const TDbRow& row)
{
    TCompanyBankAccount a;
    a.Id = row.Int(u"id");
    a.CompanyId = row.Int(u"id_firma");
    a.Name = row.Text(u"nazwa");
    a.AccountNumber = row.Text(u"numer");
    a.CurrencyCode = row.Text(u"waluta");
    a.IsDefault = row.Bool(u"domyslny");
    a.Active = row.Bool(u"aktywny");
    return a;
}

TCompanyBankAccounts TTransferRepository::GetAccounts(qint32 companyId, bool onlyActive)
{
    // DefaultAccount relies on this order: the account marked as default comes first, and the id
    // at the end settles equal names.
    TDbRow row = FConnection->Select(
        QStringLiteral("SELECT * FROM firma_rachunek WHERE id_firma = :id_firma%1 "
                       "ORDER BY domyslny DESC, waluta, nazwa, id")
            .arg(onlyActive ? QStringLiteral(" AND aktywny = 1") : QString()),
        {{QStringLiteral("id_firma"), companyId}});
    TCompanyBankAccounts list;
    while (row.Next())
        list.append(ReadAccount(row));
    return list;
}

bool TTransferRepository::FindAccount(qint32 id, TCompanyBankAccount& account)
{
    TDbRow row = FConnection->Select(QStringLiteral("SELECT * FROM firma_rachunek WHERE id = :id"),
                                     {{QStringLiteral("id"), id}});
    // When nothing is found, `account` keeps what the caller had in it.
    if (!row.Next())
        return false;
    account = ReadAccount(row);
    return true;
}

bool TTransferRepository::DefaultAccount(qint32 companyId, const QString& currencyCode, TCompanyBankAccount& account)
{
    // Takes the first active account in the currency. The sort in GetAccounts makes that the
    // marked default if there is one, otherwise the first by name: with unmarked EUR accounts "B"
    // and "A", "A" is returned.
    for (const TCompanyBankAccount& a : GetAccounts(companyId, true))
        if (a.CurrencyCode.compare(currencyCode, Qt::CaseInsensitive) == 0) {
            account = a;
            return true;
        }
    return false;
}

void TTransferRepository::SaveAccount(TCompanyBankAccount& account)
{
    // The work is done on a copy, and the caller's record is replaced only after the transaction.
    // If anything throws, it keeps its old values, including an Id of 0.
    TCompanyBankAccount a = account.Normalized();
    const QString message = a.Validate();
    if (!message.isEmpty())
        throw ETransferError(message);
    FCompanies->RequireEditable(a.CompanyId);
    // Leaving out the account's own id lets it be saved again under the same number. A new account
    // has Id 0 and is compared with the company's stored ones.
    const int same = FConnection
                         ->GetValue(QStringLiteral("SELECT COUNT(*) FROM firma_rachunek WHERE id_firma = :id_firma "
                                                   "AND numer = :numer AND id <> :id"),
                                    {{QStringLiteral("id_firma"), a.CompanyId},
                                     {QStringLiteral("numer"), a.AccountNumber},
                                     {QStringLiteral("id"), a.Id}})
                         .toInt();
    if (same > 0)
        throw ETransferError(QStringLiteral("Ten rachunek jest już zapisany w firmie."));
    // Saving the account and clearing the other default marks belong together. A failure between
    // them would otherwise leave two defaults for one currency.
    FConnection->RunInTransaction([&] {
        const TSqlParams values{{QStringLiteral("nazwa"), SqlTextOrNull(a.Name)},
                                {QStringLiteral("numer"), a.AccountNumber},
                                {QStringLiteral("waluta"), a.CurrencyCode},
                                {QStringLiteral("domyslny"), a.IsDefault ? 1 : 0},
                                {QStringLiteral("aktywny"), a.Active ? 1 : 0}};
        // Id 0 means a new account. For an existing one id_firma is only a condition, so an
        // account cannot move to another company, and zero rows means that this company has no
        // such account.
        if (a.Id != 0) {
            TSqlParams params = values;
            params.append({QStringLiteral("id"), a.Id});
            params.append({QStringLiteral("id_firma"), a.CompanyId});
            if (FConnection->ExecSQL(QStringLiteral("UPDATE firma_rachunek SET nazwa = :nazwa, numer = :numer, "
                                                    "waluta = :waluta, domyslny = :domyslny, aktywny = :aktywny "
                                                    "WHERE id = :id AND id_firma = :id_firma"),
                                     params) == 0)
                throw ETransferError(QStringLiteral("Nie znaleziono rachunku firmy do zmiany."));
        } else {
            TSqlParams params = values;
            params.prepend({QStringLiteral("id_firma"), a.CompanyId});
            a.Id = qint32(FConnection->InsertAndGetId(QStringLiteral("firma_rachunek"), params));
        }
        // There is one default for each company and currency, so marking a PLN account leaves the
        // EUR default alone. This has to follow the insert, which supplies a.Id; with 0 the new
        // account would lose its own mark.
        if (a.IsDefault)
            FConnection->ExecSQL(QStringLiteral("UPDATE firma_rachunek SET domyslny = 0 WHERE id_firma = :id_firma "
                                                "AND waluta = :waluta AND id <> :id"),
                                 {{QStringLiteral("id_firma"), a.CompanyId},
                                  {QStringLiteral("waluta"), a.CurrencyCode},
                                  {QStringLiteral("id"), a.Id}});
    });
    account = a;
}

void TTransferRepository::DeleteAccount(qint32 id)
{
    TCompanyBankAccount a;
    // Deleting an account that is already gone counts as done.
    if (!FindAccount(id, a))
        return;
    FCompanies->RequireEditable(a.CompanyId);
    // The count has no filter by state, so a cancelled transfer also keeps its account from being
    // deleted.
    const int used = FConnection
                         ->GetValue(QStringLiteral("SELECT COUNT(*) FROM przelew WHERE id_firma_rachunek = :id"),
                                    {{QStringLiteral("id"), id}})
                         .toInt();
    if (used > 0)
        throw ETransferError(
            QStringLiteral("Rachunku %1 nie można usunąć - jest użyty w przelewach (%2). Oznacz go jako nieaktywny.")
                .arg(a.DisplayText())
                .arg(used));
    FConnection->ExecSQL(QStringLiteral("DELETE FROM firma_rachunek WHERE id = :id"), {{QStringLiteral("id"), id}});
}

// ---- transfers -------------------------------------------------------------

TTransfer TTransferRepository::ReadTransfer(const TDbRow& row, TLocalTimes& times)
{
    // The cache comes from the caller, so a list shares it over its rows. Columns are read by
    // name, which is why the queries that feed this method select *.
    TTransfer t;
    t.Id = row.Int(u"id");
    t.CompanyId = row.Int(u"id_firma");
    t.Kind = TTransferKindHelper::FromCode(row.Int(u"rodzaj"));
    t.Status = TTransferStatusHelper::FromCode(row.Int(u"stan"));
    t.CompanyAccountId = row.Int(u"id_firma_rachunek");
    t.PayerAccount = row.Text(u"rachunek_zleceniodawcy");
    t.RecipientName = row.Text(u"odbiorca_nazwa");
    t.RecipientAddress1 = row.Text(u"odbiorca_adres1");
    t.RecipientAddress2 = row.Text(u"odbiorca_adres2");
    t.RecipientAccount = row.Text(u"odbiorca_rachunek");
    t.RecipientNip = row.Text(u"odbiorca_nip");
    t.ContractorId = row.Int(u"id_kontrahent");
    t.Amount = row.Money(u"kwota");
    t.CurrencyCode = row.Text(u"waluta");
    t.Title = row.Text(u"tytul");
    t.ExecutionDate = row.Date(u"data_realizacji");
    t.InvoiceNumber = row.Text(u"numer_faktury");
    t.VatAmount = row.Money(u"kwota_vat");
    t.TaxIdentifierType = row.Text(u"typ_identyfikatora");
    t.TaxIdentifier = row.Text(u"identyfikator");
    t.TaxPeriod = row.Text(u"okres");
    t.TaxForm = row.Text(u"symbol_formularza");
    t.TaxObligationId = row.Text(u"identyfikacja_zobowiazania");
    t.WhiteListStatus = TTransferWhiteListStatusHelper::FromCode(row.Int(u"status_bialej_listy"));
    t.WhiteListDate = times.Read(row, u"data_bialej_listy");
    t.WhiteListEvidence = row.Text(u"dowod_bialej_listy");
    t.ExportId = row.Int(u"id_przelew_eksport");
    t.CreatedBy = row.Text(u"utworzyl");
    t.CreatedAt = times.Read(row, u"data_utworzenia");
    t.ModifiedAt = times.Read(row, u"data_modyfikacji");
    t.Notes = row.Text(u"uwagi");
    // SaveTransfer puts this value in its WHERE clause, so a record has to keep the version it was
    // read with until it is saved.
    t.Version = row.Int(u"wersja");
    return t;
}

TTransfers TTransferRepository::GetTransfers(const TTransferFilter& filter)
{
    QString sql = QStringLiteral("SELECT * FROM przelew WHERE id_firma = :id_firma");
    TSqlParams params{{QStringLiteral("id_firma"), filter.CompanyId}};
    // An invalid date leaves that end of the range open. Once either end is set, transfers without
    // an execution date drop out, since a comparison with NULL is not true in SQL.
    if (filter.DateFrom.isValid()) {
        sql += QStringLiteral(" AND data_realizacji >= :od");
        params.append({QStringLiteral("od"), filter.DateFrom});
    }
    // The last day is included: DateTo of 31 March becomes "before 1 April", which also takes in a
    // value on that day with a time part.
    if (filter.DateTo.isValid()) {
        sql += QStringLiteral(" AND data_realizacji < :do");
        params.append({QStringLiteral("do"), filter.DateTo.addDays(1)});
    }
    sql += QStringLiteral(" ORDER BY data_realizacji DESC, id DESC");
    TDbRow row = FConnection->Select(sql, params);
    TTransfers list;
    TLocalTimes times;
    while (row.Next()) {
        TTransfer t = ReadTransfer(row, times);
        // States are filtered here and not in the SQL, after the row has been read. An empty set
        // lets each state through.
        if (filter.Statuses.isEmpty() || filter.Statuses.contains(t.Status))
            list.append(t);
    }
    return list;
}

bool TTransferRepository::FindTransfer(qint32 id, TTransfer& transfer)
{
    // The search is by id alone, whatever the company, so a caller that cares must compare
    // CompanyId itself.
    TDbRow row =
        FConnection->Select(QStringLiteral("SELECT * FROM przelew WHERE id = :id"), {{QStringLiteral("id"), id}});
    if (!row.Next())
        return false;
    TLocalTimes times;
    transfer = ReadTransfer(row, times);
    return true;
}

// Meant for the moment after a write has touched no row; each path throws. A row that is gone
// gives `notFound`. If `stillExpected` is given and the stored state fits it (an empty set fits
// any state), something other than the state changed, and the message does not name a state.
// Otherwise the message names the state the row is in now.
void TTransferRepository::RaiseStateConflict(qint32 id, const QString& notFound, const TTransferStatuses* stillExpected)
{
    TTransfer stored;
    if (!FindTransfer(id, stored))
        throw ETransferError(notFound);
    if (stillExpected && (stillExpected->isEmpty() || stillExpected->contains(stored.Status)))
        throw ETransferConflictError(QStringLiteral("%1: przelew zmieniono w międzyczasie na innym stanowisku. Odśwież "
                                                    "listę przelewów i sprawdź go.")
                                         .arg(stored.DisplayText()));
    throw ETransferConflictError(
        QStringLiteral("%1: przelew zmieniono w międzyczasie na innym stanowisku (jest teraz w stanie \"%2\"). "
                       "Odśwież listę przelewów.")
            .arg(stored.DisplayText(), TTransferStatusHelper::Caption(stored.Status)));
}

QString TransferVersionConflictMessage(const TTransfer& transfer)
{
    return QStringLiteral("Przelew %1 zmienił w międzyczasie inny użytkownik - zamknij okno i otwórz przelew ponownie.")
        .arg(transfer.DisplayText());
}

void TTransferRepository::SaveTransfer(TTransfer& transfer)
{
    // Changes are made to a copy, and the caller's record is assigned at the very end, so a
    // refused save leaves it as it was.
    TTransfer t = transfer.Normalized();
    FCompanies->RequireEditable(t.CompanyId);
    const QDateTime now = QDateTime::currentDateTime();
    t.ModifiedAt = now;
    if (t.Id != 0) {
        TSqlParams params;
        QStringList sets;
        for (const TSqlParam& p : TransferValues(t)) {
            // The creator and the creation time stay as first stored. The company is not written
            // either: it is added below as a condition of the WHERE clause.
            if (p.Name == u"utworzyl" || p.Name == u"data_utworzenia" || p.Name == u"id_firma")
                continue;
            sets.append(p.Name + QStringLiteral(" = :") + p.Name);
            params.append(p);
        }
        params.append({QStringLiteral("id"), t.Id});
        params.append({QStringLiteral("id_firma"), t.CompanyId});
        // Two editors may both hold version 3: the first save raises the row to 4, and the second
        // then finds no row with version 3 and changes nothing.
        params.append({QStringLiteral("wersja"), t.Version});
        // Only a draft or approved row of the same company, at the version
        // the record was read in: an exported or cancelled transfer never
        // goes back to draft, and nobody's change is written over unseen.
        const int rows = FConnection->ExecSQL(QStringLiteral("UPDATE przelew SET %1, wersja = wersja + 1 WHERE id = :id "
                                                             "AND id_firma = :id_firma AND stan IN %2 AND wersja = :wersja")
                                                  .arg(sets.join(QStringLiteral(", ")), EditableStates),
                                              params);
        TTransfer stored;
        if (rows == 0) {
            // If the row still exists in the same company and in an editable state, only the
            // version can have failed to match, so the user is told to open the transfer again. A
            // missing row or a changed state is left to the call below.
            if (FindTransfer(t.Id, stored) && stored.CompanyId == t.CompanyId && stored.IsEditable())
                throw ETransferConflictError(TransferVersionConflictMessage(stored));
            RaiseStateConflict(t.Id, QStringLiteral("Nie znaleziono przelewu do zmiany."));
        }
        // The row is read back because the UPDATE skipped the creation fields and the database
        // itself raised the version.
        if (FindTransfer(t.Id, stored)) {
            t.CreatedBy = stored.CreatedBy;
            t.CreatedAt = stored.CreatedAt;
            t.Version = stored.Version;
        }
    } else {
        // A creation time already set by the caller is kept.
        if (!t.CreatedAt.isValid())
            t.CreatedAt = now;
        t.Id = qint32(FConnection->InsertAndGetId(QStringLiteral("przelew"), TransferValues(t)));
        // The insert does not name wersja, so this relies on the column starting at 1; with
        // another start the next save of this record would be refused as a conflict.
        t.Version = 1;
    }
    transfer = t;
}

// Turns the code from TakeApplicationLock into a message; LivePaymentTransfers goes on when the
// text is empty. The minute in the text is the 60000 ms wait given there, so the two change
// together.
QString PaymentTransfersLockRefusal(int code)
{
    return ApplicationLockRefusal(code,
                                  QStringLiteral("Przelewy z płatności tworzy teraz inny użytkownik i nie skończył w ciągu "
                                                 "minuty. Utwórz przelewy ponownie za chwilę."),
                                  QStringLiteral("przelewów z płatności"), QStringLiteral("utwórz przelewy ponownie"));
}

// Finds the transfers already made for a payment key, leaving out cancelled ones so that the
// payment can be transferred again. Outside a transaction it is only a look and takes no lock. A
// caller that creates transfers on the strength of an empty result has to call it inside the
// transaction that writes them.
TTransfers TTransferRepository::LivePaymentTransfers(qint32 companyId, const QString& key)
{
    // Inside a write SQLite holds the file's write lock (BEGIN IMMEDIATE);
    // SQL Server gets an application lock for the rest of the transaction,
    // so that a second look waits for the first write's commit.
    if (FConnection->InTransaction()) {
        // The transaction owns the lock, so it is held until commit or rollback and needs no
        // release here.
        const QString refusal = PaymentTransfersLockRefusal(
            TakeApplicationLock(*FConnection, QStringLiteral("Qir_przelewy_z_platnosci"), TAppLockOwner::Transaction, 60000));
        if (!refusal.isEmpty())
            throw ETransferError(refusal);
    }
    // Keys are ASCII ("Pelvo/LP/12"); the window compares them without
    // regard to letter case, and so does this check.
    TDbRow row = FConnection->Select(QStringLiteral("SELECT * FROM przelew WHERE id_firma = :id_firma AND stan <> :anulowany "
                                                    "AND UPPER(uwagi) = UPPER(:klucz) ORDER BY id"),
                                     {{QStringLiteral("id_firma"), companyId},
                                      {QStringLiteral("anulowany"), TTransferStatusHelper::Code(tsCancelled)},
                                      {QStringLiteral("klucz"), key}});
    TTransfers list;
    TLocalTimes times;
    while (row.Next())
        list.append(ReadTransfer(row, times));
    return list;
}

TPaymentTransferSums TTransferRepository::PaymentTransferSums(qint32 companyId)
{
    // The amounts are added here, in the exact money type: a sum in SQL
    // would be a floating-point one on SQLite.
    TDbRow row = FConnection->Select(QStringLiteral("SELECT UPPER(uwagi) AS klucz, stan, kwota FROM przelew WHERE id_firma = "
                                                    ":id_firma AND stan <> :anulowany AND UPPER(uwagi) LIKE 'PELVO/%'"),
                                     {{QStringLiteral("id_firma"), companyId},
                                      {QStringLiteral("anulowany"), TTransferStatusHelper::Code(tsCancelled)}});
    TPaymentTransferSums sums;
    // Maps a key and state to the index of its entry in `sums`. An index is kept because a pointer
    // could go stale when the list grows. Two approved transfers of 100 and 50 and an exported one
    // of 30 under one key give two entries: count 2 with total 150, and count 1 with total 30.
    QHash<QPair<QString, int>, qsizetype> lines;
    while (row.Next()) {
        const QString key = row.Text(u"klucz");
        const TTransferStatus status = TTransferStatusHelper::FromCode(row.Int(u"stan"));
        const auto place = qMakePair(key, TTransferStatusHelper::Code(status));
        auto found = lines.constFind(place);
        if (found == lines.constEnd()) {
            // The size before the append is the index the new entry will get, so this line has to
            // stay ahead of the append.
            found = lines.insert(place, sums.size());
            TPaymentTransferSum sum;
            sum.Key = key;
            sum.Status = status;
            sums.append(sum);
        }
        TPaymentTransferSum& sum = sums[*found];
        ++sum.Count;
        sum.Total += row.Money(u"kwota");
    }
    return sums;
}

void TTransferRepository::DeleteTransfer(qint32 id, const TTransferStatuses& allowed)
{
    TTransfer t;
    // A transfer that is already gone needs no work and raises no error.
    if (!FindTransfer(id, t))
        return;
    FCompanies->RequireEditable(t.CompanyId);
    QString sql = QStringLiteral("DELETE FROM przelew WHERE id = :id AND id_firma = :id_firma");
    // With states given, the row must be in one of them and belong to no export. The conditions
    // sit in the DELETE itself, so a change made after the read above is still noticed. An empty
    // set deletes whatever the state.
    if (!allowed.isEmpty())
        sql += QStringLiteral(" AND id_przelew_eksport IS NULL AND stan IN (%1)").arg(StatusList(allowed));
    // Without conditions, zero rows only means that someone else deleted the transfer first, which
    // is the result wanted anyway.
    if (FConnection->ExecSQL(sql, {{QStringLiteral("id"), id}, {QStringLiteral("id_firma"), t.CompanyId}}) == 0 &&
        !allowed.isEmpty())
        RaiseStateConflict(id, QStringLiteral("Nie znaleziono przelewu (id %1).").arg(id));
}

void TTransferRepository::SetTransferStatus(qint32 id, TTransferStatus status, qint32 exportId,
                                            const TTransferStatuses& expected, qint32 expectedVersion)
{
    TTransfer t;
    // This read supplies the company and tells a missing transfer apart. It does not judge the
    // state; that is left to the UPDATE.
    if (!FindTransfer(id, t))
        throw ETransferError(QStringLiteral("Nie znaleziono przelewu (id %1).").arg(id));
    FCompanies->RequireEditable(t.CompanyId);
    // With exportId 0 the column is set to itself, so a stored export link survives the change of
    // state.
    QString sql = QStringLiteral("UPDATE przelew SET stan = :stan, id_przelew_eksport = %1, "
                                 "data_modyfikacji = :teraz, wersja = wersja + 1 WHERE id = :id AND id_firma = :id_firma")
                      .arg(exportId != 0 ? QStringLiteral(":eksport") : QStringLiteral("id_przelew_eksport"));
    TSqlParams params{{QStringLiteral("stan"), TTransferStatusHelper::Code(status)},
                      {QStringLiteral("teraz"), QDateTime::currentDateTime()},
                      {QStringLiteral("id"), id},
                      {QStringLiteral("id_firma"), t.CompanyId}};
    // Bound only when the statement contains :eksport, so that parameters and placeholders match.
    if (exportId != 0)
        params.append({QStringLiteral("eksport"), exportId});
    // An empty set accepts any current state, just as an expectedVersion of 0 below accepts any
    // version.
    if (!expected.isEmpty())
        sql += QStringLiteral(" AND stan IN (%1)").arg(StatusList(expected));
    if (expectedVersion != 0) {
        sql += QStringLiteral(" AND wersja = :wersja");
        params.append({QStringLiteral("wersja"), expectedVersion});
    }
    // `expected` is handed over only when a version was checked, since then the state can still
    // fit while the row has changed. With approved at version 5 expected and approved at version 6
    // stored, the message speaks of a change without naming a state.
    if (FConnection->ExecSQL(sql, params) == 0)
        RaiseStateConflict(id, QStringLiteral("Nie znaleziono przelewu (id %1).").arg(id),
                           expectedVersion != 0 ? &expected : nullptr);
}

// Writes just the three check columns, and data_modyfikacji stays as it was too. The caller
// supplies the company, which is a condition of the update, so no read comes first. The evidence
// is cut to 50 characters, as in TransferValues.
void TTransferRepository::SetWhiteList(qint32 id, qint32 companyId, TTransferWhiteListStatus status,
                                       const QDateTime& date, const QString& evidence)
{
    // A check's result is no change of the transfer: the row keeps its
    // version, so the editor that asked for the check can still save.
    const int rows = FConnection->ExecSQL(
        QStringLiteral("UPDATE przelew SET status_bialej_listy = :status, data_bialej_listy = :data, "
                       "dowod_bialej_listy = :dowod WHERE id = :id AND id_firma = :id_firma AND stan IN %1")
            .arg(EditableStates),
        {{QStringLiteral("status"), TTransferWhiteListStatusHelper::Code(status)},
         {QStringLiteral("data"), TimeOrNull(date)},
         {QStringLiteral("dowod"), SqlTextOrNull(evidence.left(50))},
         {QStringLiteral("id"), id},
         {QStringLiteral("id_firma"), companyId}});
    // Zero rows means the transfer is gone, belongs to another company or has left the editable
    // states, and the result of the check is then not stored.
    if (rows == 0)
        RaiseStateConflict(id, QStringLiteral("Nie znaleziono przelewu (id %1).").arg(id));
}
