#pragma once
// The refusal of a printout for the missing print right, one sentence for
// every function's printouts.

#include <QString>

// `printout` starts the sentence ("Pasek wypłaty"), `function` is the
// caption of the function whose print right it takes.
inline QString PrintRightRefusal(const QString& printout, const QString& function)
{
    return QStringLiteral("%1 zawiera dane osobowe i wymaga prawa wydruku w funkcji „%2”. Poproś administratora o to "
                          "prawo.")
        .arg(printout, function);
}
