#include "contracts/uDocumentNumbers.h"

#include <limits>
#include <set>

namespace {

constexpr qint64 Largest = std::numeric_limits<qint32>::max();

bool AllDigits(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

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
    qint64 next = used.empty() ? 1 : *used.rbegin() + 1;
    if (next > Largest) {
        // The sequence has reached the end of the range (a number typed by
        // hand): the first gap is proposed rather than a wrapped number.
        next = 1;
        for (const qint64 n : used) {
            if (n != next)
                break;
            ++next;
        }
    }
    return prefix + QString::number(next) + suffix;
}

QString NumberTooLargeMessage(const QString& number, const QString& prefix)
{
    if (!number.startsWith(prefix))
        return {};
    const qsizetype end = number.indexOf(u'/', prefix.size());
    const QString part = number.mid(prefix.size(), end < 0 ? -1 : end - prefix.size());
    if (!AllDigits(part))
        return {};
    bool ok = false;
    const qulonglong value = part.toULongLong(&ok);
    if (ok && value <= qulonglong(Largest))
        return {};
    return QStringLiteral("Numer %1 jest za duży - numer kolejny po „%2” może wynosić najwyżej %3. Wpisz mniejszy "
                          "numer.")
        .arg(number, prefix)
        .arg(Largest);
}
