/*
 * Stores the payer companies in the table firma on SQL Server and SQLite, and creates and extends
 * that table through numbered schema steps. Reads go through one description of the columns and
 * one row reader, so the steps must have run before anything is loaded. A save checks the user's
 * rights, then the data, then under a lock the uniqueness of the NIP or e-mail, and writes the row
 * against the version it was read with. The access rules in FAccess decide who may add or edit and
 * whether a refusal may name another company. Most failures reach the caller as ECompanyError with
 * a text fit for the user.
 */
#include "core/uCompanyRepository.h"

#include "base/uPolishText.h"

#include "core/uDataModule.h"
#include "core/uDatabaseErrors.h"
#include "core/uDbApplicationLock.h"
#include "core/uDbMigrator.h"
#include "core/uDbTable.h"

#include <algorithm>

namespace {

const QString ModuleName = QStringLiteral("Firmy");

using enum TDbColumnKind;

// The kinds given here steer how values are bound and read, so a column added by a schema step has
// to be entered here, in ReadCompany and in the values of Save as well.
const TDbTable Companies(QStringLiteral("firma"),
                         {{u"id", Int},
                          {u"rodzaj", Int},
                          {u"nazwa_skrocona", Text},
                          {u"nazwa", Text},
                          {u"nip", Text},
                          {u"email", Text},
                          {u"imie", Text},
                          {u"nazwisko", Text},
                          {u"data_urodzenia", Date},
                          {u"telefon", Text},
                          {u"adres_linia1", Text},
                          {u"adres_linia2", Text},
                          {u"data_utworzenia", DateTime},
                          {u"data_modyfikacji", DateTime},
                          {u"regon", Text},
                          {u"data_rozpoczecia", Date},
                          {u"bdo", Text},
                          {u"koresp_adres_linia1", Text},
                          {u"koresp_adres_linia2", Text},
                          {u"wersja", Int}});

// SQL Server takes ADD without the word COLUMN: "ADD regon ..." there, "ADD COLUMN regon ..." on
// SQLite.
QString AddColumn(TdmDatabase& db, const QString& column, const QString& type)
{
    return QStringLiteral("ALTER TABLE firma ADD ") + (IsSqlServer(db) ? QString() : QStringLiteral("COLUMN ")) + column
           + u' ' + type;
}

bool IsSupported(TDbKind kind) { return kind == TDbKind::SqlServer || kind == TDbKind::SQLite; }

QString UnsupportedMessage(const QString& provider)
{
    return QStringLiteral("Firmy są obsługiwane w bazach SQL Server i SQLite (wybrano: %1).").arg(provider);
}

// FromCode raises for a kind outside 1..2, so a row with an unknown kind stops the reading instead
// of passing as one of the known kinds.
TCompany ReadCompany(const TDbRow& r)
{
    TCompany c;
    c.Id = r.Int(u"id");
    c.Kind = TCompanyKindHelper::FromCode(r.Int(u"rodzaj"));
    c.ShortName = r.Text(u"nazwa_skrocona");
    c.Name = r.Text(u"nazwa");
    c.Nip = r.Text(u"nip");
    c.Email = r.Text(u"email");
    c.FirstName = r.Text(u"imie");
    c.LastName = r.Text(u"nazwisko");
    c.BirthDate = r.Date(u"data_urodzenia");
    c.Phone = r.Text(u"telefon");
    c.AddressLine1 = r.Text(u"adres_linia1");
    c.AddressLine2 = r.Text(u"adres_linia2");
    c.CreatedAt = r.DateTime(u"data_utworzenia");
    c.ModifiedAt = r.DateTime(u"data_modyfikacji");
    c.Regon = r.Text(u"regon");
    c.StartDate = r.Date(u"data_rozpoczecia");
    c.Bdo = r.Text(u"bdo");
    c.CorrAddressLine1 = r.Text(u"koresp_adres_linia1");
    c.CorrAddressLine2 = r.Text(u"koresp_adres_linia2");
    c.Version = r.Int(u"wersja");
    return c;
}

QString MissingMessage(qint32 id)
{
    return QStringLiteral("Firma o identyfikatorze %1 nie istnieje - mogła zostać usunięta.").arg(id);
}

}  // namespace

