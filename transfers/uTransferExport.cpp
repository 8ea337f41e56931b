// The export of approved transfers to a bank file, its summary and the
// preview of a format.

#include "transfers/uTransferService.h"

#include "base/uLog.h"
#include "base/uSafeFile.h"
#include "core/uDataModule.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// A folder or file operation that failed; its message is complete.
class ETransferFileError : public Exception { using Exception::Exception; };

QString RandomSuffix()
{
    return QString::number(QRandomGenerator::global()->generate64(), 36);
}

// The new file written beside the target and moved over it; the old target
// is kept aside until the commit so that a rollback can put it back.
class TExportFile {
public:
    explicit TExportFile(QString target) : FTarget(std::move(target)) {}
    ~TExportFile() { Restore(); }

    void WriteTemporary(const QByteArray& bytes)
    {
        const QFileInfo info(FTarget);
        const QString folder = info.absolutePath();
        if (!QDir(folder).exists() && !QDir().mkpath(folder))
            throw ETransferFileError(QStringLiteral("nie można utworzyć folderu %1.").arg(QDir::toNativeSeparators(folder)));
        // Every byte is checked and the file synced (base/uSafeFile.h): a
        // full disk fails here, before the transfers are marked exported.
        const bool existed = info.exists();
        FTemporary = folder + QStringLiteral("/.") + info.fileName() + u'.' + RandomSuffix() + QStringLiteral(".tmp");
        const int fd = ::open(QFile::encodeName(FTemporary).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            const int code = errno;
            FTemporary.clear();
            throw EFileWriteError(FTarget, code, existed);
        }
        TFileWriteDevice file(fd, FTarget, true);
        file.SetPreviousKept(existed);
        file.write(bytes);
        file.Sync();
        file.CloseDescriptor();
    }

    // Moves the new file over the target, the old target aside.
    void Replace()
    {
        const QByteArray target = QFile::encodeName(FTarget);
        if (QFileInfo::exists(FTarget)) {
            const QString aside = FTarget + u'.' + RandomSuffix() + QStringLiteral(".bak");
            if (::rename(target.constData(), QFile::encodeName(aside).constData()) != 0)
                throw EFileWriteError(FTarget, errno, true);
            FAside = aside;
        }
        if (::rename(QFile::encodeName(FTemporary).constData(), target.constData()) != 0)
            throw EFileWriteError(FTarget, errno, !FAside.isEmpty());
        FTemporary.clear();
        FReplaced = true;
    }

    // After the commit: the old target is dropped.
    void Keep()
    {
        if (!FAside.isEmpty())
            QFile::remove(FAside);
        FAside.clear();
        FReplaced = false;
    }

private:
    void Restore() noexcept
    {
        if (!FTemporary.isEmpty())
            QFile::remove(FTemporary);
        if (FReplaced)
            QFile::remove(FTarget);
        if (!FAside.isEmpty())
            QFile::rename(FAside, FTarget);
    }

    QString FTarget;
    QString FTemporary;
    QString FAside;
    bool FReplaced = false;
};

}  // namespace

QString TTransferExportResult::Summary() const
{
    if (!Error.isEmpty())
        return QStringLiteral("Przelewy: ") + Error;
    if (NeedsConfirmation())
        return QStringLiteral("Przelewy: eksport wymaga potwierdzenia - ") + JoinTransferTexts(Warnings);
    if (Executed)
        return QStringLiteral("Przelewy: zapisano plik %1 (%2) - przelewów %3, suma %4 PLN.")
            .arg(QFileInfo(ExportInfo.FileName).fileName(), ExportInfo.FormatName)
            .arg(ExportInfo.Count)
            .arg(FormatTransferAmount(ExportInfo.Total));
    return QStringLiteral("Przelewy: nie wykonano eksportu.");
}

TTransfers TTransferService::LoadSelected(qint32 companyId, const TTransferIds& ids)
{
    TTransfers list;
    for (qint32 id : ids) {
        TTransfer t;
        if (!FRepository->FindTransfer(id, t) || t.CompanyId != companyId)
            throw ETransferError(QStringLiteral("Nie znaleziono przelewu (id %1) w wybranej firmie.").arg(id));
        list.append(t);
    }
    std::stable_sort(list.begin(), list.end(), [](const TTransfer& a, const TTransfer& b) {
        return a.ExecutionDate != b.ExecutionDate ? a.ExecutionDate < b.ExecutionDate : a.Id < b.Id;
    });
    return list;
}

