/*
 * Picks the decoding of a name from the UTF-8 flag first and the host byte second, with code page
 * 852 as the fallback.
 */
#include "formats/uZipNames.h"

#include "base/uCodePages.h"

#include <QStringDecoder>


namespace {

constexpr quint16 FlagUtf8Names = 0x0800;
constexpr quint8 HostUnix = 3;
constexpr quint8 HostMacOs = 19;

}  // namespace

QString DecodeZipName(QByteArrayView bytes, quint16 flags, quint16 madeBy)
{
    if (flags & FlagUtf8Names)
        return QString::fromUtf8(bytes);
    // The host is the high byte: 0x032D gives 3.
    const quint8 host = quint8(madeBy >> 8);
    if (host == HostUnix || host == HostMacOs) {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString name = utf8.decode(bytes);
        if (!utf8.hasError())
            return name;
    }
    return DecodeSingleByte(bytes, TSingleByteCodePage::Cp852);
}
