/*
 * Decides whether a payroll list may be rewritten or approved, and words what the clerk is asked
 * and told. Each check gathers its facts first, from a trial of the write or from the notes on the
 * items, and asks only when they give something to tell. A true result only permits the write: the
 * caller then performs it itself. After a refusal the caller shows the matching status text.
 */
#include "payroll/windows/uPaidListQuestion.h"

#include "domain/uMoney.h"
#include "ui/uAppProgress.h"

#include <QStringList>

QString PaidListChangeQuestion(const TPayroll& payroll, const QString& sent, const TPayrollFigureChanges& changes)
{
    QStringList lines;
    // The multi-argument arg() fills the places in one pass, so a name that happens to contain %2
    // stays as it is.
    for (const TPayrollFigureChange& c : changes)
        lines << QStringLiteral("- %1: brutto %2 → %3, do wypłaty %4 → %5")
                     .arg(c.PersonName, FormatMoney(c.OldGross), FormatMoney(c.NewGross), FormatMoney(c.OldNet),
                          FormatMoney(c.NewNet));
    return sent + QStringLiteral("\n\nTa zmiana da inne kwoty niż te, z którymi zatwierdzono i wypłacono listę płac "
                                 "%1:\n%2\n\nZapisać nowe kwoty? Wybierz „Nie”, aby lista zachowała dotychczasowe kwoty.")
                      .arg(payroll.Number, lines.join(u'\n'));
}

bool MayChangePaidList(TPayrollRepository& repository, const TPayroll& payroll, const TPaidListSentFunc& sent,
                       const TContractConfirmFunc& confirm, const std::function<void()>& write)
{
    // Without either function, or for a list not stored yet, there is nothing to ask about.
    if (!sent || !confirm || payroll.Id == 0)
        return true;
    const QString told = sent(payroll);
    if (told.isEmpty())
        return true;
    TPayrollFigureChanges changes;
    {
        // The inner block ends the wait cursor's life before the question opens.
        const TAppWaitCursor wait;
        changes = repository.FigureChangesOf(payroll.Id, write);
    }
    return changes.isEmpty() || confirm(PaidListChangeQuestion(payroll, told, changes));
}

QString PaidListKeptText(const TPayroll& payroll)
{
    return QStringLiteral("Nie zapisano zmiany - lista płac %1 zachowała kwoty, z którymi ją zatwierdzono i wypłacono.")
        .arg(payroll.Number);
}

QString MissingIndicatorsApprovalQuestion(const TPayroll& payroll, const TPayrollItems& items)
{
    QStringList lines;
    for (const QString& note : TPayrollItemArrayHelper::IndicatorNotes(items)) {
        // The note's advice to enter the value is the question's own ending.
        const QString line = QStringLiteral("- ") + note.section(u';', 0, 0);
        // Notes that differ only after the first semicolon give one line: "A; x" and "A; y" both
        // become "- A".
        if (!lines.contains(line))
            lines << line;
    }
    if (lines.isEmpty())
        return QString();
    return QStringLiteral("Pozycje listy płac %1 wyliczono z ostatnimi znanymi wartościami wskaźników, bo programowi "
                          "brakuje wartości:\n%2\n\nZatwierdzona lista zachowa te kwoty także po wpisaniu brakujących "
                          "wartości. Zatwierdzić listę mimo to? Wybierz „Nie”, aby najpierw wpisać wartości w oknie "
                          "„Wskaźniki” i przeliczyć listę.")
        .arg(payroll.Number, lines.join(u'\n'));
}

bool MayApproveWithMissingIndicators(TPayrollRepository& repository, const TPayroll& payroll,
                                     const TContractConfirmFunc& confirm, const TPayrollItems* items)
{
    if (!confirm || payroll.Id == 0)
        return true;
    // Storage is read only when the caller passed no items.
    const QString question =
        MissingIndicatorsApprovalQuestion(payroll, items ? *items : repository.GetItems(payroll.Id));
    return question.isEmpty() || confirm(question);
}

QString MissingIndicatorsKeptText(const TPayroll& payroll)
{
    return QStringLiteral("Nie zatwierdzono listy płac %1 - wpisz brakujące wartości w oknie „Wskaźniki” i przelicz "
                          "listę albo zatwierdź ją ponownie.")
        .arg(payroll.Number);
}
