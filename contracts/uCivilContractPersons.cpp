// Persons of the company's register and their statements: saving with the
// PESEL rule and the row version, deleting with its refusals, and the
// recalculation of draft bills that a changed statement sets off.
#include "contracts/uCivilContractRepository.h"

#include "contracts/uCivilContractTables.h"
#include "core/uCompany.h"
#include "core/uDataModule.h"
#include "core/uDbRow.h"
#include "domain/uCivilContractHelpers.h"
#include "domain/uCivilContractValidation.h"
#include "domain/uMoney.h"

namespace {

// Raises the validator's message as this module's exception, so the save methods can list their
// checks one after another and stop at the first failure.
void RequireValid(const TContractValidationResult& result)
{
    if (!result.Valid)
        throw ECivilContractError(result.Message);
}

// Every text of a person against its column; with `charsOnly` only the
// characters are checked (on the input as typed, before blanks are
// normalised: a vertical tab must be refused, not turned into a space).
void RequirePersonTextsFit(const TContractPerson& p, bool charsOnly = false)
{
    // The entries refer to the person's own strings without copying them, which holds because the
    // table lives no longer than this call. The captions name the field in the message the user
    // gets.
    const struct {
        const QString& Text;
        int Length;
        const char16_t* Caption;
    } texts[] = {
        {p.FirstName, 100, u"Imię"},
        {p.SecondName, 100, u"Drugie imię"},
        {p.LastName, 160, u"Nazwisko"},
        {p.FamilyName, 160, u"Nazwisko rodowe"},
        {p.Citizenship, 60, u"Obywatelstwo"},
        {p.Pesel, 11, u"PESEL"},
        {p.Nip, 10, u"NIP"},
        {p.CountryCode, 2, u"Kod kraju"},
        {p.Voivodeship, 60, u"Województwo"},
        {p.County, 60, u"Powiat"},
        {p.Commune, 60, u"Gmina"},
        {p.Street, 120, u"Ulica"},
        {p.HouseNumber, 20, u"Nr domu"},
        {p.FlatNumber, 20, u"Nr lokalu"},
        {p.City, 60, u"Miejscowość"},
        {p.PostalCode, 12, u"Kod pocztowy"},
        {p.Post, 60, u"Poczta"},
        {p.TaxOfficeCode, 4, u"Urząd skarbowy"},
        {p.NfzBranch, 3, u"Oddział NFZ"},
        {p.BankAccount, 34, u"Rachunek bankowy"},
        {p.Email, 254, u"E-mail"},
        {p.Phone, 40, u"Telefon"},
        {p.Notes, 1000, u"Uwagi"},
        {p.Registered.PostalCode, 12, u"Kod pocztowy adresu zameldowania"},
        {p.Registered.City, 60, u"Miejscowość adresu zameldowania"},
        {p.Registered.Commune, 60, u"Gmina adresu zameldowania"},
        {p.Registered.Street, 120, u"Ulica adresu zameldowania"},
        {p.Registered.HouseNumber, 20, u"Nr domu adresu zameldowania"},
        {p.Registered.FlatNumber, 20, u"Nr lokalu adresu zameldowania"},
    };
    // With charsOnly the limit is the text's own length, so the length test cannot fail. A PESEL
    // typed with one stray blank has 12 characters: it passes here at first and is measured
    // against 11 only after normalising.
    for (const auto& t : texts)
        RequireTextFits(t.Text, charsOnly ? int(t.Text.size()) : t.Length, QString::fromUtf16(t.Caption));
}

// The data columns of a person (all but the key, the company and the audit).
TSqlParams PersonValues(const TContractPerson& p)
{
    // Each text written here has a length entry in RequirePersonTextsFit. A new text column has to
    // be added in both places, or an overlong value is first noticed by the database.
    return {
        {QStringLiteral("imie"), p.FirstName},
        {QStringLiteral("drugie_imie"), p.SecondName},
        {QStringLiteral("nazwisko"), p.LastName},
        {QStringLiteral("pesel"), p.Pesel},
        {QStringLiteral("nip"), p.Nip},
        {QStringLiteral("data_urodzenia"), p.BirthDate},
        {QStringLiteral("kod_kraju"), p.CountryCode},
        {QStringLiteral("wojewodztwo"), p.Voivodeship},
        {QStringLiteral("powiat"), p.County},
        {QStringLiteral("gmina"), p.Commune},
        {QStringLiteral("ulica"), p.Street},
        {QStringLiteral("nr_domu"), p.HouseNumber},
        {QStringLiteral("nr_lokalu"), p.FlatNumber},
        {QStringLiteral("miejscowosc"), p.City},
        {QStringLiteral("kod_pocztowy"), p.PostalCode},
        {QStringLiteral("poczta"), p.Post},
        {QStringLiteral("kod_urzedu"), p.TaxOfficeCode},
        {QStringLiteral("oddzial_nfz"), p.NfzBranch},
        {QStringLiteral("rachunek"), p.BankAccount},
        {QStringLiteral("email"), p.Email},
        {QStringLiteral("telefon"), p.Phone},
        {QStringLiteral("uwagi"), p.Notes},
        {QStringLiteral("aktywny"), p.Active},
        {QStringLiteral("nazwisko_rodowe"), p.FamilyName},
        {QStringLiteral("obywatelstwo"), p.Citizenship},
        {QStringLiteral("zameldowanie_kod_pocztowy"), p.Registered.PostalCode},
        {QStringLiteral("zameldowanie_miejscowosc"), p.Registered.City},
        {QStringLiteral("zameldowanie_gmina"), p.Registered.Commune},
        {QStringLiteral("zameldowanie_ulica"), p.Registered.Street},
        {QStringLiteral("zameldowanie_nr_domu"), p.Registered.HouseNumber},
        {QStringLiteral("zameldowanie_nr_lokalu"), p.Registered.FlatNumber},
    };
}

// The person's key is missing because its use differs: an insert appends it as a value, while an
// update puts it in the WHERE condition. A saved statement therefore never moves to another
// person.
TSqlParams StatementValues(const TPersonStatement& s)
{
    return {
        {QStringLiteral("obowiazuje_od"), s.ValidFrom},
        {QStringLiteral("uczen_student"), s.Student},
        {QStringLiteral("umowa_o_prace"), s.EmployedMinWage},
        {QStringLiteral("inne_zlecenie"), s.OtherMandateMinWage},
        {QStringLiteral("dzialalnosc"), TPersonBusinessHelper::Code(s.Business)},
        {QStringLiteral("prawo_do_emerytury"), TPensionRightHelper::Code(s.PensionRight)},
        {QStringLiteral("niepelnosprawnosc"), TDisabilityDegreeHelper::Code(s.Disability)},
        {QStringLiteral("dobrowolne_chorobowe"), s.VoluntarySickness},
        {QStringLiteral("dobrowolne_spoleczne"), s.VoluntarySocial},
        {QStringLiteral("pit2"), TPit2FractionHelper::Code(s.Pit2)},
        {QStringLiteral("bez_ulgi_dla_mlodych"), s.YouthReliefWaived},
        {QStringLiteral("ulga"), TTaxReliefHelper::Code(s.Relief)},
        {QStringLiteral("uwagi"), s.Notes},
    };
}

}  // namespace

