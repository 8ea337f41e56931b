// Contracts with their numbering and registration dates, and the payer
// settings of a company.
#include "contracts/uCivilContractRepository.h"
#include "core/uCompanyRepository.h"

#include "contracts/uCivilContractTables.h"
#include "contracts/uDocumentNumbers.h"
#include "core/uCompany.h"
#include "core/uDataModule.h"
#include "core/uDbRow.h"
#include "domain/uCivilContractHelpers.h"
#include "domain/uCivilContractValidation.h"
#include "domain/uMoney.h"

#include <QMap>
#include <algorithm>

namespace {

// Turns a failed validation into an exception carrying the validator's own message. Callers use it
// as a plain statement, and the lines after it may rely on a valid record.
void RequireValid(const TContractValidationResult& result)
{
    if (!result.Valid)
        throw ECivilContractError(result.Message);
}

// The columns shared by insert and update. The company key is left out on purpose: SaveContract
// appends it for a new contract only, so an update never rewrites it. The three registration dates
// are in the list, so each full save overwrites what SetRegistrationDates stored.
TSqlParams ContractValues(const TCivilContract& c)
{
    return {
        {QStringLiteral("id_umowa_wykonawca"), c.PersonId},
        {QStringLiteral("rodzaj"), TContractKindHelper::Code(c.Kind)},
        {QStringLiteral("numer"), c.Number},
        {QStringLiteral("data_zawarcia"), c.ConclusionDate},
        {QStringLiteral("data_rozpoczecia"), c.StartDate},
        {QStringLiteral("data_zakonczenia"), c.EndDate},
        {QStringLiteral("przedmiot"), c.Subject},
        {QStringLiteral("sposob_wynagrodzenia"), TContractPayKindHelper::Code(c.PayKind)},
        {QStringLiteral("kwota"), c.Amount},
        {QStringLiteral("stawka_godzinowa"), c.HourlyRate},
        {QStringLiteral("prawa_autorskie"), c.CopyrightPercent},
        {QStringLiteral("w_siedzibie"), c.AtPayerPremises},
        {QStringLiteral("kod_zawodu"), c.OccupationCode},
        {QStringLiteral("ochrona_egzekucja"), c.EnforcementProtected},
        {QStringLiteral("stan"), TContractStatusHelper::Code(c.Status)},
        {QStringLiteral("zus_zgloszenie"), c.ZusRegisteredOn},
        {QStringLiteral("zus_wyrejestrowanie"), c.ZusDeregisteredOn},
        {QStringLiteral("rud_zgloszenie"), c.RudSentOn},
        {QStringLiteral("uwagi"), c.Notes},
    };
}

}  // namespace

QString TCivilContractRepository::NextContractNumber(qint32 companyId, TContractKind kind, int year)
{
    // The kind's symbol and the year frame the running number: for 2024 the prefix is the symbol
    // with a slash and the suffix is "/2024".
    const QString prefix = TContractKindHelper::Symbol(kind) + u'/';
    const QString suffix = u'/' + QString::number(year);
    // Numbers of every year are read, because the query filters by company and kind only; the year
    // takes part through the suffix alone.
    TDbRow row = FConnection->Select(
        QStringLiteral("SELECT numer FROM umowa WHERE id_firma = :id_firma AND rodzaj = :rodzaj"),
        {{QStringLiteral("id_firma"), companyId}, {QStringLiteral("rodzaj"), TContractKindHelper::Code(kind)}});
    QStringList numbers;
    while (row.Next())
        numbers.append(row.Text(u"numer"));
    // The result is a proposal and reserves nothing. Two workstations can be given the same
    // number, and the later save is then refused by the number check in SaveContract.
    return NextSequenceNumber(numbers, prefix, suffix);
}

