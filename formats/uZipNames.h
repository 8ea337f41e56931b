#pragma once
// Entry names of ZIP archives as text.

#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

// The name bytes of a central-directory header: UTF-8 when flag bit 11 is
// set; otherwise code page 852, the OEM code page of Polish Windows, in which
// Windows tools write names. Archives made on Unix (the host byte of
// "version made by" 3, or 19 for macOS) write the system's own bytes, UTF-8
// nowadays, without setting the flag: there a name that is valid UTF-8 is
// read as UTF-8.
QString DecodeZipName(QByteArrayView bytes, quint16 flags, quint16 madeBy);
