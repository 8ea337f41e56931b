#include "domain/uZusPayerKind.h"

#include "base/uException.h"
#include "base/uPolishText.h"

#include <initializer_list>

namespace {

[[noreturn]] void Unknown(TZusPayerKind kind)
{
    throw EArgumentOutOfRangeException(QStringLiteral("Nieznany rodzaj płatnika składek (%1).").arg(int(kind)));
}

// The names in lower case without Polish letters, every run of dots, commas,
// brackets, quotes and blanks turned into one space, with a space at both
// ends: "ABC s.c" and "ABC S.C." both read " abc s c ", so that markers match
// whole words however the abbreviation is dotted.
QString FoldedWords(const QString& text)
{
    QString folded = RemovePolishAccents(text).toLower();
    for (QChar& c : folded)
        if (c == u'.' || c == u',' || c == u'"' || c == u'\'' || c == u'(' || c == u')' || c == u'\u201E'
            || c == u'\u201D' || c == u';' || c.isSpace())
            c = u' ';
    return u' ' + folded.simplified() + u' ';
}

bool HasAny(const QString& text, std::initializer_list<const char16_t*> markers)
{
    for (const char16_t* m : markers)
        if (text.contains(QString::fromUtf16(m)))
            return true;
    return false;
}

}  // namespace

QString TZusPayerKindHelper::Caption(TZusPayerKind kind)
{
    if (!ZusPayerKindCodes.IsValid(kind))
        Unknown(kind);
    return ZusPayerKindCodes.Caption(kind);
}

int TZusPayerKindHelper::DueDay(TZusPayerKind kind)
{
    switch (kind) {
    case TZusPayerKind::zpkBudgetUnit: return 5;
    case TZusPayerKind::zpkLegalPerson: return 15;
    case TZusPayerKind::zpkOther: return 20;
    }
    Unknown(kind);
}

QString TZusPayerKindHelper::DeadlineCode(TZusPayerKind kind)
{
    switch (kind) {
    case TZusPayerKind::zpkBudgetUnit: return QStringLiteral("1");
    case TZusPayerKind::zpkLegalPerson: return QStringLiteral("3");
    case TZusPayerKind::zpkOther: return QStringLiteral("6");
    }
    Unknown(kind);
}

TZusPayerKind TZusPayerKindHelper::FromCode(int code)
{
    return ZusPayerKindCodes.FromCode<EArgumentOutOfRangeException>(code);
}

TZusPayerKind TZusPayerKindHelper::Propose(const QString& name, const QString& shortName, const QString& firstName,
                                           const QString& lastName)
{
    if (!firstName.trimmed().isEmpty() && !lastName.trimmed().isEmpty())
        return TZusPayerKind::zpkOther;
    const QString names = FoldedWords(name + u' ' + shortName);
    // Partnerships (civil-law, registered, professional, limited and limited
    // joint-stock) have no legal personality.
    if (HasAny(names, {u" spolka cywilna ", u" s c ", u" sc ", u" spolka jawna ", u" sp j ", u" spolka partnerska ",
                       u" sp p ", u" spolka komandytowa ", u" spolka komandytowo-akcyjna ", u" sp k ", u" s k a ",
                       u" ska "}))
        return TZusPayerKind::zpkOther;
    // Companies, cooperatives, foundations and associations are legal
    // persons whatever words their names contain ("Biuro Podróży Nowy Urząd
    // sp. z o.o.").
    if (HasAny(names, {u" sp z o o ", u" sp z oo ", u" spolka z ograniczona odpowiedzialnoscia ", u" s a ",
                       u" spolka akcyjna ", u" prosta spolka akcyjna ", u" p s a ", u" psa ", u" spoldzielnia ",
                       u" fundacja ", u" stowarzyszenie "}))
        return TZusPayerKind::zpkLegalPerson;
    // Public budget units: schools, communes and districts with their
    // offices, courts and prosecutors, welfare centres.
    if (HasAny(names, {u" jednostka budzetowa ", u" zaklad budzetowy ", u" samorzadowy zaklad budzetowy ", u" urzad ",
                       u" starostwo ", u" gmina ", u" gminy ", u" powiat ", u" powiatu ", u" sad ", u" prokuratura ",
                       u" szkola ", u" szkoly ", u" zespol szkol ", u" przedszkole ", u" liceum ", u" gimnazjum ",
                       u" technikum ", u" osrodek pomocy spolecznej ", u" centrum uslug spolecznych ",
                       u" centrum pomocy rodzinie ", u" dom pomocy spolecznej "}))
        return TZusPayerKind::zpkBudgetUnit;
    // Any other payer that is not a natural person is taken for a legal
    // person: the earlier of the two remaining deadlines keeps the payment in
    // time until the clerk says otherwise.
    return TZusPayerKind::zpkLegalPerson;
}

QDate ZusDueDate(TZusPayerKind kind, int year, int month)
{
    const QDate first(year, month, 1);
    if (!first.isValid())
        return {};
    const QDate next = first.addMonths(1);
    return QDate(next.year(), next.month(), TZusPayerKindHelper::DueDay(kind));
}

QDate ZusDueDateOfPayment(TZusPayerKind kind, const QDate& paymentDate)
{
    if (!paymentDate.isValid())
        return {};
    return ZusDueDate(kind, paymentDate.year(), paymentDate.month());
}
