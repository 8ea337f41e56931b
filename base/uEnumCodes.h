#pragma once
// One table per enumeration: its captions in ordinal order, the stored code
// of its first value and the message for a code that names no value. Kinds
// and statuses are stored as ordinal + 1; an enumeration whose first value
// means "none" or "default" is stored as the plain ordinal (first code 0).
//
//   constexpr TEnumCodes<TContractKind, 2> KindCodes{1, {u"Umowa zlecenia", u"Umowa o dzieło"},
//                                                    u"Nieznany rodzaj umowy: %1."};
//   KindCodes.Code(ckWork) == 2;  KindCodes.FromCode<ECivilContractError>(3) raises.

#include <QString>
#include <array>
#include <cstddef>

template <typename E, std::size_t N>
class TEnumCodes {
public:
    constexpr TEnumCodes(int firstCode, std::array<const char16_t*, N> captions, const char16_t* unknownCode)
        : FFirstCode(firstCode), FCaptions(captions), FUnknownCode(unknownCode)
    {
    }

    static constexpr int Count() { return int(N); }
    static constexpr bool IsValid(E v) { return static_cast<int>(v) >= 0 && static_cast<int>(v) < int(N); }

    constexpr int Code(E v) const { return static_cast<int>(v) + FFirstCode; }

    // The value stored as `code`; raises Error with the table's message
    // (its %1 is the code) when no value has that code.
    template <typename Error>
    E FromCode(int code) const
    {
        const int ordinal = code - FFirstCode;
        if (ordinal < 0 || ordinal >= int(N))
            throw Error(QString::fromUtf16(FUnknownCode).arg(code));
        return static_cast<E>(ordinal);
    }

    // The caption of a value; a value outside the enumeration (only reachable
    // through a cast) shows the last caption rather than garbage.
    QString Caption(E v) const
    {
        return QString::fromUtf16(FCaptions[IsValid(v) ? std::size_t(static_cast<int>(v)) : N - 1]);
    }

private:
    int FFirstCode;
    std::array<const char16_t*, N> FCaptions;
    const char16_t* FUnknownCode;
};
