/*
 * Keeps program settings as text in one database table and turns that text back into strings,
 * integers or Booleans. The getters go through Read and fall back to the caller's default, while
 * the integer and Boolean setters convert to text and hand over to SetString. Nothing is cached,
 * so each read and write reaches the database. The table must exist before the first call; the
 * schema step registered at the end creates it.
 */
#include "core/uProgramParameters.h"

#include "core/uDataModule.h"
#include "core/uDbMigrator.h"
#include "core/uDbTable.h"

#include <QDateTime>

namespace {

using enum TDbColumnKind;

// Serves the writes and Delete, which address a row by nazwa alone. Read uses its own SELECT
// instead.
const TDbTable Parameters(QStringLiteral("parametr_programu"),
                          {{u"nazwa", Text}, {u"wartosc", Text}, {u"data_modyfikacji", DateTime}}, TDbAudit::None,
                          QStringLiteral("nazwa"));

}  // namespace

TProgramParameters::TProgramParameters(TdmDatabase* connection) : FConnection(connection)
{
    // Checked once here, so the other methods use FConnection without a test. The connection must
    // outlive this object.
    if (!FConnection)
        throw EProgramParameterError(QStringLiteral("Parametry programu: brak połączenia z bazą danych."));
}

void TProgramParameters::CheckName(const QString& name)
{
    // Trimming serves this test only: a name with outer blanks passes and is then used with them.
    if (name.trimmed().isEmpty())
        throw EProgramParameterError(QStringLiteral("Parametry programu: podaj nazwę parametru."));
    if (name.size() > MaxNameLength)
        throw EProgramParameterError(
            QStringLiteral("Parametry programu: nazwa parametru dłuższa niż %1 znaków.").arg(MaxNameLength));
}

bool TProgramParameters::Read(const QString& name, QString& value) const
{
    CheckName(name);
    TDbRow row = FConnection->Select(QStringLiteral("SELECT wartosc FROM parametr_programu WHERE nazwa = :nazwa"),
                                     {{QStringLiteral("nazwa"), name}});
    const bool found = row.Next();
    // Without a row `value` stays untouched, so callers must go by the result.
    if (found)
        value = row.Text(u"wartosc");
    return found;
}

bool TProgramParameters::Exists(const QString& name) const
{
    QString value;
    return Read(name, value);
}

QString TProgramParameters::GetString(const QString& name, const QString& defaultValue) const
{
    QString value;
    return Read(name, value) ? value : defaultValue;
}

int TProgramParameters::GetInteger(const QString& name, int defaultValue) const
{
    QString value;
    if (!Read(name, value))
        return defaultValue;
    bool ok = false;
    // " 42 " gives 42; "12a", an empty text or "3000000000", which does not fit an int, gives the
    // default.
    const int result = value.trimmed().toInt(&ok, 10);
    return ok ? result : defaultValue;
}

bool TProgramParameters::GetBoolean(const QString& name, bool defaultValue) const
{
    QString value;
    if (!Read(name, value))
        return defaultValue;
    const QString v = value.trimmed();
    if (v == QStringLiteral("1"))
        return true;
    if (v == QStringLiteral("0"))
        return false;
    return defaultValue;
}

void TProgramParameters::SetString(const QString& name, const QString& value)
{
    CheckName(name);
    // Tested before any write, so a text that is too long leaves the stored value as it was.
    if (value.size() > MaxValueLength)
        throw EProgramParameterError(
            QStringLiteral("Parametr %1: wartość dłuższa niż %2 znaków.").arg(name).arg(MaxValueLength));
    const TDbStamp stamp{QString(), QDateTime::currentDateTime()};
    // Zero changed rows means the name is new: the first SetInteger("x", 5) inserts "5", a later
    // SetInteger("x", 6) only updates.
    if (Parameters.Update(*FConnection, name, {{QStringLiteral("wartosc"), value}}, stamp) == 0)
        Parameters.Insert(*FConnection, {{QStringLiteral("nazwa"), name}, {QStringLiteral("wartosc"), value}}, stamp);
}

void TProgramParameters::SetInteger(const QString& name, int value)
{
    SetString(name, QString::number(value));
}

void TProgramParameters::SetBoolean(const QString& name, bool value)
{
    SetString(name, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TProgramParameters::Delete(const QString& name)
{
    CheckName(name);
    Parameters.Delete(*FConnection, name);
}

QString TProgramParameters::TableSql(const TdmDatabase& db)
{
    // The column widths come from the same constants that CheckName and SetString test, so a text
    // that passes them fits its column.
    return QStringLiteral("CREATE TABLE parametr_programu (nazwa ") + SqlStringType(db, MaxNameLength) +
           QStringLiteral(" NOT NULL, wartosc ") + SqlStringType(db, MaxValueLength) +
           QStringLiteral(", data_modyfikacji ") + SqlDateTimeType(db) +
           QStringLiteral(", CONSTRAINT pk_parametr_programu PRIMARY KEY (nazwa))");
}

void RegisterProgramParametersSchemaSteps(TDbMigrator& migrator)
{
    migrator.AddProc(QStringLiteral("ParametryProgramu"), 1, QStringLiteral("Tabela parametrów programu"),
                     [](TdmDatabase& db) { db.ExecSQL(TProgramParameters::TableSql(db)); });
}
