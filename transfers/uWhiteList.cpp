/*
 * Turns accounts, NIPs and days into the texts by which a pair is looked up on a day's list, and
 * puts the results into words for the user. DigitsOnly cleans typed input, WhiteListKeyText joins
 * day, NIP and account and hashes them, and FromText packs the start of such a hash into a compact
 * key. For virtual accounts, ApplyWhiteListMask gives the masked form of an account, or an empty
 * text when the mask does not fit. The hashing functions neither clean nor check their input, so
 * normalization has to come first. The functions here keep no state between calls.
 */
#include "transfers/uWhiteList.h"

#include "base/uEnumCodes.h"

#include <QByteArray>
#include <QLocale>

#include <utility>

#include <openssl/evp.h>

namespace {

// Wide enough that Done * 100 of a 64-bit count cannot overflow.
__extension__ typedef __int128 TWideInt;

constexpr TEnumCodes<TWhiteListResult, 3> ResultCodes{
    1, {u"czynny podatnik VAT", u"podatnik VAT zwolniony", u"brak na wykazie"},
    u"Nieznany wynik sprawdzenia białej listy: %1."};

// Only 0 to 9 count. QChar::isDigit would also accept digits of other scripts, which would change
// the hashed text.
bool IsAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Accepts both letter cases and returns -1 for anything else, which the callers use as their
// validity test.
int HexValue(QChar c)
{
    if (c >= u'0' && c <= u'9')
        return c.unicode() - u'0';
    if (c >= u'a' && c <= u'f')
        return c.unicode() - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    return -1;
}

// Drops leading and trailing control characters and spaces (codes up to 32).
QString TrimControls(const QString& text)
{
    qsizetype b = 0, e = text.size();
    while (b < e && text.at(b).unicode() <= 32)
        ++b;
    while (e > b && text.at(e - 1).unicode() <= 32)
        --e;
    return text.mid(b, e - b);
}

QByteArray Sha512(const QByteArray& bytes)
{
    // The buffer has the exact size of a SHA-512 digest. A failed call or another length raises an
    // error, so the zero-filled buffer is never returned as a hash.
    QByteArray digest(64, '\0');
    unsigned int len = 0;
    if (EVP_Digest(bytes.constData(), size_t(bytes.size()), reinterpret_cast<unsigned char*>(digest.data()), &len,
                   EVP_sha512(), nullptr) != 1 ||
        len != 64)
        throw EWhiteListError(QStringLiteral("Nie można obliczyć skrótu SHA-512."));
    return digest;
}

QString IsoDay(const QDate& day) { return day.toString(QStringLiteral("yyyy-MM-dd")); }

}  // namespace

// ---- Account numbers and NIPs ---------------------------------------------

QString DigitsOnly(const QString& text)
{
    // Trimming comes before the prefix test so that PL is recognised behind blanks, and upper case
    // makes pl count too. Everything but digits is then dropped: "pl 12 1020-3040" gives
    // 1210203040. The length is not checked.
    QString t = QLocale().toUpper(TrimControls(text));
    if (t.startsWith(QStringLiteral("PL")))
        t.remove(0, 2);
    QString digits;
    digits.reserve(t.size());
    for (QChar c : std::as_const(t))
        if (IsAsciiDigit(c))
            digits.append(c);
    return digits;
}

bool IsDigits(const QString& text)
{
    // An empty text passes, so a caller that needs digits has to test the length as well, as
    // WhiteListDayFromKey does.
    for (QChar c : text)
        if (!IsAsciiDigit(c))
            return false;
    return true;
}

QString NormalizeAccountNumber(const QString& text) { return DigitsOnly(text); }

bool IsValidNrb(const QString& account) { return IsValidNrbDigits(account); }

QString FormatAccountNumber(const QString& account)
{
    // Only a 26-character number is grouped, as two characters and six groups of four; another
    // length is returned unchanged, so an incomplete account is shown as it is.
    if (account.size() != 26)
        return account;
    QString out = account.left(2);
    for (int start = 2; start < 26; start += 4)
        out += u' ' + account.mid(start, 4);
    return out;
}

// ---- Check results and errors ---------------------------------------------

