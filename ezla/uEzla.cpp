/*
 * Turns the texts of e-ZLA certificates into comparable values and merges documents that describe
 * the same certificate. NormalizeEzlaText is the common base: the status is recognized from its
 * result, and the certificate key takes its letters from it. MergeEzlaDocuments finds duplicates
 * by that key. An unreadable date is not thrown but noted in the document's Problem, which keeps
 * the document out of merging, so dates have to be read before the merge.
 */
#include "ezla/uEzla.h"

#include <QLocale>

#include <limits>

namespace {

// QChar::isDigit would also accept digits of other scripts, which the subtraction of u'0' in
// TryParseEzlaDate could not turn into values.
bool IsAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

QChar PlainLetter(QChar c)
{
    // The position in one string picks the letter from the other, so both must keep the same
    // length and order.
    static const QString marked = QStringLiteral("ąćęłńóśźżĄĆĘŁŃÓŚŹŻ");
    static const QString plain = QStringLiteral("acelnoszzACELNOSZZ");
    const qsizetype i = marked.indexOf(c);
    return i < 0 ? c : plain.at(i);
}

}  // namespace

QString TEzlaStatusHelper::Caption(TEzlaStatus status)
{
    switch (status) {
    case esNone: return {};
    case esIssued: return QStringLiteral("Wystawione");
    case esCancelled: return QStringLiteral("Anulowane");
    case esCorrected: return QStringLiteral("Skorygowane (ZLA/K)");
    case esBackdatedPending: return QStringLiteral("Wsteczne - do wyjaśnienia");
    case esBackdatedJustified: return QStringLiteral("Wsteczne - uzasadnione");
    case esBackdatedUnjustified: return QStringLiteral("Wsteczne - nieuzasadnione");
    case esOther: return QStringLiteral("Inny");
    }
    throw ERangeError(QStringLiteral("Nieznany status zaświadczenia e-ZLA (%1).").arg(int(status)));
}

TEzlaStatus TEzlaStatusHelper::FromText(const QString& text)
{
    const QString t = NormalizeEzlaText(text);
    if (t.isEmpty())
        return esNone;
    if (t.contains(u"anul"))
        return esCancelled;
    if (t.contains(u"skoryg"))
        return esCorrected;
    if (t.contains(u"wsteczn")) {
        // The negative form has to be tested first, because "nieuzasad" also contains "uzasad".
        // The spaced form catches texts such as "nie-uzasadnione", whose hyphen became a blank.
        if (t.contains(u"nie uzasad") || t.contains(u"nieuzasad"))
            return esBackdatedUnjustified;
        if (t.contains(u"uzasad"))
            return esBackdatedJustified;
        return esBackdatedPending;
    }
    if (t.contains(u"wystaw") || t.contains(u"archiw"))
        return esIssued;
    return esOther;
}

void TEzlaDocumentHelper::AddProblem(TEzlaDocument& document, const QString& text)
{
    if (document.Problem.isEmpty())
        document.Problem = text;
    else
        document.Problem += QStringLiteral("; ") + text;
}

QString TEzlaDocumentHelper::Key(const TEzlaDocument& document)
{
    return EzlaCertificateKey(document.Series + QLatin1Char(' ') + document.Number);
}

QString TEzlaDocumentHelper::DisplayNumber(const TEzlaDocument& document)
{
    return (QLocale().toUpper(document.Series.trimmed()) + QLatin1Char(' ') + document.Number.trimmed()).trimmed();
}

QString TEzlaDocumentHelper::PersonName(const TEzlaDocument& document)
{
    return (document.LastName.trimmed() + QLatin1Char(' ') + document.FirstName.trimmed()).trimmed();
}

bool TEzlaDocumentHelper::HasCode(const TEzlaDocument& document, QChar letter)
{
    if (letter >= u'a' && letter <= u'z')
        letter = QChar(letter.unicode() - u'a' + u'A');
    return document.Codes.contains(letter);
}

bool TEzlaDocumentHelper::IsCare(const TEzlaDocument& document)
{
    return document.Kinship > 0 || document.CareBirthDate.isValid();
}

