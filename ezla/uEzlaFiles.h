#pragma once
// Whole e-ZLA sources: a file the user picks or the content of one report of
// the ZUS report service. A source is a ZIP archive (entry by entry, nested
// archives too, all with one password), an XML file or the CSV list of
// certificates exported from the ZUS portal.
//
// Sources come from outside, and a few kilobytes of archive unpack into a
// great deal: what a read builds is bounded far beyond any real report. A
// file or an archive entry above MaxEzlaSourceBytes, a list of more rows or
// fields, an XML file of more elements (uEzlaXml.h) becomes one problem
// document of that source; more than MaxEzlaDocuments documents in one read
// give one problem document of the whole source.

#include "ezla/uEzla.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Bytes of one file or archive entry, at most.
constexpr qint64 MaxEzlaSourceBytes = qint64(32) * 1024 * 1024;
// Fields of one CSV list, at most (its rows are bounded by MaxEzlaDocuments).
constexpr qsizetype MaxEzlaCsvFields = 400000;

// Reads the file and joins the documents of one certificate. A file that
// cannot be read raises EEzlaError "Nie można odczytać pliku %s: %s", a file
// above MaxEzlaSourceBytes is refused (EEzlaError) before it is read.
TEzlaDocuments ReadEzlaFile(const QString& path, const QString& password);
// The documents of the bytes, not joined: an archive when they begin with a
// ZIP signature, else XML when the text begins with "<", else CSV. Bytes
// above MaxEzlaSourceBytes are refused (EEzlaError).
TEzlaDocuments ReadEzlaData(const QByteArray& bytes, const QString& sourceName, const QString& password);
TEzlaDocuments ReadEzlaCsv(const QString& text, const QString& sourceName);

// UTF-8 (with or without its signature) when the bytes are valid UTF-8,
// otherwise Windows-1250.
QString DecodeEzlaText(const QByteArray& bytes);
bool IsValidUtf8(const QByteArray& bytes);

using TCsvRow = QStringList;
// Bounds of a split: it stops after MaxRows rows or MaxFields fields in all
// (negative: no bound) and tells so in `exceeded`.
struct TCsvLimits {
    qsizetype MaxRows = -1;
    qsizetype MaxFields = -1;
};
QList<TCsvRow> SplitCsv(const QString& text, QChar separator, const TCsvLimits& limits = {}, bool* exceeded = nullptr);
// The trimmed field; empty outside the row.
QString CsvCell(const TCsvRow& row, int index);
