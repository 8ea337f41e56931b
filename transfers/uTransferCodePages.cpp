// The encodings of Polish bank files. The tests check every Polish letter of
// the single-byte code pages against iconv.

#include "transfers/uTransferFormat.h"

#include "base/uCodePages.h"

QByteArray TTransferEncodingHelper::Encode(TTransferEncoding encoding, const QString& text)
{
    switch (encoding) {
    case teUtf8: return text.toUtf8();
    case teUtf8Bom: return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    case teWindows1250: return EncodeSingleByte(text, TSingleByteCodePage::Windows1250);
    case teCp852: return EncodeSingleByte(text, TSingleByteCodePage::Cp852);
    default: return EncodeSingleByte(RemovePolishLetters(text), TSingleByteCodePage::Ascii);
    }
}
