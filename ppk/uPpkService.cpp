/*
 * Gathers the stored lists of a company from the reader and hands them to the functions that build
 * the PPK month, files and notices. The service decides little itself: it refuses an unknown
 * company before building a file and puts the lines of the month in order. It holds no state
 * besides the reader, so every call reads the records again.
 */
#include "ppk/uPpkService.h"

#include "base/uPolishText.h"
#include "ppk/uPpkFileBuilder.h"

#include <algorithm>

TPpkService::TPpkService(std::shared_ptr<IPpkDataReader> reader) : FReader(std::move(reader))
{
    // Tests the member because the argument is already empty after the move.
    if (!FReader)
        throw EArgumentNullException(QStringLiteral("Usługa plików PPK wymaga źródła danych."));
}

TCompany TPpkService::RequireCompany(qint32 companyId)
{
    TCompany company;
    if (!FReader->FindCompany(companyId, company))
        throw EPayrollError(QStringLiteral("Nie znaleziono firmy."));
    return company;
}

TPpkMonth TPpkService::PpkMonth(qint32 companyId, int year, int month)
{
    // Payroll items arrive for the whole year but bills for one month, so the builder also gets
    // the year and month. C++ leaves the order of these reads open, and the reader must not rely
    // on one.
    TPpkMonth result = BuildPpkMonth(FReader->PayrollItems(companyId, year), FReader->Bills(companyId, year, month),
                                     FReader->PpkSettings(companyId), year, month);
    // Lines equal in both name and item id keep the order the builder gave them.
    std::stable_sort(result.Lines.begin(), result.Lines.end(), [](const TPpkMonthLine& a, const TPpkMonthLine& b) {
        const int c = ComparePolish(a.PersonName, b.PersonName, true);
        return c != 0 ? c < 0 : a.ItemId < b.ItemId;
    });
    return result;
}

TPpkFile TPpkService::PpkFile(qint32 companyId, int year, int month, int groupIndex)
{
    const TCompany company = RequireCompany(companyId);
    // groupIndex refers to the month built here, after sorting.
    return BuildPpkContributionFile(PpkMonth(companyId, year, month), groupIndex, FReader->Persons(companyId),
                                    FReader->PpkSettings(companyId), company);
}

TPpkRegistrationFiles TPpkService::PpkRegistrationFiles(qint32 companyId, int year, int month)
{
    const TCompany company = RequireCompany(companyId);
    return TPpkFileBuilder::Registrations(year, month, FReader->PpkMembers(companyId), FReader->Persons(companyId),
                                          FReader->PpkSettings(companyId), FReader->Contracts(companyId), company);
}

TPpkDeclarationFiles TPpkService::PpkDeclarationFiles(qint32 companyId, int year, int month)
{
    const TCompany company = RequireCompany(companyId);
    return TPpkFileBuilder::Declarations(year, month, FReader->PpkMembers(companyId), FReader->Persons(companyId),
                                         FReader->PpkSettings(companyId), company);
}

TPpkNotices TPpkService::PpkNotices(qint32 companyId, const QDate& day)
{
    return BuildPpkNotices(FReader->Contracts(companyId), FReader->Persons(companyId), FReader->PpkMembers(companyId),
                           FReader->PpkSettings(companyId), day);
}
