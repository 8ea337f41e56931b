// The ZUS registrations of employees the payer has recorded as filed. They
// enter no calculation: the payer's declarations only learn from them which
// documents are already with ZUS.
#include "payroll/storage/uPayrollRepository.h"

#include "core/uDataModule.h"
#include "domain/uPayrollError.h"

namespace {

// Builds the parameter names from UTF-16 literals; the text must end with a null character.
QString P(const char16_t* name) { return QString::fromUtf16(name); }

// Reverses the "kind + 1" that SaveZusFiling writes. 2 and 3 are matched here by number, and
// anything else, 1 included, reads as ZUA. Reordering the enumeration would change what is written
// but not what is read, so both places must change together.
TContractRegistrationKind StoredKind(int code)
{
    switch (code) {
    case 2:
        return TContractRegistrationKind::crkZza;
    case 3:
        return TContractRegistrationKind::crkZwua;
    default:
        return TContractRegistrationKind::crkZua;
    }
}

}  // namespace

// Returns the filings of the whole company, grouped by person and in date order within each; the
// list is empty when none is recorded.
TPayrollZusFilings TPayrollRepository::GetZusFilings(qint32 companyId)
{
    TPayrollZusFilings filings;
    TDbRow row = FConnection->Select(
        QStringLiteral("SELECT id_umowa_wykonawca, rodzaj, data_zdarzenia, kod_tytulu, data_zlozenia, utworzyl FROM "
                       "pelvo_zgloszenie_zus WHERE id_firma = :id_firma ORDER BY id_umowa_wykonawca, data_zdarzenia, "
                       "rodzaj"),
        {{P(u"id_firma"), companyId}});
    while (row.Next()) {
        TPayrollZusFiling f;
        f.PersonId = row.Int(u"id_umowa_wykonawca");
        f.Kind = StoredKind(row.Int(u"rodzaj"));
        f.EventDate = row.Date(u"data_zdarzenia");
        f.InsuranceCode = row.Text(u"kod_tytulu");
        f.FiledOn = row.Date(u"data_zlozenia");
        f.FiledBy = row.Text(u"utworzyl");
        filings.append(f);
    }
    return filings;
}

// One call records, replaces or removes a filing: the row with the same key is deleted, and a new
// one is inserted only when FiledOn is valid. All checks come before the transaction, so a refused
// filing leaves the table as it was.
void TPayrollRepository::SaveZusFiling(qint32 companyId, const TPayrollZusFiling& filing, const QString& user)
{
    RequirePayroll(companyId);
    if (!TContractRegistrationKindHelper::IsEmployeeDocument(filing.Kind))
        throw EPayrollError(QStringLiteral("Zgłoszenie pracownika do ZUS: ZUA, ZZA albo ZWUA."));
    // The trimmed code is part of the key, so spaces around it do not make a second filing of the
    // same document.
    const QString code = filing.InsuranceCode.trimmed();
    if (filing.PersonId <= 0 || !filing.EventDate.isValid() || code.isEmpty())
        throw EPayrollError(QStringLiteral("Zgłoszenie do ZUS: brak osoby, daty albo kodu tytułu ubezpieczenia."));
    // These five values identify a filing, and both statements use them, so the insert hits
    // exactly the row the delete cleared. The kind is stored as its enumeration value plus 1.
    const TSqlParams key{{P(u"id_firma"), companyId},
                         {P(u"osoba"), filing.PersonId},
                         {P(u"rodzaj"), int(filing.Kind) + 1},
                         {P(u"data"), filing.EventDate},
                         {P(u"kod"), code}};
    const QDateTime stamp = Now();
    // Delete and insert share a transaction so that a failed insert does not lose the earlier
    // record.
    RunInTransaction([&] {
        FConnection->ExecSQL(QStringLiteral("DELETE FROM pelvo_zgloszenie_zus WHERE id_firma = :id_firma AND "
                                            "id_umowa_wykonawca = :osoba AND rodzaj = :rodzaj AND data_zdarzenia = "
                                            ":data AND kod_tytulu = :kod"),
                             key);
        // Leaves only the lambda, after the delete has run: a filing without a date means that the
        // record is withdrawn.
        if (!filing.FiledOn.isValid())
            return;
        TSqlParams values = key;
        values.append({P(u"zlozono"), filing.FiledOn});
        values.append({P(u"utworzyl"), SqlTextOrNull(user)});
        values.append({P(u"data_utworzenia"), stamp});
        FConnection->ExecSQL(QStringLiteral("INSERT INTO pelvo_zgloszenie_zus (id_firma, id_umowa_wykonawca, rodzaj, "
                                            "data_zdarzenia, kod_tytulu, data_zlozenia, utworzyl, data_utworzenia) "
                                            "VALUES (:id_firma, :osoba, :rodzaj, :data, :kod, :zlozono, :utworzyl, "
                                            ":data_utworzenia)"),
                             values);
    });
}