void TTransferService::WriteExport(TTransferExport& record, const TTransferFileFormat& format,
                                   const TTransfers& transfers)
{
    TdmDatabase& db = *FRepository->Connection();
    TExportFile file(record.FileName);
    db.RunInTransaction([&] {
        FRepository->AddExport(record);
        TTransferExportData data;
        data.Payer = FRepository->Payer(record.CompanyId);
        data.Transfers = transfers;
        data.FileDate = record.ExportedAt;
        data.ExportId = record.Id;
        file.WriteTemporary(EncodeTransferFile(format, data));
        // Only transfers still approved and as they were read: one exported,
        // or changed and approved again, by another workstation meanwhile
        // stops this export (no row changed is a conflict).
        for (const TTransfer& t : transfers)
            FRepository->SetTransferStatus(t.Id, tsExported, record.Id, {tsApproved}, t.Version);
        file.Replace();
    });
    file.Keep();
}

TTransferExportResult TTransferService::ExportToFile(qint32 companyId, const TTransferIds& ids, qint32 formatId,
                                                     const QString& fileName, bool acceptWarnings)
{
    TTransferExportResult result;
    try {
        if (ids.isEmpty())
            throw ETransferError(QStringLiteral("Zaznacz przelewy do eksportu."));
        if (fileName.trimmed().isEmpty())
            throw ETransferError(QStringLiteral("Podaj nazwę pliku."));
        TTransferFileFormat format;
        if (!FRepository->FindFormat(formatId, format) || !format.Active)
            throw ETransferError(QStringLiteral("Wybierz aktywny format pliku przelewów."));
        TTransfers transfers = LoadSelected(companyId, ids);
        for (TTransfer& t : transfers) {
            RequireExportable(t);
            const bool checkedToday = t.WhiteListStatus == twsListed && t.WhiteListDate.date() == Today();
            if (t.RequiresWhiteList() && !checkedToday && CanCheckWhiteList()) {
                TTransfer checked = t;
                QString message;
                if (CheckWhiteList(checked, message))
                    t = checked;
            }
        }
        result.Warnings = ExportWarnings(transfers);
        if (!result.Warnings.isEmpty() && !acceptWarnings)
            return result;

        TTransferExport record;
        record.CompanyId = companyId;
        record.FormatId = format.Id;
        record.FormatName = format.Name;
        record.FileName = fileName;
        record.Count = qint32(transfers.size());
        record.Total = TransfersTotal(transfers);
        record.ExportedAt = CurrentTime();
        record.ExportedBy = FCurrentUser;
        WriteExport(record, format, transfers);

        result.ExportInfo = record;
        result.Executed = true;
        QString line = result.Summary();
        if (!result.Warnings.isEmpty())
            line += QStringLiteral(" Zaakceptowane ostrzeżenia: ") + JoinTransferTexts(result.Warnings);
        if (!FCurrentUser.isEmpty())
            line += QStringLiteral(" Użytkownik ") + FCurrentUser + u'.';
        LogInfo(line);
    } catch (const ETransferError& e) {
        result.Error = e.message();
    } catch (const ETransferFormatError& e) {
        result.Error = QStringLiteral("Błąd formatu pliku: ") + e.message();
    } catch (const ETransferFileError& e) {
        result.Error = QStringLiteral("Nie można zapisać pliku: ") + e.message();
    } catch (const EFileWriteError& e) {
        result.Error = e.message();
    }
    if (!result.Error.isEmpty()) {
        result.Executed = false;
        result.ExportInfo = {};
        LogError(result.Summary());
    }
    return result;
}

QString TTransferService::Preview(const TTransferFileFormat& format, qint32 companyId, const TTransferIds& ids)
{
    TTransferExportData data = SampleExportData();
    if (!ids.isEmpty()) {
        data.Payer = FRepository->Payer(companyId);
        data.Transfers = LoadSelected(companyId, ids);
        data.FileDate = CurrentTime();
        data.ExportId = 0;
    }
    return RenderTransferFile(format, data);
}
