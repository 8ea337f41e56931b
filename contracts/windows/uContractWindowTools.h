#pragma once
// What the windows of the contract module share: the function references
// through which they open their dialogs, ask their questions and print, the
// date and combo helpers (also used by the payroll, documents and PPK
// windows), the list gestures, and the way a refused input is shown: the
// tab that holds the field comes to the front and the field gets the focus.

#include "contracts/uCivilContractRepository.h"
#include "domain/uCivilContract.h"
#include "ui/uAppDataChanges.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>

class QComboBox;
class QObject;
class QWidget;
class TAppDateEdit;
class TAppGridView;

// Edits a person in place; true when saved and closed with it. The record
// passed back is the stored person whenever it was stored.
using TContractPersonEditorFunc = std::function<bool(TContractPerson& person)>;
// Edits a statement in place; true when accepted.
using TPersonStatementEditorFunc = std::function<bool(TPersonStatement& statement)>;
// Asks a yes/no question; true for yes.
using TContractConfirmFunc = std::function<bool(const QString& question)>;
// Shows a bill in its dialog; true when saved (the saved bill is copied back).
using TContractBillEditorFunc = std::function<bool(TContractBill& bill)>;
// Prints one bill.
using TContractBillPrintProc = std::function<void(const TContractBill& bill)>;
// Shows a contract in its dialog; true when saved.
using TCivilContractEditorFunc = std::function<bool(TCivilContract& contract)>;

// A personal statement stored or deleted recalculates the person's draft
// lists and bills.
inline constexpr TAppDataKinds StatementWritten{TAppDataKind::adkPersons, TAppDataKind::adkPayrolls,
                                                TAppDataKind::adkBills};
// The notice of a bill stored: listed by its payment day, and the draft
// lists of its contractor recalculated with it.
TAppDataChange BillStored(const TContractBill& bill);

// The date an edit shows; a null date when it is empty.
QDate GetEditDate(const TAppDateEdit* edit);
// Shows the date; a null date empties the edit.
void SetEditDate(TAppDateEdit* edit, const QDate& date);
// The display text of a date; empty for a null date.
QString DateText(const QDate& date);
// The first item whose text begins with the trimmed code and one space
// (letter case kept); -1 for an empty code or when none does.
int ComboIndexOfCode(const QComboBox* combo, const QString& code);
// The code of an editable combo of codes ("1435 - Urząd..."): the trimmed
// text up to its first space.
QString ComboCodeText(const QComboBox* combo);

// Reactions of a list: a change of the focused row, a double click on a data
// row and Enter on the list (swallowed, so that it never presses the
// window's default button).
void AttachListGestures(TAppGridView* view, const std::function<void()>& focusChanged,
                        const std::function<void()>& open);

// The display texts of one record of a list, cell by cell (empty for a
// record not in the list): a command that reads its data again at the click
// compares them with what the clerk saw, to say when they changed.
QStringList GridRecordTexts(const TAppGridView* view, int record);
// The same of every record of the list, in record order.
QStringList GridTexts(const TAppGridView* view);

// What a list's command finds when it reads its focused record again at the
// click, before it prints or writes from it.
enum class TStoredNow { Gone, Same, Changed };
// `find` tells whether the record is still stored; `reload` reads the list
// again (keeping its focus) and gives the record's index in it afterwards,
// -1 when the list no longer shows it; the row's texts before and after tell
// a change.
TStoredNow ReadFocusedAgain(const TAppGridView* view, int index, const std::function<bool()>& find,
                            const std::function<int()>& reload);

// A small list inside a dialog: no grouping and no grouping panel. The
// program-wide preparation of a window that shows turns grouping on in every
// list, so a window calls this again from its showEvent.
void KeepUngrouped(TAppGridView* view);
// A footer button wide enough for its caption.
void FitButtonWidth(QWidget* button);

// Brings every tab that holds the control to the front and focuses it.
void RevealAndFocus(QWidget* control);
// The control named in a refusal of the storage: the one whose caption
// stands in „…” quotes in the message, else `fallback`.
QWidget* ControlOfMessage(const QString& message, const QList<QPair<QString, QWidget*>>& captions,
                          QWidget* fallback = nullptr);

// The text without a half of a character: an edit's length limit can cut a
// character outside the basic plane (an emoji) in two.
QString WholeCharacters(const QString& text);

// Silences every child of a window that is being destroyed: an editor that
// loses its focus or its text on the way out would otherwise call back into
// the half-destroyed window.
void SilenceChildren(QObject* window);

// The Polish name of a month, nominative and lower case; empty outside 1..12.
QString MonthNameNominative(int month);
