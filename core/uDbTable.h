#pragma once
// Table descriptions and the writes built from them. A repository describes
// each of its tables once - the name, the columns in the table's order with
// their kinds, the key - and lets the description write the statements that
// only repeat column names:
//
//   using enum TDbColumnKind;
//   const TDbTable Bonuses(QStringLiteral("premia"),
//                          {{u"id", Int}, {u"id_firma", Int}, {u"kwota", Money}, {u"uwagi", Text}}, TDbAudit::Full);
//
//   const TDbStamp stamp{user, clock()};
//   TSqlParams values{{QStringLiteral("kwota"), b.Amount}, {QStringLiteral("uwagi"), b.Notes}};
//   if (b.Id == 0) {
//       values.append({QStringLiteral("id_firma"), companyId});
//       b.Id = Bonuses.InsertAndGetId(db, values, stamp);
//   } else {
//       Bonuses.UpdateVersioned<EPayrollConflictError>(db, b.Id, b.Version, values, stamp,
//           QStringLiteral("Premię zmienił w międzyczasie inny użytkownik - zamknij okno i otwórz je ponownie."));
//   }
//
// Queries stay hand-written SQL; SelectSql gives the column list, and rows are
// read by column name with TDbRow.
//
// Statements list the columns in the table's order, the version last, each
// bound by name (":name"), and end in "WHERE <key> = :<key>" with the update's
// conditions; the key is given as a value of its column (an id, a name).
// Values are converted by the column's kind: an empty text, a null date and a
// null value are written as NULL, flags as 1 and 0, money only from Currency.
// A value for a column the table does not have, a column named twice, money
// given as anything but Currency, or a value that the kind of write may not
// set raises EArgumentException: these are faults of the code.
//
// Audit columns of edited tables: utworzyl and data_utworzenia are written by
// inserts only, zmienil and data_modyfikacji by inserts and by the updates
// that change a row on behalf of a user, all from the save's stamp unless the
// values name them; wersja is written as 0 by an insert (unless the values
// give another start) and raised by one on such updates.

#include "core/uDbValues.h"
#include "core/uSqlDialect.h"

#include <QDateTime>
#include <QList>
#include <QString>

class TdmDatabase;

enum class TDbColumnKind { Text, Int, Money, Date, DateTime, Bool, Blob };
// "tekst", "liczba całkowita", ...; ERangeError for a value outside the enumeration.
QString DbColumnKindCaption(TDbColumnKind kind);

struct TDbColumn {
    QString Name;
    TDbColumnKind Kind = TDbColumnKind::Text;

    TDbColumn(QString name, TDbColumnKind kind) : Name(std::move(name)), Kind(kind) {}
    TDbColumn(const char16_t* name, TDbColumnKind kind) : Name(QString::fromUtf16(name)), Kind(kind) {}
};

// The audit columns of edited tables and the version column.
inline constexpr char16_t DbCreatedBy[] = u"utworzyl";
inline constexpr char16_t DbCreatedAt[] = u"data_utworzenia";
inline constexpr char16_t DbModifiedBy[] = u"zmienil";
inline constexpr char16_t DbModifiedAt[] = u"data_modyfikacji";
inline constexpr char16_t DbVersion[] = u"wersja";

// TDbAudit::Full appends utworzyl, data_utworzenia, zmienil, data_modyfikacji
// and wersja to the described columns (where the table has them last). A
// table that has some of them, or has them elsewhere, lists them itself.
enum class TDbAudit { None, Full };

// Who saves and when: one stamp per save, used for every audit column it writes.
struct TDbStamp {
    QString User;    // written trimmed
    QDateTime Time;  // the clock's value, with the time of day
};

// The condition of a status-conditional update, "AND <column> = <value>".
struct TDbStatus {
    QString Column;
    int Value = 0;
};

// A statement with its parameters, as a write runs it.
struct TDbStatement {
    QString Sql;
    TSqlParams Params;
};

