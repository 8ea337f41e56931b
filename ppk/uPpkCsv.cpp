/*
 * Turns contribution, registration and declaration records into semicolon-separated text. Each
 * builder writes a header line and then one line per record, and all lines pass through
 * PpkCsvLine, which does the quoting. Columns are matched by position only, so a header name and
 * its value must be added, moved or removed together. The builders return Unicode text;
 * PpkEncodeCp1250 is a separate last step for the caller.
 */
#include "ppk/uPpkCsv.h"

#include "ppk/uPpkXml.h"

#include "base/uCodePages.h"

namespace {

// Formats percentages as well as money in the rows below, always with a decimal comma.
QString Amount(Currency value) { return PpkAmountText(value, QLatin1Char(',')); }

QString YesNo(bool value) { return value ? QStringLiteral("T") : QStringLiteral("N"); }

// The names are read as Latin-1, so a header with Polish letters in a UTF-8 source would come out
// garbled.
QStringList Headers(std::initializer_list<const char*> names)
{
    QStringList list;
    for (const char* n : names)
        list << QLatin1String(n);
    return list;
}

}  // namespace

// The loop variable is a copy, so doubling the quotes leaves the caller's list unchanged. The
// fields A"B and an empty one give "A""B";"" and CR LF.
QString PpkCsvLine(const QStringList& fields)
{
    QStringList quoted;
    for (QString f : fields)
        quoted << QLatin1Char('"') + f.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    return quoted.join(QLatin1Char(';')) + QStringLiteral("\r\n");
}

QString PpkContributionsCsv(const TPpkFile& file)
{
    QString text = PpkCsvLine(Headers({"LP", "NR_PESEL", "DOK_TOZSAMOSCI_RODZAJ", "DOK_TOZSAMOSCI_SERIA_NUMER",
                                       "UCZESTNIK_IDENTYFIKATOR_INFORMATYCZNY", "NAZWISKO", "IMIE",
                                       "WARTOSC_PODST_PRACOWNIKA", "WARTOSC_DODATK_PRACOWNIKA",
                                       "WARTOSC_PODST_PRACODAWCY", "WARTOSC_DODATK_PRACODAWCY", "UCZ_OBNIZ_SKL_POD",
                                       "ZA_MIESIAC", "ZA_ROK", "PZIF_RACH_PPK", "ID_EPPK_UCZESTNIKA"}));
    int n = 0;
    for (const TPpkFileParticipant& p : file.Participants) {
        const TPpkIdentity& id = p.Identity;
        // The counter is raised before use, so LP starts at 1. Empty strings hold the places of
        // the identity document and of the last two columns; dropping one would shift the values
        // after it.
        text += PpkCsvLine({QString::number(++n), id.Pesel, QString(), QString(), QString::number(id.PersonId),
                            id.LastName, id.FirstName, Amount(p.EmployeeBasic), Amount(p.EmployeeExtra),
                            Amount(p.EmployerBasic), Amount(p.EmployerExtra), YesNo(p.Reduced),
                            QString::number(file.Month), QString::number(file.Year), QString(), QString()});
    }
    return text;
}

QString PpkRegistrationCsv(const TPpkRegistrationFile& file)
{
    QString text = PpkCsvLine(Headers(
        {"LP", "IMIE", "IMIE_2", "NAZWISKO", "OBYWATELSTWO", "NR_PESEL", "PLEC", "DOK_TOZSAMOSCI_RODZAJ",
         "DOK_TOZSAMOSCI_SERIA_NUMER", "DATA_URODZENIA", "KONTAKT_EMAIL", "KONTAKT_TELEFON",
         "UCZESTNIK_IDENTYFIKATOR_INFORMATYCZNY", "DATA_ZATRUDNIENIA", "FIRMA_DZIAL_OSOBA_UPRAWNIONA_DO_DANYCH",
         "ADR_ZAMIESZKANIA_ULICA", "ADR_ZAMIESZKANIA_NR_DOMU", "ADR_ZAMIESZKANIA_NR_MIESZ",
         "ADR_ZAMIESZKANIA_KOD_POCZ", "ADR_ZAMIESZKANIA_POCZ", "ADR_ZAMIESZKANIA_MSC", "ADR_ZAMIESZKANIA_KRAJ",
         "ADR_KORESPOND_ULICA", "ADR_KORESPOND_NR_DOMU", "ADR_KORESPOND_NR_MIESZ", "ADR_KORESPOND_KOD_POCZ",
         "ADR_KORESPOND_POCZ", "ADR_KORESPOND_MSC", "ADR_KORESPOND_KRAJ", "DATA_OBOWIAZKU",
         "PRACODAWCA_WPLATA_DOD_PROCENT", "PRACODAWCA_WPLATA_DOD_OPIS"}));
    int n = 0;
    for (const TPpkRegistrant& r : file.Registrants) {
        const TPpkIdentity& id = r.Identity;
        const QString none;
        // Street, house number, flat number and town are cut to 100, 15, 15 and 40 characters
        // here, because the identity's own clipping covers just the names. The seven empty values
        // in a row stand under the ADR_KORESPOND columns.
        text += PpkCsvLine({QString::number(++n), id.FirstName, id.SecondName, id.LastName, id.Country, id.Pesel,
                            PpkSexCode(id), none, none, PpkDateText(id.BirthDate), r.Email, r.Phone,
                            QString::number(id.PersonId), PpkDateText(r.EmploymentDate), none, r.Street.left(100),
                            r.HouseNumber.left(15), r.FlatNumber.left(15), r.PostalCode, r.Post, r.City.left(40),
                            r.Country, none, none, none, none, none, none, none, PpkDateText(r.ObligationDate),
                            Amount(r.EmployerExtra), none});
    }
    return text;
}

QString PpkDeclarationsCsv(const TPpkDeclarants& declarants)
{
    QString text;
    int n = 0;
    for (const TPpkDeclarant& d : declarants) {
        for (const TPpkDeclaration& decl : d.Declarations) {
            // The header waits for the first declaration, so people without declarations leave the
            // text empty instead of giving a lone header.
            if (n == 0)
                text += PpkCsvLine(Headers({"LP", "NR_PESEL", "DOK_TOZSAMOSCI_RODZAJ", "DOK_TOZSAMOSCI_SERIA_NUMER",
                                            "UCZESTNIK_IDENTYFIKATOR_INFORMATYCZNY", "NAZWISKO", "IMIE",
                                            "DATA_DEKLARACJI", "TYP_DEKLARACJI", "PROCENT_SKLADKI"}));
            // Numbering runs on across people: two declarations of one person and one of the next
            // get LP 1, 2 and 3. The percentage stays empty for kinds that carry none.
            text += PpkCsvLine({QString::number(++n), d.Identity.Pesel, QString(), QString(),
                                QString::number(d.Identity.PersonId), d.Identity.LastName, d.Identity.FirstName,
                                PpkDateText(decl.Date), decl.Kind, decl.HasPercent() ? Amount(decl.Percent) : QString()});
        }
    }
    return text;
}

QByteArray PpkEncodeCp1250(const QString& text)
{
    return EncodeSingleByte(text, TSingleByteCodePage::Windows1250);
}
