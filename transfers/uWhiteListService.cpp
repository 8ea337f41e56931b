/*
 * Answers whether a taxpayer and account are on the list of a given day, using store files in a
 * data directory, and logs each answer through the repository. Check cleans its input, opens the
 * day's store, looks up the exact account and then the forms given by the bank's masks. At most
 * one store is open at a time, in FStore; asking for another day, changing the directory or
 * cleaning up can close it. A reference from OpenStore is therefore valid only until the next such
 * call.
 */
#include "transfers/uWhiteListService.h"

#include "base/uLog.h"
#include "transfers/uWhiteListRepository.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

QString IsoDay(const QDate& day) { return day.toString(QStringLiteral("yyyy-MM-dd")); }

}  // namespace

TWhiteListService::TWhiteListService(TWhiteListRepository* repository, IWhiteListDownloaderPtr downloader,
                                     const QString& dataDir)
    : FRepository(repository), FDownloader(std::move(downloader)), FToken(std::make_shared<TWhiteListTaskToken>())
{
    if (!repository)
        throw EArgumentNullException(QStringLiteral("Usługa białej listy wymaga repozytorium."));
    FDataDir = CleanDataDir(dataDir);
    // Windows names the computer in COMPUTERNAME; elsewhere the host name.
    Station = qEnvironmentVariable("COMPUTERNAME");
    if (Station.isEmpty())
        Station = LogComputerName();
}

TWhiteListService::~TWhiteListService()
{
    // The token is a shared_ptr, so a task holding a copy can still read both flags after the
    // service is gone.
    FToken->Released = true;
    FToken->CancelRequested = true;
    // Without this the session row could stay marked as running, and FindRunningDownload would go
    // on reporting it to other stations.
    if (FDownloading && FSessionId != 0) {
        TWhiteListDownloadResult stopped;
        stopped.Executed = true;
        stopped.Cancelled = true;
        FinishDownloadSession(stopped);
    }
    CloseStore();
}

QString TWhiteListService::DefaultDataDir()
{
    QString base = qEnvironmentVariable("PROGRAMDATA");
    // PROGRAMDATA is a Windows variable; where it is missing or blank, the data goes under the
    // temporary directory.
    if (base.trimmed().isEmpty())
        base = QDir::tempPath();
    return QDir(base).filePath(QStringLiteral("Qir Software/BialaLista"));
}

QString TWhiteListService::CleanDataDir(const QString& value)
{
    QString dir = value.trimmed();
    if (dir.isEmpty())
        return DefaultDataDir();
    // Stops at one character so that "/" stays itself, while "/data/list//" becomes "/data/list".
    while (dir.size() > 1 && (dir.endsWith(u'/') || dir.endsWith(u'\\')))
        dir.chop(1);
    return dir;
}

void TWhiteListService::SetDataDir(const QString& value)
{
    // Store file names are built from FDataDir at the time of each call, so a change halfway would
    // split one download between two directories.
    if (FDownloading)
        throw EWhiteListError(
            QStringLiteral("Nie można zmienić katalogu danych białej listy w trakcie pobierania wykazu."));
    // OpenStore compares only the day and whether the open file still exists, so a store left open
    // would keep answering from the old directory.
    CloseStore();
    FDataDir = CleanDataDir(value);
}

QDateTime TWhiteListService::Now() const { return Clock ? Clock() : QDateTime::currentDateTime(); }

QString TWhiteListService::StoreFileName(const QDate& day) const
{
    return QDir(FDataDir).filePath(TWhiteListStore::FileNameFor(day));
}

bool TWhiteListService::HasData(const QDate& day) const
{
    // Tests only that the file is there; whether it can be read shows when OpenStore opens it.
    return day.isValid() && QFileInfo(StoreFileName(day)).isFile();
}

TWhiteListDateArray TWhiteListService::AvailableDates() const
{
    TWhiteListDateArray days;
    const QDir dir(FDataDir);
    if (!dir.exists())
        return days;
    for (const QString& name : dir.entryList({QStringLiteral("*.qirwl")}, QDir::Files)) {
        const QDate day = TWhiteListStore::DateFromFileName(name);
        if (day.isValid())
            days.append(day);
    }
    // Newest first is relied on: LatestDate takes the first element and CleanupOldFiles keeps the
    // front of the list.
    std::sort(days.begin(), days.end(), [](const QDate& a, const QDate& b) { return a > b; });
    return days;
}

QDate TWhiteListService::LatestDate() const
{
    const TWhiteListDateArray days = AvailableDates();
    return days.isEmpty() ? QDate() : days.first();
}

TWhiteListStore& TWhiteListService::OpenStore(const QDate& day)
{
    // The file is checked on disk too, so a store deleted meanwhile is not served from the open
    // object.
    if (FStore && FStore->FileDate() == day && QFileInfo::exists(FStore->FileName()))
        return *FStore;
    CloseStore();
    if (!HasData(day))
        throw EWhiteListNoDataError(
            QStringLiteral("Brak wykazu (pliku płaskiego MF) z dnia %1 - pobierz wykaz.").arg(IsoDay(day)));
    FStore = std::make_unique<TWhiteListStore>(StoreFileName(day));
    return *FStore;
}

void TWhiteListService::CloseStore() { FStore.reset(); }

