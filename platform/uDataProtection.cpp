/*
 * Encrypts small pieces of data for the current user with AES-256-GCM and decrypts them again.
 * Both directions take the key from a private file through LoadKey; Protect creates that file when
 * it is absent, whereas Unprotect fails, since a new key could not open old data. A protected blob
 * is the magic, the nonce, the cipher text and the tag, in that order. The caller's purpose is
 * authenticated but not stored, so the same purpose has to be given to both calls. Failures are
 * reported by a false result and a Polish message, with the output left empty.
 */
#include "platform/uDataProtection.h"

#include "base/uPrivateFiles.h"
#include "base/uSafeFile.h"
#include "platform/uSettingsStore.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

namespace {

// These sizes and the magic define the key file and the blob layout; changing any of them makes
// existing keys or blobs unreadable. The 32 bytes are the key length AES-256 needs.
constexpr int KeySize = 32;
constexpr int NonceSize = 12;
constexpr int TagSize = 16;
const QByteArray Magic("QPD1");

QString SystemError(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

// Reads to the end of the file and fails as soon as more than `limit` bytes have arrived, so an
// oversized file is not loaded whole. A shorter file succeeds, and the caller has to check the
// length. A read interrupted by a signal is repeated.
bool ReadAll(int fd, QByteArray& out, int limit)
{
    out.clear();
    char buf[64];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0)
            return true;
        out.append(buf, n);
        if (out.size() > limit)
            return false;
    }
}

// A write may accept fewer bytes than asked. If 20 of 32 are taken, the next round starts at
// offset 20 with the remaining 12.
bool WriteAll(int fd, const QByteArray& data)
{
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + done, static_cast<size_t>(data.size() - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += n;
    }
    return true;
}

// The magic is authenticated together with the purpose, so a blob made for one purpose fails the
// tag check under another.
QByteArray Aad(const QByteArray& purpose)
{
    return Magic + purpose;
}

}  // namespace

// Blobs made with the default key depend on this file: once it is deleted or replaced, they can no
// longer be decrypted.
QString DefaultDataProtectionKeyFile()
{
    return UserConfigFolder() + QStringLiteral("/OchronaDanych.klucz");
}

TDataProtection::TDataProtection(QString keyFile)
    : FKeyFile(keyFile.isEmpty() ? DefaultDataProtectionKeyFile() : std::move(keyFile))
{
}

// On success the key holds KeySize bytes; on failure it is empty and the error is set. With
// `create`, a pass that finds no file makes one and the next pass reads it, so a new key goes
// through the same checks as an old one. The further attempt covers a file that vanishes in
// between.
bool TDataProtection::LoadKey(bool create, QByteArray& key, QString& error) const
{
    key.clear();
    const QByteArray path = QFile::encodeName(FKeyFile);
    for (int attempt = 0; attempt < 3; ++attempt) {
        // O_NOFOLLOW refuses a symbolic link as the key file itself, and O_CLOEXEC keeps the
        // descriptor out of programs started later.
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd >= 0) {
            struct stat st {};
            QByteArray bytes;
            // The checks use the open descriptor, not the path, so they describe the very file the
            // bytes were read from.
            const bool ok = ::fstat(fd, &st) == 0 && ReadAll(fd, bytes, KeySize);
            ::close(fd);
            if (!ok || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
                error = QStringLiteral("Nie można odczytać klucza ochrony danych (%1).").arg(FKeyFile);
                return false;
            }
            // Any permission for the group or others rejects the key: 0640 & 077 leaves 040, while
            // 0600 leaves 0.
            if ((st.st_mode & 077) != 0) {
                error = QStringLiteral("Plik klucza ochrony danych %1 mogą czytać inni użytkownicy - "
                                       "klucz nie jest już bezpieczny, usuń ten plik.").arg(FKeyFile);
                return false;
            }
            // Catches files that are too short, such as 20 bytes; one of 33 bytes has already
            // failed in ReadAll.
            if (bytes.size() != KeySize) {
                error = QStringLiteral("Plik klucza ochrony danych %1 jest uszkodzony.").arg(FKeyFile);
                return false;
            }
            key = bytes;
            OPENSSL_cleanse(bytes.data(), static_cast<size_t>(bytes.size()));
            return true;
        }
        // Only a missing file may lead to a new key. Any other failure, such as denied access,
        // stops here, so an existing key is not taken for an absent one.
        if (errno != ENOENT) {
            error = QStringLiteral("Nie można odczytać klucza ochrony danych (%1): %2.").arg(FKeyFile, SystemError(errno));
            return false;
        }
        if (!create) {
            error = QStringLiteral("Brak klucza ochrony danych użytkownika (%1).").arg(FKeyFile);
            return false;
        }
        // Make the key in a private temporary file and link it under its
        // name: the name either appears complete or not at all, and two
        // programs starting at once end with the same key.
        const QString dir = QFileInfo(FKeyFile).absolutePath();
        if (!MakePrivateFolder(dir)) {
            error = QStringLiteral("Nie można utworzyć folderu klucza ochrony danych (%1).").arg(dir);
            return false;
        }
        // The temporary file sits in the key's own folder because a hard link cannot cross file
        // systems. mkstemp writes the chosen name into `tmpl`, which the link and unlink calls
        // below then use.
        QByteArray tmpl = QFile::encodeName(dir + QStringLiteral("/.klucz-XXXXXX"));
        const int tfd = ::mkstemp(tmpl.data());
        if (tfd < 0) {
            error = QStringLiteral("Nie można zapisać klucza ochrony danych (%1): %2.")
                        .arg(dir, FileWriteCauseText(FileWriteCauseOf(errno, dir), errno));
            return false;
        }
        QByteArray fresh(KeySize, Qt::Uninitialized);
        // The bytes are complete and synced to disk before the file gets its final name.
        bool ok = ::fchmod(tfd, 0600) == 0
                  && RAND_bytes(reinterpret_cast<unsigned char*>(fresh.data()), KeySize) == 1
                  && WriteAll(tfd, fresh) && ::fsync(tfd) == 0;
        OPENSSL_cleanse(fresh.data(), static_cast<size_t>(fresh.size()));
        ::close(tfd);
        // link does not replace an existing name, as rename would. EEXIST means another program
        // was first; its key stays, and the next pass reads it.
        if (ok && ::link(tmpl.constData(), path.constData()) != 0 && errno != EEXIST)
            ok = false;
        ::unlink(tmpl.constData());
        if (!ok) {
            error = QStringLiteral("Nie można zapisać klucza ochrony danych (%1).").arg(FKeyFile);
            return false;
        }
        // Loop: read the key that is now in place (ours or a concurrent one).
    }
    error = QStringLiteral("Nie można odczytać klucza ochrony danych (%1).").arg(FKeyFile);
    return false;
}

