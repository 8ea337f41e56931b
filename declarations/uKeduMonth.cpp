/*
 * Builds the monthly KEDU file of a payer: a ZUSDRA summary, a ZUSRCA with one block or more per
 * insured person, and a ZUSRSA when there are benefits or absences to report. KeduMonthDocuments
 * is the entry: CheckMonth collects what is missing, the Write functions stream the documents
 * through one shared TPayerKeduWriter, and the finished text is validated before it is returned.
 * The writer emits elements in the order of the calls, so that order is the layout of the file.
 * The summary is added up from the same month and owner records that the blocks print, so a change
 * to one side usually needs the same change to the other.
 */
#include "declarations/uKeduMonth.h"

#include "base/uSafeFile.h"
#include "declarations/uFormFieldRules.h"
#include "declarations/uFormSchemaCheck.h"
#include "domain/uCivilContractHelpers.h"
#include "domain/uIdentifiers.h"

// Swaps the first four digits for their contribution-holiday counterpart and keeps the fifth and
// sixth: 051011 becomes 051411. An empty result means the title has no counterpart, which
// CheckMonth turns into a problem before WriteOwnerBlocks relies on the code.
QString HolidayTitleCode(const QString& code)
{
    const QString d = KeepDigits(code);
    const QString head = d.left(4);
    QString holiday;
    if (head == u"0510")
        holiday = QStringLiteral("0514");
    else if (head == u"0570")
        holiday = QStringLiteral("0574");
    else if (head == u"0590")
        holiday = QStringLiteral("0594");
    else
        return {};
    return holiday + d.mid(4, 2);
}

// Both numbers are padded with zeros, so the names sort by month: 2025 and 3 give
// KEDU_DRA_2025-03.xml.
QString KeduMonthFileName(int year, int month)
{
    return QStringLiteral("KEDU_DRA_%1-%2.xml").arg(year, 4, 10, QChar(u'0')).arg(month, 2, 10, QChar(u'0'));
}

// The three leading bytes are the UTF-8 byte order mark; they belong to the file only, not to the
// text that is validated.
QByteArray KeduFileBytes(const QString& xml) { return QByteArray("\xEF\xBB\xBF") + xml.toUtf8(); }

// A failed write is rethrown as EPayerKeduError with the same message, so callers can handle
// building and saving with one exception type.
void SaveKeduFile(const QString& fileName, const QString& xml)
{
    try {
        TSafeFile::WriteWhole(fileName, KeduFileBytes(xml));
    } catch (const EFileWriteError& e) {
        throw EPayerKeduError(e.message());
    }
}