bool TWhiteListService::TryGetFileInfo(const QDate& day, TWhiteListFileInfo& info)
{
    info = TWhiteListFileInfo();
    if (!HasData(day))
        return false;
    try {
        // This may switch FStore to another day, ending references to the store open before.
        info = OpenStore(day).Info();
    } catch (const EWhiteListError&) {
        info = TWhiteListFileInfo();
        return false;
    }
    TWhiteListFileInfo row;
    // The counts and hash stay those of the store file; the database adds only the id and who
    // downloaded it, when and where. Without a row the store's own values remain.
    if (FRepository->FindFile(day, row)) {
        info.Id = row.Id;
        info.DownloadedAt = row.DownloadedAt;
        info.DownloadedBy = row.DownloadedBy;
        info.Station = row.Station;
    }
    return true;
}

bool TWhiteListService::LookupKey(TWhiteListStore& store, const QString& nip, const QString& account, QString& hash,
                                  TWhiteListResult& outcome)
{
    // The key depends on the store's day and number of transformations, so it fits this store
    // only. It is set even when nothing is found, and Check then logs it.
    hash = WhiteListKeyText(store.FileDate(), nip, account, store.Transformations());
    TWhiteListSection section = wssActive;
    if (!store.Find(hash, section)) {
        outcome = wlrNotFound;
        return false;
    }
    outcome = section == wssActive ? wlrActive : wlrExempt;
    return true;
}

TWhiteListCheck TWhiteListService::Check(const QString& nip, const QString& account, const QDate& day,
                                         const QString& reference)
{
    const QString n = NormalizeNip(nip);
    if (!IsValidNip(n))
        throw EWhiteListError(
            QStringLiteral("Nieprawidłowy NIP \"%1\" - podaj 10 cyfr z poprawną sumą kontrolną.").arg(nip));
    const QString a = NormalizeAccountNumber(account);
    // Kept apart from the normalised number: text that normalises to nothing must raise an error,
    // not pass as a check of the NIP alone.
    const QString typed = account.trimmed();
    if (!typed.isEmpty() && !IsValidNrb(a))
        throw EWhiteListError(QStringLiteral("Nieprawidłowy numer rachunku \"%1\" - podaj polski numer NRB (26 cyfr) "
                                             "z poprawną sumą kontrolną.")
                                  .arg(typed));
    const QString acc = typed.isEmpty() ? QString() : a;
    TWhiteListStore& store = OpenStore(DayOrToday(day));

    TWhiteListCheck check;
    check.Nip = n;
    check.AccountNumber = acc;
    check.FileDate = store.FileDate();
    check.CheckedBy = CurrentUser;
    check.Reference = reference.trimmed();
    check.Outcome = wlrNotFound;
    LookupKey(store, n, acc, check.Hash, check.Outcome);

    // A virtual account is listed through its bank's masks only.
    if (!check.IsListed() && !acc.isEmpty())
        for (const QString& mask : store.MasksForBank(AccountBankCode(acc))) {
            // An empty result means there is no masked form of this account to look up, so the
            // next mask is tried.
            const QString masked = ApplyWhiteListMask(acc, mask);
            if (masked.isEmpty())
                continue;
            QString hash;
            TWhiteListResult outcome = wlrNotFound;
            // Works on its own hash and outcome, so masks that miss leave the hash of the full
            // account in the check.
            if (LookupKey(store, n, masked, hash, outcome)) {
                check.Hash = hash;
                check.Outcome = outcome;
                check.Mask = mask;
                break;
            }
        }

    check.CheckedAt = Now();
    // Saved before it is logged or returned: if saving fails, the caller gets the exception and no
    // unrecorded answer.
    FRepository->SaveCheck(check);
    QString line = QStringLiteral("Biała lista - sprawdzenie: ") + check.Description();
    if (!CurrentUser.isEmpty())
        line += QStringLiteral(" Użytkownik ") + CurrentUser + u'.';
    LogInfo(line);
    return check;
}

void TWhiteListService::CleanupOldFiles()
{
    const QDir dir(FDataDir);
    if (!dir.exists())
        return;
    const TWhiteListDateArray days = AvailableDates();
    // With KeepFiles 3 and five days, indexes 3 and 4, the two oldest, are removed. A negative
    // setting counts as 0, which removes every store.
    for (qsizetype i = std::max(0, KeepFiles); i < days.size(); ++i) {
        // Closed first because Windows may refuse to delete a file that is still open.
        if (FStore && FStore->FileDate() == days[i])
            CloseStore();
        QFile::remove(StoreFileName(days[i]));
    }
    // Leftovers of crashed runs: downloaded archives, and stores being
    // written (the atomic replace names its temporary file "<store>.XXXXXX").
    const QDateTime limit = QDateTime::currentDateTime().addSecs(-24 * 3600);
    // The second pattern needs a dot after "qirwl", so finished stores do not match it. The age
    // limit of 24 hours spares files that another process may still be writing.
    for (const QString& pattern : {QStringLiteral("*.7z.part"), QStringLiteral("*.qirwl.*")})
        for (const QFileInfo& file : dir.entryInfoList({pattern}, QDir::Files))
            if (file.lastModified() < limit)
                QFile::remove(file.absoluteFilePath());
}
