#pragma once
// Whole e-ZLA sources: a file the user picks or the content of one report of
// the ZUS report service. A source is a ZIP archive (entry by entry, nested
// archives too, all with one password), an XML file or the CSV list of
// certificates exported from the ZUS portal.

#include "ezla/uEzla.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Reads the file and joins the documents of one certificate. A file that
// cannot be read raises EEzlaError "Nie można odczytać pliku %s: %s".
TEzlaDocuments ReadEzlaFile(const QString& path, const QString& password);
// The documents of the bytes, not joined: an archive when they begin with a
// ZIP signature, else XML when the text begins with "<", else CSV.
TEzlaDocuments ReadEzlaData(const QByteArray& bytes, const QString& sourceName, const QString& password);
TEzlaDocuments ReadEzlaCsv(const QString& text, const QString& sourceName);

// UTF-8 (with or without its signature) when the bytes are valid UTF-8,
// otherwise Windows-1250.
QString DecodeEzlaText(const QByteArray& bytes);
bool IsValidUtf8(const QByteArray& bytes);

using TCsvRow = QStringList;
QList<TCsvRow> SplitCsv(const QString& text, QChar separator);
// The trimmed field; empty outside the row.
QString CsvCell(const TCsvRow& row, int index);
