#include "contracts/uDocumentNumbers.h"

#include <limits>
#include <set>

namespace {

constexpr qint64 Largest = std::numeric_limits<qint32>::max();

}  // namespace

int NumberSequence(const QString& number, const QString& prefix, const QString& suffix)
{
    if (number.size() < prefix.size() + suffix.size() || !number.startsWith(prefix) || !number.endsWith(suffix))
        return 0;
    bool ok = false;
    const int n = number.mid(prefix.size(), number.size() - prefix.size() - suffix.size()).toInt(&ok);
    return ok && n > 0 ? n : 0;
}

QString NextSequenceNumber(const QStringList& numbers, const QString& prefix, const QString& suffix)
{
    std::set<qint64> used;
    for (const QString& number : numbers)
        if (const int n = NumberSequence(number, prefix, suffix); n > 0)
            used.insert(n);
    // A proposal "<prefix>m<suffix>" reads back as m, so a sequence m that no
    // given number has is a number nobody has.
    for (auto it = used.rbegin(); it != used.rend(); ++it)
        if (*it < Largest && !used.contains(*it + 1))
            return prefix + QString::number(*it + 1) + suffix;
    // None to continue: none at all, or only a run that ends at the end of
    // the range. The lowest free sequence.
    qint64 next = 1;
    while (used.contains(next))
        ++next;
    return prefix + QString::number(next) + suffix;
}
