/*
 * Turns a table's declared columns into parameterised SQL for inserting, changing and deleting
 * single rows by key, and runs it on a given connection. The constructor checks the names once and
 * prepares the column list and SELECT text. Each write builds its parameters from the caller's
 * values and, except for a neutral write, the user and time of the stamp; values are converted to
 * the kind of their column on the way. The three sorts of update share one builder and differ in
 * how they treat the version and audit columns. A request that breaks a table's rules raises
 * EArgumentException before any SQL is run.
 */
#include "core/uDbTable.h"

#include "base/uException.h"
#include "core/uDataModule.h"

#include <QRegularExpression>
#include <QSet>

namespace {

QString Col(const char16_t* s) { return QString::fromUtf16(s); }

// The first character must be a letter or underscore, so "kwota2" passes while "2kwota" and "a b"
// do not.
bool IsIdentifier(const QString& name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(name).hasMatch();
}

// Creation columns can be filled by an insert only; Assignments refuses them in every kind of
// update.
bool IsCreation(const QString& column) { return column == Col(DbCreatedBy) || column == Col(DbCreatedAt); }
bool IsModification(const QString& column) { return column == Col(DbModifiedBy) || column == Col(DbModifiedAt); }
bool IsVersion(const QString& column) { return column == Col(DbVersion); }
bool IsAudit(const QString& column) { return IsCreation(column) || IsModification(column) || IsVersion(column); }

// Being noreturn, it can end a case that returns a value elsewhere, as Money does in ColumnValue,
// without falling into the next case.
[[noreturn]] void Refuse(const QString& message) { throw EArgumentException(message); }

// A value as the column's kind writes it.
QVariant ColumnValue(const QString& table, const TDbColumn& column, const QVariant& v)
{
    const bool null = !v.isValid() || v.isNull();
    switch (column.Kind) {
    case TDbColumnKind::Text:
        return SqlTextOrNull(null ? QString() : v.toString());
    case TDbColumnKind::Int:
    case TDbColumnKind::Bool: {
        // The null keeps the integer type, so the parameter is still bound as a number and not as
        // an untyped value.
        if (null)
            return QVariant(QMetaType::fromType<qlonglong>());
        bool ok = false;
        const qlonglong n = v.toLongLong(&ok);
        if (!ok && v.metaType().id() != QMetaType::Bool)
            Refuse(QStringLiteral("Kolumna %1.%2 przyjmuje liczbę całkowitą.").arg(table, column.Name));
        // Any accepted non-zero number is stored as 1: an Int column given 5 keeps 5, a Bool
        // column given 5 gets 1.
        if (column.Kind == TDbColumnKind::Bool)
            return QVariant(qlonglong(v.toBool() ? 1 : 0));
        return QVariant(n);
    }
    case TDbColumnKind::Money:
        // Only a Currency or a null is taken. A double such as 12.5 is refused, so a binary
        // fraction cannot slip into an amount unnoticed.
        if (v.metaType() == QMetaType::fromType<Currency>())
            return v;
        if (null)
            return QVariant(QMetaType::fromType<double>());
        Refuse(QStringLiteral("Kolumna %1.%2 przyjmuje kwotę (Currency).").arg(table, column.Name));
    case TDbColumnKind::Date: {
        QDate d;
        // A time of day is cut off: 2024-03-05 17:40 is stored as 2024-03-05. A null date and time
        // gives an invalid day and so ends as a typed null below.
        if (v.metaType().id() == QMetaType::QDateTime)
            d = v.toDateTime().date();
        else if (!null)
            d = v.toDate();
        return d.isValid() ? QVariant(d) : QVariant(QMetaType::fromType<QDate>());
    }
    case TDbColumnKind::DateTime: {
        QDateTime t;
        // A bare day becomes the first moment of that day in local time.
        if (v.metaType().id() == QMetaType::QDate)
            t = v.toDate().startOfDay();
        else if (!null)
            t = v.toDateTime();
        return t.isValid() ? QVariant(t) : QVariant(QMetaType::fromType<QDateTime>());
    }
    case TDbColumnKind::Blob:
        return null ? QVariant(QMetaType::fromType<QByteArray>()) : QVariant(v.toByteArray());
    }
    // Reached only when the kind holds a number outside the enum, since every listed case returns
    // or throws.
    throw ERangeError(QStringLiteral("Nieznany rodzaj kolumny: %1.").arg(int(column.Kind)));
}

}  // namespace