// The order of the checks matters: characters on the input as typed, then normalising, then the
// rules and lengths on the normalised copy, which is what gets stored. The caller's person is
// replaced only after a successful save.
void TCivilContractRepository::SavePerson(TContractPerson& person, const QString& user)
{
    RequirePersonTextsFit(person, true);
    TContractPerson p = TContractPersonHelper::Normalized(person);
    CompanyById(p.CompanyId);
    RequireValid(ValidateContractPerson(p));
    RequirePersonTextsFit(p);
    RequireUserFits(user);

    // The PESEL is looked up under the write lock, so a person another
    // workstation saved with it just before is found here.
    const auto peselFree = [&] {
        // The search is limited to the company, so the same PESEL may appear in the registers of
        // two companies. The person's own row is left out by id, which lets an edit keep its
        // PESEL.
        TDbRow same = FConnection->Select(
            QStringLiteral("SELECT nazwisko, imie FROM umowa_wykonawca WHERE id_firma = :id_firma AND pesel = :pesel "
                           "AND id <> :id"),
            {{QStringLiteral("id_firma"), p.CompanyId}, {QStringLiteral("pesel"), p.Pesel}, {QStringLiteral("id"), p.Id}});
        // This check can name the person who already holds the PESEL. The message for the unique
        // constraint further down has only the number to show.
        if (same.Next())
            throw ECivilContractError(QStringLiteral("Wykonawca z PESEL-em %1 jest już w kartotece (%2 %3).")
                                          .arg(p.Pesel, same.Text(u"nazwisko"), same.Text(u"imie")));
        // Ends the query before the same connection goes on to write.
        same.Finish();
    };
    // The company is looked up again together with the PESEL, since the first look was taken
    // before the transaction.
    const auto checks = [&] {
        CompanyById(p.CompanyId);
        peselFree();
    };
    const TDbStamp stamp{user, Now()};
    TSqlParams values = PersonValues(p);
    RunInTransaction([&] {
        checks();
        WriteAfterChecks(checks, [&] {
            // Id 0 means a new person: the company key is added and the new Id is kept in the copy
            // for the read below. For an existing person the company is not rewritten, and a
            // version that no longer matches ends as a conflict.
            if (p.Id == 0) {
                values.append({QStringLiteral("id_firma"), p.CompanyId});
                p.Id = qint32(PersonTable().InsertAndGetId(*FConnection, values, stamp));
            } else {
                PersonTable().UpdateVersioned<ECivilContractConflictError>(
                    *FConnection, p.Id, p.Version, values, stamp,
                    QStringLiteral("Wykonawcę %1 zmienił w międzyczasie inny użytkownik - zamknij okno i otwórz je "
                                   "ponownie.")
                        .arg(TContractPersonHelper::NameFirstLast(p)));
            }
        }, TDbConstraint::Unique, QStringLiteral("Wykonawca z PESEL-em %1 jest już w kartotece.").arg(p.Pesel));
    });
    // The row is read back so that the caller holds the stored version; saving again with the old
    // one would be refused.
    TContractPerson stored;
    if (!FindPerson(p.Id, stored))
        throw ECivilContractError(QStringLiteral("Nie odczytano zapisanego wykonawcy."));
    person = stored;
}

