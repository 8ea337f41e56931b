#pragma once
// Decides for one month whom the employer registers with its financial
// institutions and which declarations of participants it reports, one file
// per institution. Any problem of any participant refuses the whole month with
// one EPpkFileError; other findings become warnings of the files.

#include "ppk/uPpkFile.h"

#include <QList>

class TPpkFileBuilder {
public:
    // Participants whose first PPK entry with contributions starts in the month.
    static TPpkRegistrationFiles Registrations(int year, int month, const TPpkMembers& members,
                                               const TContractPersons& persons, const TPpkSettingsList& settings,
                                               const TEmploymentContracts& contracts, const TCompany& company);
    // Resignations, resumptions and rate changes dated in the month.
    static TPpkDeclarationFiles Declarations(int year, int month, const TPpkMembers& members,
                                             const TContractPersons& persons, const TPpkSettingsList& settings,
                                             const TCompany& company);
};

// The distinct person ids of the entries in order of first appearance.
QList<qint32> PpkMemberPersonIds(const TPpkMembers& members);
// Adds a declaration dated in the month: a second one of the same kind with
// another date or rate sets the duplicate flag and wins when not earlier.
void AddPpkDeclaration(TPpkDeclarations& list, int year, int month, const QDate& date, const QString& kind,
                       Currency percent, bool& duplicate);
// A copy sorted by last and first name (Polish order, case ignored), then id.
TPpkDeclarants SortPpkDeclarants(const TPpkDeclarants& declarants);
// The person's phone as a Polish number of 9 digits, or empty.
QString PpkPhoneNumber(const QString& phone);
