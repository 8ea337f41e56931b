#include "core/uCompanyRepository.h"

#include "base/uPolishText.h"

#include "core/uDataModule.h"
#include "core/uDbMigrator.h"

#include <QSqlQuery>
#include <algorithm>

namespace {

const QString ModuleName = QStringLiteral("Firmy");

const QString SelectColumns = QStringLiteral(
    "SELECT id, rodzaj, nazwa_skrocona, nazwa, nip, email, imie, nazwisko, data_urodzenia, telefon, adres_linia1, "
    "adres_linia2, data_utworzenia, data_modyfikacji, regon, data_rozpoczecia, bdo, koresp_adres_linia1, "
    "koresp_adres_linia2, wersja FROM firma");

const QStringList WriteColumns = {
    QStringLiteral("rodzaj"), QStringLiteral("nazwa_skrocona"), QStringLiteral("nazwa"), QStringLiteral("nip"),
    QStringLiteral("email"), QStringLiteral("imie"), QStringLiteral("nazwisko"), QStringLiteral("data_urodzenia"),
    QStringLiteral("telefon"), QStringLiteral("adres_linia1"), QStringLiteral("adres_linia2"),
    QStringLiteral("data_utworzenia"), QStringLiteral("data_modyfikacji"), QStringLiteral("regon"),
    QStringLiteral("data_rozpoczecia"), QStringLiteral("bdo"), QStringLiteral("koresp_adres_linia1"),
    QStringLiteral("koresp_adres_linia2")};

QString AddColumn(TdmDatabase& db, const QString& column, const QString& type)
{
    return QStringLiteral("ALTER TABLE firma ADD ") + (IsSqlServer(db) ? QString() : QStringLiteral("COLUMN ")) + column
           + u' ' + type;
}

void RequireSupported(TdmDatabase& db)
{
    if (!TCompanyRepository::IsSupportedProvider(db.ProviderName()))
        throw ECompanyError(QStringLiteral("Firmy są obsługiwane w bazach SQL Server i SQLite (wybrano: %1).")
                                .arg(db.ProviderName()));
}

QVariant DateOrNull(const QDate& d) { return d.isValid() ? QVariant(d) : QVariant(); }
QVariant DateTimeOrNull(const QDateTime& d) { return d.isValid() ? QVariant(d) : QVariant(); }

TCompany ReadCompany(const QSqlQuery& q)
{
    TCompany c;
    c.Id = ReadInt(q.value(0));
    c.Kind = TCompanyKindHelper::FromCode(ReadInt(q.value(1)));
    c.ShortName = ReadString(q.value(2));
    c.Name = ReadString(q.value(3));
    c.Nip = ReadString(q.value(4));
    c.Email = ReadString(q.value(5));
    c.FirstName = ReadString(q.value(6));
    c.LastName = ReadString(q.value(7));
    c.BirthDate = ReadDate(q.value(8));
    c.Phone = ReadString(q.value(9));
    c.AddressLine1 = ReadString(q.value(10));
    c.AddressLine2 = ReadString(q.value(11));
    c.CreatedAt = ReadDateTime(q.value(12));
    c.ModifiedAt = ReadDateTime(q.value(13));
    c.Regon = ReadString(q.value(14));
    c.StartDate = ReadDate(q.value(15));
    c.Bdo = ReadString(q.value(16));
    c.CorrAddressLine1 = ReadString(q.value(17));
    c.CorrAddressLine2 = ReadString(q.value(18));
    c.Version = ReadInt(q.value(19));
    return c;
}

QString MissingMessage(qint32 id)
{
    return QStringLiteral("Firma o identyfikatorze %1 nie istnieje - mogła zostać usunięta.").arg(id);
}

}  // namespace

