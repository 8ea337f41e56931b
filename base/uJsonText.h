#pragma once
// JSON texts written by hand where the byte form matters: a string with every
// character outside printable ASCII as a \u escape, so that the whole text is
// plain ASCII whatever the values hold.

#include <QByteArray>
#include <QString>

// Appends the quoted, escaped string.
void AppendAsciiJsonString(QByteArray& out, const QString& text);