void TCivilContractRepository::SaveContract(TCivilContract& contract, const QString& user)
{
    // All checks and writes use this normalised copy. The caller's contract is assigned only at
    // the very end, so an exception on the way leaves it as it was.
    TCivilContract c = TCivilContractHelper::Normalized(contract);
    CompanyById(c.CompanyId);
    RequireValid(ValidateCivilContract(c));
    RequireTextFits(c.Number, 50, QStringLiteral("Numer umowy"));
    RequireTextFits(c.Subject, 1000, QStringLiteral("Przedmiot umowy"));
    RequireTextFits(c.OccupationCode, 6, QStringLiteral("Kod zawodu"));
    RequireTextFits(c.Notes, 1000, QStringLiteral("Uwagi"));
    RequireUserFits(user);

    // The person and the number are looked up again under the write lock: a
    // person another workstation deleted, or a contract it saved with the
    // number, just before is seen there.
    const auto personOfCompany = [&] {
        // A person who is not found and a person of another company get the same refusal, so a
        // contract cannot be tied to someone outside the company's own register.
        TContractPerson person;
        if (!FindPerson(c.PersonId, person) || person.CompanyId != c.CompanyId)
            throw ECivilContractError(QStringLiteral("Wykonawca umowy nie należy do firmy."));
    };
    // This first run outside the transaction refuses early. It is repeated inside, where the
    // answer counts.
    personOfCompany();

    // Read twice: here for an early refusal, and again in the transaction, where the final value
    // also decides whether draft bills are recalculated.
    bool hadBills = false;
    if (c.Id != 0) {
        TCivilContract stored;
        if (!FindContract(c.Id, stored))
            throw ECivilContractError(QStringLiteral("Nie znaleziono umowy - mogła zostać usunięta."));
        // The version is compared here to name the user who made the other change. UpdateVersioned
        // compares it again at the write, which covers a change made between the two.
        if (stored.Version != c.Version)
            throw ECivilContractConflictError(
                QStringLiteral("Umowę %1 zmienił w międzyczasie inny użytkownik (%2) - zamknij okno i otwórz ją ponownie.")
                    .arg(stored.Number, stored.ModifiedBy));
        hadBills = !QueryBills(QStringLiteral("r.id_umowa = :id"), {{QStringLiteral("id"), c.Id}}).isEmpty();
        // A bill carries its own person, so changing the person or the kind under existing bills
        // would leave them disagreeing with their contract. Other fields may still change.
        if (hadBills && (stored.Kind != c.Kind || stored.PersonId != c.PersonId))
            throw ECivilContractError(QStringLiteral("Umowa ma rachunki - rodzaju umowy i wykonawcy nie można zmienić."));
    }
    const QString numberTaken = QStringLiteral("Umowa o numerze %1 już jest - zmień numer.").arg(c.Number);
    const auto numberFree = [&] {
        // The number must be unique in the whole company, not just within one kind. The contract's
        // own row is excluded by id, so saving it with an unchanged number passes; a new contract
        // has Id 0 and is compared with every stored row.
        const qint64 sameNumber = ReadInt64(FConnection->GetValue(
            QStringLiteral("SELECT COUNT(*) FROM umowa WHERE id_firma = :id_firma AND numer = :numer AND id <> :id"),
            {{QStringLiteral("id_firma"), c.CompanyId}, {QStringLiteral("numer"), c.Number}, {QStringLiteral("id"), c.Id}}));
        if (sameNumber > 0)
            throw ECivilContractError(numberTaken);
    };
    numberFree();
    // One bundle, used at the start of the transaction and handed to WriteAfterChecks for both the
    // insert and the update, so that the two paths keep the same rules.
    const auto checks = [&] {
        personOfCompany();
        numberFree();
    };

    const TDbStamp stamp{user, Now()};
    RunInTransaction([&] {
        checks();
        TSqlParams values = ContractValues(c);
        if (c.Id == 0) {
            // The new key goes into the copy c, which the read after the transaction needs to find
            // the row. The return leaves only the lambda, so that read still takes place.
            values.append({QStringLiteral("id_firma"), c.CompanyId});
            WriteAfterChecks(checks, [&] { c.Id = qint32(ContractTable().InsertAndGetId(*FConnection, values, stamp)); },
                             TDbConstraint::Unique, numberTaken);
            return;
        }
        // Bills added by another user since the first look count too: read
        // again under the write lock.
        hadBills = !QueryBills(QStringLiteral("r.id_umowa = :id"), {{QStringLiteral("id"), c.Id}}).isEmpty();
        // The stored kind and person are compared afresh, because the earlier look was taken
        // before the transaction. If the row has vanished meanwhile, this test is passed over and
        // the versioned update decides.
        TCivilContract current;
        if (hadBills && FindContract(c.Id, current) && (current.Kind != c.Kind || current.PersonId != c.PersonId))
            throw ECivilContractError(QStringLiteral("Umowa ma rachunki - rodzaju umowy i wykonawcy nie można zmienić."));
        WriteAfterChecks(checks, [&] {
            ContractTable().UpdateVersioned<ECivilContractConflictError>(
                *FConnection, c.Id, c.Version, values, stamp,
                QStringLiteral("Umowę %1 zmienił w międzyczasie inny użytkownik - zamknij okno i otwórz ją ponownie.")
                    .arg(c.Number));
        }, TDbConstraint::Unique, numberTaken);
        if (!hadBills)
            return;
        // The draft bills follow the changed contract. Recalculating a year of
        // a person from its earliest changed month covers every later month.
        QMap<std::pair<qint32, int>, int> fromMonth;
        // Only drafts (stan = 1) are gathered, grouped by person and year of payment with the
        // earliest month kept. Drafts paid on 10 May 2024, 8 March 2024 and 10 January 2025 give
        // month 3 for 2024 and month 1 for 2025, so two recalculations instead of three.
        for (const TContractBill& b :
             QueryBills(QStringLiteral("r.id_umowa = :id AND r.stan = 1"), {{QStringLiteral("id"), c.Id}})) {
            const auto key = std::make_pair(b.PersonId, b.PaymentDate.year());
            // The payment date places a bill in its month and year, not the dates of the contract.
            const int month = b.PaymentDate.month();
            // The key is tested first because operator[] of a QMap creates a missing entry with 0,
            // and the minimum would then be month 0.
            fromMonth[key] = fromMonth.contains(key) ? std::min(fromMonth[key], month) : month;
        }
        // Runs inside the same transaction as the contract's update and after it, so the
        // recalculation reads the contract as just saved.
        for (auto it = fromMonth.cbegin(); it != fromMonth.cend(); ++it)
            RecalculatePersonBills(it.key().first, it.key().second, it.value());
    });
    // Reading the row back gives the caller the stored version and audit fields. Without the new
    // version, a second save from the same dialog would be refused as a conflict.
    TCivilContract stored;
    if (!FindContract(c.Id, stored))
        throw ECivilContractError(QStringLiteral("Nie odczytano zapisanej umowy."));
    contract = stored;
}