// Registers the steps that build the table; nothing runs until the migrator is asked. Databases
// already in use have passed the earlier steps, so a change to the table goes into a new step with
// the next number, not into an old one.
void RegisterCompanySchemaSteps(TDbMigrator& m)
{
    m.AddProc(ModuleName, 1, QStringLiteral("Tabela firm"), [](TdmDatabase& db) {
        if (!IsSupported(db.Kind()))
            throw ECompanyError(UnsupportedMessage(db.ProviderName()));
        const QString s100 = SqlStringType(db, 100), s512 = SqlStringType(db, 512), dt = SqlDateTimeType(db);
        db.ExecSQL(QStringLiteral("CREATE TABLE firma (id ") + SqlIdentityColumn(db, false) + QStringLiteral(", ")
                   + QStringLiteral("rodzaj SMALLINT DEFAULT 1 NOT NULL, ")
                   + QStringLiteral("nazwa_skrocona ") + s100 + QStringLiteral(" NOT NULL, ")
                   + QStringLiteral("nazwa ") + s512 + QStringLiteral(" NOT NULL, ")
                   + QStringLiteral("nip ") + SqlStringType(db, 10) + QStringLiteral(", ")
                   + QStringLiteral("email ") + SqlStringType(db, 255) + QStringLiteral(", ")
                   + QStringLiteral("imie ") + s100 + QStringLiteral(", ")
                   + QStringLiteral("nazwisko ") + s100 + QStringLiteral(", ")
                   + QStringLiteral("data_urodzenia ") + dt + QStringLiteral(", ")
                   + QStringLiteral("telefon ") + SqlStringType(db, 16) + QStringLiteral(", ")
                   + QStringLiteral("adres_linia1 ") + s512 + QStringLiteral(", ")
                   + QStringLiteral("adres_linia2 ") + s512 + QStringLiteral(", ")
                   + QStringLiteral("data_utworzenia ") + dt + QStringLiteral(", ")
                   + QStringLiteral("data_modyfikacji ") + dt + QStringLiteral(", ")
                   + QStringLiteral("CONSTRAINT ck_firma_rodzaj CHECK (rodzaj BETWEEN 1 AND 2), ")
                   + QStringLiteral("CONSTRAINT ck_firma_identyfikator CHECK ((rodzaj = 1 AND nip IS NOT NULL) OR ")
                   + QStringLiteral("(rodzaj = 2 AND email IS NOT NULL)))"));
        // The conditions let rows without a NIP stand side by side, which a plain unique index on
        // SQL Server would refuse from the second NULL on. An e-mail has to be unique only among
        // revenue records, so two businesses may share one.
        db.ExecSQL(QStringLiteral("CREATE UNIQUE INDEX uq_firma_nip ON firma (nip) WHERE nip IS NOT NULL"));
        db.ExecSQL(QStringLiteral("CREATE UNIQUE INDEX uq_firma_email ON firma (email) WHERE rodzaj = 2"));
    });
    m.AddProc(ModuleName, 2, QStringLiteral("REGON firmy"), [](TdmDatabase& db) {
        db.ExecSQL(AddColumn(db, QStringLiteral("regon"), SqlStringType(db, 14)));
    });
    m.AddProc(ModuleName, 3, QStringLiteral("Data rozpoczęcia działalności firmy"), [](TdmDatabase& db) {
        db.ExecSQL(AddColumn(db, QStringLiteral("data_rozpoczecia"), SqlDateTimeType(db)));
    });
    m.AddProc(ModuleName, 4, QStringLiteral("Numer rejestrowy BDO firmy"), [](TdmDatabase& db) {
        db.ExecSQL(AddColumn(db, QStringLiteral("bdo"), SqlStringType(db, 9)));
    });
    m.AddProc(ModuleName, 5, QStringLiteral("Adres do korespondencji firmy"), [](TdmDatabase& db) {
        db.ExecSQL(AddColumn(db, QStringLiteral("koresp_adres_linia1"), SqlStringType(db, 512)));
        db.ExecSQL(AddColumn(db, QStringLiteral("koresp_adres_linia2"), SqlStringType(db, 512)));
    });
    // A NOT NULL column can be added to a table with rows only together with a default. Existing
    // companies get version 1, the same number Save gives to a new one.
    m.AddProc(ModuleName, 6, QStringLiteral("Wersja wiersza firmy"), [](TdmDatabase& db) {
        db.ExecSQL(AddColumn(db, QStringLiteral("wersja"), SqlIntType(db) + QStringLiteral(" DEFAULT 1 NOT NULL")));
    });
}