EWhiteListCancelled::EWhiteListCancelled() : EWhiteListError(QStringLiteral("Pobieranie wykazu przerwane.")) {}

int WhiteListResultCode(TWhiteListResult result) { return ResultCodes.Code(result); }

TWhiteListResult WhiteListResultFromCode(int code)
{
    return ResultCodes.FromCode<EArgumentOutOfRangeException>(code);
}

QString WhiteListResultCaption(TWhiteListResult result) { return ResultCodes.Caption(result); }

QString TWhiteListCheck::Description() const
{
    const QString day = IsoDay(FileDate);
    // An empty account means that the NIP was asked about as a taxpayer without accounts. Not
    // being listed then proves less than for a pair, because the taxpayer may have reported
    // accounts, and the last text says so.
    if (!AccountNumber.isEmpty()) {
        const QString account = FormatAccountNumber(AccountNumber);
        if (IsListed()) {
            QString text = QStringLiteral("NIP %1, rachunek %2: %3, rachunek na wykazie z dnia %4")
                               .arg(Nip, account, WhiteListResultCaption(Outcome), day);
            if (IsVirtualAccount())
                text += QStringLiteral(" (rachunek wirtualny, maska ") + Mask + QStringLiteral(").");
            else
                text += u'.';
            return text;
        }
        return QStringLiteral("NIP %1, rachunek %2: brak pary NIP - rachunek na wykazie z dnia %3 (rachunek "
                              "niezgłoszony lub podmiot nie jest czynnym ani zwolnionym podatnikiem VAT).")
            .arg(Nip, account, day);
    }
    if (IsListed())
        return QStringLiteral("NIP %1: %2 bez rachunków na wykazie z dnia %3.")
            .arg(Nip, WhiteListResultCaption(Outcome), day);
    return QStringLiteral("NIP %1: brak podatnika bez rachunków na wykazie z dnia %2 - podatnik może mieć "
                          "zgłoszone rachunki; sprawdź NIP razem z numerem rachunku.")
        .arg(Nip, day);
}

// ---- Enumerations and records of the list --------------------------------

int WhiteListDownloadStateCode(TWhiteListDownloadState state) { return static_cast<int>(state); }

TWhiteListDownloadState WhiteListDownloadStateFromCode(int code)
{
    // The range test relies on the enumerators being consecutive from wdsRunning to
    // wdsNotPublished; a state added outside these bounds would be refused.
    if (code < wdsRunning || code > wdsNotPublished)
        throw EArgumentOutOfRangeException(QStringLiteral("Nieznany stan pobierania białej listy: %1.").arg(code));
    return static_cast<TWhiteListDownloadState>(code);
}

QString TWhiteListFileInfo::Description() const
{
    return QStringLiteral("Wykaz z dnia %1: podatnicy czynni - skrótów %2, zwolnieni - %3, maski rachunków "
                          "wirtualnych - %4.")
        .arg(IsoDay(FileDate))
        .arg(ActiveCount)
        .arg(ExemptCount)
        .arg(MaskCount);
}

QString TWhiteListDownloadSession::Description() const
{
    return QStringLiteral("użytkownik %1 na stanowisku %2 od %3")
        .arg(UserName.isEmpty() ? QStringLiteral("(nieznany)") : UserName,
             Station.isEmpty() ? QStringLiteral("(nieznane)") : Station,
             StartedAt.toString(QStringLiteral("HH:mm")));
}

int TWhiteListProgress::Percent() const
{
    // Without a known total there is no percentage, and -1 says so. This also keeps zero out of
    // the division below.
    if (Total < 1)
        return -1;
    // Floor division, then rounding half to even.
    const TWideInt n = static_cast<TWideInt>(Done) * 100;
    // C++ division truncates towards zero, so a negative remainder is moved to the floor form
    // first. With a total of 8, Done 1 gives 12 and remainder 4, a tie that stays at the even 12;
    // Done 3 gives 37 and remainder 4, a tie that goes up to 38.
    TWideInt q = n / Total;
    TWideInt r = n % Total;
    if (r < 0) {
        q -= 1;
        r += Total;
    }
    if (2 * r > Total || (2 * r == Total && (q & 1) != 0))
        q += 1;
    // Done may exceed Total, so the value is capped while still wide, before it is narrowed to
    // int.
    return q > 100 ? 100 : static_cast<int>(q);
}