// An id that is not found is no error, so deleting a contract someone else has already removed
// ends quietly. Bills in any state block the deletion, drafts included.
void TCivilContractRepository::DeleteContract(qint32 id)
{
    TCivilContract c;
    if (!FindContract(id, c))
        return;
    CompanyById(c.CompanyId);
    // The bills are counted under the write lock: a bill another workstation
    // issued just before counts.
    const QString hasBills =
        QStringLiteral("Umowa %1 ma rachunki - najpierw usuń rachunki albo anuluj umowę.").arg(c.Number);
    const auto checks = [&] {
        const qint64 bills = ReadInt64(FConnection->GetValue(
            QStringLiteral("SELECT COUNT(*) FROM umowa_rachunek WHERE id_umowa = :id"), {{QStringLiteral("id"), id}}));
        if (bills > 0)
            throw ECivilContractError(hasBills);
    };
    RunInTransaction([&] {
        // Looked up once more because the contract may have gone since the first read, which
        // served the company check and the number in the message.
        TCivilContract now;
        if (!FindContract(id, now))
            return;
        checks();
        // The reference constraint is reported with the same text as the count, so the user reads
        // one explanation whichever of the two stops the deletion.
        WriteAfterChecks(checks, [&] { ContractTable().Delete(*FConnection, id); }, TDbConstraint::Reference, hasBills);
    });
}