// Draws a new random nonce per call, since GCM must not repeat one under the same key; equal data
// therefore gives different blobs.
bool TDataProtection::Protect(const QByteArray& plain, const QByteArray& purpose, QByteArray& blob, QString& error) const
{
    blob.clear();
    QByteArray key;
    if (!LoadKey(true, key, error))
        return false;
    QByteArray nonce(NonceSize, Qt::Uninitialized);
    QByteArray cipher(plain.size(), Qt::Uninitialized);
    QByteArray tag(TagSize, Qt::Uninitialized);
    const QByteArray aad = Aad(purpose);
    bool ok = RAND_bytes(reinterpret_cast<unsigned char*>(nonce.data()), NonceSize) == 1;
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int len = 0;
    // The steps depend on their order: the nonce length is set before the nonce, the purpose goes
    // in before the data, and the tag can be fetched only after the final step. The first failure
    // skips the rest.
    ok = ok && ctx
         && EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1
         && EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, NonceSize, nullptr) == 1
         && EVP_EncryptInit_ex(ctx, nullptr, nullptr, reinterpret_cast<const unsigned char*>(key.constData()),
                               reinterpret_cast<const unsigned char*>(nonce.constData())) == 1
         && EVP_EncryptUpdate(ctx, nullptr, &len, reinterpret_cast<const unsigned char*>(aad.constData()),
                              static_cast<int>(aad.size())) == 1
         && EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char*>(cipher.data()), &len,
                              reinterpret_cast<const unsigned char*>(plain.constData()), static_cast<int>(plain.size())) == 1
         && EVP_EncryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(cipher.data()) + len, &len) == 1
         && EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, TagSize, tag.data()) == 1;
    EVP_CIPHER_CTX_free(ctx);
    OPENSSL_cleanse(key.data(), static_cast<size_t>(key.size()));
    if (!ok) {
        error = QStringLiteral("Nie można zaszyfrować danych kluczem użytkownika.");
        return false;
    }
    // Adds 4 + 12 + 16 = 32 bytes to the data, so 100 bytes become 132. Unprotect cuts the parts
    // out by these positions.
    blob = Magic + nonce + cipher + tag;
    return true;
}

bool TDataProtection::Unprotect(const QByteArray& blob, const QByteArray& purpose, QByteArray& plain, QString& error) const
{
    plain.clear();
    // Refuses foreign or truncated data before the key file is touched. Exactly 32 bytes pass,
    // with an empty cipher part.
    if (blob.size() < Magic.size() + NonceSize + TagSize || !blob.startsWith(Magic)) {
        error = QStringLiteral("Chronione dane są uszkodzone.");
        return false;
    }
    QByteArray key;
    if (!LoadKey(false, key, error))
        return false;
    const QByteArray nonce = blob.mid(Magic.size(), NonceSize);
    const QByteArray cipher = blob.mid(Magic.size() + NonceSize, blob.size() - Magic.size() - NonceSize - TagSize);
    QByteArray tag = blob.right(TagSize);
    const QByteArray aad = Aad(purpose);
    QByteArray out(cipher.size(), Qt::Uninitialized);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int len = 0;
    // The expected tag has to be set before the final step, which compares it and so decides
    // whether the data are genuine.
    bool ok = ctx
              && EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1
              && EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, NonceSize, nullptr) == 1
              && EVP_DecryptInit_ex(ctx, nullptr, nullptr, reinterpret_cast<const unsigned char*>(key.constData()),
                                    reinterpret_cast<const unsigned char*>(nonce.constData())) == 1
              && EVP_DecryptUpdate(ctx, nullptr, &len, reinterpret_cast<const unsigned char*>(aad.constData()),
                                   static_cast<int>(aad.size())) == 1
              && EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &len,
                                   reinterpret_cast<const unsigned char*>(cipher.constData()), static_cast<int>(cipher.size())) == 1
              && EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, TagSize, tag.data()) == 1
              && EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(out.data()) + len, &len) == 1;
    EVP_CIPHER_CTX_free(ctx);
    OPENSSL_cleanse(key.data(), static_cast<size_t>(key.size()));
    if (!ok) {
        // Decryption writes its output before the tag is checked, so after a failure the buffer
        // may hold unverified text; it is wiped and never reaches `plain`. The tag check cannot
        // tell a different key from damaged data, hence one message for both.
        OPENSSL_cleanse(out.data(), static_cast<size_t>(out.size()));
        error = QStringLiteral("Chronionych danych nie można odczytać - zapisał je inny użytkownik albo są uszkodzone.");
        return false;
    }
    plain = out;
    return true;
}

}  // namespace Platform