std::optional<TWhiteListHashKey> TWhiteListHashKey::FromText(const QString& hashText)
{
    // Only the first 32 hex digits, 128 bits, form the key; what follows is neither used nor
    // checked.
    if (hashText.size() < 32)
        return std::nullopt;
    TWhiteListHashKey key;
    for (int i = 0; i < 32; ++i) {
        const int v = HexValue(hashText.at(i));
        if (v < 0)
            return std::nullopt;
        // Sixteen digits of four bits fill each half, the first digit ending up highest. Comparing
        // Hi and then Lo therefore follows the order of the lower-case hex text.
        quint64& half = i < 16 ? key.Hi : key.Lo;
        half = (half << 4) | quint64(v);
    }
    return key;
}

// ---- Keys, hashes and masks -----------------------------------------------

QString WhiteListDayKey(const QDate& day)
{
    if (!day.isValid())
        return {};
    return day.toString(QStringLiteral("yyyyMMdd"));
}

QDate WhiteListDayFromKey(const QString& text)
{
    const QString key = TrimControls(text);
    // Length and digits are tested before the parts are cut out, so the conversions cannot fail.
    // Impossible days such as 20260230 are left to QDate and give an invalid date.
    if (key.size() != 8 || !IsDigits(key))
        return {};
    const QDate day(key.left(4).toInt(), key.mid(4, 2).toInt(), key.mid(6, 2).toInt());
    return day.isValid() ? day : QDate();
}

QString WhiteListHash(const QString& text, int transformations)
{
    if (transformations < 1)
        throw EWhiteListError(QStringLiteral("Nieprawidłowa liczba transformacji skrótu: %1.").arg(transformations));
    QByteArray digest = Sha512(text.toUtf8());
    // The first pass hashes the UTF-8 text. Each later pass hashes the 128 lower-case hex
    // characters of the previous digest, not its 64 bytes; raw bytes or capitals would give a
    // different hash. With 3 transformations this loop runs twice.
    for (int pass = 2; pass <= transformations; ++pass)
        digest = Sha512(digest.toHex());
    return QString::fromLatin1(digest.toHex());
}

QString WhiteListKeyText(const QDate& day, const QString& nip, const QString& account, int transformations)
{
    // The parts are joined without separators, so a space or prefix in the NIP or account changes
    // the hash. An empty account leaves the day and NIP alone, and an invalid day adds nothing.
    return WhiteListHash(WhiteListDayKey(day) + nip + account, transformations);
}

bool IsValidWhiteListHash(const QString& text)
{
    if (text.size() != 128)
        return false;
    for (QChar c : text)
        if (HexValue(c) < 0)
            return false;
    return true;
}

bool IsValidWhiteListMask(const QString& text)
{
    if (text.size() != 26)
        return false;
    for (int i = 0; i < 26; ++i) {
        const QChar c = text.at(i);
        const bool digit = IsAsciiDigit(c);
        // Positions 2 to 9 hold the bank's number and must be digits, so AccountBankCode works on
        // a mask as on an account. Elsewhere a digit or a capital X or Y is allowed.
        if (i >= 2 && i <= 9 ? !digit : !(digit || c == u'X' || c == u'Y'))
            return false;
    }
    return true;
}

QString AccountBankCode(const QString& accountOrMask) { return accountOrMask.mid(2, 8); }

QString ApplyWhiteListMask(const QString& account, const QString& mask)
{
    if (account.size() != 26 || mask.size() != 26)
        return {};
    QString result = mask;
    for (int i = 0; i < 26; ++i) {
        const QChar m = mask.at(i);
        // A digit in the mask must equal the account's digit, Y takes the account's digit, and X
        // stays X. At three positions, mask 7XY against 749 gives 7X9, while 849 does not match
        // and gives an empty text.
        if (IsAsciiDigit(m)) {
            if (m != account.at(i))
                return {};
        } else if (m == u'Y') {
            result[i] = account.at(i);
        } else if (m != u'X') {
            return {};
        }
    }
    return result;
}
