#pragma once
// Settings that hold for the whole database (every workstation and user):
// name and value rows of the table parametr_programu, read and written over
// the session's connection. Typed reads fall back to a default when a row is
// missing or unreadable. Integers are stored as decimal text, Booleans as
// "1" and "0"; names are used exactly as written (no trimming, no change of
// letter case).

#include "base/uException.h"

#include <QString>

class TdmDatabase;
class TDbMigrator;

class EProgramParameterError : public Exception { using Exception::Exception; };

class TProgramParameters {
public:
    static constexpr int MaxNameLength = 100;
    static constexpr int MaxValueLength = 4000;

    // Holds the connection without owning it; raises EProgramParameterError
    // without one.
    explicit TProgramParameters(TdmDatabase* connection);

    bool Exists(const QString& name) const;
    // The stored value (NULL reads as empty) or the default when there is no row.
    QString GetString(const QString& name, const QString& defaultValue = QString()) const;
    // The trimmed value as a decimal integer; the default when missing or not a number.
    int GetInteger(const QString& name, int defaultValue) const;
    // Trimmed "1" is true, "0" false; anything else or no row gives the default.
    bool GetBoolean(const QString& name, bool defaultValue) const;

    // Update, or insert when no row was changed (no transaction of their own).
    void SetString(const QString& name, const QString& value);
    void SetInteger(const QString& name, int value);
    void SetBoolean(const QString& name, bool value);
    // Deleting a missing row is no error.
    void Delete(const QString& name);

    TdmDatabase* Connection() const { return FConnection; }

    // The CREATE TABLE statement of parametr_programu on this connection.
    static QString TableSql(const TdmDatabase& db);

private:
    static void CheckName(const QString& name);
    bool Read(const QString& name, QString& value) const;

    TdmDatabase* FConnection;
};

// The schema step of the module "ParametryProgramu".
void RegisterProgramParametersSchemaSteps(TDbMigrator& migrator);
