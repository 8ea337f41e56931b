/*
 * Feeds the yearly PIT calculation with one person's rows, so that a single form needs no read of
 * all the company's items and bills. The source object holds just a repository reference and a
 * person id, so the repository must outlive it. The payer's tax office, the PPK settings and the
 * relief limit are not narrowed to the person. PitYearStamp stands apart from the class: it
 * condenses the rows behind a year's forms into a text to compare with an earlier one.
 */
#include "declarations/uPitPersonData.h"

#include "contracts/uCivilContractRepository.h"
#include "core/uDataModule.h"
#include "core/uDbRow.h"
#include "declarations/uPitStoredData.h"
#include "payroll/storage/uPayrollRepository.h"

#include <algorithm>

TPitPersonData::TPitPersonData(TPayrollRepository& repository, qint32 personId)
    : FRepository(repository), FPersonId(personId)
{
}

TContractPersons TPitPersonData::Persons(qint32 companyId)
{
    TContractPerson person;
    // A person of another company gives the same empty list as an unknown id, so a wrong pairing
    // of ids yields no form data.
    if (!FRepository.Persons().FindPerson(FPersonId, person) || person.CompanyId != companyId)
        return {};
    return {person};
}

TContractBills TPitPersonData::Bills(qint32 companyId, int year)
{
    TContractBillFilter filter;
    filter.Year = year;
    filter.PersonId = FPersonId;
    return FRepository.Persons().GetBills(companyId, filter);
}

TPayrollItems TPitPersonData::Items(qint32 companyId, int year)
{
    return TPitStoredData::ReadPersonItems(*FRepository.Connection(), companyId, FPersonId, year);
}

TEmploymentContracts TPitPersonData::Contracts(qint32 companyId) { return FRepository.GetContracts(companyId, FPersonId); }

TPayrollOpenings TPitPersonData::Openings(qint32 companyId)
{
    // A few rows a company, from an earlier program's year.
    TPayrollOpenings list = TPitStoredData::ReadOpenings(*FRepository.Connection(), companyId);
    // The kept rows stay in the order of the read, since remove_if preserves the order of what it
    // keeps.
    list.erase(std::remove_if(list.begin(), list.end(), [this](const TPayrollOpening& o) { return o.PersonId != FPersonId; }),
               list.end());
    return list;
}

QString TPitPersonData::PayerTaxOfficeCode(qint32 companyId)
{
    return FRepository.Persons().GetPayerSettings(companyId).TaxOfficeCode;
}

TPpkSettingsList TPitPersonData::PpkSettings(qint32 companyId) { return FRepository.GetPpkSettings(companyId); }

Currency TPitPersonData::ReliefLimitOn(const QDate& date) { return FRepository.Rates()->RatesOn(date).ReliefLimit; }

namespace {

// How many rows, their ids and versions, and the last time one was made or
// changed: a row added, removed or saved moves one of them.
QString RowsStamp(TdmDatabase& db, const QString& table, const QString& where, const TSqlParams& params,
                  const QStringList& more)
{
    // The sum of ids catches a swap that the count misses: with row 7 deleted and row 9 added the
    // count is the same, but the sum grows by 2.
    const QStringList columns = QStringList{QStringLiteral("COUNT(*)"), QStringLiteral("SUM(t.id)"),
                                            QStringLiteral("MAX(t.data_modyfikacji)")} +
                                more;
    // The table, condition and column names become part of the SQL text, so they must be constants
    // of the code; values go through params. Without GROUP BY the aggregates give one row even
    // when no row matches.
    TDbRow row = db.Select(QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") +
                               table + QStringLiteral(" t WHERE ") + where,
                           params);
    QStringList parts;
    if (row.Next())
        for (int n = 0; n < columns.size(); ++n)
            parts << row.TextAt(n);
    // The separator keeps neighbouring values apart: 1 and 23 give 1/23, while 12 and 3 give 12/3.
    return parts.join(u'/');
}

}  // namespace

// Status is multiplied by id in the lists' part, so that opposite changes do not cancel out. Lists
// 3 and 5 with statuses 1 and 2 give 13, and with the statuses exchanged 11, while a plain sum of
// statuses stays 3.
QString PitYearStamp(TdmDatabase& db, qint32 companyId, int year)
{
    const TSqlParams company{{QStringLiteral("id_firma"), companyId}};
    // The end day is exclusive: the years 2023 to 2024 run from 1 January 2023 up to, but not
    // including, 1 January 2025.
    const auto paid = [&](int from, int to) {
        return TSqlParams{{QStringLiteral("id_firma"), companyId},
                          {QStringLiteral("od"), QDate(from, 1, 1)},
                          {QStringLiteral("do"), QDate(to + 1, 1, 1)}};
    };
    const QString inPeriod = QStringLiteral("t.id_firma = :id_firma AND t.data_wyplaty >= :od AND t.data_wyplaty < :do");
    const QStringList versioned{QStringLiteral("SUM(t.wersja)"), QStringLiteral("MAX(t.data_utworzenia)")};
    const QString everyRow = QStringLiteral("t.id_firma = :id_firma");
    // A list's approval and its withdrawal change its status and its audit
    // columns; the items of an approved list stay as they are.
    const QStringList lists = versioned + QStringList{QStringLiteral("SUM(t.stan * t.id)"),
                                                      QStringLiteral("SUM(t.id * t.miesiac + t.rok)"),
                                                      QStringLiteral("MIN(t.data_wyplaty)"), QStringLiteral("MAX(t.data_wyplaty)")};
    // These rows are followed through sums of their figures instead of the version columns used
    // for the other tables.
    const QStringList openings{QStringLiteral("SUM(t.przychod)"), QStringLiteral("SUM(t.koszty)"),
                               QStringLiteral("SUM(t.zaliczka)"), QStringLiteral("SUM(t.podstawa_opodatkowania)"),
                               QStringLiteral("SUM(t.skladki_odliczone)"), QStringLiteral("SUM(t.rok)")};
    // Stamps are compared as whole texts, so changing the order of the parts or their columns
    // makes every stamp taken before the change differ.
    return QStringList{RowsStamp(db, QStringLiteral("lista_plac"), inPeriod, paid(year - 1, year), lists),
                       RowsStamp(db, QStringLiteral("umowa_rachunek"), inPeriod, paid(year, year), versioned),
                       RowsStamp(db, QStringLiteral("umowa_wykonawca"), everyRow, company, versioned),
                       RowsStamp(db, QStringLiteral("umowa_o_prace"), everyRow, company, versioned),
                       RowsStamp(db, QStringLiteral("pracownik_dane_poczatkowe"), everyRow, company, openings),
                       RowsStamp(db, QStringLiteral("ppk_ustawienia"), everyRow, company, versioned)}
        .join(u';');
}
