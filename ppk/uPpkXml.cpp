/*
 * Turns the three kinds of PPK files into XML by appending lines to one string in the writer. The
 * constructor writes the header and leaves the root and DANE_UCZESTNIKA open, the participants are
 * added inside, and Finish closes both. The writer tracks depth but not names, so the caller must
 * pair each Open with a Close of the same name, innermost first. OpenParticipant leaves UCZESTNIK
 * open as well, so that each kind of file can add its own blocks before closing it.
 */
#include "ppk/uPpkXml.h"

namespace {

QString Escaped(QString text)
{
    // The ampersand must go first. Replaced after the others it would hit their results too,
    // turning "<" into "&amp;lt;" instead of "&lt;".
    text.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    text.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    text.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    text.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
    return text;
}

}  // namespace

QString PpkDateText(const QDate& date)
{
    // The empty text matters to Element, which then leaves the whole tag out instead of writing a
    // blank date.
    return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

QString PpkAmountText(Currency value, QChar decimalSeparator)
{
    QString text = value.toString(2);
    text.replace(QLatin1Char('.'), decimalSeparator);
    return text;
}

TPpkXmlWriter::TPpkXmlWriter(const QString& nip, const QString& regon, const QString& contractNumber,
                             const QDateTime& generated)
{
    Line(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    // The root is written with Line because it carries an attribute, which Open would pass on to
    // nobody: Close needs the bare name. The depth is therefore set by hand to 1, as Open would
    // have done.
    Line(QStringLiteral("<PPK wersja=\"1.0\">"));
    FDepth = 1;
    Element(QStringLiteral("WERSJA"), QStringLiteral("GRUPA_PPK 2.00"));
    Element(QStringLiteral("GENERACJA"), generated.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    Open(QStringLiteral("PRACODAWCA"));
    Element(QStringLiteral("NIP"), nip);
    Element(QStringLiteral("REGON"), regon);
    Element(QStringLiteral("NR_UMOWY_PPK"), contractNumber);
    Close(QStringLiteral("PRACODAWCA"));
    Open(QStringLiteral("DANE_UCZESTNIKA"));
}

void TPpkXmlWriter::Line(const QString& text)
{
    // The indent follows the current depth: UCZESTNIK is opened at depth 2 and gets four spaces,
    // its elements at depth 3 get six.
    FText += QString(2 * FDepth, QLatin1Char(' ')) + text + QStringLiteral("\r\n");
}

void TPpkXmlWriter::Open(const QString& name)
{
    Line(QLatin1Char('<') + name + QLatin1Char('>'));
    // Raised after the line is written, and lowered in Close before it, so that both tags stand at
    // the same indent.
    ++FDepth;
}

void TPpkXmlWriter::Close(const QString& name)
{
    --FDepth;
    Line(QStringLiteral("</") + name + QLatin1Char('>'));
}

void TPpkXmlWriter::Element(const QString& name, const QString& value)
{
    // A missing value disappears without any error, so required data has to be checked before the
    // writer is reached. A zero amount is not empty and is written as "0.00".
    if (value.isEmpty())
        return;
    Line(QLatin1Char('<') + name + QLatin1Char('>') + Escaped(value) + QStringLiteral("</") + name + QLatin1Char('>'));
}

void TPpkXmlWriter::OpenParticipant(const TPpkIdentity& identity)
{
    Open(QStringLiteral("UCZESTNIK"));
    Element(QStringLiteral("ID_KADRY"), QString::number(identity.PersonId));
    Element(QStringLiteral("IMIE"), identity.FirstName);
    Element(QStringLiteral("IMIE_2"), identity.SecondName);
    Element(QStringLiteral("NAZWISKO"), identity.LastName);
    Element(QStringLiteral("PLEC"), PpkSexCode(identity));
    Element(QStringLiteral("OBYW"), identity.Country);
    Element(QStringLiteral("NR_PESEL"), identity.Pesel);
    Element(QStringLiteral("DATA_UR"), PpkDateText(identity.BirthDate));
}

void TPpkXmlWriter::WriteDeclarations(const TPpkDeclarations& declarations)
{
    // Open and Close write their tags regardless of content, so without this return an empty list
    // would leave an empty DANE_DEKLARACJI block.
    if (declarations.isEmpty())
        return;
    Open(QStringLiteral("DANE_DEKLARACJI"));
    for (const TPpkDeclaration& d : declarations) {
        Open(QStringLiteral("DEKLARACJA"));
        Element(QStringLiteral("DATA_DEKLARACJI"), PpkDateText(d.Date));
        Element(QStringLiteral("TYP_DEKLARACJI"), d.Kind);
        // Asked explicitly because a declaration without a rate would otherwise be written with
        // "0.00", which Element does not treat as empty.
        if (d.HasPercent())
            Element(QStringLiteral("PROCENT_SKLADKI"), PpkAmountText(d.Percent));
        Close(QStringLiteral("DEKLARACJA"));
    }
    Close(QStringLiteral("DANE_DEKLARACJI"));
}

QString TPpkXmlWriter::Finish()
{
    // Brings the depth from 2 back to 0. The closing tags are added to the stored text, so this is
    // called once, as the last step.
    Close(QStringLiteral("DANE_UCZESTNIKA"));
    Close(QStringLiteral("PPK"));
    return FText;
}

QString PpkContributionsXml(const TPpkFile& file, const QDateTime& generated)
{
    TPpkXmlWriter w(file.Nip, file.Regon, file.ContractNumber, generated);
    for (const TPpkFileParticipant& p : file.Participants) {
        w.OpenParticipant(p.Identity);
        w.Open(QStringLiteral("SKLADKA"));
        w.Element(QStringLiteral("SKL_ZA_OKRES"), PpkPeriodText(file.Year, file.Month));
        w.Element(QStringLiteral("UCZ_WAR_POD"), PpkAmountText(p.EmployeeBasic));
        w.Element(QStringLiteral("UCZ_WAR_DOD"), PpkAmountText(p.EmployeeExtra));
        w.Element(QStringLiteral("FIR_WAR_POD"), PpkAmountText(p.EmployerBasic));
        w.Element(QStringLiteral("FIR_WAR_DOD"), PpkAmountText(p.EmployerExtra));
        w.Element(QStringLiteral("UCZ_OBNIZ_SKL_POD"), p.Reduced ? QStringLiteral("T") : QStringLiteral("N"));
        w.Close(QStringLiteral("SKLADKA"));
        w.Close(QStringLiteral("UCZESTNIK"));
    }
    return w.Finish();
}

QString PpkRegistrationXml(const TPpkRegistrationFile& file, const QDateTime& generated)
{
    TPpkXmlWriter w(file.Nip, file.Regon, file.ContractNumber, generated);
    for (const TPpkRegistrant& r : file.Registrants) {
        w.OpenParticipant(r.Identity);
        w.Open(QStringLiteral("REJESTRACJA"));
        // This element takes the month alone, 2024-03 for 15 March 2024, so PpkDateText does not
        // fit. An invalid date again gives an empty text and no element.
        w.Element(QStringLiteral("DATA_OBOWIAZKU"),
                  r.ObligationDate.isValid() ? r.ObligationDate.toString(QStringLiteral("yyyy-MM")) : QString());
        w.Element(QStringLiteral("DATA_ZATRUDNIENIA"), PpkDateText(r.EmploymentDate));
        w.Element(QStringLiteral("KONTAKT_EMAIL"), r.Email);
        w.Element(QStringLiteral("KONTAKT_TEL"), r.Phone);
        w.Element(QStringLiteral("ADR_ZAM_KRAJ"), r.Country);
        w.Element(QStringLiteral("ADR_ZAM_KOD_POCZ"), r.PostalCode);
        w.Element(QStringLiteral("ADR_ZAM_POCZ"), r.Post);
        w.Element(QStringLiteral("ADR_ZAM_MSC"), r.City);
        w.Element(QStringLiteral("ADR_ZAM_ULICA"), r.Street);
        w.Element(QStringLiteral("ADR_ZAM_NR_DOMU"), r.HouseNumber);
        w.Element(QStringLiteral("ADR_ZAM_NR_MIESZ"), r.FlatNumber);
        w.Element(QStringLiteral("FIR_SKL_DOD_PROCENT"), PpkAmountText(r.EmployerExtra));
        w.Close(QStringLiteral("REJESTRACJA"));
        // The declarations stand beside REJESTRACJA, inside the same UCZESTNIK, which is why that
        // block is closed first.
        w.WriteDeclarations(r.Declarations);
        w.Close(QStringLiteral("UCZESTNIK"));
    }
    return w.Finish();
}

QString PpkDeclarationsXml(const TPpkDeclarationFile& file, const QDateTime& generated)
{
    TPpkXmlWriter w(file.Nip, file.Regon, file.ContractNumber, generated);
    for (const TPpkDeclarant& d : file.Declarants) {
        w.OpenParticipant(d.Identity);
        w.WriteDeclarations(d.Declarations);
        w.Close(QStringLiteral("UCZESTNIK"));
    }
    return w.Finish();
}
