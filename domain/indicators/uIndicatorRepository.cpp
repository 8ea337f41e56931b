/*
 * Keeps the dated indicator values in the table wskaznik_wartosc and finds the one in force on a
 * day. The schema steps create the table and seed some limits, and they have to be registered
 * before CreateSchema can run them. Reads turn rows into TIndicatorValue through ReadValue; the
 * two lookups by day keep their prepared statements between calls. Writes take two separate paths:
 * SaveManual and Delete touch manual rows only, while SaveCatalogValues adds missing catalogue
 * rows in one transaction and leaves stored ones alone. One code has at most one row per first
 * day, which the code checks and a unique constraint enforces.
 */
#include "domain/indicators/uIndicatorRepository.h"
#include "base/uDateTexts.h"

#include "core/uDataModule.h"
#include "core/uDbMigrator.h"
#include "core/uDbTable.h"
#include "core/uSqlDialect.h"

#include <QSet>
#include <optional>

namespace {

using enum TDbColumnKind;

// Ties the steps registered below to the migration that CreateSchema asks for; both must use the
// same name.
const QString ModuleName = QStringLiteral("Wskazniki");

// The names and kinds must agree with the CREATE TABLE of schema step 1 and with ReadValue and
// ValueParams. A new column needs a further schema step as well as an entry here.
const TDbTable Values(QStringLiteral("wskaznik_wartosc"),
                      {{u"id", Int},
                       {u"kod", Text},
                       {u"data_od", Date},
                       {u"wartosc", Money},
                       {u"zrodlo", Int},
                       {u"akt_prawny", Text},
                       {u"wprowadzil", Text},
                       {u"data_wprowadzenia", DateTime}});

bool IsSupported(TDbKind kind) { return kind == TDbKind::SqlServer || kind == TDbKind::SQLite; }

QString UnsupportedMessage(const QString& provider)
{
    return QStringLiteral("Wskaźniki są obsługiwane w bazach SQL Server i SQLite (wybrano: %1).").arg(provider);
}

QString MissingMessage(qint32 id)
{
    return QStringLiteral("Wartość wskaźnika o identyfikatorze %1 nie istnieje - mogła zostać usunięta.").arg(id);
}

QString DayText(const QDate& date)
{
    return FormatAppDate(date);
}

// A null day is bound as NULL, so that a lookup for it finds nothing.
QVariant DayParam(const QDate& day)
{
    return day.isValid() ? QVariant(day) : QVariant(QMetaType(QMetaType::QDate));
}

// Reads the row the cursor stands on, so the caller must have had true from Next first.
TIndicatorValue ReadValue(const TDbRow& r)
{
    TIndicatorValue v;
    v.Id = r.Int(u"id");
    v.Code = r.Text(u"kod");
    v.ValidFrom = r.Date(u"data_od");
    v.Value = r.Money(u"wartosc");
    v.Source = TIndicatorSourceHelper::FromCode(r.Int(u"zrodlo"));
    v.LegalAct = r.Text(u"akt_prawny");
    v.EnteredBy = r.Text(u"wprowadzil");
    v.EnteredAt = r.DateTime(u"data_wprowadzenia");
    return v;
}

// The columns a value writes; the source only on insert (an update keeps it).
TSqlParams ValueParams(const TIndicatorValue& v, bool withSource)
{
    TSqlParams params{
        {QStringLiteral("kod"), v.Code},
        {QStringLiteral("data_od"), v.ValidFrom},
        {QStringLiteral("wartosc"), v.Value},
        {QStringLiteral("akt_prawny"), v.LegalAct},
        {QStringLiteral("wprowadzil"), v.EnteredBy},
        {QStringLiteral("data_wprowadzenia"), v.EnteredAt},
    };
    // SaveManual's update leaves the source out and uses it as a condition instead, so an edit
    // cannot turn a row from one source into the other.
    if (withSource)
        params.append({QStringLiteral("zrodlo"), TIndicatorSourceHelper::Code(v.Source)});
    return params;
}

// where is glued straight onto the SELECT, so it must begin with a space. Without a row the value
// is reset, so a caller never goes on with what the variable held before.
bool ReadFirst(TdmDatabase& db, const QString& where, const TSqlParams& params, TIndicatorValue& value)
{
    TDbRow row = db.Select(Values.SelectSql() + where, params);
    if (row.Next()) {
        value = ReadValue(row);
        return true;
    }
    value = TIndicatorValue();
    return false;
}

}  // namespace

