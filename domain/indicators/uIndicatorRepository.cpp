#include "domain/indicators/uIndicatorRepository.h"

#include "core/uDataModule.h"
#include "core/uDbMigrator.h"
#include "core/uSqlDialect.h"

#include <QSet>

namespace {

const QString ModuleName = QStringLiteral("Wskazniki");
const QString Columns = QStringLiteral("id, kod, data_od, wartosc, zrodlo, akt_prawny, wprowadzil, data_wprowadzenia");
const QString InsertSql = QStringLiteral(
    "INSERT INTO wskaznik_wartosc (kod, data_od, wartosc, zrodlo, akt_prawny, wprowadzil, data_wprowadzenia) "
    "VALUES (:kod, :data_od, :wartosc, :zrodlo, :akt_prawny, :wprowadzil, :data_wprowadzenia)");

QString UnsupportedMessage(const QString& provider)
{
    return QStringLiteral("Wskaźniki są obsługiwane w bazach SQL Server i SQLite (wybrano: %1).").arg(provider);
}

QString MissingMessage(qint32 id)
{
    return QStringLiteral("Wartość wskaźnika o identyfikatorze %1 nie istnieje - mogła zostać usunięta.").arg(id);
}

QString IsoDay(const QDate& date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

QVariant DayParam(const QDate& day)
{
    return day.isValid() ? QVariant(day) : QVariant(QMetaType(QMetaType::QDate));
}

QVariant TimeParam(const QDateTime& time)
{
    return time.isValid() ? QVariant(time) : QVariant(QMetaType(QMetaType::QDateTime));
}

TIndicatorValue ReadValue(const QSqlQuery& q)
{
    TIndicatorValue v;
    v.Id = ReadInt(q.value(0));
    v.Code = ReadString(q.value(1));
    v.ValidFrom = ReadDate(q.value(2));
    v.Value = ReadCurrency(q.value(3));
    v.Source = TIndicatorSourceHelper::FromCode(ReadInt(q.value(4)));
    v.LegalAct = ReadString(q.value(5));
    v.EnteredBy = ReadString(q.value(6));
    v.EnteredAt = ReadDateTime(q.value(7));
    return v;
}

TSqlParams ValueParams(const TIndicatorValue& v)
{
    return {
        TSqlParam(QStringLiteral("kod"), SqlTextOrNull(v.Code)),
        TSqlParam(QStringLiteral("data_od"), DayParam(v.ValidFrom)),
        TSqlParam(QStringLiteral("wartosc"), v.Value),
        TSqlParam(QStringLiteral("zrodlo"), TIndicatorSourceHelper::Code(v.Source)),
        TSqlParam(QStringLiteral("akt_prawny"), SqlTextOrNull(v.LegalAct)),
        TSqlParam(QStringLiteral("wprowadzil"), SqlTextOrNull(v.EnteredBy)),
        TSqlParam(QStringLiteral("data_wprowadzenia"), TimeParam(v.EnteredAt)),
    };
}

bool ReadFirst(TdmDatabase& db, const QString& sql, const TSqlParams& params, TIndicatorValue& value)
{
    QSqlQuery q = db.OpenQuery(sql, params);
    if (q.next()) {
        value = ReadValue(q);
        return true;
    }
    value = TIndicatorValue();
    return false;
}

}  // namespace

QList<TLimitValue> IndicatorLimitValues()
{
    auto limit = [](const char16_t* code, quint16 year, qint64 amount, const char16_t* act) {
        return TLimitValue{QString::fromUtf16(code), year, Currency::fromInt(amount), QString::fromUtf16(act)};
    };
    return {
        limit(u"VAT_MALY_PODATNIK", 2025, 8569000, u"2 000 000 euro × 4,2846 (kurs NBP z 1.10.2024)"),
        limit(u"VAT_MALY_PODATNIK", 2026, 8517000, u"2 000 000 euro × 4,2586 (kurs NBP z 1.10.2025)"),
        limit(u"RYCZALT_LIMIT_PRZYCHODU", 2025, 8569200, u"2 000 000 euro × 4,2846 (kurs NBP z 1.10.2024)"),
        limit(u"RYCZALT_LIMIT_PRZYCHODU", 2026, 8517200, u"2 000 000 euro × 4,2586 (kurs NBP z 1.10.2025)"),
        limit(u"RYCZALT_KWARTALNY_LIMIT", 2025, 856920, u"200 000 euro × 4,2846 (kurs NBP z 1.10.2024)"),
        limit(u"RYCZALT_KWARTALNY_LIMIT", 2026, 851720, u"200 000 euro × 4,2586 (kurs NBP z 1.10.2025)"),
        limit(u"VAT_ZWOLNIENIE_PODMIOTOWE", 2025, 200000, u"Art. 113 ust. 1 ustawy o VAT"),
        limit(u"VAT_ZWOLNIENIE_PODMIOTOWE", 2026, 240000, u"Art. 113 ust. 1 ustawy o VAT (od 2026 r.)"),
    };
}

void RegisterIndicatorSchemaSteps(TDbMigrator& migrator)
{
    migrator.AddProc(ModuleName, 1, QStringLiteral("Tabela wartości wskaźników"), [](TdmDatabase& db) {
        if (!TIndicatorRepository::IsSupportedProvider(db.ProviderName()))
            throw EIndicatorError(UnsupportedMessage(db.ProviderName()));
        db.ExecSQL(QStringLiteral("CREATE TABLE wskaznik_wartosc (id ") + SqlIdentityColumn(db, false)
                   + QStringLiteral(", kod ") + SqlStringType(db, 40) + QStringLiteral(" NOT NULL, data_od ")
                   + SqlDateTimeType(db) + QStringLiteral(" NOT NULL, wartosc DECIMAL(18,4) NOT NULL, zrodlo ")
                   + SqlSmallIntType(db) + QStringLiteral(" NOT NULL, akt_prawny ") + SqlStringType(db, 200)
                   + QStringLiteral(", wprowadzil ") + SqlStringType(db, 100)
                   + QStringLiteral(", data_wprowadzenia ") + SqlDateTimeType(db)
                   + QStringLiteral(" NOT NULL, CONSTRAINT uq_wskaznik_wartosc_kod_data UNIQUE (kod, data_od), "
                                    "CONSTRAINT ck_wskaznik_wartosc_wartosc CHECK (wartosc > 0), "
                                    "CONSTRAINT ck_wskaznik_wartosc_zrodlo CHECK (zrodlo BETWEEN 1 AND 2))"));
    });
    migrator.AddProc(ModuleName, 2, QStringLiteral("Limity podatkowe"), [](TdmDatabase& db) {
        const QDateTime now = QDateTime::currentDateTime();
        for (const TLimitValue& limit : IndicatorLimitValues()) {
            const QDate day(limit.Year, 1, 1);
            const qint64 count = ReadInt64(db.GetValue(
                QStringLiteral("SELECT COUNT(*) FROM wskaznik_wartosc WHERE kod = :kod AND data_od = :data_od"),
                {TSqlParam(QStringLiteral("kod"), limit.Code), TSqlParam(QStringLiteral("data_od"), day)}));
            if (count != 0)
                continue;
            db.ExecSQL(QStringLiteral("INSERT INTO wskaznik_wartosc (kod, data_od, wartosc, zrodlo, akt_prawny, "
                                      "data_wprowadzenia) VALUES (:kod, :data_od, :wartosc, 1, :akt_prawny, "
                                      ":data_wprowadzenia)"),
                       {TSqlParam(QStringLiteral("kod"), limit.Code), TSqlParam(QStringLiteral("data_od"), day),
                        TSqlParam(QStringLiteral("wartosc"), limit.Amount),
                        TSqlParam(QStringLiteral("akt_prawny"), limit.Act),
                        TSqlParam(QStringLiteral("data_wprowadzenia"), now)});
        }
    });
}

QString IndicatorValueKey(const QString& code, const QDate& day)
{
    // Day number of the program's date arithmetic: days since 30 December 1899.
    const qint64 dayNumber = day.isValid() ? QDate(1899, 12, 30).daysTo(day) : 0;
    return code.toUpper() + u'|' + QString::number(dayNumber);
}

TIndicatorRepository::TIndicatorRepository(TdmDatabase* connection) : FConnection(connection)
{
    if (!connection)
        throw EArgumentNullException(QStringLiteral("Repozytorium wskaźników wymaga połączenia z bazą danych."));
    if (!IsSupportedProvider(connection->ProviderName()))
        throw EIndicatorError(UnsupportedMessage(connection->ProviderName()));
    FDialect = connection->ProviderName().compare(QString::fromUtf16(ProviderSqlServer), Qt::CaseInsensitive) == 0
        ? TIndicatorSqlDialect::idSqlServer
        : TIndicatorSqlDialect::idSQLite;
}

TIndicatorRepository::~TIndicatorRepository() = default;

bool TIndicatorRepository::IsSupportedProvider(const QString& provider)
{
    return provider.compare(QString::fromUtf16(ProviderSqlServer), Qt::CaseInsensitive) == 0
        || provider.compare(QString::fromUtf16(ProviderSqlite), Qt::CaseInsensitive) == 0;
}

bool TIndicatorRepository::SchemaExists() const
{
    return TableExists(*FConnection, QStringLiteral("wskaznik_wartosc"));
}

void TIndicatorRepository::CreateSchema()
{
    QString error;
    if (!TDbMigrator::Global().MigrateModule(FConnection, ModuleName, error))
        throw EIndicatorError(error);
}

bool TIndicatorRepository::FindById(qint32 id, TIndicatorValue& value)
{
    return ReadFirst(*FConnection,
                     QStringLiteral("SELECT ") + Columns + QStringLiteral(" FROM wskaznik_wartosc WHERE id = :id"),
                     {TSqlParam(QStringLiteral("id"), id)}, value);
}

bool TIndicatorRepository::FindValue(const QString& code, const QDate& day, TIndicatorValue& value)
{
    return ReadFirst(*FConnection,
                     QStringLiteral("SELECT ") + Columns
                         + QStringLiteral(" FROM wskaznik_wartosc WHERE kod = :kod AND data_od = :data_od"),
                     {TSqlParam(QStringLiteral("kod"), SqlTextOrNull(NormalizeIndicatorCode(code))),
                      TSqlParam(QStringLiteral("data_od"), DayParam(day))},
                     value);
}

bool TIndicatorRepository::FindValidAt(const QString& code, const QDate& date, TIndicatorValue& value)
{
    if (!FValidAtQuery) {
        const QString where = QStringLiteral("WHERE kod = :kod AND data_od <= :data_od ORDER BY data_od DESC");
        const QString sql = FDialect == TIndicatorSqlDialect::idSqlServer
            ? QStringLiteral("SELECT TOP 1 ") + Columns + QStringLiteral(" FROM wskaznik_wartosc ") + where
            : QStringLiteral("SELECT ") + Columns + QStringLiteral(" FROM wskaznik_wartosc ") + where
                + QStringLiteral(" LIMIT 1");
        FValidAtQuery = std::make_unique<QSqlQuery>(FConnection->NewQuery(sql));
    }
    QSqlQuery& q = *FValidAtQuery;
    try {
        FConnection->BindValue(q, QStringLiteral(":kod"), SqlTextOrNull(NormalizeIndicatorCode(code)));
        FConnection->BindValue(q, QStringLiteral(":data_od"), DayParam(date));
        FConnection->Exec(q);
        const bool found = q.next();
        value = found ? ReadValue(q) : TIndicatorValue();
        q.finish();
        return found;
    } catch (...) {
        // A statement that failed is prepared again next time.
        FValidAtQuery.reset();
        throw;
    }
}

TIndicatorValues TIndicatorRepository::GetValues(const QString& code)
{
    const QString normalized = NormalizeIndicatorCode(code);
    QString sql = QStringLiteral("SELECT ") + Columns + QStringLiteral(" FROM wskaznik_wartosc");
    TSqlParams params;
    if (!normalized.isEmpty()) {
        sql += QStringLiteral(" WHERE kod = :kod");
        params.append(TSqlParam(QStringLiteral("kod"), normalized));
    }
    sql += QStringLiteral(" ORDER BY kod, data_od DESC");
    TIndicatorValues list;
    QSqlQuery q = FConnection->OpenQuery(sql, params);
    while (q.next())
        list.append(ReadValue(q));
    return list;
}

int TIndicatorRepository::ValueCount()
{
    return ReadInt(FConnection->GetValue(QStringLiteral("SELECT COUNT(*) FROM wskaznik_wartosc")));
}

qint32 TIndicatorRepository::InsertValue(const TIndicatorValue& value)
{
    return static_cast<qint32>(FConnection->InsertAndGetId(QStringLiteral("wskaznik_wartosc"), ValueParams(value)));
}

void TIndicatorRepository::SaveManual(TIndicatorValue& value)
{
    TIndicatorValue v = TIndicatorValueHelper::Normalized(value);
    v.Source = TIndicatorSource::isManual;
    QString message;
    if (!ValidateIndicatorValue(v, message))
        throw EIndicatorError(message);
    if (v.Id != 0) {
        TIndicatorValue stored;
        if (!FindById(v.Id, stored))
            throw EIndicatorError(MissingMessage(v.Id));
        if (stored.Source != TIndicatorSource::isManual)
            throw EIndicatorError(QStringLiteral("Wartości dostarczonej przez Qir nie można zmieniać (%1).")
                                      .arg(TIndicatorValueHelper::Describe(stored)));
    }
    TIndicatorValue existing;
    if (FindValue(v.Code, v.ValidFrom, existing) && existing.Id != v.Id) {
        if (existing.Source == TIndicatorSource::isManual)
            throw EIndicatorError(
                QStringLiteral("Wartość obowiązująca od %1 jest już wpisana (%2) - zmień istniejącą wartość.")
                    .arg(IsoDay(v.ValidFrom), TIndicatorValueHelper::Describe(existing)));
        throw EIndicatorError(QStringLiteral("Wartość obowiązująca od %1 jest już dostarczona przez Qir (%2) - nie "
                                             "można jej zastąpić wartością wpisaną ręcznie.")
                                  .arg(IsoDay(v.ValidFrom), TIndicatorValueHelper::Describe(existing)));
    }
    v.EnteredAt = QDateTime::currentDateTime();
    if (v.Id == 0) {
        v.Id = InsertValue(v);
    } else {
        TSqlParams params = ValueParams(v);
        params.append(TSqlParam(QStringLiteral("id"), v.Id));
        const int changed = FConnection->ExecSQL(
            QStringLiteral("UPDATE wskaznik_wartosc SET kod = :kod, data_od = :data_od, wartosc = :wartosc, "
                           "akt_prawny = :akt_prawny, wprowadzil = :wprowadzil, data_wprowadzenia = "
                           ":data_wprowadzenia WHERE id = :id AND zrodlo = :zrodlo"),
            params);
        if (changed == 0)
            throw EIndicatorError(MissingMessage(v.Id));
    }
    TIndicatorValue stored;
    value = FindById(v.Id, stored) ? stored : v;
}

void TIndicatorRepository::Delete(qint32 id)
{
    TIndicatorValue stored;
    if (!FindById(id, stored))
        throw EIndicatorError(MissingMessage(id));
    if (stored.Source != TIndicatorSource::isManual)
        throw EIndicatorError(QStringLiteral("Wartości dostarczonej przez Qir nie można usunąć (%1).")
                                  .arg(TIndicatorValueHelper::Describe(stored)));
    FConnection->ExecSQL(QStringLiteral("DELETE FROM wskaznik_wartosc WHERE id = :id AND zrodlo = :zrodlo"),
                         {TSqlParam(QStringLiteral("id"), id),
                          TSqlParam(QStringLiteral("zrodlo"), TIndicatorSourceHelper::Code(TIndicatorSource::isManual))});
}

int TIndicatorRepository::SaveCatalogValues(const TIndicatorValues& values)
{
    if (values.isEmpty())
        return 0;
    if (FConnection->InTransaction())
        throw EIndicatorError(QStringLiteral("Zapisu wartości wskaźników nie można wykonać w otwartej transakcji."));
    for (int attempt = 1;; ++attempt) {
        FConnection->StartTransaction();
        try {
            const int count = InsertCatalogValues(values);
            FConnection->Commit();
            return count;
        } catch (const EDatabaseError& e) {
            FConnection->Rollback();
            if (attempt >= 2)
                throw EIndicatorError(QStringLiteral("Nie można zapisać wartości wskaźników: ") + e.message());
        } catch (...) {
            FConnection->Rollback();
            throw;
        }
    }
}

int TIndicatorRepository::InsertCatalogValues(const TIndicatorValues& values)
{
    QSet<QString> keys;
    for (const TIndicatorValue& stored : GetValues())
        keys.insert(IndicatorValueKey(stored.Code, stored.ValidFrom));
    const QDateTime now = QDateTime::currentDateTime();
    QSqlQuery insert = FConnection->NewQuery(InsertSql);
    int count = 0;
    for (const TIndicatorValue& listed : values) {
        TIndicatorValue v = TIndicatorValueHelper::Normalized(listed);
        v.Id = 0;
        v.Source = TIndicatorSource::isCatalog;
        v.EnteredBy.clear();
        v.EnteredAt = now;
        QString message;
        if (!ValidateIndicatorValue(v, message))
            throw EIndicatorError(QStringLiteral("Nieprawidłowa wartość wskaźnika %1 od %2: %3")
                                      .arg(v.Code, IsoDay(v.ValidFrom), message));
        const QString key = IndicatorValueKey(v.Code, v.ValidFrom);
        if (keys.contains(key))
            continue;
        for (const TSqlParam& p : ValueParams(v))
            FConnection->BindValue(insert, u':' + p.Name, p.Value);
        FConnection->Exec(insert);
        keys.insert(key);
        ++count;
    }
    return count;
}