// All three dates are written on each call, so the caller must also pass those it wants to keep.
// The contract's other fields and its bills are not touched.
void TCivilContractRepository::SetRegistrationDates(qint32 id, const QDate& zusRegistered,
                                                    const QDate& zusDeregistered, const QDate& rudSent,
                                                    const QString& user)
{
    TCivilContract c;
    if (!FindContract(id, c))
        throw ECivilContractError(QStringLiteral("Nie znaleziono umowy."));
    CompanyById(c.CompanyId);
    RequireUserFits(user);
    // The version is raised without a comparison: a contract dialog opened
    // before refuses its next save. A contract deleted since it was read
    // changes no row, which is no success either.
    const int rows = ContractTable().Update(*FConnection, id,
                                            {{QStringLiteral("zus_zgloszenie"), zusRegistered},
                                             {QStringLiteral("zus_wyrejestrowanie"), zusDeregistered},
                                             {QStringLiteral("rud_zgloszenie"), rudSent}},
                                            TDbStamp{user, Now()});
    // Covers a contract deleted between FindContract and the update.
    if (rows == 0)
        throw ECivilContractError(QStringLiteral("Nie znaleziono umowy."));
}

// ------------------------------------------------------------ payer settings

TZusPayerKind ProposedPayerKind(const TCompany& company)
{
    // Works from the names alone. GetPayerSettings fills in this proposal and SavePayerSettings
    // computes it again to recognise one left unchanged, so both must go through this function.
    return TZusPayerKindHelper::Propose(company.Name, company.ShortName, company.FirstName, company.LastName);
}

namespace {

// An unknown stored code becomes the module's own error, with the original message kept and a hint
// added on where to choose the kind.
TZusPayerKind PayerKindFromCode(int code)
{
    try {
        return TZusPayerKindHelper::FromCode(code);
    } catch (const EArgumentOutOfRangeException& e) {
        throw ECivilContractError(e.message() + QStringLiteral(" Wybierz rodzaj płatnika w ustawieniach płatnika."));
    }
}

}  // namespace

// Does not fail when nothing is stored: the defaults come back with a proposed payer kind.
// SavePayerSettings tells the two cases apart by Id, where 0 stands for no stored row.
TContractPayerSettings TCivilContractRepository::GetPayerSettings(qint32 companyId)
{
    TContractPayerSettings s = NewContractPayerSettings(companyId);
    TDbRow row = FConnection->Select(PayerSettingsTable().SelectSql() + QStringLiteral(" WHERE id_firma = :id_firma"),
                                     {{QStringLiteral("id_firma"), companyId}});
    // Marks the kind as proposed even when the company is not found; the default kind then stays
    // in place.
    const auto propose = [&] {
        TCompany company;
        if (FCompanies->FindById(companyId, company))
            s.PayerKind = ProposedPayerKind(company);
        s.PayerKindProposed = true;
    };
    if (!row.Next()) {
        propose();
        return s;
    }
    s.Id = row.Int(u"id");
    s.TaxOfficeCode = row.Text(u"kod_urzedu");
    s.OwnerPesel = row.Text(u"pesel_wlasciciela");
    s.PayDay = row.Int(u"dzien_wyplaty");
    s.PayNextMonth = row.Int(u"wyplata_nastepny_miesiac") == 1;
    s.ZusAccount = row.Text(u"rachunek_zus");
    s.BenefitsPayer = TBenefitsPayerHelper::FromCode(row.Int(u"zasilki"));
    // NULL means that nobody has confirmed the kind. The proposal is then worked out on each read
    // and follows a later change of the company's names.
    if (row.IsNull(u"rodzaj_platnika")) {
        propose();
    } else {
        s.PayerKind = PayerKindFromCode(row.Int(u"rodzaj_platnika"));
        s.PayerKindProposed = false;
    }
    s.ModifiedBy = row.Text(u"zmienil");
    s.ModifiedAt = row.DateTime(u"data_modyfikacji");
    s.Version = row.Int(u"wersja");
    return s;
}

// Reads the single column, so it needs neither the company nor a valid payer kind. With no stored
// row the default of new settings is returned.
TBenefitsPayer TCivilContractRepository::GetBenefitsPayer(qint32 companyId)
{
    TBenefitsPayer payer = NewContractPayerSettings(companyId).BenefitsPayer;
    ForEachRow(QStringLiteral("SELECT zasilki FROM umowa_platnik WHERE id_firma = :id_firma"),
               {{QStringLiteral("id_firma"), companyId}},
               [&](const TDbRow& row) { payer = TBenefitsPayerHelper::FromCode(row.Int(u"zasilki")); });
    return payer;
}

