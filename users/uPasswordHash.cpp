/*
 * Turns passwords into hash texts and checks passwords against them. A new hash goes from
 * HashPassword through HashPasswordWith to DerivePasswordKey with a random salt. VerifyPassword
 * tells the two formats apart by the shape of the text, and for the current one derives a key
 * again with the salt and count parsed from it. The process-wide iteration count therefore affects
 * new hashes and PasswordNeedsRehash, while hashes stored with another count still verify.
 */
#include "users/uPasswordHash.h"

#include "base/uException.h"
#include "core/uFileEncryption.h"

#include <QCryptographicHash>
#include <QStringList>
#include <atomic>

namespace {

const QString SchemeName = QStringLiteral("pbkdf2-sha256");
std::atomic<int> gIterations{DefaultPasswordHashIterations};
std::atomic<quint64> gDerivations{0};

// `out` is written only on success; a refused text leaves it as it was.
bool DecodeBase64Strict(const QString& text, QByteArray& out)
{
    const auto result = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return false;
    // Latin-1 conversion turns foreign characters into '?', which the strict
    // decoder refuses; an empty field is not a value either.
    if (text.isEmpty())
        return false;
    out = *result;
    return true;
}

}  // namespace

int PasswordHashIterations() { return gIterations.load(); }

namespace {

// Both ends of the range are accepted: 1000 and 10000000 pass, 999 throws.
void CheckIterations(int iterations)
{
    if (iterations < MinPasswordHashIterations || iterations > MaxPasswordHashIterations)
        throw ERangeError(QStringLiteral("Liczba iteracji PBKDF2 musi być w zakresie %1..%2.")
                              .arg(MinPasswordHashIterations).arg(MaxPasswordHashIterations));
}

}  // namespace

void SetPasswordHashIterations(int iterations)
{
    // Throws before the store, so a refused value leaves the previous count in force.
    CheckIterations(iterations);
    gIterations.store(iterations);
}

QByteArray DerivePasswordKey(const QString& password, const QByteArray& salt, int iterations)
{
    // A count outside the accepted range would either be refused by the
    // derivation or, negative, turn into billions of rounds.
    CheckIterations(iterations);
    // Counted before the work starts, so a derivation that throws is counted too.
    gDerivations.fetch_add(1);
    QByteArray bytes = password.toUtf8();
    // An empty password is derived from the single byte 0xFF. That byte never occurs in UTF-8, so
    // no other password gives the same input.
    if (bytes.isEmpty())
        bytes = QByteArray(1, char(0xFF));
    // The UTF-8 copy of the password is wiped on both ways out, after success and before the
    // exception goes on.
    try {
        QByteArray key = TFileEncryption::Pbkdf2Sha256(bytes, salt, static_cast<quint32>(iterations), PasswordKeySize);
        TFileEncryption::SecureWipe(bytes);
        return key;
    } catch (...) {
        TFileEncryption::SecureWipe(bytes);
        throw;
    }
}

QString HashPasswordWith(const QString& password, const QByteArray& salt, int iterations)
{
    CheckIterations(iterations);
    // The same minimum as in ParsePasswordHash; with a shorter salt the text made here could not
    // be parsed back.
    if (salt.size() < 8)
        throw EArgumentException(QStringLiteral("Sól hasła musi mieć co najmniej 8 bajtów."));
    const QByteArray key = DerivePasswordKey(password, salt, iterations);
    // Base64 contains no '$', so the text splits back into exactly four fields. With the default
    // sizes the 16-byte salt takes 24 characters and the 32-byte key 44.
    return QStringLiteral("%1$%2$%3$%4")
        .arg(SchemeName)
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(key.toBase64()));
}

quint64 PasswordKeyDerivationCount() { return gDerivations.load(); }

