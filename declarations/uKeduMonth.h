#pragma once
// The month's KEDU file: ZUS DRA with the payer's totals, ZUS RCA with the
// contributions of every insured person (the owner first) and, when there
// are breaks or benefits, ZUS RSA. Everything missing is reported at once
// before the first tag is written.

#include "declarations/uKeduWriter.h"
#include "declarations/uZusMonth.h"
#include "declarations/uZusOwner.h"

// "0510" → "0514", "0570" → "0574", "0590" → "0594", the last two digits
// kept; empty for any other title.
QString HolidayTitleCode(const QString& code);
// "KEDU_DRA_2025-03.xml".
QString KeduMonthFileName(int year, int month);
// The KEDU text of the month, or EPayerKeduError "Plik KEDU - brakujące
// dane:" with every problem on a line of its own.
QString KeduMonthDocuments(const TPayerKeduPayer& payer, const TPayerZusMonth& month, const TPayerOwnerZus& owner,
                           Currency accidentRate, const QDate& fillDate, const TPayerKeduProgram& program);
// The text as a file: UTF-8 with a byte-order mark, as the ZUS importer
// expects of files written by payers' programs.
QByteArray KeduFileBytes(const QString& xml);
// Writes the bytes atomically; EPayerKeduError when the file cannot be written.
void SaveKeduFile(const QString& fileName, const QString& xml);
