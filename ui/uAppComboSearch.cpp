/*
 * Makes a combo box editable and completes typed text from its own model.
 */
#include "ui/uAppComboSearch.h"

#include <QComboBox>
#include <QCompleter>

void MakeComboSearchable(QComboBox* combo)
{
    if (!combo)
        return;
    // Comes first: a combo box without a line edit ignores setCompleter.
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    auto* completer = new QCompleter(combo->model(), combo);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    completer->setFilterMode(Qt::MatchContains);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    combo->setCompleter(completer);
}