QString EzlaCertificateKey(const QString& text)
{
    QString digits = EzlaDigitsOnly(text);
    // Leading zeros are dropped but one digit stays, so "ZZ 0012345" and "zz-12345" both give
    // ZZ12345, and "ZZ 000" gives ZZ0. Without digits the key is empty and matches nothing in the
    // merge.
    while (digits.size() >= 2 && digits.at(0) == u'0')
        digits.remove(0, 1);
    if (digits.isEmpty())
        return {};
    const QString folded = QLocale().toUpper(NormalizeEzlaText(text));
    QString letters;
    for (QChar c : folded)
        if (c >= u'A' && c <= u'Z')
            letters.append(c);
    return letters + digits;
}

QString EzlaKinshipCaption(int code)
{
    switch (code) {
    case 1: return QStringLiteral("dziecko");
    case 2: return QStringLiteral("członek rodziny (małżonek, rodzice, teściowie, dziadkowie, wnuki, rodzeństwo)");
    case 3: return QStringLiteral("inna osoba");
    default: return {};
    }
}

TEzlaDocuments MergeEzlaDocuments(const TEzlaDocuments& documents)
{
    TEzlaDocuments result;
    for (const TEzlaDocument& d : documents) {
        const QString key = d.Problem.isEmpty() ? TEzlaDocumentHelper::Key(d) : QString();
        // Points into result, so it holds only until the next append. That is enough here: a pass
        // either appends or writes through the pointer, never both.
        TEzlaDocument* e = nullptr;
        // A loss-of-validity document is matched only with another of its sort, so it stays beside
        // the certificate with the same key instead of changing its dates.
        if (!key.isEmpty())
            for (TEzlaDocument& candidate : result)
                if (candidate.Problem.isEmpty() && candidate.IsEnd == d.IsEnd &&
                    TEzlaDocumentHelper::Key(candidate) == key) {
                    e = &candidate;
                    break;
                }
        if (!e) {
            result.append(d);
            continue;
        }
        auto fillText = [](QString& to, const QString& from) {
            if (to.isEmpty())
                to = from;
        };
        auto fillDate = [](QDate& to, const QDate& from) {
            if (!to.isValid())
                to = from;
        };
        // Only gaps are filled, so where two documents differ in these fields the earlier one in
        // the list wins.
        fillText(e->Pesel, d.Pesel);
        fillText(e->Passport, d.Passport);
        fillText(e->FirstName, d.FirstName);
        fillText(e->LastName, d.LastName);
        fillText(e->PayerNip, d.PayerNip);
        fillDate(e->DateFrom, d.DateFrom);
        fillDate(e->HospitalFrom, d.HospitalFrom);
        fillDate(e->HospitalTo, d.HospitalTo);
        fillDate(e->CareBirthDate, d.CareBirthDate);
        fillDate(e->IssueDate, d.IssueDate);
        // Of several loss-of-validity documents the earliest end wins: each
        // one only shortens the incapacity further.
        if (e->IsEnd && d.DateTo.isValid() && (!e->DateTo.isValid() || e->DateTo > d.DateTo))
            e->DateTo = d.DateTo;
        else
            fillDate(e->DateTo, d.DateTo);
        // The union of both code sets: "AC" and "BA" give "ABC".
        e->Codes = NormalizeEzlaCodes(e->Codes + d.Codes);
        if (e->Indication == 0)
            e->Indication = d.Indication;
        if (e->Kinship == 0)
            e->Kinship = d.Kinship;
        // A cancellation overrides any earlier status; another status only fills a missing one.
        // The text moves along so that it keeps matching the status.
        if (d.Status == esCancelled || e->Status == esNone) {
            e->Status = d.Status;
            e->StatusText = d.StatusText;
        }
    }
    return result;
}

QString EzlaDigitsOnly(const QString& text)
{
    QString out;
    for (QChar c : text)
        if (IsAsciiDigit(c))
            out.append(c);
    return out;
}

QString NormalizeEzlaText(const QString& text)
{
    QString plain = text;
    for (QChar& c : plain)
        c = PlainLetter(c);
    const QString lower = QLocale().toLower(plain);
    QString out;
    out.reserve(lower.size());
    // A gap is only remembered and written before the next kept character, so no blank doubles or
    // trails: "Wsteczne - do wyjaśnienia" becomes "wsteczne do wyjasnienia".
    bool gap = false;
    for (QChar c : lower) {
        const bool kept = (c >= u'a' && c <= u'z') || IsAsciiDigit(c);
        if (!kept) {
            gap = true;
            continue;
        }
        if (gap && !out.isEmpty())
            out.append(QLatin1Char(' '));
        gap = false;
        out.append(c);
    }
    return out;
}