QString DummyPasswordHash()
{
    // Built, not derived: producing it must not cost a derivation of its own,
    // or the first unknown login would take twice as long as a known one. The
    // key is random, so no password matches it.
    return QStringLiteral("%1$%2$%3$%4")
        .arg(SchemeName)
        .arg(PasswordHashIterations())
        .arg(QString::fromLatin1(TFileEncryption::RandomBytes(PasswordSaltSize).toBase64()),
             QString::fromLatin1(TFileEncryption::RandomBytes(PasswordKeySize).toBase64()));
}

QString HashPassword(const QString& password)
{
    return HashPasswordWith(password, TFileEncryption::RandomBytes(PasswordSaltSize), PasswordHashIterations());
}

// Gives 32 lower-case hex digits without a salt, so equal passwords have equal hashes.
QString LegacyPasswordHash(const QString& password)
{
    return QString::fromLatin1(QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Md5).toHex());
}

bool IsLegacyPasswordHash(const QString& text)
{
    const QString t = text.trimmed();
    // A current hash can't be mistaken for a legacy one: its '$' is not a hex digit.
    if (t.size() != 32)
        return false;
    for (QChar c : t) {
        const char16_t u = c.unicode();
        const bool hex = (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
        if (!hex)
            return false;
    }
    return true;
}

bool ParsePasswordHash(const QString& text, TPasswordHashParts& parts)
{
    // Cleared first, so after any refusal the caller holds empty parts and not those of an earlier
    // parse.
    parts = TPasswordHashParts{};
    const QStringList fields = text.trimmed().split(u'$');
    if (fields.size() != 4 || fields[0] != SchemeName)
        return false;
    const QString& count = fields[1];
    // At most nine digits: 999999999 still fits an int, so toInt below can't overflow.
    if (count.isEmpty() || count.size() > 9)
        return false;
    // Only plain digits pass; toInt alone would also take "+600000".
    for (QChar c : count)
        if (c.unicode() < u'0' || c.unicode() > u'9')
            return false;
    const int iterations = count.toInt();
    if (iterations < MinPasswordHashIterations || iterations > MaxPasswordHashIterations)
        return false;
    QByteArray salt, key;
    if (!DecodeBase64Strict(fields[2], salt) || !DecodeBase64Strict(fields[3], key))
        return false;
    if (salt.size() < 8 || key.size() != PasswordKeySize)
        return false;
    // The parts are filled only after every field has passed.
    parts.Iterations = iterations;
    parts.Salt = salt;
    parts.Key = key;
    return true;
}

bool IsPasswordHashValid(const QString& text)
{
    TPasswordHashParts parts;
    return IsLegacyPasswordHash(text) || ParsePasswordHash(text, parts);
}

bool ConstantTimeEquals(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    // Differences gather in `diff` and are never cancelled: 0x41 against 0x43 leaves 0x02 set
    // whatever follows.
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

bool VerifyPassword(const QString& password, const QString& hashText)
{
    if (IsLegacyPasswordHash(hashText)) {
        // The stored digits may be upper-case while LegacyPasswordHash gives lower-case ones, so
        // they are lowered before the bytes are compared.
        const QByteArray expected = hashText.trimmed().toLower().toLatin1();
        const QByteArray actual = LegacyPasswordHash(password).toLatin1();
        return ConstantTimeEquals(expected, actual);
    }
    TPasswordHashParts parts;
    // A text in neither format matches no password, and no key is derived for it.
    if (!ParsePasswordHash(hashText, parts))
        return false;
    QByteArray derived = DerivePasswordKey(password, parts.Salt, parts.Iterations);
    const bool same = ConstantTimeEquals(derived, parts.Key);
    TFileEncryption::SecureWipe(derived);
    return same;
}

bool PasswordNeedsRehash(const QString& text)
{
    TPasswordHashParts parts;
    // Legacy hashes don't parse, so they land here and are reported as due for replacement.
    if (!ParsePasswordHash(text, parts))
        return true;
    // Only a lower count asks for a new hash: with the setting at 300000, a hash made with 600000
    // is kept.
    return parts.Iterations < PasswordHashIterations();
}

bool CheckPasswordPolicy(const QString& /*password*/, QString& message)
{
    // The place of password rules; none apply for now.
    message.clear();
    return true;
}