// A person who is not found ends the call quietly, so a repeated deletion is no error. A person
// with contracts is refused, and the message points to switching the person off instead.
void TCivilContractRepository::DeletePerson(qint32 id)
{
    TContractPerson p;
    if (!FindPerson(id, p))
        return;
    CompanyById(p.CompanyId);
    // Taken before the transaction because the refusals below need the name.
    const QString name = TContractPersonHelper::NameFirstLast(p);
    // What uses the person is counted under the write lock: a contract or an
    // employment contract another workstation added just before counts.
    const auto checks = [&] {
        // Contracts count whatever their state, so a finished or cancelled one also keeps the
        // person in the register.
        const qint64 contracts = ReadInt64(FConnection->GetValue(
            QStringLiteral("SELECT COUNT(*) FROM umowa WHERE id_umowa_wykonawca = :id"), {{QStringLiteral("id"), id}}));
        if (contracts > 0)
            throw ECivilContractError(
                QStringLiteral("Wykonawca %1 ma umowy - nie można go usunąć (można go wyłączyć).").arg(name));
        // An optional hook through which other parts of the program report their use of the
        // person. An empty text means no use; any other text is placed in the message after "ma",
        // so it must read as the object of that sentence.
        if (FPersonUsage) {
            const QString usage = FPersonUsage(id);
            if (!usage.isEmpty())
                throw ECivilContractError(
                    QStringLiteral("Osoba %1 ma %2 - nie można jej usunąć (można ją wyłączyć).").arg(name, usage));
        }
    };
    RunInTransaction([&] {
        // Another workstation may have deleted the person since the first read; there is then
        // nothing left to check or delete.
        TContractPerson now;
        if (!FindPerson(id, now))
            return;
        checks();
        // Rows of other parts of the program that no check names (a work
        // schedule, a bonus) still hold the person.
        WriteAfterChecks(checks, [&] {
            // Statements belong to the person and go first, since they refer to the person's row.
            // Both deletions share the transaction, so a refusal of the second also brings the
            // statements back.
            FConnection->ExecSQL(QStringLiteral("DELETE FROM umowa_oswiadczenie WHERE id_umowa_wykonawca = :id"),
                                 {{QStringLiteral("id"), id}});
            PersonTable().Delete(*FConnection, id);
        }, TDbConstraint::Reference,
        QStringLiteral("Osoba %1 ma zapisane dane w innych częściach programu - nie można jej usunąć (można ją "
                       "wyłączyć).")
            .arg(name));
    });
}

void TCivilContractRepository::RecalculateStatementYears(qint32 personId, const QDate& firstDay)
{
    // Bills of the next year may already be drafted; later years are not.
    const int lastYear = Today().year() + 1;
    // Only the first year starts at the month of firstDay; each later one starts in January. With
    // today in 2024 and a first day of 15 September 2023, the calls are 2023 from month 9, 2024
    // from 1 and 2025 from 1. A first day beyond next year recalculates nothing.
    for (int year = firstDay.year(); year <= lastYear; ++year)
        RecalculatePersonBills(personId, year, year == firstDay.year() ? firstDay.month() : 1);
}