QString DbColumnKindCaption(TDbColumnKind kind)
{
    switch (kind) {
    case TDbColumnKind::Text: return QStringLiteral("tekst");
    case TDbColumnKind::Int: return QStringLiteral("liczba całkowita");
    case TDbColumnKind::Money: return QStringLiteral("kwota");
    case TDbColumnKind::Date: return QStringLiteral("data");
    case TDbColumnKind::DateTime: return QStringLiteral("data i czas");
    case TDbColumnKind::Bool: return QStringLiteral("znacznik");
    case TDbColumnKind::Blob: return QStringLiteral("dane binarne");
    }
    throw ERangeError(QStringLiteral("Nieznany rodzaj kolumny: %1.").arg(int(kind)));
}

TDbTable::TDbTable(QString name, QList<TDbColumn> columns, TDbAudit audit, QString key)
    : FName(std::move(name)), FKey(std::move(key)), FColumns(std::move(columns))
{
    // The audit columns join the list before the checks, so a table that also declares one of them
    // itself is refused as having a repeated column.
    if (audit == TDbAudit::Full)
        FColumns << TDbColumn{Col(DbCreatedBy), TDbColumnKind::Text}
                 << TDbColumn{Col(DbCreatedAt), TDbColumnKind::DateTime}
                 << TDbColumn{Col(DbModifiedBy), TDbColumnKind::Text}
                 << TDbColumn{Col(DbModifiedAt), TDbColumnKind::DateTime}
                 << TDbColumn{Col(DbVersion), TDbColumnKind::Int};
    // Names become SQL text: only identifiers written in code are taken.
    QSet<QString> seen;
    if (!IsIdentifier(FName))
        Refuse(QStringLiteral("Nieprawidłowa nazwa tabeli \"%1\".").arg(FName));
    for (const TDbColumn& c : FColumns) {
        if (!IsIdentifier(c.Name) || seen.contains(c.Name))
            Refuse(QStringLiteral("Tabela %1: nieprawidłowa lub powtórzona kolumna \"%2\".").arg(FName, c.Name));
        seen.insert(c.Name);
    }
    // The key has to be a declared column: updates and Delete dereference Find(FKey) without
    // testing it for null.
    if (!seen.contains(FKey))
        Refuse(QStringLiteral("Tabela %1 nie ma kolumny klucza %2.").arg(FName, FKey));
    // Made once: reads build their statements on them, some once for every
    // person of a list.
    QStringList names;
    for (const TDbColumn& c : FColumns)
        names << c.Name;
    FColumnList = names.join(QStringLiteral(", "));
    FSelectSql = QStringLiteral("SELECT ") + FColumnList + QStringLiteral(" FROM ") + FName;
}

// The name must match exactly, letter case included. The pointer leads into FColumns and is good
// only as long as this table object.
const TDbColumn* TDbTable::Find(const QString& column) const
{
    for (const TDbColumn& c : FColumns)
        if (c.Name == column)
            return &c;
    return nullptr;
}

bool TDbTable::Has(const QString& column) const { return Find(column) != nullptr; }

// Decided by the column being present, not by the audit setting, so a table that declares the
// version column by hand counts as well.
bool TDbTable::Versioned() const { return Has(Col(DbVersion)); }