// Refuses a missing connection and any other kind of database at once, so the other methods need
// not check either.
TCompanyRepository::TCompanyRepository(TdmDatabase* connection) : FConnection(connection)
{
    if (!connection)
        throw EArgumentNullException(QStringLiteral("Repozytorium firm wymaga połączenia z bazą danych."));
    if (!IsSupported(connection->Kind()))
        throw ECompanyError(UnsupportedMessage(connection->ProviderName()));
    // With the unsupported kinds refused above, anything but SQL Server is SQLite here.
    FDialect = connection->Kind() == TDbKind::SqlServer ? cpdSqlServer : cpdSQLite;
}

bool TCompanyRepository::IsSupportedProvider(const QString& provider)
{
    return IsSupported(DbKindOfProvider(provider));
}

// Tells only that the table is there, not that every later step has been applied to it.
bool TCompanyRepository::SchemaExists() const { return TableExists(*FConnection, QStringLiteral("firma")); }

// Runs the steps registered for this module in the program's shared migrator, so
// RegisterCompanySchemaSteps must have been called on it before. The migrator's failure text
// becomes the exception's message.
void TCompanyRepository::CreateSchema()
{
    QString error;
    if (!TDbMigrator::Global().MigrateModule(FConnection, ModuleName, error))
        throw ECompanyError(error);
}

// Returns every company, including those hidden from the user: RequireUnique needs them all, so a
// list shown to the user has to be filtered by its caller.
TCompanies TCompanyRepository::GetCompanies()
{
    TCompanies list;
    TDbRow row = FConnection->Select(Companies.SelectSql());
    while (row.Next())
        list.append(ReadCompany(row));
    // Sorted here with the Polish comparison and not in SQL, so the order does not hang on the
    // database's collation. Equal names fall back to the id, which keeps their order the same from
    // one reading to the next.
    std::stable_sort(list.begin(), list.end(), [](const TCompany& a, const TCompany& b) {
        const int c = ComparePolish(a.ShortName, b.ShortName, true);
        return c != 0 ? c < 0 : a.Id < b.Id;
    });
    return list;
}

// Clears the output first, so a miss leaves an empty record and not the caller's previous one. The
// condition is put into the SQL as it stands and must be a fixed text; the value searched for goes
// in as a parameter.
bool TCompanyRepository::FindWhere(const QString& where, const QString& param, const QVariant& value, TCompany& company)
{
    company = TCompany{};
    TDbRow row = FConnection->Select(Companies.SelectSql() + QStringLiteral(" WHERE ") + where, {{param, value}});
    if (!row.Next())
        return false;
    company = ReadCompany(row);
    return true;
}

bool TCompanyRepository::FindById(qint32 id, TCompany& company)
{
    return FindWhere(QStringLiteral("id = :id"), QStringLiteral("id"), id, company);
}

// Searches by the digits alone, since Save stores the NIP that way. A text without digits finds
// nothing and sends no query; the output is cleared in that case too.
bool TCompanyRepository::FindByNip(const QString& nip, TCompany& company)
{
    company = TCompany{};
    const QString digits = KeepDigits(nip);
    if (digits.isEmpty())
        return false;
    return FindWhere(QStringLiteral("nip = :nip"), QStringLiteral("nip"), digits, company);
}

int TCompanyRepository::CompanyCount()
{
    return ReadInt(FConnection->GetValue(QStringLiteral("SELECT COUNT(*) FROM firma")));
}

