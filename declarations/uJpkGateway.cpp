/*
 * Turns a company owner's details into the XML that authorises a form sent without a signature.
 * CompanyAuthData gathers the fields, Validate reports the first one that breaks a rule, and Xml
 * writes them out unchecked, so Validate has to pass first. HasOwnerData tells beforehand whether
 * the company holds the owner's names and birth date.
 */
#include "declarations/uJpkGateway.h"

#include "declarations/uKsefXades.h"

#include <QRegularExpression>

QString TJpkAuthData::Validate() const
{
    // Ten digits, the first not zero and the next two not both zero: 1010000000 matches,
    // 1000000000 does not.
    static const QRegularExpression nip(QStringLiteral("^[1-9]((\\d[1-9])|([1-9]\\d))\\d{7}$"));
    if (!nip.match(Nip).hasMatch())
        return QStringLiteral("Dane autoryzujące: nieprawidłowy NIP.");
    const QString first = FirstName.trimmed();
    if (first.isEmpty() || first.size() > 30)
        return QStringLiteral("Dane autoryzujące: podaj pierwsze imię (najwyżej 30 znaków).");
    const QString last = LastName.trimmed();
    if (last.isEmpty() || last.size() > 81)
        return QStringLiteral("Dane autoryzujące: podaj nazwisko (najwyżej 81 znaków).");
    if (!BirthDate.isValid() || BirthDate < QDate(1900, 1, 1))
        return QStringLiteral("Dane autoryzujące: podaj datę urodzenia.");
    if (Amount < Currency())
        return QStringLiteral("Dane autoryzujące: kwota przychodu nie może być ujemna.");
    return {};
}

QString TJpkAuthData::Xml() const
{
    // "0.00" whatever the locale: the amount is rounded to grosze, half away
    // from zero, and written with a point.
    const qint64 grosze = RoundHalfAwayFromZero(Amount.raw(), 100) / 100;
    // The sign is written apart because the whole part alone would lose it: -5 grosze gives "-", 0
    // and 05, so "-0.05", while -5 / 100 is plain 0.
    const QString amount = QStringLiteral("%1%2.%3")
                               .arg(grosze < 0 ? QStringLiteral("-") : QString())
                               .arg(qAbs(grosze) / 100)
                               .arg(qAbs(grosze) % 100, 2, 10, QLatin1Char('0'));
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><podp:DaneAutoryzujace xmlns:podp=\"") +
           EDeclarationSignatureNamespace() + QStringLiteral("\"><podp:NIP>") + Nip + QStringLiteral("</podp:NIP>") +
           QStringLiteral("<podp:ImiePierwsze>") + XadesXmlEscape(FirstName.trimmed()) + QStringLiteral("</podp:ImiePierwsze>") +
           QStringLiteral("<podp:Nazwisko>") + XadesXmlEscape(LastName.trimmed()) + QStringLiteral("</podp:Nazwisko>") +
           QStringLiteral("<podp:DataUrodzenia>") + BirthDate.toString(QStringLiteral("yyyy-MM-dd")) +
           QStringLiteral("</podp:DataUrodzenia><podp:Kwota>") + amount + QStringLiteral("</podp:Kwota>") +
           QStringLiteral("</podp:DaneAutoryzujace>");
}

QString EDeclarationSignatureNamespace() { return QString::fromUtf16(EDeclarationSignatureNamespaceUri); }

bool HasOwnerData(const TCompany& company)
{
    return !company.FirstName.trimmed().isEmpty() && !company.LastName.trimmed().isEmpty() && company.BirthDate.isValid();
}

TJpkAuthData CompanyAuthData(const TCompany& company, const Currency& amount)
{
    TJpkAuthData data;
    data.Nip = company.Nip;
    // Only the first given name is wanted: "Anna Maria" gives "Anna". A blank name splits into
    // nothing, and value(0) then yields an empty string, which Validate refuses.
    data.FirstName = company.FirstName.trimmed().split(u' ', Qt::SkipEmptyParts).value(0);
    data.LastName = company.LastName.trimmed();
    data.BirthDate = company.BirthDate;
    data.Amount = amount;
    return data;
}
