#pragma once
// The shared vocabulary of the VAT taxpayers' white-list checker: account
// and NIP checks, the records passed between the store file, the flat-file
// reader, the repository and the service, the day key, the iterated SHA-512
// key, the virtual-account masks and the texts describing a list day and a
// download session. Everything here is stateless and thread-safe.

#include "base/uException.h"
#include "domain/uIdentifiers.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <compare>
#include <cstdint>
#include <functional>
#include <optional>

// ---- Account numbers and NIPs ---------------------------------------------
// Compared form is the digits only: the form in which NIPs and accounts are
// stored, hashed and checked. The checks do not normalize their argument.
// NormalizeNip and IsValidNip are the identifier checks of the domain.

QString DigitsOnly(const QString& text);
bool IsDigits(const QString& text);
QString NormalizeAccountNumber(const QString& text);
bool IsValidNrb(const QString& account);
// 26 digits as "12 3456 7890 ..."; any other text unchanged.
QString FormatAccountNumber(const QString& account);

// ---- Check results and errors ---------------------------------------------

class EWhiteListError : public Exception { using Exception::Exception; };
// No store file for the requested day.
class EWhiteListNoDataError : public EWhiteListError { using EWhiteListError::EWhiteListError; };
class EWhiteListCancelled : public EWhiteListError {
public:
    using EWhiteListError::EWhiteListError;
    EWhiteListCancelled();
};

enum TWhiteListResult { wlrActive, wlrExempt, wlrNotFound };

// Stored as ordinal + 1; an unknown code raises EArgumentOutOfRangeException.
int WhiteListResultCode(TWhiteListResult result);
TWhiteListResult WhiteListResultFromCode(int code);
QString WhiteListResultCaption(TWhiteListResult result);
inline bool IsWhiteListResultListed(TWhiteListResult result) { return result == wlrActive || result == wlrExempt; }

struct TWhiteListCheck {
    qint32 Id = 0;
    QString Nip;
    QString AccountNumber;  // empty for a check of the NIP alone
    QDate FileDate;
    TWhiteListResult Outcome = wlrNotFound;
    QString Mask;           // the virtual-account mask that matched, if any
    QString Hash;
    QDateTime CheckedAt;
    QString CheckedBy;
    QString Reference;

    bool IsListed() const { return IsWhiteListResultListed(Outcome); }
    bool IsVirtualAccount() const { return !Mask.isEmpty(); }
    QString Description() const;
};

using TWhiteListCheckArray = QList<TWhiteListCheck>;

// ---- Enumerations and records of the list --------------------------------

enum TWhiteListDownloadState { wdsRunning, wdsDownloaded, wdsError, wdsCancelled, wdsNotPublished };
enum TWhiteListStage { wlsDownload, wlsExtract, wlsSave };
enum TWhiteListSection { wssActive, wssExempt };

// Stored as the plain ordinal; an unknown code raises EArgumentOutOfRangeException.
int WhiteListDownloadStateCode(TWhiteListDownloadState state);
TWhiteListDownloadState WhiteListDownloadStateFromCode(int code);

struct TWhiteListFileInfo {
    qint32 Id = 0;
    QDate FileDate;
    qint32 Transformations = 0;
    qint32 ActiveCount = 0;
    qint32 ExemptCount = 0;
    qint32 MaskCount = 0;
    QString SourceHash;  // 128 lower-case hex characters or empty
    QDateTime DownloadedAt;
    QString DownloadedBy;
    QString Station;

    QString Description() const;
};

using TWhiteListFileInfoArray = QList<TWhiteListFileInfo>;
using TWhiteListDateArray = QList<QDate>;
using TWhiteListMaskArray = QStringList;

struct TWhiteListDownloadSession {
    qint32 Id = 0;
    QDate FileDate;
    QDateTime StartedAt;
    QDateTime FinishedAt;  // null while running
    QString Station;
    QString UserName;
    TWhiteListDownloadState State = wdsRunning;
    QString Message;

    QString Description() const;
};

struct TWhiteListProgress {
    TWhiteListStage Stage = wlsDownload;
    qint64 Done = 0;
    qint64 Total = 0;

    // -1 without a total, else the rounded share (halves to even), at most 100.
    int Percent() const;
};

// Setting the flag (false on entry) asks the running work to stop.
using TWhiteListProgressProc = std::function<void(const TWhiteListProgress& progress, bool& cancel)>;

// The 128-bit lookup key: the first 16 bytes of the final digest as two
// big-endian numbers. Ordered by Hi, then Lo, unsigned.
struct TWhiteListHashKey {
    quint64 Hi = 0;
    quint64 Lo = 0;

    // The key of the first 32 hex digits (either case) of a hash text; none
    // when the text is shorter or one of those characters is no hex digit.
    static std::optional<TWhiteListHashKey> FromText(const QString& hashText);

    friend auto operator<=>(const TWhiteListHashKey&, const TWhiteListHashKey&) = default;
};

// ---- Keys, hashes and masks -----------------------------------------------

// "yyyymmdd"; empty for an invalid date.
QString WhiteListDayKey(const QDate& day);
// The day of a key (spaces around it allowed); a null date for anything else.
QDate WhiteListDayFromKey(const QString& text);

// SHA-512 of the UTF-8 text, then re-hashed over the lower-case hex of the
// previous digest until `transformations` passes are made. Raises
// EWhiteListError for fewer than one pass.
QString WhiteListHash(const QString& text, int transformations);
// The hash of day key + NIP + account (the account may be masked or empty).
QString WhiteListKeyText(const QDate& day, const QString& nip, const QString& account, int transformations);

bool IsValidWhiteListHash(const QString& text);
bool IsValidWhiteListMask(const QString& text);
// Characters 3 to 10: the bank's settlement number.
QString AccountBankCode(const QString& accountOrMask);
// The account with the mask's "X" positions written as "X"; empty when the
// mask does not fit the account.
QString ApplyWhiteListMask(const QString& account, const QString& mask);