// Checks the given values against the kind of write, then walks the table's columns to build the
// parameters in declaration order, whatever order the caller used. A column neither given nor
// stamped is left out, so an insert leaves it to the database and an update leaves it unchanged.
TSqlParams TDbTable::Assignments(TWrite write, const TSqlParams& values, const TDbStamp& stamp) const
{
    QHash<QString, QVariant> given;
    for (const TSqlParam& p : values) {
        if (!Has(p.Name))
            Refuse(QStringLiteral("Tabela %1 nie ma kolumny %2.").arg(FName, p.Name));
        if (given.contains(p.Name))
            Refuse(QStringLiteral("Kolumna %1.%2 podana dwa razy.").arg(FName, p.Name));
        // An update may not move the row to another key, rewrite who created it or set the version
        // directly. Refusing the key and version here also keeps their names free for the
        // parameters of the WHERE clause.
        if (write != TWrite::Insert) {
            if (p.Name == FKey || IsCreation(p.Name) || IsVersion(p.Name))
                Refuse(QStringLiteral("Zmiana wiersza tabeli %1 nie zapisuje kolumny %2.").arg(FName, p.Name));
            // Creation and version columns were refused above, so this catches the modification
            // columns.
            if (write == TWrite::Neutral && IsAudit(p.Name))
                Refuse(QStringLiteral("Przeliczenie wiersza tabeli %1 nie zmienia kolumny %2.").arg(FName, p.Name));
        }
        given.insert(p.Name, p.Value);
    }
    // The audit columns this write fills from the stamp.
    auto stamped = [&](const QString& column) {
        // A value given by the caller wins over the stamp, so an insert can carry over an earlier
        // author or time.
        if (given.contains(column) || write == TWrite::Neutral)
            return false;
        return IsModification(column) || (write == TWrite::Insert && IsCreation(column));
    };
    TSqlParams result;
    for (const TDbColumn& c : FColumns) {
        // The version takes another path: InsertStatement adds it itself and BuildUpdate raises it
        // inside the SQL.
        if (IsVersion(c.Name))
            continue;
        if (given.contains(c.Name)) {
            result.append({c.Name, ColumnValue(FName, c, given.value(c.Name))});
        } else if (stamped(c.Name)) {
            const bool who = c.Name == Col(DbCreatedBy) || c.Name == Col(DbModifiedBy);
            // The time is needed only where a time column is really filled from the stamp; a
            // caller giving those columns itself may pass a stamp without one.
            if (!who && !stamp.Time.isValid())
                Refuse(QStringLiteral("Zapis do tabeli %1 wymaga czasu zmiany.").arg(FName));
            result.append({c.Name, ColumnValue(FName, c, who ? QVariant(stamp.User.trimmed()) : QVariant(stamp.Time))});
        }
    }
    return result;
}

// For a fully audited table with id and nazwa, given only nazwa, the columns are nazwa, the four
// creation and modification columns and the version; id is absent, so the database must supply it.
TDbStatement TDbTable::InsertStatement(const TSqlParams& values, const TDbStamp& stamp, TDbKind kind,
                                       bool returnKey) const
{
    TDbStatement s;
    s.Params = Assignments(TWrite::Insert, values, stamp);
    QStringList columns;
    QStringList placeholders;
    for (const TSqlParam& p : s.Params) {
        columns << p.Name;
        placeholders << u':' + p.Name;
    }
    // A new row starts at version 0 unless the caller gives another number, which is then bound
    // like the other values.
    if (Versioned()) {
        columns << Col(DbVersion);
        bool given = false;
        for (const TSqlParam& p : values)
            if (IsVersion(p.Name)) {
                s.Params.append({p.Name, ColumnValue(FName, *Find(p.Name), p.Value)});
                given = true;
            }
        placeholders << (given ? u':' + Col(DbVersion) : QStringLiteral("0"));
    }
    // Only a table without a version column can get here, with no values given and no audit column
    // to stamp.
    if (columns.isEmpty())
        Refuse(QStringLiteral("Wiersz tabeli %1 nie ma żadnej wartości.").arg(FName));
    // The returned-key text stands between the column list and VALUES, where SQL Server expects
    // its OUTPUT clause.
    s.Sql = QStringLiteral("INSERT INTO ") + FName + QStringLiteral(" (") + columns.join(QStringLiteral(", ")) + u')' +
            (returnKey ? SqlOutputInsertedId(TSqlDialect{QString(), QString(), kind}, FKey) : QString()) +
            QStringLiteral(" VALUES (") + placeholders.join(QStringLiteral(", ")) + u')';
    return s;
}

