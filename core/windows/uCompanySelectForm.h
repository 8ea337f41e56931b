#pragma once
// The window in which the signed-in user chooses the company he works on: the
// companies he may access, the identity of the focused one, adding a company
// and editing the listed one's data in the company dialog, as far as the
// register's access allows. Companies added here stay listed for the rest of
// the showing even where the filter would leave them out: the register has
// granted them to the user who added them.

#include "core/uCompany.h"
#include "core/windows/uCompanyForm.h"
#include "ui/uAppCodeForm.h"
#include "ui/uAppGridRecords.h"

#include <QList>
#include <functional>

class QLabel;
class QPushButton;
class TCompanyRepository;

// Lets the user edit and store the company; true when it was stored, the
// record then holding the stored values (a new company's id included).
using TCompanyEditFunc = std::function<bool(TCompany& company)>;

class TfrmCompanySelect : public TAppCodeForm {
    Q_OBJECT
public:
    explicit TfrmCompanySelect(QWidget* owner = nullptr);

    // Shows the window modally over the repository's companies that pass the
    // filter (all without one), the company of `company`'s id focused. True
    // with `company` set to the chosen one; otherwise `company` stays.
    // At the start of the program leaving without a company ends it: the
    // window asks first.
    static bool Execute(TCompanyRepository* repository, TCompany& company,
                        const TCompanyRegistryLookupFunc& registryLookup = {}, const TCompanyFilterFunc& filter = {},
                        QWidget* owner = nullptr, bool atStart = false);

    void Initialize(TCompanyRepository* repository, qint32 selectedId);
    void LoadCompanies(qint32 selectedId);
    bool SelectById(qint32 id);
    bool SelectedCompany(TCompany& company) const;
    void UpdateInfo();
    bool AddCompany();
    bool EditSelected();
    bool ConfirmSelection();
    // E-mail of a revenue-records company, otherwise "NIP " and the NIP grouped.
    static QString IdentityText(const TCompany& company);

    const TCompanies& Companies() const { return FCompanies; }
    int HiddenCount() const { return FHiddenCount; }
    TCompanyEditFunc EditCompany;
    TCompanyRegistryLookupFunc RegistryLookup;
    TCompanyFilterFunc Filter;
    // Asked before the window is left without a company (empty: not asked).
    QString LeaveQuestion;
    // "Bez wybranej firmy nie można pracować w programie. Zakończyć program?"
    static QString EndProgramQuestion();

    TAppGrid* grdCompanies = nullptr;
    TAppGridView* tvCompanies = nullptr;
    QPushButton* btnNew = nullptr;
    QPushButton* btnEdit = nullptr;
    QLabel* lblInfo = nullptr;
    QPushButton* btnSelect = nullptr;
    QPushButton* btnCancel = nullptr;

    QWidget* InitialFocusControl() override;
    // Asks the leave question first, when there is one.
    void reject() override;

protected:
    // Enter selects, as "Wybierz" does, also while that button is disabled:
    // the window then says what is missing.
    void keyPressEvent(QKeyEvent* e) override;

private:
    bool EditAndReload(TCompany company, const QString& statusFormat);
    bool MayAdd() const;
    bool MayEdit() const;
    void SetInfo(const QString& text, const QColor& color);

    TCompanyRepository* FRepository = nullptr;
    TCompanies FCompanies;
    QList<qint32> FAddedIds;
    int FHiddenCount = 0;
    TAppGridColumns<TCompany> FColumns;
};