class TDbTable {
public:
    TDbTable(QString name, QList<TDbColumn> columns, TDbAudit audit = TDbAudit::None,
             QString key = QStringLiteral("id"));

    const QString& Name() const { return FName; }
    const QString& Key() const { return FKey; }
    const QList<TDbColumn>& Columns() const { return FColumns; }
    bool Has(const QString& column) const;
    bool Versioned() const;

    // Every column in the table's order: "id, kod, data_od".
    const QString& ColumnList() const { return FColumnList; }
    // "SELECT <ColumnList> FROM <name>".
    const QString& SelectSql() const { return FSelectSql; }

    // --- writes; each returns the number of rows it changed ---
    // INSERT of the given columns with the audit columns and the version.
    int Insert(TdmDatabase& db, const TSqlParams& values, const TDbStamp& stamp = {}) const;
    // The same, returning the key the database gave the new row (OUTPUT
    // INSERTED.<key> on SQL Server, the last inserted rowid on SQLite).
    qint64 InsertAndGetId(TdmDatabase& db, const TSqlParams& values, const TDbStamp& stamp = {}) const;

    // Versioned: sets the values, zmienil, data_modyfikacji and wersja + 1
    // where the row still has the version the caller read (and, given, the
    // status). No row matched: EConflict (the area's conflict error) with the
    // caller's message.
    template <class EConflict>
    int UpdateVersioned(TdmDatabase& db, const QVariant& key, int version, const TSqlParams& values,
                        const TDbStamp& stamp, const QString& conflictMessage, const TDbStatus& status = {}) const
    {
        const int rows = Execute(db, VersionedStatement(key, version, values, stamp, status));
        if (rows == 0)
            throw EConflict(conflictMessage);
        return rows;
    }
    // Version bump without compare: the same without the version condition,
    // so a dialog that read the row before refuses its next save.
    int Update(TdmDatabase& db, const QVariant& key, const TSqlParams& values, const TDbStamp& stamp) const;
    // Status-conditional (approval and its withdrawal): a bump where the row
    // still has the status.
    int UpdateIfStatus(TdmDatabase& db, const QVariant& key, const TDbStatus& status, const TSqlParams& values,
                       const TDbStamp& stamp) const;
    // Version-neutral (recalculated figures): sets the values only; neither
    // the version nor an audit column may be among them.
    int UpdateNeutral(TdmDatabase& db, const QVariant& key, const TSqlParams& values) const;
    // "DELETE FROM <name> WHERE <key> = :<key>".
    int Delete(TdmDatabase& db, const QVariant& key) const;

    // --- the statements the writes run ---
    // `kind` decides the OUTPUT clause of InsertAndGetId (SqlServer).
    TDbStatement InsertStatement(const TSqlParams& values, const TDbStamp& stamp, TDbKind kind = TDbKind::None,
                                 bool returnKey = false) const;
    TDbStatement VersionedStatement(const QVariant& key, int version, const TSqlParams& values, const TDbStamp& stamp,
                                    const TDbStatus& status = {}) const;
    TDbStatement UpdateStatement(const QVariant& key, const TSqlParams& values, const TDbStamp& stamp,
                                 const TDbStatus& status = {}) const;
    TDbStatement NeutralStatement(const QVariant& key, const TSqlParams& values) const;

private:
    enum class TWrite { Insert, Versioned, Bump, Neutral };
    const TDbColumn* Find(const QString& column) const;
    TDbStatement BuildUpdate(TWrite write, const QVariant& key, int version, const TSqlParams& values,
                             const TDbStamp& stamp, const TDbStatus& status) const;
    // The given values checked and converted by kind, with the audit values
    // the write adds, in the table's order (the version is left to the caller).
    TSqlParams Assignments(TWrite write, const TSqlParams& values, const TDbStamp& stamp) const;
    static int Execute(TdmDatabase& db, const TDbStatement& statement);

    QString FName;
    QString FKey;
    QList<TDbColumn> FColumns;
    QString FColumnList;
    QString FSelectSql;
};
