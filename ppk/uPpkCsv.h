#pragma once
// The PPK files as semicolon-separated text with a header row, in the code
// page Windows-1250 (saved as .csv): every field quoted, empty ones too, quotes
// doubled, CR LF after every line, amounts with a decimal comma.

#include "ppk/uPpkFile.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// One line of quoted fields joined by ";", ending with CR LF.
QString PpkCsvLine(const QStringList& fields);
QString PpkContributionsCsv(const TPpkFile& file);
QString PpkRegistrationCsv(const TPpkRegistrationFile& file);
// One row per declaration; an empty text when nobody declared anything.
QString PpkDeclarationsCsv(const TPpkDeclarants& declarants);
// The text in Windows-1250; a character the code page lacks becomes "?".
QByteArray PpkEncodeCp1250(const QString& text);
