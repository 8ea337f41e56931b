#pragma once
// The transfer windows over a real SQLite file: the storage fixture of the
// transfer tests with the window helpers.

#include "tests/common/ModalScript.h"
#include "tests/transfers/TransferTestDatabase.h"
#include "transfers/windows/uCompanyAccountsForm.h"
#include "transfers/windows/uTransferForm.h"
#include "transfers/windows/uTransferFormatForm.h"
#include "transfers/windows/uTransferFormatsForm.h"
#include "transfers/windows/uTransferRecipientSelectForm.h"
#include "transfers/windows/uTransfersForm.h"
#include "ui/uAppEditors.h"
#include "ui/uAppGridView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>

inline std::string S(const QString& s) { return s.toStdString(); }

// Selects the records of the ids in a transfers window (Ctrl-click style).
inline void SelectIds(TfrmTransfers& w, const TTransferIds& ids)
{
    QItemSelectionModel* selection = w.View()->Tree()->selectionModel();
    selection->clearSelection();
    bool first = true;
    for (qint32 id : ids) {
        const QModelIndex index = w.View()->RecordIndex(IndexOfTransfer(w.Transfers(), id));
        if (first)
            selection->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        first = false;
        selection->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}
