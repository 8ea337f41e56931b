#include "ppk/uPpkCsv.h"

#include "ppk/uPpkXml.h"

namespace {

// Code points of the bytes 0x80 to 0xFF of Windows-1250 (0 where the code
// page leaves the byte undefined).
const char16_t Cp1250High[128] = {
    0x20AC, 0x0000, 0x201A, 0x0000, 0x201E, 0x2026, 0x2020, 0x2021,
    0x0000, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,
    0x0000, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0000, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

QString Amount(Currency value) { return PpkAmountText(value, QLatin1Char(',')); }

QString YesNo(bool value) { return value ? QStringLiteral("T") : QStringLiteral("N"); }

QStringList Headers(std::initializer_list<const char*> names)
{
    QStringList list;
    for (const char* n : names)
        list << QLatin1String(n);
    return list;
}

}  // namespace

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
            if (n == 0)
                text += PpkCsvLine(Headers({"LP", "NR_PESEL", "DOK_TOZSAMOSCI_RODZAJ", "DOK_TOZSAMOSCI_SERIA_NUMER",
                                            "UCZESTNIK_IDENTYFIKATOR_INFORMATYCZNY", "NAZWISKO", "IMIE",
                                            "DATA_DEKLARACJI", "TYP_DEKLARACJI", "PROCENT_SKLADKI"}));
            text += PpkCsvLine({QString::number(++n), d.Identity.Pesel, QString(), QString(),
                                QString::number(d.Identity.PersonId), d.Identity.LastName, d.Identity.FirstName,
                                PpkDateText(decl.Date), decl.Kind, decl.HasPercent() ? Amount(decl.Percent) : QString()});
        }
    }
    return text;
}

QByteArray PpkEncodeCp1250(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80) {
            bytes.append(char(u));
            continue;
        }
        char out = '?';
        for (int i = 0; i < 128; ++i) {
            if (Cp1250High[i] == u) {
                out = char(0x80 + i);
                break;
            }
        }
        bytes.append(out);
    }
    return bytes;
}