// Saves the statement and brings the person's draft bills in line with it in one transaction, so a
// failed recalculation also undoes the statement.
void TCivilContractRepository::SaveStatement(TPersonStatement& statement, const QString& user)
{
    TPersonStatement s = statement;
    s.Notes = TrimBlanks(s.Notes);
    TContractPerson person;
    // The statement holds only the person's key, so the person is read to reach the company.
    if (!FindPerson(s.PersonId, person))
        throw ECivilContractError(QStringLiteral("Nie znaleziono wykonawcy oświadczenia."));
    CompanyById(person.CompanyId);
    RequireValid(ValidatePersonStatement(s));
    RequireTextFits(s.Notes, 1000, QStringLiteral("Uwagi"));
    RequireUserFits(user);

    // Stays invalid for a new statement, and also for one no longer among the person's statements;
    // in the second case the update below finds no row and throws.
    QDate previousStart;
    if (s.Id != 0)
        for (const TPersonStatement& stored : GetStatements(s.PersonId))
            if (stored.Id == s.Id)
                previousStart = stored.ValidFrom;
    const QDateTime now = Now();

    RunInTransaction([&] {
        if (s.Id == 0) {
            TSqlParams values = StatementValues(s);
            values.append({QStringLiteral("id_umowa_wykonawca"), s.PersonId});
            s.Id = qint32(StatementTable().InsertAndGetId(*FConnection, values, TDbStamp{user, now}));
        } else {
            // A statement has no version: the last save wins. It must still be
            // there, and be this person's: an update that finds no row would
            // report a save that did not happen.
            TDbStatement update = StatementTable().UpdateStatement(s.Id, StatementValues(s), TDbStamp{user, now});
            // The person's key joins the condition on the id, so an Id that belongs to somebody
            // else's statement matches no row and is not overwritten.
            update.Sql += QStringLiteral(" AND id_umowa_wykonawca = :id_umowa_wykonawca");
            update.Params.append({QStringLiteral("id_umowa_wykonawca"), s.PersonId});
            if (FConnection->ExecSQL(update.Sql, update.Params) == 0)
                throw ECivilContractConflictError(QStringLiteral(
                    "Oświadczenie usunął w międzyczasie inny użytkownik - zamknij okno i otwórz je ponownie."));
        }
        // The earlier of the old and new start is used. Moving a statement from 1 March to 1 June
        // changes March to May as well, so the recalculation starts in March; moving it from June
        // to March also starts in March.
        const QDate firstDay =
            previousStart.isValid() && previousStart < s.ValidFrom ? previousStart : s.ValidFrom;
        RecalculateStatementYears(s.PersonId, firstDay);
        // The optional hook is called after the recalculation but still inside the transaction,
        // with the same first day, so the listener covers the same period.
        if (FStatementChanged)
            FStatementChanged(s.PersonId, firstDay);
    });
    // The caller keeps its own CreatedBy and CreatedAt: s is its copy.
    statement = s;
}

// An id that is not found returns without an error and without any recalculation.
void TCivilContractRepository::DeleteStatement(qint32 id)
{
    // Person, start date and company are read in advance, because the recalculation needs them
    // once the row is gone.
    TDbRow row = FConnection->Select(
        QStringLiteral("SELECT o.id_umowa_wykonawca, o.obowiazuje_od, w.id_firma FROM umowa_oswiadczenie o "
                       "JOIN umowa_wykonawca w ON w.id = o.id_umowa_wykonawca WHERE o.id = :id"),
        {{QStringLiteral("id"), id}});
    if (!row.Next())
        return;
    const qint32 personId = row.Int(u"id_umowa_wykonawca");
    const QDate start = row.Date(u"obowiazuje_od");
    const qint32 companyId = row.Int(u"id_firma");
    // The values are already copied out, so the query can be closed before the deletion uses the
    // connection.
    row.Finish();
    CompanyById(companyId);
    RunInTransaction([&] {
        StatementTable().Delete(*FConnection, id);
        // Must follow the deletion: run before it, the recalculation would still find the
        // statement. It begins at the statement's own start, as earlier months did not depend on
        // it.
        RecalculateStatementYears(personId, start);
        if (FStatementChanged)
            FStatementChanged(personId, start);
    });
}
