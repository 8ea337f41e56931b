#include "declarations/uTaxMicroAccount.h"

#include "base/uException.h"
#include "domain/uIdentifiers.h"

QString IbanCheckDigits(const QString& accountWithoutCheck)
{
    bool digits = accountWithoutCheck.size() == 24;
    for (QChar c : accountWithoutCheck)
        digits = digits && c >= u'0' && c <= u'9';
    if (!digits)
        throw EArgumentException(QStringLiteral("Numer rachunku bez liczby kontrolnej musi mieć 24 cyfry."));
    // PL is 25 21 in the letter coding of the check, followed by the two zeros
    // that stand for the check digits being computed.
    const QString number = accountWithoutCheck + QStringLiteral("252100");
    int remainder = 0;
    for (QChar c : number)
        remainder = (remainder * 10 + (c.unicode() - u'0')) % 97;
    return QStringLiteral("%1").arg(98 - remainder, 2, 10, QChar(u'0'));
}

QString TaxMicroAccount(const QString& nip)
{
    const QString normalized = NormalizeNip(nip.trimmed().toUpper());
    if (!IsValidNip(normalized))
        return {};
    // Central bank clearing number, the fixed 222, identifier type 2 (NIP),
    // the NIP and the filler.
    const QString body = QStringLiteral("101000712222") + normalized + QStringLiteral("00");
    return IbanCheckDigits(body) + body;
}

QString PaymentPeriodText(int year, int month)
{
    return QStringLiteral("%1/%2").arg(month, 2, 10, QChar(u'0')).arg(year);
}