// Compares the company with all the others and raises on the first clash. The result holds only as
// long as nobody else can write, so Save calls it inside the lock.
void TCompanyRepository::RequireUnique(const TCompany& c)
{
    for (const TCompany& other : GetCompanies()) {
        // The company itself is no duplicate when it is edited. A new one has id 0 and is compared
        // with every stored row.
        if (other.Id == c.Id)
            continue;
        // A company hidden from the user is not named to him: its short name
        // would tell him what he was not granted.
        const bool visible = !FAccess.MayView || FAccess.MayView(other);
        if (!c.Nip.isEmpty() && c.Nip == other.Nip)
            throw ECompanyError(visible ? QStringLiteral("Firma z NIP %1 już istnieje (%2).").arg(c.FormattedNip(), other.ShortName)
                                        : QStringLiteral("Firma z NIP %1 już istnieje w bazie danych - dostęp do niej "
                                                         "przydziela administrator w oknie użytkownika (zakładka „Firmy”).")
                                              .arg(c.FormattedNip()));
        // Save lowers only ASCII letters, so the comparison ignores case to catch addresses that
        // still differ in the case of other letters.
        if (c.Kind == ckRevenueRecords && other.Kind == ckRevenueRecords
            && QString::compare(c.Email, other.Email, Qt::CaseInsensitive) == 0)
            throw ECompanyError(visible ? QStringLiteral("Ewidencja przychodów dla adresu %1 już istnieje (%2).").arg(c.Email, other.ShortName)
                                        : QStringLiteral("Ewidencja przychodów dla adresu %1 już istnieje w bazie danych - "
                                                         "dostęp do niej przydziela administrator w oknie użytkownika "
                                                         "(zakładka „Firmy”).")
                                              .arg(c.Email));
    }
}

// Works on a cleaned copy and assigns it to the caller's record only at the very end, so a save
// that fails leaves that record untouched, its id and version included.
void TCompanyRepository::Save(TCompany& company)
{
    TCompany c = company.Normalized();
    if (!c.IsStored() && !FAccess.MayAdd)
        throw ECompanyError(QStringLiteral("Brak uprawnienia do dodawania firm - nadaje je administrator w oknie "
                                           "użytkownika (zakładka „Uprawnienia”, funkcja „%1”).")
                                .arg(QString::fromUtf16(CompanyDataFunctionCaption)));
    // An unset MayView means no company is hidden. With the filter set, a company the user may not
    // see cannot be changed by him either, even when he has the right to edit.
    if (c.IsStored() && (!FAccess.MayEdit || (FAccess.MayView && !FAccess.MayView(c))))
        throw ECompanyError(QStringLiteral("Brak uprawnienia do zmiany danych firmy - nadaje je administrator w oknie "
                                           "użytkownika (zakładka „Uprawnienia”, funkcja „%1”).")
                                .arg(QString::fromUtf16(CompanyDataFunctionCaption)));
    const auto validation = ValidateCompany(c);
    if (validation.HasError())
        throw ECompanyError(validation.Message);

    // Read before the lock for the name in messages, the creation time and the kind. It does not
    // guard against a change by someone else in the meantime; the version check in the update does
    // that.
    TCompany stored;
    if (c.IsStored()) {
        if (!FindById(c.Id, stored))
            throw ECompanyError(MissingMessage(c.Id));
        // The kind decides which identifier is required and unique, so it stays fixed once the
        // company is stored.
        if (stored.Kind != c.Kind)
            throw ECompanyError(QStringLiteral("Nie można zmienić rodzaju firmy %1 (%2).")
                                    .arg(stored.ShortName, TCompanyKindHelper::Caption(stored.Kind)));
    }
    const QDateTime now = QDateTime::currentDateTime();
    c.CreatedAt = c.IsStored() ? stored.CreatedAt : now;
    c.ModifiedAt = now;

    // Empty texts and null dates become NULL through the table's description.
    TSqlParams values{
        {QStringLiteral("rodzaj"), TCompanyKindHelper::Code(c.Kind)},
        {QStringLiteral("nazwa_skrocona"), c.ShortName},
        {QStringLiteral("nazwa"), c.Name},
        {QStringLiteral("nip"), c.Nip},
        {QStringLiteral("email"), c.Email},
        {QStringLiteral("imie"), c.FirstName},
        {QStringLiteral("nazwisko"), c.LastName},
        {QStringLiteral("data_urodzenia"), c.BirthDate},
        {QStringLiteral("telefon"), c.Phone},
        {QStringLiteral("adres_linia1"), c.AddressLine1},
        {QStringLiteral("adres_linia2"), c.AddressLine2},
        {QStringLiteral("regon"), c.Regon},
        {QStringLiteral("data_rozpoczecia"), c.StartDate},
        {QStringLiteral("bdo"), c.Bdo},
        {QStringLiteral("koresp_adres_linia1"), c.CorrAddressLine1},
        {QStringLiteral("koresp_adres_linia2"), c.CorrAddressLine2},
    };
    // The creation and modification times are not among the values above; the moment of this save
    // travels in the stamp.
    const TDbStamp stamp{QString(), now};

    const bool adding = !c.IsStored();
    if (adding)
        values.append({QStringLiteral("wersja"), 1});  // the versions of a company are counted from 1
    try {
        // Two workstations adding one NIP at once take turns: the look at the
        // other companies and the write hold one lock (SQLite's write lock,
        // the application lock on SQL Server), so the second sees the first.
        RunUnderCompanyDataLock<ECompanyError>(*FConnection, [&] {
            RequireUnique(c);
            if (adding) {
                // A company the user may not reach once added would be lost
                // to him; the row and his grant are stored together or not at all.
                c.Id = qint32(Companies.InsertAndGetId(*FConnection, values, stamp));
                if (FAccess.GrantAdded)
                    FAccess.GrantAdded(c.Id);
                return;
            }
            // Writes only while the row still has the version the caller read. If two users open
            // version 3, the first save makes it 4 and the second one ends in a conflict instead
            // of overwriting the first.
            Companies.UpdateVersioned<ECompanyConflictError>(
                *FConnection, c.Id, c.Version, values, stamp,
                QStringLiteral("Firmę %1 zmienił w międzyczasie inny użytkownik - zamknij okno, otwórz firmę ponownie "
                               "i wprowadź zmiany jeszcze raz.")
                    .arg(stored.ShortName));
        });
    } catch (const ECompanyConflictError&) {
        // A conflict can also mean that the row is gone. Looking again separates the two: a
        // deleted company gets the message that it does not exist, a changed one keeps the
        // original conflict message.
        TCompany current;
        if (!FindById(c.Id, current))
            throw ECompanyError(MissingMessage(c.Id));
        throw;
    } catch (const EDatabaseError& e) {
        // A writer that takes no lock (an older program) got in between: the
        // database's own complaint is in the log, the user is told in Polish.
        if (BrokenConstraint(FConnection->Kind(), e.NativeCode(), e.DatabaseText()) != TDbConstraint::Unique)
            throw;
        throw ECompanyError(c.Kind == ckRevenueRecords
                                ? QStringLiteral("Ewidencja przychodów dla adresu %1 już istnieje - zapisał ją w tej "
                                                 "chwili inny użytkownik. Zamknij okno i sprawdź listę firm.")
                                      .arg(c.Email)
                                : QStringLiteral("Firma z NIP %1 już istnieje - zapisał ją w tej chwili inny "
                                                 "użytkownik. Zamknij okno i sprawdź listę firm.")
                                      .arg(c.FormattedNip()));
    }
    // Follows the count in the table: a new row has version 1, and an update of version 3 leaves
    // 4. The caller needs the new number, or his next save from the same window would end in a
    // conflict.
    c.Version = adding ? 1 : c.Version + 1;

    // The caller gets the row as the database holds it, so his copy matches what a later reading
    // would give. If the row has vanished since the write, he gets the copy that was saved.
    TCompany back;
    if (FindById(c.Id, back))
        company = back;
    else
        company = c;
}