void TCivilContractRepository::SavePayerSettings(TContractPayerSettings& settings, const QString& user)
{
    TContractPayerSettings s = settings;
    s.TaxOfficeCode = TrimBlanks(s.TaxOfficeCode);
    s.OwnerPesel = TrimBlanks(s.OwnerPesel);
    s.ZusAccount = TrimBlanks(s.ZusAccount);
    // Blanks inside the account number go too, so "12 3456" becomes "123456" before validation
    // sees it.
    s.ZusAccount.remove(u' ');
    const TCompany company = CompanyById(s.CompanyId);
    RequireValid(ValidateContractPayerSettings(s));
    RequireUserFits(user);

    // Passes when nothing is stored yet. Otherwise both Id and version must match: settings read
    // at version 4 are refused once version 5 is stored, and so are settings with Id 0 when
    // someone else has saved the first row.
    const auto unchanged = [&](const TContractPayerSettings& stored) {
        if (stored.Id != 0 && (s.Id != stored.Id || s.Version != stored.Version))
            throw ECivilContractConflictError(
                QStringLiteral("Ustawienia płatnika zmienił w międzyczasie inny użytkownik (%1) - zamknij okno i otwórz "
                               "je ponownie.")
                    .arg(stored.ModifiedBy));
    };
    const TContractPayerSettings stored = GetPayerSettings(s.CompanyId);
    unchanged(stored);

    const TDbStamp stamp{user, Now()};
    // The kind is stored as NULL only if it is flagged as proposed and still equals the proposal.
    // Choosing another kind stores its code even with the flag left on; confirming the proposed
    // kind requires the caller to clear PayerKindProposed.
    const TSqlParams values{
        {QStringLiteral("kod_urzedu"), s.TaxOfficeCode},
        {QStringLiteral("pesel_wlasciciela"), s.OwnerPesel},
        {QStringLiteral("dzien_wyplaty"), s.PayDay},
        {QStringLiteral("wyplata_nastepny_miesiac"), s.PayNextMonth},
        {QStringLiteral("rachunek_zus"), s.ZusAccount},
        {QStringLiteral("zasilki"), TBenefitsPayerHelper::Code(s.BenefitsPayer)},
        // A proposal nobody changed stays a proposal (NULL), so that a save
        // made elsewhere (the tax office from the company window) does not
        // confirm the payer's kind in the clerk's place.
        {QStringLiteral("rodzaj_platnika"), s.PayerKindProposed && s.PayerKind == ProposedPayerKind(company)
                                                ? QVariant(QMetaType::fromType<int>())
                                                : QVariant(TZusPayerKindHelper::Code(s.PayerKind))},
    };
    RunInTransaction([&] {
        // The version passed on equals the caller's, as checked above, so a change made after that
        // read still ends as a conflict.
        if (stored.Id != 0) {
            PayerSettingsTable().UpdateVersioned<ECivilContractConflictError>(
                *FConnection, stored.Id, stored.Version, values, stamp,
                QStringLiteral("Ustawienia płatnika zmienił w międzyczasie inny użytkownik - zamknij okno i otwórz je "
                               "ponownie."));
            return;
        }
        // The first settings of the company: another workstation may have
        // saved its own just before, which this save must not take for none.
        const auto stillNone = [&] { unchanged(GetPayerSettings(s.CompanyId)); };
        // The earlier read found no row. If one exists by now, its Id differs from the caller's 0
        // and the save is refused as a conflict.
        stillNone();
        // The company key is added to a copy for the insert only; an update leaves it alone.
        TSqlParams insert = values;
        insert.append({QStringLiteral("id_firma"), s.CompanyId});
        WriteAfterChecks(stillNone, [&] { PayerSettingsTable().InsertAndGetId(*FConnection, insert, stamp); },
                         TDbConstraint::Unique,
                         QStringLiteral("Ustawienia płatnika zapisał w międzyczasie inny użytkownik - zamknij okno i "
                                        "otwórz je ponownie."));
    });
    // Returns the new Id and version to the caller, along with the proposed kind if it was stored
    // as NULL.
    settings = GetPayerSettings(s.CompanyId);
}
