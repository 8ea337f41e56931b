/*
 * Turns contract, person and absence data into the short Polish phrases used on employment
 * documents. The functions share no state, and several return an empty string when their data is
 * missing. CollectDayPeriods filters absence days into the same period list that PeriodsText
 * prints, one PeriodText per entry, while LeaveDaysText formats both of its numbers through
 * DecimalText.
 */
#include "documents/uEmploymentCertificate.h"

#include "base/uPrintDocument.h"

#include <QLocale>

QString WorkTimeFractionText(int numerator, int denominator)
{
    return denominator < 1 ? QString() : FractionText(numerator, denominator) + QStringLiteral(" etatu");
}

QString PersonFullName(const TContractPerson& person)
{
    // A blank second name is skipped so that it leaves no double space; the final trim removes the
    // space left by an empty first or last name.
    QStringList parts{person.FirstName.trimmed()};
    if (!person.SecondName.trimmed().isEmpty())
        parts << person.SecondName.trimmed();
    parts << person.LastName.trimmed();
    return parts.join(u' ').trimmed();
}

QString AddressPlace(const QString& addressLine)
{
    QString code, town;
    SplitPostalAddress(addressLine, code, town);
    return town;
}

QString TerminationDescription(const TEmploymentContract& contract)
{
    const QString mode = TerminationModeCaption(contract.TerminationModeCode);
    // Code 550 prints the text stored in the contract itself; other codes get their fixed caption.
    const QString basis = contract.TerminationLegalCode == u"550" ? contract.TerminationLegalText.trimmed()
                                                                   : TerminationLegalCaption(contract.TerminationLegalCode);
    if (!mode.isEmpty() && !basis.isEmpty())
        return mode + QStringLiteral(" - ") + basis;
    return mode.isEmpty() ? basis : mode;
}

QString TerminationSideText(const TEmploymentContract& contract)
{
    const QString side = TerminationInitiatorCaption(contract.TerminationInitiatedBy);
    if (!side.isEmpty())
        return side;
    // Without a recorded initiator the side follows from the termination mode code; a code in
    // neither list gives an empty text.
    const QString code = contract.TerminationModeCode.trimmed().toUpper();
    static const QStringList employer{QStringLiteral("23R"), QStringLiteral("25R"), QStringLiteral("26R"),
                                      QStringLiteral("27R"), QStringLiteral("32R"), QStringLiteral("33R"),
                                      QStringLiteral("34R")};
    static const QStringList employee{QStringLiteral("20R"), QStringLiteral("24R"), QStringLiteral("35R"),
                                      QStringLiteral("36R")};
    if (employer.contains(code))
        return QStringLiteral("pracodawca");
    if (employee.contains(code))
        return QStringLiteral("pracownik");
    return {};
}

QString PeriodText(const QDate& from, const QDate& to)
{
    // An open period must be caught first, because the later branches print or compare the end
    // date.
    if (!to.isValid())
        return QStringLiteral("od ") + FormatPrintDate(from);
    if (from == to)
        return FormatPrintDate(from);
    return FormatPrintDate(from) + QStringLiteral(" - ") + FormatPrintDate(to);
}

QString PeriodsText(const TZ3Periods& periods, bool withCodes)
{
    QStringList parts;
    for (const TZ3Period& p : periods) {
        QString text = PeriodText(p.DateFrom, p.DateTo);
        if (withCodes && !p.Code.isEmpty())
            text += QStringLiteral(" (") + p.Code + QLatin1Char(')');
        parts << text;
    }
    return parts.join(QStringLiteral("; "));
}

QString DecimalText(const Currency& value)
{
    // Rounds to hundredths: raw 75000 gives 750, so whole 7 and fraction 50, printed as 7,5 where
    // the locale uses a comma.
    const qint64 hundredths = RoundHalfAwayFromZero(value.raw(), 100) / 100;
    const qint64 whole = qAbs(hundredths) / 100;
    const qint64 fraction = qAbs(hundredths) % 100;
    // The sign is added by hand because -0.5 has a whole part of 0, which would lose it.
    QString text = (hundredths < 0 ? QStringLiteral("-") : QString()) + QString::number(whole);
    if (fraction == 0)
        return text;
    // Padding keeps 5 hundredths as 05. The fraction is not zero here, so at most one trailing
    // zero can be cut.
    QString decimals = QStringLiteral("%1").arg(fraction, 2, 10, QLatin1Char('0'));
    if (decimals.endsWith(u'0'))
        decimals.chop(1);
    return text + QLocale().decimalPoint() + decimals;
}

QString LeaveDaysText(const Currency& days, const Currency& hours)
{
    return QStringLiteral("%1 %2 (%3 godz.)")
        .arg(DecimalText(days), days == Currency::fromInt(1) ? QStringLiteral("dzień") : QStringLiteral("dni"),
             DecimalText(hours));
}

TZ3Periods CollectDayPeriods(const TAbsenceDays& days, int year, const std::function<bool(const TAbsenceDay&)>& take,
                             const std::function<QString(const TAbsenceDay&)>& code)
{
    TZ3Periods periods;
    // Year 0 takes days of every year. The year is tested first, so take is not called for days
    // outside it.
    for (const TAbsenceDay& day : days)
        if ((year == 0 || day.Date.year() == year) && take(day))
            TZ3PeriodArrayHelper::AddDay(periods, day.Date, code(day));
    return periods;
}