// An unknown id is refused before the delete, so the user learns that the company is gone instead
// of seeing a deletion that removed nothing.
void TCompanyRepository::Delete(qint32 id)
{
    RequireEditable(id);
    try {
        Companies.Delete(*FConnection, id);
    } catch (const EDatabaseError& e) {
        // The database's message in Polish; its own English is in the log.
        throw ECompanyError(QStringLiteral("Nie można usunąć firmy, która ma dane w programie (np. ustawienia podatkowe). ") +
                            e.message());
    }
}

// Asks only whether the row exists; the user's rights and the row's version play no part. It reads
// just the id, which is cheaper than loading the whole company.
void TCompanyRepository::RequireEditable(qint32 id)
{
    const QVariant found =
        FConnection->GetValue(QStringLiteral("SELECT id FROM firma WHERE id = :id"), {{QStringLiteral("id"), id}});
    if (found.isNull())
        throw ECompanyError(QStringLiteral("Firma o identyfikatorze %1 nie istnieje.").arg(id));
}

// The month is ignored, as is the date in the next method: a company that exists may be edited for
// any period. The unnamed parameters make that visible.
void TCompanyRepository::RequireEditableMonth(qint32 id, int, int) { RequireEditable(id); }

void TCompanyRepository::RequireEditableDate(qint32 id, const QDate&) { RequireEditable(id); }
