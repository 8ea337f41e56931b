#pragma once
// Storage of the payer companies in the table "firma" (schema module
// "Firmy"). Every module that changes data of a company first makes sure the
// company exists (RequireEditable).
//
// Rows carry a version counter ("wersja"): a save of a company that another
// workstation changed after it was read is refused with ECompanyConflictError
// instead of silently overwriting that change.

#include "core/uCompany.h"

class TdmDatabase;
class TDbMigrator;

class ECompanyConflictError : public ECompanyError { using ECompanyError::ECompanyError; };

// What the signed-in user may do with the register. The default is the
// program's own access, before anyone has signed in (a new database, the
// tools); the session sets the user's after the sign-in.
struct TCompanyAccess {
    bool MayAdd = true;
    bool MayEdit = true;
    // The companies the user may see; none = every company.
    TCompanyFilterFunc MayView;
    // Makes a company the user has just added one of his, in the same
    // transaction as the new row; none = nothing to grant.
    std::function<void(qint32 companyId)> GrantAdded;
};

// Registers the schema steps of the module "Firmy" with the program-wide
// schema-step registry. Called once at program start.
void RegisterCompanySchemaSteps(TDbMigrator& migrator);

class TCompanyRepository {
public:
    // The connection is not owned. Raises EArgumentNullException without one
    // and ECompanyError for a database type other than SQL Server or SQLite.
    explicit TCompanyRepository(TdmDatabase* connection);

    static bool IsSupportedProvider(const QString& provider);

    bool SchemaExists() const;
    void CreateSchema();

    // All companies in Polish order of the short name (case ignored), equal
    // names by ascending id.
    TCompanies GetCompanies();
    bool FindById(qint32 id, TCompany& company);
    bool FindByNip(const QString& nip, TCompany& company);
    int CompanyCount();
    // Checks the access, validates, checks duplicates and the row version,
    // and stores; the caller's record becomes the stored row. A new company
    // and its grant to the user are written in one transaction.
    void Save(TCompany& company);
    void SetAccess(const TCompanyAccess& access) { FAccess = access; }
    const TCompanyAccess& Access() const { return FAccess; }
    void Delete(qint32 id);
    void RequireEditable(qint32 id);
    void RequireEditableMonth(qint32 id, int year, int month);
    void RequireEditableDate(qint32 id, const QDate& date);

    TCompanySqlDialect Dialect() const { return FDialect; }

private:
    // Refuses a NIP (or the e-mail of a revenue record) another company has.
    void RequireUnique(const TCompany& c);
    bool FindWhere(const QString& where, const QString& param, const QVariant& value, TCompany& company);

    TdmDatabase* FConnection;
    TCompanySqlDialect FDialect;
    TCompanyAccess FAccess;
};