void RegisterCompanySchemaSteps(TDbMigrator& m)
{
    m.AddProc(ModuleName, 1, QStringLiteral("Tabela firm"), [](TdmDatabase& db) {
        RequireSupported(db);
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
    m.AddProc(ModuleName, 6, QStringLiteral("Wersja wiersza firmy"), [](TdmDatabase& db) {
        db.ExecSQL(AddColumn(db, QStringLiteral("wersja"), SqlIntType(db) + QStringLiteral(" DEFAULT 1 NOT NULL")));
    });
}

TCompanyRepository::TCompanyRepository(TdmDatabase* connection) : FConnection(connection)
{
    if (!connection)
        throw EArgumentNullException(QStringLiteral("Repozytorium firm wymaga połączenia z bazą danych."));
    if (!IsSupportedProvider(connection->ProviderName()))
        throw ECompanyError(QStringLiteral("Firmy są obsługiwane w bazach SQL Server i SQLite (wybrano: %1).")
                                .arg(connection->ProviderName()));
    FDialect = QString::compare(connection->ProviderName(), QString::fromUtf16(ProviderSqlServer), Qt::CaseInsensitive) == 0
                   ? cpdSqlServer
                   : cpdSQLite;
}

bool TCompanyRepository::IsSupportedProvider(const QString& provider)
{
    return QString::compare(provider, QString::fromUtf16(ProviderSqlServer), Qt::CaseInsensitive) == 0
           || QString::compare(provider, QString::fromUtf16(ProviderSqlite), Qt::CaseInsensitive) == 0;
}

bool TCompanyRepository::SchemaExists() const { return TableExists(*FConnection, QStringLiteral("firma")); }

void TCompanyRepository::CreateSchema()
{
    QString error;
    if (!TDbMigrator::Global().MigrateModule(FConnection, ModuleName, error))
        throw ECompanyError(error);
}

TCompanies TCompanyRepository::GetCompanies()
{
    TCompanies list;
    QSqlQuery q = FConnection->OpenQuery(SelectColumns);
    while (q.next())
        list.append(ReadCompany(q));
    std::stable_sort(list.begin(), list.end(), [](const TCompany& a, const TCompany& b) {
        const int c = ComparePolish(a.ShortName, b.ShortName, true);
        return c != 0 ? c < 0 : a.Id < b.Id;
    });
    return list;
}

bool TCompanyRepository::FindWhere(const QString& where, const QString& param, const QVariant& value, TCompany& company)
{
    company = TCompany{};
    QSqlQuery q = FConnection->OpenQuery(SelectColumns + QStringLiteral(" WHERE ") + where, {{param, value}});
    if (!q.next())
        return false;
    company = ReadCompany(q);
    return true;
}

bool TCompanyRepository::FindById(qint32 id, TCompany& company)
{
    return FindWhere(QStringLiteral("id = :id"), QStringLiteral("id"), id, company);
}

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

void TCompanyRepository::Save(TCompany& company)
{
    TCompany c = company.Normalized();
    const auto validation = ValidateCompany(c);
    if (validation.HasError())
        throw ECompanyError(validation.Message);

    TCompany stored;
    if (c.IsStored()) {
        if (!FindById(c.Id, stored))
            throw ECompanyError(MissingMessage(c.Id));
        if (stored.Kind != c.Kind)
            throw ECompanyError(QStringLiteral("Nie można zmienić rodzaju firmy %1 (%2).")
                                    .arg(stored.ShortName, TCompanyKindHelper::Caption(stored.Kind)));
    }
    for (const TCompany& other : GetCompanies()) {
        if (other.Id == c.Id)
            continue;
        if (!c.Nip.isEmpty() && c.Nip == other.Nip)
            throw ECompanyError(QStringLiteral("Firma z NIP %1 już istnieje (%2).").arg(c.FormattedNip(), other.ShortName));
        if (c.Kind == ckRevenueRecords && other.Kind == ckRevenueRecords
            && QString::compare(c.Email, other.Email, Qt::CaseInsensitive) == 0)
            throw ECompanyError(QStringLiteral("Ewidencja przychodów dla adresu %1 już istnieje (%2).").arg(c.Email, other.ShortName));
    }

    const QDateTime now = QDateTime::currentDateTime();
    c.CreatedAt = c.IsStored() ? stored.CreatedAt : now;
    c.ModifiedAt = now;

    TSqlParams params{
        {QStringLiteral("rodzaj"), TCompanyKindHelper::Code(c.Kind)},
        {QStringLiteral("nazwa_skrocona"), SqlTextOrNull(c.ShortName)},
        {QStringLiteral("nazwa"), SqlTextOrNull(c.Name)},
        {QStringLiteral("nip"), SqlTextOrNull(c.Nip)},
        {QStringLiteral("email"), SqlTextOrNull(c.Email)},
        {QStringLiteral("imie"), SqlTextOrNull(c.FirstName)},
        {QStringLiteral("nazwisko"), SqlTextOrNull(c.LastName)},
        {QStringLiteral("data_urodzenia"), DateOrNull(c.BirthDate)},
        {QStringLiteral("telefon"), SqlTextOrNull(c.Phone)},
        {QStringLiteral("adres_linia1"), SqlTextOrNull(c.AddressLine1)},
        {QStringLiteral("adres_linia2"), SqlTextOrNull(c.AddressLine2)},
        {QStringLiteral("data_modyfikacji"), DateTimeOrNull(c.ModifiedAt)},
        {QStringLiteral("regon"), SqlTextOrNull(c.Regon)},
        {QStringLiteral("data_rozpoczecia"), DateOrNull(c.StartDate)},
        {QStringLiteral("bdo"), SqlTextOrNull(c.Bdo)},
        {QStringLiteral("koresp_adres_linia1"), SqlTextOrNull(c.CorrAddressLine1)},
        {QStringLiteral("koresp_adres_linia2"), SqlTextOrNull(c.CorrAddressLine2)},
    };

    if (!c.IsStored()) {
        params.append({QStringLiteral("data_utworzenia"), DateTimeOrNull(c.CreatedAt)});
        const QString columns = WriteColumns.join(QStringLiteral(", "));
        const QString values = u':' + WriteColumns.join(QStringLiteral(", :"));
        if (FDialect == cpdSqlServer) {
            QSqlQuery q = FConnection->OpenQuery(QStringLiteral("INSERT INTO firma (") + columns
                                                     + QStringLiteral(") OUTPUT INSERTED.id VALUES (") + values + u')',
                                                 params);
            c.Id = q.next() ? ReadInt(q.value(0)) : 0;
        } else {
            FConnection->ExecSQL(QStringLiteral("INSERT INTO firma (") + columns + QStringLiteral(") VALUES (") + values + u')',
                                 params);
            c.Id = ReadInt(FConnection->GetValue(QStringLiteral("SELECT last_insert_rowid()")));
        }
        c.Version = 1;
    } else {
        QStringList sets;
        for (const QString& column : WriteColumns)
            if (column != QStringLiteral("data_utworzenia"))
                sets << column + QStringLiteral(" = :") + column;
        sets << QStringLiteral("wersja = wersja + 1");
        params.append({QStringLiteral("id"), c.Id});
        params.append({QStringLiteral("wersja"), c.Version});
        const int changed = FConnection->ExecSQL(QStringLiteral("UPDATE firma SET ") + sets.join(QStringLiteral(", "))
                                                     + QStringLiteral(" WHERE id = :id AND wersja = :wersja"),
                                                 params);
        if (changed == 0) {
            TCompany now;
            if (!FindById(c.Id, now))
                throw ECompanyError(MissingMessage(c.Id));
            throw ECompanyConflictError(
                QStringLiteral("Firmę %1 zmienił w międzyczasie inny użytkownik - zamknij okno, otwórz firmę ponownie "
                               "i wprowadź zmiany jeszcze raz.").arg(now.ShortName));
        }
        c.Version += 1;
    }

    TCompany back;
    if (FindById(c.Id, back))
        company = back;
    else
        company = c;
}

void TCompanyRepository::Delete(qint32 id)
{
    RequireEditable(id);
    try {
        FConnection->ExecSQL(QStringLiteral("DELETE FROM firma WHERE id = :id"), {{QStringLiteral("id"), id}});
    } catch (const EDatabaseError& e) {
        const QString detail = e.DatabaseText().isEmpty() ? e.message() : e.DatabaseText();
        throw ECompanyError(QStringLiteral("Nie można usunąć firmy, która ma dane w programie (np. ustawienia podatkowe). ") + detail);
    }
}

void TCompanyRepository::RequireEditable(qint32 id)
{
    const QVariant found =
        FConnection->GetValue(QStringLiteral("SELECT id FROM firma WHERE id = :id"), {{QStringLiteral("id"), id}});
    if (found.isNull())
        throw ECompanyError(QStringLiteral("Firma o identyfikatorze %1 nie istnieje.").arg(id));
}

void TCompanyRepository::RequireEditableMonth(qint32 id, int, int) { RequireEditable(id); }

void TCompanyRepository::RequireEditableDate(qint32 id, const QDate&) { RequireEditable(id); }