QString NormalizeEzlaCodes(const QString& text)
{
    const QString upper = QLocale().toUpper(text);
    QString out;
    for (QChar letter : QStringLiteral("ABCDE"))
        if (upper.contains(letter))
            out.append(letter);
    return out;
}

int EzlaKinshipCode(const QString& text)
{
    const QString digits = EzlaDigitsOnly(text);
    // Ten digits always fit a qlonglong. A result of 0 means no known code, which the merge treats
    // as a gap to fill.
    if (digits.isEmpty() || digits.size() > 10)
        return 0;
    bool ok = false;
    const qlonglong value = digits.toLongLong(&ok);
    if (!ok || value > std::numeric_limits<int>::max())
        return 0;
    return value >= 1 && value <= 3 ? int(value) : 0;
}

bool IsYesText(const QString& text)
{
    const QString t = text.trimmed().toLower();
    return t == u"tak" || t == u"true" || t == u"1" || t == u"t" || t == u"x";
}

// Not the opposite of IsYesText: an empty text counts as no, while an unknown word is neither, so
// a caller can tell it apart.
bool IsNoText(const QString& text)
{
    const QString t = text.trimmed().toLower();
    return t.isEmpty() || t == u"nie" || t == u"false" || t == u"0" || t == u"n";
}

bool TryParseEzlaDate(const QString& text, QDate& date)
{
    date = QDate();
    const QString t = text.trimmed();
    // A missing date is no error: the result is true with a null date.
    if (t.isEmpty())
        return true;
    // Moves pos only on success but overwrites value even on failure. The second pattern therefore
    // starts again from position 0 and reads all three numbers anew.
    auto digitRun = [&t](qsizetype& pos, int minLen, int maxLen, int& value) {
        qsizetype n = 0;
        value = 0;
        while (pos + n < t.size() && n < maxLen && IsAsciiDigit(t.at(pos + n))) {
            value = value * 10 + (t.at(pos + n).unicode() - u'0');
            ++n;
        }
        if (n < minLen)
            return false;
        pos += n;
        return true;
    };
    auto expect = [&t](qsizetype& pos, QChar c) {
        if (pos >= t.size() || t.at(pos) != c)
            return false;
        ++pos;
        return true;
    };
    int y = 0, m = 0, d = 0;
    qsizetype pos = 0;
    // yyyy-m-d, with anything after the day (a time, a zone). The day takes
    // at most two digits, as the month does.
    if (digitRun(pos, 4, 4, y) && expect(pos, u'-') && digitRun(pos, 1, 2, m) && expect(pos, u'-') &&
        digitRun(pos, 1, 2, d)) {
        // A text of the right shape with an impossible date, such as 2025-02-30, fails at once and
        // the other pattern is not tried.
        if (!QDate::isValid(y, m, d) || y < 1)
            return false;
        date = QDate(y, m, d);
        return true;
    }
    // d.m.yyyy, the whole text.
    pos = 0;
    if (digitRun(pos, 1, 2, d) && expect(pos, u'.') && digitRun(pos, 1, 2, m) && expect(pos, u'.') &&
        digitRun(pos, 4, 4, y) && pos == t.size()) {
        if (!QDate::isValid(y, m, d) || y < 1)
            return false;
        date = QDate(y, m, d);
        return true;
    }
    return false;
}

void ReadEzlaDate(TEzlaDocument& document, QDate& field, const QString& text, const QString& label)
{
    QDate date;
    if (TryParseEzlaDate(text, date)) {
        field = date;
        return;
    }
    // An earlier value is cleared too, so a bad text cannot leave an old date behind.
    field = QDate();
    TEzlaDocumentHelper::AddProblem(document, QStringLiteral("nieprawidłowa data „%1” (%2)").arg(text.trimmed(), label));
}

QString EzlaFileNamePart(const QString& sourceName)
{
    // Cuts after the last backslash or colon: "C:\in\a.xml" gives "a.xml". With neither present
    // both searches return -1, and mid(0) keeps the whole name.
    const qsizetype cut = std::max(sourceName.lastIndexOf(u'\\'), sourceName.lastIndexOf(u':'));
    return sourceName.mid(cut + 1);
}
