#pragma once
// The three PPK file actions of the month tab (contributions, registration,
// declarations) without their window: each builds its files through an
// IPpkFileSource, hands every file to the save function and says what the
// status line shows. Files are written through a temporary file that is
// renamed over the target (WritePpkFile), so a failed write never leaves a
// truncated file that looks complete; when a later file of an action fails,
// the status names the files the action had already saved.

#include "ppk/uPpkService.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>

// A file could not be written; the message names the file.
class EPpkFileWriteError : public EPpkFileError { using EPpkFileError::EPpkFileError; };

// Suggested file name and content in; true when written, false when the user
// gave up. A failed write raises EPpkFileWriteError.
using TPpkFileSaveFunc = std::function<bool(const QString& suggestedName, const QByteArray& content)>;
using TPpkClockFunc = std::function<QDateTime()>;

// Writes the whole content through the careful writer (base/uSafeFile.h): a
// temporary file beside the target, renamed over it once complete and on the
// disk; raises EPpkFileWriteError with the file and the cause, leaving an
// existing target as it was and nothing beside it, when anything fails.
void WritePpkFile(const QString& path, const QByteArray& content);

// What an action leaves in the status line.
struct TPpkActionResult {
    bool Done = false;       // ended with its success message
    bool ShowStatus = false; // false: the user gave up, the status stays as it was
    bool Error = false;      // shown in the error colour
    QString Text;
};

class TPpkFileActions {
public:
    TPpkFileActions(std::shared_ptr<IPpkFileSource> source, qint32 companyId, TPpkFileSaveFunc save,
                    TPpkClockFunc clock);

    // The contributions files of the loaded month, one per institution group.
    TPpkActionResult SaveMonthFile(const TPpkMonth& month);
    // The registration files of the chosen month, each with its accompanying
    // declarations file when it has one.
    TPpkActionResult SaveRegistrationFile(int year, int month);
    TPpkActionResult SaveDeclarationsFile(int year, int month);

    // The summary under the month grid.
    static QString MonthSummaryText(const TPpkMonth& month);

private:
    // Hands one file to the save function and remembers its name; false when
    // the user gave up.
    bool Save(const QString& name, const QByteArray& content);
    TPpkActionResult Failure(const QString& message) const;
    static TPpkActionResult Success(const QString& text, const QStringList& warnings);

    std::shared_ptr<IPpkFileSource> FSource;
    qint32 FCompanyId = 0;
    TPpkFileSaveFunc FSave;
    TPpkClockFunc FClock;
    QStringList FSaved;  // files saved by the action under way
};
