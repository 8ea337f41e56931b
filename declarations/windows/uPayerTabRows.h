#pragma once
// What one tab of the payer's window shows, as a value: the cells of every
// row, a key per row naming its record, the tab's summary and what else the
// tab's commands take from the same data without showing it. Two reads of a
// tab are the same to the clerk exactly when these compare equal, which is
// how a command pressed now knows whether the data it reads afresh are still
// what the clerk was looking at.

#include "base/uCurrency.h"
#include "ui/uAppGridView.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class QLabel;

struct TPayerTabRows {
    QList<QVariantList> Cells;
    QStringList Keys;
    QString Summary;
    // The fields the commands use that no column shows (a payment's address
    // lines), one text per row.
    QStringList Hidden;

    void Add(const QString& key, QVariantList cells, const QString& hidden = QString());
    bool operator==(const TPayerTabRows&) const = default;
};

// Fills the grid with the rows in one batch update and the summary label, if
// any, with their summary; `shown` becomes the rows. The focused row stays on
// its record (found by key among the rows shown before) and the list where
// the clerk scrolled it, as after any reload of a list in the program.
void ShowTabRows(TAppGridView* view, QLabel* summary, TPayerTabRows& shown, TPayerTabRows rows);

// What a builder of a file makes of the data: its text, or the message of its
// refusal. The file written now is the one the shown data would have given
// exactly when these agree.
struct TPayerBuilt {
    QString Text;
    QString Refusal;
    bool Refused() const { return !Refusal.isEmpty(); }
    bool operator==(const TPayerBuilt&) const = default;
};

template <class Refusal>
TPayerBuilt BuildOrRefusal(const std::function<QString()>& build)
{
    TPayerBuilt b;
    try {
        b.Text = build();
    } catch (const Refusal& e) {
        b.Refusal = e.message();
    }
    return b;
}

// An amount as a cell of a tab's rows.
inline QVariant AmountCell(const Currency& amount) { return QVariant::fromValue(amount); }

// The refusal of a command whose data changed since the tab showed them:
// `what` names the data ("Dane ZUS za kwiecień 2026"), `redo` the command
// to press again ("zapisz plik KEDU").
QString ChangedSinceShownText(const QString& what, const QString& redo);

// "1 osoba", "3 osoby", "12 osób", "22 osoby".
QString PersonsText(int count);