// The seed of schema step 2; the year becomes 1 January of that year. A database that has passed
// the step keeps what it wrote, so a later change in the law belongs in IndicatorCatalogValues.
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
    // Lookups rely on the unique pair of code and first day: it leaves a single candidate for the
    // latest day. The checks also refuse a value of zero or less and a source code other than 1 or
    // 2, so a third source would need a schema step.
    migrator.AddProc(ModuleName, 1, QStringLiteral("Tabela wartości wskaźników"), [](TdmDatabase& db) {
        if (!IsSupported(db.Kind()))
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
        // Taken once before the loop, so that all rows of the step carry the same time of entry.
        const QDateTime now = QDateTime::currentDateTime();
        for (const TLimitValue& limit : IndicatorLimitValues()) {
            const QDate day(limit.Year, 1, 1);
            const qint64 count = ReadInt64(db.GetValue(
                QStringLiteral("SELECT COUNT(*) FROM wskaznik_wartosc WHERE kod = :kod AND data_od = :data_od"),
                {TSqlParam(QStringLiteral("kod"), limit.Code), TSqlParam(QStringLiteral("data_od"), day)}));
            // A value already stored for that code and day stays as it is; inserting a second one
            // would break the unique constraint and fail the step.
            if (count != 0)
                continue;
            // The columns are spelled out instead of taken from Values, so a column added there
            // later does not slip into this older step. The source is a literal 1, so the meaning
            // of that code must not change in TIndicatorSourceHelper.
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

// Gives the pair of code and first day as one string for a set: ZUS_FEP from 1 January 2025
// becomes "ZUS_FEP|45658". Codes that differ only in case share a key, and a null day counts as 0.
QString IndicatorValueKey(const QString& code, const QDate& day)
{
    // Day number of the program's date arithmetic: days since 30 December 1899.
    const qint64 dayNumber = day.isValid() ? QDate(1899, 12, 30).daysTo(day) : 0;
    return code.toUpper() + u'|' + QString::number(dayNumber);
}

// Keeps the pointer and later prepares statements on it, so the connection must outlive the
// repository. A missing connection or an unsupported database stops construction, and the other
// methods therefore do not check again.
TIndicatorRepository::TIndicatorRepository(TdmDatabase* connection) : FConnection(connection)
{
    if (!connection)
        throw EArgumentNullException(QStringLiteral("Repozytorium wskaźników wymaga połączenia z bazą danych."));
    if (!IsSupported(connection->Kind()))
        throw EIndicatorError(UnsupportedMessage(connection->ProviderName()));
    FDialect = connection->Kind() == TDbKind::SqlServer ? TIndicatorSqlDialect::idSqlServer
                                                        : TIndicatorSqlDialect::idSQLite;
}

TIndicatorRepository::~TIndicatorRepository() = default;

// Applies the constructor's rule to a provider name, so that a caller can ask before there is a
// connection.
bool TIndicatorRepository::IsSupportedProvider(const QString& provider)
{
    return IsSupported(DbKindOfProvider(provider));
}

bool TIndicatorRepository::SchemaExists() const
{
    return TableExists(*FConnection, QStringLiteral("wskaznik_wartosc"));
}

// Runs the steps from RegisterIndicatorSchemaSteps through the global migrator, so they must have
// been registered there first. A failure reported as text becomes an exception.
void TIndicatorRepository::CreateSchema()
{
    QString error;
    if (!TDbMigrator::Global().MigrateModule(FConnection, ModuleName, error))
        throw EIndicatorError(error);
}

bool TIndicatorRepository::FindById(qint32 id, TIndicatorValue& value)
{
    return ReadFirst(*FConnection, QStringLiteral(" WHERE id = :id"), {{QStringLiteral("id"), id}}, value);
}

// Matches the exact first day, not the value in force: for a code with a row from 1 January,
// asking for 2 January finds nothing. FindValidAt answers the other question.
bool TIndicatorRepository::FindValue(const QString& code, const QDate& day, TIndicatorValue& value)
{
    return ReadFirst(*FConnection, QStringLiteral(" WHERE kod = :kod AND data_od = :data_od"),
                     {{QStringLiteral("kod"), SqlTextOrNull(NormalizeIndicatorCode(code))},
                      {QStringLiteral("data_od"), DayParam(day)}},
                     value);
}

// Takes the latest row that starts on or before the date. With rows of ZUS_PODSTAWA from 1 January
// 2025 and 1 January 2026, 30 June 2025 gives 5203.80; a date before the first row gives false and
// an empty value.
bool TIndicatorRepository::FindValidAt(const QString& code, const QDate& date, TIndicatorValue& value)
{
    // The statement is built on the first call and then only bound anew. SQL Server limits rows
    // with TOP after SELECT and SQLite with LIMIT at the end, so the text has a place for both.
    if (!FValidAtQuery) {
        const QString sql = QStringLiteral("SELECT ") + SqlTop(*FConnection, 1) + Values.ColumnList()
            + QStringLiteral(" FROM wskaznik_wartosc WHERE kod = :kod AND data_od <= :data_od ORDER BY data_od DESC")
            + SqlLimit(*FConnection, 1);
        FValidAtQuery = std::make_unique<TDbRow>(FConnection->NewQuery(sql));
    }
    TDbRow& row = *FValidAtQuery;
    try {
        FConnection->BindValue(row.Query(), QStringLiteral(":kod"), SqlTextOrNull(NormalizeIndicatorCode(code)));
        FConnection->BindValue(row.Query(), QStringLiteral(":data_od"), DayParam(date));
        FConnection->Exec(row.Query());
        const bool found = row.Next();
        value = found ? ReadValue(row) : TIndicatorValue();
        // Releases the result set but keeps the statement prepared, ready for the next call.
        row.Finish();
        return found;
    } catch (...) {
        // A statement that failed is prepared again next time.
        FValidAtQuery.reset();
        throw;
    }
}

// A code without a value on the date is missing from the result instead of being zero, so a caller
// has to tell absence from a value.
QHash<QString, Currency> TIndicatorRepository::ValuesValidAt(const QDate& date, const QStringList& codes)
{
    QHash<QString, Currency> values;
    for (const TIndicatorValue& v : RowsValidAt(date, codes))
        values.insert(v.Code, v.Value);
    return values;
}

// Answers FindValidAt for many codes in one query; an empty list means all stored codes. Codes are
// bound as given, without NormalizeIndicatorCode, so pass them in their stored form. The rows come
// in no promised order, and codes without a value are left out.
TIndicatorValues TIndicatorRepository::RowsValidAt(const QDate& date, const QStringList& codes)
{
    // One prepared statement is kept per list of codes. The same codes in another order make
    // another key and another statement, so callers do best with a few fixed lists.
    const QString key = codes.join(u',');
    auto at = FValuesValidAtQueries.find(key);
    if (at == FValuesValidAtQueries.end()) {
        // (kod, data_od) is unique: the row of the latest first day not after
        // the date is the one FindValidAt picks.
        QString sql = QStringLiteral("SELECT ") + Values.ColumnList() + QStringLiteral(" FROM wskaznik_wartosc w WHERE ");
        if (!codes.isEmpty()) {
            QStringList names;
            for (qsizetype n = 0; n < codes.size(); ++n)
                names << QStringLiteral(":kod%1").arg(n);
            sql += QStringLiteral("w.kod IN (") + names.join(QStringLiteral(", ")) + QStringLiteral(") AND ");
        }
        sql += QStringLiteral("w.data_od = (SELECT MAX(p.data_od) FROM wskaznik_wartosc p WHERE p.kod = w.kod AND "
                              "p.data_od <= :data_od)");
        at = FValuesValidAtQueries.emplace(key, std::make_unique<TDbRow>(FConnection->NewQuery(sql))).first;
    }
    TDbRow& row = *at->second;
    try {
        // The placeholders :kod0, :kod1 and so on were numbered by position when the text was
        // built, and the key guarantees that this list has the same length and order.
        for (qsizetype n = 0; n < codes.size(); ++n)
            FConnection->BindValue(row.Query(), QStringLiteral(":kod%1").arg(n), codes[n]);
        FConnection->BindValue(row.Query(), QStringLiteral(":data_od"), DayParam(date));
        FConnection->Exec(row.Query());
        TIndicatorValues values;
        while (row.Next())
            values.append(ReadValue(row));
        row.Finish();
        return values;
    } catch (...) {
        // A statement that failed is prepared again next time.
        FValuesValidAtQueries.erase(at);
        throw;
    }
}

// An empty code drops the condition and returns the whole table, which InsertCatalogValues uses to
// collect the stored keys. Within a code the newest first day comes first.
TIndicatorValues TIndicatorRepository::GetValues(const QString& code)
{
    const QString normalized = NormalizeIndicatorCode(code);
    QString sql = Values.SelectSql();
    TSqlParams params;
    if (!normalized.isEmpty()) {
        sql += QStringLiteral(" WHERE kod = :kod");
        params.append(TSqlParam(QStringLiteral("kod"), normalized));
    }
    sql += QStringLiteral(" ORDER BY kod, data_od DESC");
    TIndicatorValues list;
    TDbRow row = FConnection->Select(sql, params);
    while (row.Next())
        list.append(ReadValue(row));
    return list;
}

int TIndicatorRepository::ValueCount()
{
    return ReadInt(FConnection->GetValue(QStringLiteral("SELECT COUNT(*) FROM wskaznik_wartosc")));
}

// Writes the value as it is, source included, without validating it; SaveManual does its checks
// before calling.
qint32 TIndicatorRepository::InsertValue(const TIndicatorValue& value)
{
    return static_cast<qint32>(Values.InsertAndGetId(*FConnection, ValueParams(value, true)));
}

// Inserts when Id is 0 and otherwise updates that row. The work is done on a copy, so the caller's
// value stays untouched when a check throws. The checks come before the write to give the clerk a
// clear message; if two clerks save the same code and day at once, the unique constraint still
// stops the second row.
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
    // Comparing the Ids lets a row be saved again under its own day. A new value has Id 0, so
    // there any row found is a conflict.
    if (FindValue(v.Code, v.ValidFrom, existing) && existing.Id != v.Id) {
        if (existing.Source == TIndicatorSource::isManual)
            throw EIndicatorError(
                QStringLiteral("Wartość obowiązująca od %1 jest już wpisana (%2) - zmień istniejącą wartość.")
                    .arg(DayText(v.ValidFrom), TIndicatorValueHelper::Describe(existing)));
        throw EIndicatorError(QStringLiteral("Wartość obowiązująca od %1 jest już dostarczona przez Qir (%2) - nie "
                                             "można jej zastąpić wartością wpisaną ręcznie.")
                                  .arg(DayText(v.ValidFrom), TIndicatorValueHelper::Describe(existing)));
    }
    v.EnteredAt = QDateTime::currentDateTime();
    if (v.Id == 0) {
        v.Id = InsertValue(v);
    } else {
        // Only a manual value is changed, whatever happened to the row meanwhile.
        const TDbStatus manual{QStringLiteral("zrodlo"), TIndicatorSourceHelper::Code(TIndicatorSource::isManual)};
        // The source is tested again inside the UPDATE, because the row read above may have been
        // deleted since. No row changed then means an error, not a silent success.
        if (Values.UpdateIfStatus(*FConnection, v.Id, manual, ValueParams(v, false), TDbStamp()) == 0)
            throw EIndicatorError(MissingMessage(v.Id));
    }
    TIndicatorValue stored;
    // Reads the row back so that the caller sees what the database holds, such as the new Id; if
    // it is gone already, the caller gets the copy that was written.
    value = FindById(v.Id, stored) ? stored : v;
}

// The row is read first so that the message can name what is being refused. The DELETE repeats the
// source condition, and a row that vanished in between is not reported as an error.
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

// Adds the missing values all together or not at all and returns how many were added. It opens its
// own transaction and may roll it back, so it refuses to run inside another one, whose work would
// be lost with it.
int TIndicatorRepository::SaveCatalogValues(const TIndicatorValues& values)
{
    if (values.isEmpty())
        return 0;
    if (FConnection->InTransaction())
        throw EIndicatorError(QStringLiteral("Zapisu wartości wskaźników nie można wykonać w otwartej transakcji."));
    // A database error gets one more attempt. If another workstation stored the same rows after
    // the keys were read, the insert breaks the unique constraint; the second attempt reads the
    // keys afresh and skips those rows. Other exceptions, such as one for an invalid value, are
    // passed on at once.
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

// Must run inside the transaction of SaveCatalogValues, as an exception halfway leaves rows to be
// rolled back. With the eight limits of schema step 2 as the only stored rows, the 176 built-in
// values give 168 inserts; a second run gives 0.
int TIndicatorRepository::InsertCatalogValues(const TIndicatorValues& values)
{
    // The keys cover manual rows too, so a value the clerk entered for the same code and day is
    // not replaced.
    QSet<QString> keys;
    for (const TIndicatorValue& stored : GetValues())
        keys.insert(IndicatorValueKey(stored.Code, stored.ValidFrom));
    const QDateTime now = QDateTime::currentDateTime();
    std::optional<QSqlQuery> insert;
    int count = 0;
    for (const TIndicatorValue& listed : values) {
        TIndicatorValue v = TIndicatorValueHelper::Normalized(listed);
        v.Id = 0;
        v.Source = TIndicatorSource::isCatalog;
        v.EnteredBy.clear();
        v.EnteredAt = now;
        QString message;
        // Validation comes before the check for stored keys, so one bad entry stops the whole
        // batch even where its row exists already.
        if (!ValidateIndicatorValue(v, message))
            throw EIndicatorError(QStringLiteral("Nieprawidłowa wartość wskaźnika %1 od %2: %3")
                                      .arg(v.Code, DayText(v.ValidFrom), message));
        const QString key = IndicatorValueKey(v.Code, v.ValidFrom);
        if (keys.contains(key))
            continue;
        // One statement, prepared once and bound anew for every value.
        const TDbStatement statement = Values.InsertStatement(ValueParams(v, true), TDbStamp());
        // Prepared at the first value that is really missing, so a run with nothing to add
        // prepares no insert. The text can be reused because ValueParams names the same columns
        // for each value.
        if (!insert)
            insert.emplace(FConnection->NewQuery(statement.Sql));
        for (const TSqlParam& p : statement.Params)
            FConnection->BindValue(*insert, p.Name, p.Value);
        FConnection->Exec(*insert);
        // Also catches a pair listed twice in values: the first is inserted and the second is
        // skipped.
        keys.insert(key);
        ++count;
    }
    return count;
}
