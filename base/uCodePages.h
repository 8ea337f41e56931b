#pragma once

// The two single-byte code pages of Polish files from older programs and
// banks, written out so that the bytes do not depend on the converters a Qt
// build carries: Windows-1250 and the DOS code page 852.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Ascii keeps only the lower half.
enum class TSingleByteCodePage { Windows1250, Cp852, Ascii };

// The text in the code page; a character the code page lacks becomes "?", as
// the platform converters do.
QByteArray EncodeSingleByte(const QString& text, TSingleByteCodePage page);

// The bytes read in the code page; a byte with no character becomes U+FFFD.
QString DecodeSingleByte(QByteArrayView bytes, TSingleByteCodePage page);
