#pragma once
// The rights on one program function as a plain value: what the access
// records of the modules carry and what the users' storage grants.

#include <QtGlobal>
#include <initializer_list>

// The rights on one program function. The order is the bit number in
// TUserPermissions and the order of the rights columns in the database.
enum TUserPermission { upView, upAdd, upEdit, upDelete, upPrint, upSend, upReceive };

inline constexpr int UserPermissionCount = 7;

// A set of rights, one byte wide: bit 0 for upView up to bit 6 for upReceive.
class TUserPermissions {
public:
    constexpr TUserPermissions() = default;
    constexpr TUserPermissions(std::initializer_list<TUserPermission> rights)
    {
        for (TUserPermission r : rights)
            FBits |= bit(r);
    }
    static constexpr TUserPermissions fromBits(quint8 bits)
    {
        TUserPermissions s;
        s.FBits = bits & 0x7F;
        return s;
    }
    constexpr quint8 bits() const { return FBits; }
    constexpr bool isEmpty() const { return FBits == 0; }
    constexpr bool contains(TUserPermission r) const { return (FBits & bit(r)) != 0; }
    constexpr void insert(TUserPermission r) { FBits |= bit(r); }
    constexpr void remove(TUserPermission r) { FBits &= static_cast<quint8>(~bit(r)); }
    constexpr TUserPermissions operator|(TUserPermissions o) const { return fromBits(FBits | o.FBits); }
    constexpr TUserPermissions operator&(TUserPermissions o) const { return fromBits(FBits & o.FBits); }
    constexpr TUserPermissions& operator|=(TUserPermissions o) { FBits |= o.FBits; return *this; }
    constexpr bool operator==(const TUserPermissions&) const = default;

private:
    static constexpr quint8 bit(TUserPermission r)
    {
        const int n = static_cast<int>(r);
        return (n >= 0 && n < UserPermissionCount) ? static_cast<quint8>(1u << n) : 0;
    }
    quint8 FBits = 0;
};

// What a window says when a command needs the delete right the user lacks;
// the text the users' MissingPermissionMessage gives for "Kasowanie".
inline const char16_t MissingDeleteRightText[] =
    u"Brak uprawnienia „Kasowanie” do tej funkcji - nadaje je administrator w oknie użytkownika "
    u"(zakładka „Uprawnienia”) albo w roli.";