// Versioned tests and raises the version, Bump raises it without a test, Neutral leaves version
// and audit columns alone. The parameters of SET come first, then the key, then the expected
// version.
TDbStatement TDbTable::BuildUpdate(TWrite write, const QVariant& key, int version, const TSqlParams& values,
                                   const TDbStamp& stamp, const TDbStatus& status) const
{
    if (write == TWrite::Versioned && !Versioned())
        Refuse(QStringLiteral("Tabela %1 nie ma kolumny wersji.").arg(FName));
    // The status column goes into the SQL as text, so it must be one of the names the constructor
    // checked.
    if (!status.Column.isEmpty() && !Has(status.Column))
        Refuse(QStringLiteral("Tabela %1 nie ma kolumny %2.").arg(FName, status.Column));
    TDbStatement s;
    s.Params = Assignments(write, values, stamp);
    QStringList sets;
    for (const TSqlParam& p : s.Params)
        sets << p.Name + QStringLiteral(" = :") + p.Name;
    // Bump raises the version too, so that a Versioned write based on an older read notices it.
    // Two users read version 3; the first write makes it 4, and the second, still asking for 3,
    // matches no row.
    if (write != TWrite::Neutral && Versioned())
        sets << QStringLiteral("wersja = wersja + 1");
    // A versioned table gets here only for a neutral write, as otherwise raising the version is
    // itself a change.
    if (sets.isEmpty())
        Refuse(QStringLiteral("Zmiana wiersza tabeli %1 nie ma żadnej wartości.").arg(FName));
    s.Sql = QStringLiteral("UPDATE ") + FName + QStringLiteral(" SET ") + sets.join(QStringLiteral(", ")) +
            QStringLiteral(" WHERE ") + FKey + QStringLiteral(" = :") + FKey;
    s.Params.append({FKey, ColumnValue(FName, *Find(FKey), key)});
    if (write == TWrite::Versioned) {
        // The name is written out here while the parameter takes its name from DbVersion; the two
        // must stay the same or the value has no placeholder.
        s.Sql += QStringLiteral(" AND wersja = :wersja");
        s.Params.append({Col(DbVersion), version});
    }
    if (!status.Column.isEmpty())
        s.Sql += QStringLiteral(" AND %1 = %2").arg(status.Column).arg(status.Value);
    return s;
}

// The statement matches no row when the key is gone, the version has moved on or the status
// differs; whoever runs it has to look at the number of changed rows.
TDbStatement TDbTable::VersionedStatement(const QVariant& key, int version, const TSqlParams& values, const TDbStamp& stamp,
                                          const TDbStatus& status) const
{
    return BuildUpdate(TWrite::Versioned, key, version, values, stamp, status);
}

// The 0 passed as version is not used, because a Bump write adds no version condition.
TDbStatement TDbTable::UpdateStatement(const QVariant& key, const TSqlParams& values, const TDbStamp& stamp,
                                       const TDbStatus& status) const
{
    return BuildUpdate(TWrite::Bump, key, 0, values, stamp, status);
}

// The empty stamp is enough, since a neutral write fills nothing from it and so does not ask for a
// time.
TDbStatement TDbTable::NeutralStatement(const QVariant& key, const TSqlParams& values) const
{
    return BuildUpdate(TWrite::Neutral, key, 0, values, TDbStamp(), TDbStatus());
}

int TDbTable::Execute(TdmDatabase& db, const TDbStatement& statement)
{
    return db.ExecSQL(statement.Sql, statement.Params);
}

int TDbTable::Insert(TdmDatabase& db, const TSqlParams& values, const TDbStamp& stamp) const
{
    return Execute(db, InsertStatement(values, stamp));
}

// The statement is built for the kind of this connection, because the way to get the new key back
// depends on the database.
qint64 TDbTable::InsertAndGetId(TdmDatabase& db, const TSqlParams& values, const TDbStamp& stamp) const
{
    const TDbStatement s = InsertStatement(values, stamp, db.Kind(), true);
    return db.ExecInsertReturningId(s.Sql, s.Params);
}

int TDbTable::Update(TdmDatabase& db, const QVariant& key, const TSqlParams& values, const TDbStamp& stamp) const
{
    return Execute(db, UpdateStatement(key, values, stamp));
}

int TDbTable::UpdateIfStatus(TdmDatabase& db, const QVariant& key, const TDbStatus& status, const TSqlParams& values,
                             const TDbStamp& stamp) const
{
    // BuildUpdate takes an empty column as no condition, so without this check the update would go
    // through whatever the row's state.
    if (status.Column.isEmpty())
        Refuse(QStringLiteral("Zmiana warunkowa wiersza tabeli %1 wymaga kolumny stanu.").arg(FName));
    return Execute(db, UpdateStatement(key, values, stamp, status));
}

int TDbTable::UpdateNeutral(TdmDatabase& db, const QVariant& key, const TSqlParams& values) const
{
    return Execute(db, NeutralStatement(key, values));
}

// Removes the row by key alone, with no test of version or status; the key is converted as in the
// updates, so both find the same row.
int TDbTable::Delete(TdmDatabase& db, const QVariant& key) const
{
    return db.ExecSQL(QStringLiteral("DELETE FROM ") + FName + QStringLiteral(" WHERE ") + FKey +
                          QStringLiteral(" = :") + FKey,
                      {{FKey, ColumnValue(FName, *Find(FKey), key)}});
}