namespace {

const QString P(int n) { return QStringLiteral("p%1").arg(n); }

// Falls back to the record's id, so that a problem with a nameless person still points to
// somebody.
QString PersonLabel(const TContractPerson& p)
{
    const QString name = TContractPersonHelper::NameFirstLast(p);
    return name.isEmpty() ? QStringLiteral("Osoba (id %1)").arg(p.Id) : name;
}

// The characters of a person's names that no XML file can hold.
QStringList NameCharProblems(const QString& who, const QString& lastName, const QString& firstName, const QString& where)
{
    QStringList list;
    for (const QString& m : FormTextProblems(lastName, FormFields::KeduLastName, where) +
                                FormTextProblems(firstName, FormFields::KeduFirstName, where))
        list << who + QStringLiteral(": ") + m;
    return list;
}

// Gathers every problem instead of stopping at the first, so the user can correct them in one go.
// An empty list is what allows KeduMonthDocuments to start writing; the Write functions below
// don't repeat these checks.
QStringList CheckMonth(const TPayerKeduPayer& payer, const TPayerZusMonth& month, const TPayerOwnerZus& owner,
                       Currency accidentRate)
{
    QStringList list = ValidateKeduPayer(payer);
    if (TPayerZusMonthHelper::IsEmpty(month))
        list << QStringLiteral("W %1-%2 nie ma zatwierdzonych rachunków ani list płac - DRA właściciela opłacającego "
                               "składki wyłącznie za siebie składa się z programu księgowego.")
                    .arg(month.Year)
                    .arg(month.Month, 2, 10, QChar(u'0'));
    for (const TPayerZusReport& r : month.Reports) {
        const QString name = PersonLabel(r.Report.Person);
        if (!IsValidPesel(r.Report.Person.Pesel))
            list << QStringLiteral("%1: brak poprawnego PESEL-u.").arg(name);
        if (KeepDigits(r.Report.InsuranceCode).size() != 6)
            list << QStringLiteral("%1: brak kodu tytułu ubezpieczenia - przelicz dokumenty.").arg(name);
        // The report's identity block cannot be written without both names.
        if (r.Report.Person.LastName.trimmed().isEmpty() || r.Report.Person.FirstName.trimmed().isEmpty())
            list << QStringLiteral("%1: brak nazwiska albo imienia w danych osoby.").arg(name);
        list += NameCharProblems(name, r.Report.Person.LastName, r.Report.Person.FirstName,
                                 QStringLiteral("w danych osoby"));
    }
    // RSA entries carry their own copy of the person, so they are checked even when the same
    // person already passed among the reports.
    for (const TPayerRsaEntry& e : month.Rsa) {
        const QString name = PersonLabel(e.Person) + QStringLiteral(" (raport RSA)");
        if (!IsValidPesel(e.Person.Pesel))
            list << QStringLiteral("%1: brak poprawnego PESEL-u.").arg(name);
        if (e.Person.LastName.trimmed().isEmpty() || e.Person.FirstName.trimmed().isEmpty())
            list << QStringLiteral("%1: brak nazwiska albo imienia w danych osoby.").arg(name);
        list += NameCharProblems(name, e.Person.LastName, e.Person.FirstName, QStringLiteral("w danych osoby"));
    }
    // An empty owner record means the file has no owner block, so nothing is demanded of it.
    if (!TPayerOwnerZusHelper::IsEmpty(owner)) {
        if (!IsValidPesel(owner.Pesel))
            list << QStringLiteral("Właściciel: brak poprawnego PESEL-u.");
        if (owner.LastName.trimmed().isEmpty() || owner.FirstName.trimmed().isEmpty())
            list << QStringLiteral("Właściciel: brak nazwiska albo imienia (dane właściciela w programie księgowym).");
        list += NameCharProblems(QStringLiteral("Właściciel"), owner.LastName, owner.FirstName,
                                 QStringLiteral("w danych właściciela w programie księgowym"));
        const QString code = KeepDigits(owner.InsuranceCode);
        // Length comes first, so a code that is too short gives one message rather than two. The
        // holiday counterpart matters only when the holiday is used, since only then is it
        // written.
        if (code.size() != 6)
            list << QStringLiteral("Właściciel: brak kodu tytułu ubezpieczenia.");
        else if (owner.Holiday && HolidayTitleCode(code).isEmpty())
            list << QStringLiteral("Właściciel: kod tytułu %1 nie ma odpowiednika w wakacjach składkowych "
                                   "(05 14 / 05 74 / 05 94).")
                        .arg(code);
        // WriteOwnerAnnualBlock looks for forms 1 to 3 only; a row with any other form would
        // silently be left out of the file.
        for (const TPayerOwnerAnnual& a : owner.Annual)
            if (a.TaxForm < 1 || a.TaxForm > 3)
                list << QStringLiteral("Właściciel: rozliczenie roczne zdrowotnej - nieznana forma opodatkowania.");
    }
    // The rate is a percentage strictly between 0 and 100; zero counts as not set.
    if (accidentRate <= Currency() || accidentRate >= Currency::fromInt(100))
        list << QStringLiteral("Brak stopy procentowej składki wypadkowej płatnika.");
    return list;
}

// Month sums by contribution and by who finances it. For the social ones the first letter is
// pension, disability, sickness or accident, and the second is insured, payer or budget. HT is
// health owed by the payer, HB health from the budget, FP the labour fund and FG the FGSP.
struct TTotals {
    Currency PI, DI, SI, AI, PP, DP, AP, PB, DB, SB, AB, HT, HB, FP, FG;
};

TTotals MonthTotals(const TPayerZusMonth& month, const TPayerOwnerZus& owner)
{
    TTotals t;
    if (!TPayerOwnerZusHelper::IsEmpty(owner)) {
        // During the holiday the owner's social contributions move from the insured columns to the
        // budget ones. A pension of 800 lands in PB instead of PI, and so drops out of what the
        // payer owes.
        if (owner.Holiday) {
            t.PB += owner.Pension;
            t.DB += owner.Disability;
            t.SB += owner.Sickness;
            t.AB += owner.Accident;
        } else {
            t.PI += owner.Pension;
            t.DI += owner.Disability;
            t.SI += owner.Sickness;
            t.AI += owner.Accident;
        }
        // Health and the labour fund stay due in the holiday too. HealthDue is also what
        // WriteOwnerBlocks prints in section C, which keeps the summary and the block equal.
        t.HT += TPayerOwnerZusHelper::HealthDue(owner);
        t.FP += owner.LaborFund;
    }
    for (const TPayerZusReport& r : month.Reports) {
        t.PI += r.Report.PensionInsured;
        t.DI += r.Report.DisabilityInsured;
        t.SI += r.Report.Sickness;
        t.PP += r.Report.PensionPayer;
        t.DP += r.Report.DisabilityPayer;
        // A report's accident contribution is the payer's cost, while the owner's own goes to AI
        // above.
        t.AP += r.Report.Accident;
        t.PB += r.PensionBudget;
        t.DB += r.DisabilityBudget;
        t.HT += r.Report.Health;
        t.HB += r.HealthBudget;
        t.FP += r.Report.LaborFund;
        t.FG += r.Report.Fgsp;
    }
    return t;
}

void WriteDra(TPayerKeduWriter& w, const TPayerKeduPayer& payer, const TPayerZusMonth& month,
              const TPayerOwnerZus& owner, Currency accidentRate, const QDate& fillDate)
{
    const bool hasOwner = !TPayerOwnerZusHelper::IsEmpty(owner);
    const TTotals t = MonthTotals(month, owner);
    w.BeginDocument(QStringLiteral("ZUSDRA"));
    w.Open(QStringLiteral("I"));
    // The payment deadline by the payer's kind: the 5th, 15th or 20th.
    w.Value(P(1), TZusPayerKindHelper::DeadlineCode(payer.Kind));
    w.Identifier(P(2), month.Year, month.Month);
    w.Close(QStringLiteral("I"));
    w.Payer(payer);
    w.Open(QStringLiteral("III"));
    // The owner is counted on top of the month's insured people: 4 of them and an owner give 5.
    w.Integer(P(1), TPayerZusMonthHelper::InsuredCount(month) + (hasOwner ? 1 : 0));
    w.Value(P(3), KeduAmount(accidentRate));
    w.Close(QStringLiteral("III"));

    // What the payer owes in social contributions. The budget sums are left out here, though they
    // do appear in the gross fields of section IV.
    const Currency p37 = t.PI + t.DI + t.PP + t.DP + t.SI + t.AI + t.AP;
    // Position decides the field: iv[0] is p1 and iv[36] is p37, so an entry can't be added or
    // dropped without shifting all that follow. The threes run first, second, both together: p1-p3
    // gross, p4-p6 insured, p7-p9 payer, p10-p12 budget for pension and disability, then p19-p30
    // likewise for sickness and accident. Empty braces are zero amounts that hold their place; p25
    // is one because no sickness is charged to the payer.
    const Currency iv[37] = {
        t.PI + t.PP + t.PB, t.DI + t.DP + t.DB, t.PI + t.PP + t.PB + t.DI + t.DP + t.DB,
        t.PI, t.DI, t.PI + t.DI,
        t.PP, t.DP, t.PP + t.DP,
        t.PB, t.DB, t.PB + t.DB,
        {}, {}, {}, {}, {}, {},
        t.SI + t.SB, t.AI + t.AP + t.AB, t.SI + t.SB + t.AI + t.AP + t.AB,
        t.SI, t.AI, t.SI + t.AI,
        {}, t.AP, t.AP,
        t.SB, t.AB, t.SB + t.AB,
        {}, {}, {}, {}, {}, {},
        p37};
    w.Open(QStringLiteral("IV"));
    for (int i = 0; i < 37; ++i)
        w.Amount(P(i + 1), iv[i]);
    w.Close(QStringLiteral("IV"));

    w.Open(QStringLiteral("V"));
    w.Amount(P(1), month.SicknessBenefits);
    w.Amount(P(3), month.AccidentBenefits);
    w.Amount(P(4), month.ParentalTopUps);
    // The same total is taken off the balance in section IX.
    w.Amount(P(5), TPayerZusMonthHelper::BenefitsTotal(month));
    w.Close(QStringLiteral("V"));

    w.Open(QStringLiteral("VI"));
    w.Amount(P(1), {});
    w.Amount(P(2), t.HT);
    w.Amount(P(3), t.HB);
    w.Amount(P(4), {});
    // Field 5 includes the budget's share, field 7 only the part the payer has to pay.
    w.Amount(P(5), t.HT + t.HB);
    w.Amount(P(6), {});
    w.Amount(P(7), t.HT);
    w.Close(QStringLiteral("VI"));

    w.Open(QStringLiteral("VII"));
    w.Amount(P(1), t.FP);
    w.Amount(P(2), t.FG);
    w.Amount(P(3), t.FP + t.FG);
    w.Close(QStringLiteral("VII"));

    w.Open(QStringLiteral("VIII"));
    w.Integer(P(1), month.FepCount);
    w.Integer(P(2), month.FepPositions);
    w.Amount(P(3), month.Fep);
    w.Close(QStringLiteral("VIII"));

    // Everything owed less the benefits the payer has paid out; budget-financed health is left out
    // like the budget's social part. At most one of the two fields is above zero: 1000 owed
    // against 1200 of benefits gives -200, so p1 is 200 and p2 is 0.
    const Currency balance = p37 + t.HT + t.FP + t.FG + month.Fep - TPayerZusMonthHelper::BenefitsTotal(month);
    w.Open(QStringLiteral("IX"));
    w.Amount(P(1), balance < Currency() ? -balance : Currency());
    w.Amount(P(2), balance > Currency() ? balance : Currency());
    w.Close(QStringLiteral("IX"));

    w.Open(QStringLiteral("XIII"));
    w.Date(P(1), fillDate);
    w.Close(QStringLiteral("XIII"));
    w.Close(QStringLiteral("ZUSDRA"));
}

// Shared by the RCA and RSA blocks. The kind of identifier is fixed because people are always
// identified by PESEL, and CheckMonth has already refused anyone without a valid one.
void WriteIdentity(TPayerKeduWriter& w, const QString& lastName, const QString& firstName, const QString& pesel)
{
    w.Open(QStringLiteral("A"));
    w.Value(P(1), TPayerKeduWriter::Text(lastName, 31, true));
    w.Value(P(2), TPayerKeduWriter::Text(firstName, 22, true));
    w.Value(P(3), QStringLiteral("P"));
    w.Value(P(4), KeepDigits(pesel));
    w.Close(QStringLiteral("A"));
}

// Each form of taxation has its own run of fields, and only the run of the owner's form is filled:
// 1 uses p1-p4, 2 uses p5-p8, 3 uses p12-p17 and 4 uses p9-p11. With form 0 the section is omitted
// altogether.
void WriteOwnerHealthBlock(TPayerKeduWriter& w, const TPayerOwnerZus& o)
{
    if (o.TaxForm == 0)
        return;
    w.Open(QStringLiteral("E"));
    switch (o.TaxForm) {
    case 1:
        w.Flag(P(1), true);
        w.Amount(P(2), o.HealthIncome);
        w.Amount(P(3), o.HealthBase);
        w.Amount(P(4), o.Health);
        break;
    case 2:
        w.Flag(P(5), true);
        w.Amount(P(6), o.HealthIncome);
        w.Amount(P(7), o.HealthBase);
        w.Amount(P(8), o.Health);
        break;
    case 3:
        w.Flag(P(12), true);
        // The income goes either to p15 with the previous-year flag or to p13, never to both.
        if (o.HealthPreviousYear) {
            w.Flag(P(14), true);
            w.Amount(P(15), o.HealthIncome);
        } else {
            w.Amount(P(13), o.HealthIncome);
        }
        w.Amount(P(16), o.HealthBase);
        w.Amount(P(17), o.Health);
        break;
    case 4:
        w.Flag(P(9), true);
        w.Amount(P(10), o.HealthBase);
        w.Amount(P(11), o.Health);
        break;
    default:
        break;
    }
    w.Close(QStringLiteral("E"));
}

// Yearly health settlement, written only when the owner has one. It concerns the year before the
// file's: a 2025 file carries 2024 in p1.
void WriteOwnerAnnualBlock(TPayerKeduWriter& w, const TPayerOwnerZus& o, int year)
{
    if (!TPayerOwnerZusHelper::HasAnnual(o))
        return;
    w.Open(QStringLiteral("F"));
    w.Integer(P(1), year - 1);
    // Fields of each form: flag, income, asset sale, tax, base, due, paid, to pay, overpaid.
    static const int fields[3][9] = {{4, 5, 6, 7, 8, 9, 10, 11, 12},
                                     {13, 14, 15, 0, 16, 17, 18, 19, 20},
                                     {21, 22, 0, 0, 23, 24, 25, 26, 27}};
    // Looping over the forms rather than the rows keeps the fields ascending whatever the order of
    // o.Annual. If a form occurs twice, its first row is taken.
    for (int form = 1; form <= 3; ++form) {
        const TPayerOwnerAnnual* row = nullptr;
        for (const TPayerOwnerAnnual& a : o.Annual)
            if (a.TaxForm == form) {
                row = &a;
                break;
            }
        if (!row)
            continue;
        const int* f = fields[form - 1];
        w.Flag(P(f[0]), true);
        w.Amount(P(f[1]), row->Income);
        // A zero in the table means that the form has no such field, so it must be tested before
        // use or a p0 would be written. Form 2, for instance, has no tax field and form 3 has
        // neither tax nor asset sale.
        if (f[2] && row->AssetSaleIncluded)
            w.Flag(P(f[2]), true);
        if (f[3] && row->TaxDue > Currency())
            w.Amount(P(f[3]), row->TaxDue);
        w.Amount(P(f[4]), row->Base);
        w.Amount(P(f[5]), row->Due);
        w.Amount(P(f[6]), row->Paid);
        const Currency toPay = TPayerOwnerAnnualHelper::ToPay(*row);
        const Currency overpaid = TPayerOwnerAnnualHelper::Overpaid(*row);
        // Either an amount to pay or an overpayment is written, and neither when the row comes out
        // even.
        if (toPay > Currency())
            w.Amount(P(f[7]), toPay);
        else if (overpaid > Currency())
            w.Amount(P(f[8]), overpaid);
    }
    // The result for the whole settlement follows the same either-or rule; it comes from the
    // owner's helper and is not added up from the rows here.
    const Currency toPay = TPayerOwnerZusHelper::AnnualToPay(o);
    const Currency overpaid = TPayerOwnerZusHelper::AnnualOverpaid(o);
    if (toPay > Currency())
        w.Amount(P(28), toPay);
    else if (overpaid > Currency())
        w.Amount(P(29), overpaid);
    w.Close(QStringLiteral("F"));
}

// Writes one block for an ordinary month and two for a holiday month: first the social
// contributions under the holiday title in the budget fields p15-p18, then the usual title with
// health. The block counter is passed by reference, so after a holiday owner, who takes 1 and 2,
// the first report gets 3.
void WriteOwnerBlocks(TPayerKeduWriter& w, const TPayerOwnerZus& o, int year, int& block)
{
    // A base is shown only where its contribution is charged; with no sickness contribution the
    // sickness base is zero.
    const Currency p5 = o.Sickness > Currency() ? o.SocialBase : Currency();
    const Currency p6 = o.Accident > Currency() ? o.SocialBase : Currency();
    if (o.Holiday) {
        w.Open(QStringLiteral("III"), QStringLiteral("id_bloku=\"%1\"").arg(++block));
        WriteIdentity(w, o.LastName, o.FirstName, o.Pesel);
        w.Open(QStringLiteral("B"));
        w.InsuranceTitle(P(1), HolidayTitleCode(o.InsuranceCode));
        if (o.LimitExceeded)
            w.Value(P(2), QStringLiteral("2"));
        w.Amount(P(4), o.PensionBase);
        w.Amount(P(5), p5);
        w.Amount(P(6), p6);
        w.Amount(P(15), o.Pension);
        w.Amount(P(16), o.Disability);
        w.Amount(P(17), o.Sickness);
        w.Amount(P(18), o.Accident);
        w.Amount(P(29), TPayerOwnerZusHelper::SocialTotal(o));
        w.Close(QStringLiteral("B"));
        w.Close(QStringLiteral("III"));
    }
    w.Open(QStringLiteral("III"), QStringLiteral("id_bloku=\"%1\"").arg(++block));
    WriteIdentity(w, o.LastName, o.FirstName, o.Pesel);
    w.Open(QStringLiteral("B"));
    w.InsuranceTitle(P(1), o.InsuranceCode);
    // The social amounts already stand in the holiday block, so here they are zero; repeating them
    // would count them twice against the summary.
    if (o.Holiday) {
        w.Amount(P(4), {});
        w.Amount(P(5), {});
        w.Amount(P(6), {});
        w.Amount(P(29), {});
    } else {
        if (o.LimitExceeded)
            w.Value(P(2), QStringLiteral("2"));
        w.Amount(P(4), o.PensionBase);
        w.Amount(P(5), p5);
        w.Amount(P(6), p6);
        w.Amount(P(7), o.Pension);
        w.Amount(P(8), o.Disability);
        w.Amount(P(9), o.Sickness);
        w.Amount(P(10), o.Accident);
        w.Amount(P(29), TPayerOwnerZusHelper::SocialTotal(o));
    }
    w.Close(QStringLiteral("B"));
    // Sections C, E and F belong to the block with the usual title, in holiday months as well.
    w.Open(QStringLiteral("C"));
    w.Amount(P(1), o.HealthBase);
    w.Amount(P(2), {});
    w.Amount(P(3), {});
    w.Amount(P(4), TPayerOwnerZusHelper::HealthDue(o));
    w.Close(QStringLiteral("C"));
    WriteOwnerHealthBlock(w, o);
    WriteOwnerAnnualBlock(w, o, year);
    w.Close(QStringLiteral("III"));
}

// One report has one of two shapes: financed by the budget, with amounts in p15 and p16, or
// ordinary, split between insured (p7-p10) and payer (p11-p14). The columns must match those
// MonthTotals adds to.
void WriteReportBlock(TPayerKeduWriter& w, const TPayerZusReport& r, int block)
{
    const TContractZusReport& c = r.Report;
    w.Open(QStringLiteral("III"), QStringLiteral("id_bloku=\"%1\"").arg(block));
    WriteIdentity(w, c.Person.LastName, c.Person.FirstName, c.Person.Pesel);
    w.Open(QStringLiteral("B"));
    w.InsuranceTitle(P(1), c.InsuranceCode);
    if (TPayerZusReportHelper::IsBudgetFinanced(r)) {
        w.Amount(P(4), c.PensionBase);
        w.Amount(P(5), {});
        w.Amount(P(6), {});
        w.Amount(P(15), r.PensionBudget);
        w.Amount(P(16), r.DisabilityBudget);
        // Here the total consists of the budget's two parts alone: 300 and 120 give 420.
        w.Amount(P(29), r.PensionBudget + r.DisabilityBudget);
        w.Close(QStringLiteral("B"));
        // Among budget-financed reports only childcare leave has a health section, and its
        // contribution goes to p3, not to p4 where the payer's own health amounts stand.
        if (TPayerZusReportHelper::IsChildcareLeave(r)) {
            w.Open(QStringLiteral("C"));
            w.Amount(P(1), c.HealthBase);
            w.Amount(P(2), {});
            w.Amount(P(3), r.HealthBudget);
            w.Amount(P(4), {});
            w.Close(QStringLiteral("C"));
        }
    } else {
        if (r.LimitExceeded)
            w.Value(P(2), QStringLiteral("2"));
        // A zero denominator means that no working time is given. This p3 is a container, and the
        // p1 and p2 inside it are its own: half time is 1 and 2.
        if (r.WorkTimeDenominator > 0) {
            w.Open(P(3));
            w.Integer(P(1), r.WorkTimeNumerator);
            w.Integer(P(2), r.WorkTimeDenominator);
            w.Close(P(3));
        }
        w.Amount(P(4), c.PensionBase);
        w.Amount(P(5), c.Sickness > Currency() ? c.SocialBase : Currency());
        w.Amount(P(6), c.Accident > Currency() ? c.SocialBase : Currency());
        w.Amount(P(7), c.PensionInsured);
        w.Amount(P(8), c.DisabilityInsured);
        w.Amount(P(9), c.Sickness);
        // Accident insurance is paid by the payer for these people, so the insured's field stays
        // zero and the amount goes to p14; p13 is zero because the payer bears no sickness
        // contribution.
        w.Amount(P(10), {});
        w.Amount(P(11), c.PensionPayer);
        w.Amount(P(12), c.DisabilityPayer);
        w.Amount(P(13), {});
        w.Amount(P(14), c.Accident);
        if (r.PpkEmployer > Currency())
            w.Amount(P(28), r.PpkEmployer);
        w.Amount(P(29), TContractZusReportHelper::SocialTotal(c));
        w.Close(QStringLiteral("B"));
        w.Open(QStringLiteral("C"));
        w.Amount(P(1), c.HealthBase);
        w.Amount(P(2), {});
        w.Amount(P(3), {});
        w.Amount(P(4), c.Health);
        w.Close(QStringLiteral("C"));
    }
    w.Close(QStringLiteral("III"));
}

// The owner, if any, comes first and the reports follow in the month's order, all numbered from a
// single counter so that no block number repeats within the document.
void WriteRca(TPayerKeduWriter& w, const TPayerKeduPayer& payer, const TPayerZusMonth& month,
              const TPayerOwnerZus& owner, const QDate& fillDate)
{
    w.BeginDocument(QStringLiteral("ZUSRCA"));
    w.Open(QStringLiteral("I"));
    w.Identifier(P(1), month.Year, month.Month);
    w.Close(QStringLiteral("I"));
    w.Payer(payer);
    int block = 0;
    if (!TPayerOwnerZusHelper::IsEmpty(owner))
        WriteOwnerBlocks(w, owner, month.Year, block);
    for (const TPayerZusReport& r : month.Reports)
        WriteReportBlock(w, r, ++block);
    w.Open(QStringLiteral("IV"));
    w.Date(P(1), fillDate);
    w.Close(QStringLiteral("IV"));
    w.Close(QStringLiteral("ZUSRCA"));
}

void WriteRsa(TPayerKeduWriter& w, const TPayerKeduPayer& payer, const TPayerZusMonth& month, const QDate& fillDate)
{
    w.BeginDocument(QStringLiteral("ZUSRSA"));
    w.Open(QStringLiteral("I"));
    w.Identifier(P(1), month.Year, month.Month);
    w.Close(QStringLiteral("I"));
    w.Payer(payer);
    // Numbering starts again at 1, independent of the RCA. Each entry gets its own block, so a
    // person with two absences appears twice.
    int block = 0;
    for (const TPayerRsaEntry& e : month.Rsa) {
        w.Open(QStringLiteral("III"), QStringLiteral("id_bloku=\"%1\"").arg(++block));
        WriteIdentity(w, e.Person.LastName, e.Person.FirstName, e.Person.Pesel);
        w.Open(QStringLiteral("B"));
        w.InsuranceTitle(P(1), e.InsuranceCode);
        w.Value(P(2), e.Code);
        w.Date(P(3), e.DateFrom);
        w.Date(P(4), e.DateTo);
        w.Integer(P(5), e.Days);
        w.Amount(P(6), e.Amount);
        w.Close(QStringLiteral("B"));
        w.Close(QStringLiteral("III"));
    }
    w.Open(QStringLiteral("XI"));
    w.Date(P(1), fillDate);
    w.Close(QStringLiteral("XI"));
    w.Close(QStringLiteral("ZUSRSA"));
}

}  // namespace

// Checks first, writes second and validates last, so a caller receives either a text that passed
// the schema or an EPayerKeduError, never a partial file.
QString KeduMonthDocuments(const TPayerKeduPayer& payer, const TPayerZusMonth& month, const TPayerOwnerZus& owner,
                           Currency accidentRate, const QDate& fillDate, const TPayerKeduProgram& program)
{
    const QStringList problems = CheckMonth(payer, month, owner, accidentRate);
    if (!problems.isEmpty())
        throw EPayerKeduError(QStringLiteral("Plik KEDU - brakujące dane:\r\n") + problems.join(QStringLiteral("\r\n")));
    TPayerKeduWriter w;
    w.BeginKedu(program);
    WriteDra(w, payer, month, owner, accidentRate, fillDate);
    WriteRca(w, payer, month, owner, fillDate);
    // A month without entries gets no ZUSRSA at all, rather than one with no blocks.
    if (!month.Rsa.isEmpty())
        WriteRsa(w, payer, month, fillDate);
    const QString xml = w.EndKedu();
    // Works on the finished text and so catches form rules that CheckMonth does not look at.
    RequireValidKedu(xml);
    return xml;
}
