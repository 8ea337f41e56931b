#pragma once
// The person register of a company (contractors and employees alike): the
// list window, the dialog of one person with its statements, and the dialog
// of one statement.
//
// The statements of a stored person are stored at once when the statement
// dialog is confirmed. Statements added while the person is new stay in the
// person dialog as pending statements (negative ids) and are stored right
// after the person's save; one that the storage refuses stays pending, with
// its reason, until the user corrects it and saves the person again.

#include "contracts/windows/uContractWindowTools.h"
#include "core/uCompany.h"
#include "domain/uCivilContractAccess.h"
#include "ui/uAppCodeForm.h"

#include <QStringList>
#include <QTimer>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TfrmPersonStatement : public TAppCodeForm {
    Q_OBJECT
public:
    ~TfrmPersonStatement() override { SilenceChildren(this); }
    // Raises Exception without a repository.
    TfrmPersonStatement(QWidget* owner, TCivilContractRepository* repository, const TPersonStatement& statement,
                        const QString& personName, const QString& userName, bool canEdit);
    static bool Execute(TCivilContractRepository* repository, TPersonStatement& statement, const QString& personName,
                        const QString& userName, bool canEdit);

    TPersonStatement ReadStatement() const;
    bool Save();

    const TPersonStatement& Statement() const { return FStatement; }
    TAppDateEdit* ValidFromEdit() const { return FValidFrom; }
    QCheckBox* StudentCheck() const { return FStudent; }
    QCheckBox* EmployedCheck() const { return FEmployed; }
    QCheckBox* OtherMandateCheck() const { return FOtherMandate; }
    QComboBox* BusinessCombo() const { return FBusiness; }
    QComboBox* PensionRightCombo() const { return FPensionRight; }
    QComboBox* DisabilityCombo() const { return FDisability; }
    QCheckBox* SicknessCheck() const { return FSickness; }
    QCheckBox* VoluntaryCheck() const { return FVoluntary; }
    QComboBox* Pit2Combo() const { return FPit2; }
    QCheckBox* YouthWaivedCheck() const { return FYouthWaived; }
    QComboBox* ReliefCombo() const { return FRelief; }
    QPlainTextEdit* NotesMemo() const { return FNotes; }

private:
    QWidget* ControlOf(TContractField field) const;

    TCivilContractRepository* FRepository = nullptr;
    TPersonStatement FStatement;
    QString FUserName;
    bool FCanEdit = false;
    TAppDateEdit* FValidFrom = nullptr;
    QCheckBox* FStudent = nullptr;
    QCheckBox* FEmployed = nullptr;
    QCheckBox* FOtherMandate = nullptr;
    QComboBox* FBusiness = nullptr;
    QComboBox* FPensionRight = nullptr;
    QComboBox* FDisability = nullptr;
    QCheckBox* FSickness = nullptr;
    QCheckBox* FVoluntary = nullptr;
    QComboBox* FPit2 = nullptr;
    QCheckBox* FYouthWaived = nullptr;
    QComboBox* FRelief = nullptr;
    QPlainTextEdit* FNotes = nullptr;
};

class TfrmContractPerson : public TAppCodeForm {
    Q_OBJECT
public:
    ~TfrmContractPerson() override { SilenceChildren(this); }
    // Raises Exception without a repository.
    TfrmContractPerson(QWidget* owner, TCivilContractRepository* repository, const TCompany& company,
                       const TContractPerson& person, const QString& userName, bool canEdit,
                       const QStringList& taxOffices);
    static bool Execute(TCivilContractRepository* repository, const TCompany& company, TContractPerson& person,
                        const QString& userName, bool canEdit, const QStringList& taxOffices, bool canDelete = false,
                        const QString& role = QString());
    // Deleting a statement needs the delete right besides the edit right.
    void SetCanDelete(bool canDelete);
    // The card's subtitle says who the person is to the company (RoleCaption).
    void SetRole(const QString& role);
    // "Pracownik", "Wykonawca umów zlecenia i o dzieło", both, or "Osoba"
    // for one who is neither yet.
    static QString RoleCaption(bool contractor, bool employee);

    TContractPerson ReadPerson() const;
    bool Save();
    bool AddStatement();
    bool EditStatement();
    bool DeleteStatement();
    bool CanCloseWithoutSave();
    void LoadStatements();
    int SelectedStatementIndex() const;
    QString PersonCaption() const;
    QString EditorsSnapshot() const;
    QString TaxOfficeCode() const;

    const TContractPerson& Person() const { return FPerson; }
    const TPersonStatements& Statements() const { return FStatements; }
    TAppLayoutGroup* Tabs() const { return FTabs; }
    QLineEdit* FirstNameEdit() const { return FFirstName; }
    QLineEdit* LastNameEdit() const { return FLastName; }
    QLineEdit* FamilyNameEdit() const { return FFamilyName; }
    QLineEdit* CitizenshipEdit() const { return FCitizenship; }
    QLineEdit* PeselEdit() const { return FPesel; }
    TAppDateEdit* BirthDateEdit() const { return FBirthDate; }
    QLineEdit* CountryEdit() const { return FCountry; }
    QLineEdit* StreetEdit() const { return FStreet; }
    QLineEdit* HouseEdit() const { return FHouse; }
    QLineEdit* PostalCodeEdit() const { return FPostalCode; }
    QLineEdit* CityEdit() const { return FCity; }
    QLineEdit* BankAccountEdit() const { return FBankAccount; }
    QLineEdit* CommuneEdit() const { return FCommune; }
    QLineEdit* RegisteredStreetEdit() const { return FRegStreet; }
    QLineEdit* RegisteredHouseEdit() const { return FRegHouse; }
    QLineEdit* RegisteredPostalCodeEdit() const { return FRegPostalCode; }
    QLineEdit* RegisteredCityEdit() const { return FRegCity; }
    QLineEdit* RegisteredCommuneEdit() const { return FRegCommune; }
    QPlainTextEdit* NotesMemo() const { return FNotes; }
    QComboBox* VoivodeshipCombo() const { return FVoivodeship; }
    QComboBox* TaxOfficeCombo() const { return FTaxOffice; }
    QComboBox* NfzCombo() const { return FNfz; }
    QCheckBox* ActiveCheck() const { return FActive; }
    TAppGridView* StatementView() const { return FStatementView; }
    QPushButton* AddStatementButton() const { return FAddStatementButton; }
    QPushButton* SaveButton() const { return FSaveButton; }

    TPersonStatementEditorFunc StatementEditor;
    TContractConfirmFunc Confirm;
    TContractConfirmFunc CloseConfirm;
    // A new person asks its own question on leaving (its statements go
    // with it); a stored one asks as every card does.
    bool HasUnsavedChanges() const override { return FPerson.Id != 0 && TAppCodeForm::HasUnsavedChanges(); }

public slots:
    void done(int result) override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void BuildLayout();
    void PeselChange();
    // True when any statement was stored.
    bool SavePendingStatements(bool& allStored);
    void SortStatements();
    void FillStatements(qint32 focusId);
    void UpdateStatementButtons();
    QWidget* ControlOf(TContractField field) const;
    void ShowRefusal(const QString& message, QWidget* control);

    TCivilContractRepository* FRepository = nullptr;
    TContractPerson FPerson;
    QString FUserName;
    QString FCompanyShortName;
    bool FCanEdit = false;
    bool FCanDelete = false;
    QStringList FTaxOffices;
    TPersonStatements FStatements;
    TAppLayoutGroup* FTabs = nullptr;
    QLineEdit *FFirstName = nullptr, *FSecondName = nullptr, *FLastName = nullptr, *FFamilyName = nullptr,
              *FCitizenship = nullptr, *FPesel = nullptr;
    TAppDateEdit* FBirthDate = nullptr;
    QLineEdit *FNip = nullptr, *FPhone = nullptr, *FEmail = nullptr, *FBankAccount = nullptr;
    QCheckBox* FActive = nullptr;
    QPlainTextEdit* FNotes = nullptr;
    QLineEdit* FCountry = nullptr;
    QComboBox* FVoivodeship = nullptr;
    QLineEdit *FCounty = nullptr, *FCommune = nullptr, *FStreet = nullptr, *FHouse = nullptr, *FFlat = nullptr,
              *FPostalCode = nullptr, *FCity = nullptr, *FPost = nullptr;
    QLineEdit *FRegStreet = nullptr, *FRegHouse = nullptr, *FRegFlat = nullptr, *FRegPostalCode = nullptr,
              *FRegCity = nullptr, *FRegCommune = nullptr;
    QComboBox* FTaxOffice = nullptr;
    QComboBox* FNfz = nullptr;
    TAppGridView* FStatementView = nullptr;
    QPushButton *FAddStatementButton = nullptr, *FEditStatementButton = nullptr, *FDeleteStatementButton = nullptr;
    QPushButton* FSaveButton = nullptr;
    qint32 FNextPendingId = 0;
    QList<QWidget*> FEditors;
    QString FInitialEditors;
};

class TfrmContractPersons : public TAppCodeForm {
    Q_OBJECT
public:
    ~TfrmContractPersons() override { SilenceChildren(this); }
    // The search waits this long after the last keystroke before it reloads.
    static constexpr int SearchDelayMs = 300;

    // Raises Exception without a repository. An empty title gives
    // "Wykonawcy umów". `today` null: the system date.
    TfrmContractPersons(QWidget* owner, TCivilContractRepository* repository, const TCompany& company,
                        const TCivilContractAccess& access, const QStringList& taxOffices,
                        const QString& title = QString(), const QDate& today = QDate());

    void LoadPersons(qint32 selectId);
    // Puts the text into the search box and reloads at once.
    void SetSearchText(const QString& text);
    void SetShowInactive(bool value);
    int SelectedIndex() const;
    bool SelectPerson(qint32 id);
    bool AddPerson();
    bool EditPerson();
    bool DeletePerson();
    QString SummaryText() const;
    // True while a typed search waits for the typing to pause.
    bool IsSearchPending() const { return FSearchTimer.isActive(); }
    // How many times the list was read from storage (each reload reads once).
    int LoadCount() const { return FLoadCount; }

    const TContractPersons& Items() const { return FVisible; }
    TAppGridView* View() const { return FView; }
    QLineEdit* SearchEdit() const { return FSearch; }
    QCheckBox* InactiveCheck() const { return FInactive; }
    QLabel* SummaryLabel() const { return FSummary; }
    QPushButton* AddPersonButton() const { return FAddButton; }
    QPushButton* EditButton() const { return FEditButton; }
    QPushButton* DeleteButton() const { return FDeleteButton; }

    TContractPersonEditorFunc Editor;
    TContractConfirmFunc Confirm;
    // Whether the person has an employment contract in the company; none =
    // the register knows no employees.
    std::function<bool(qint32 personId)> IsEmployee;
    // The rights on the person's record: those of the functions whose
    // records he has (both for a person with both), either function's for a
    // person with none yet.
    TUserPermissions RightsOn(const TContractPerson& person) const;

private:
    void UpdateButtons();
    QDate Today() const;

    TCivilContractRepository* FRepository = nullptr;
    TCompany FCompany;
    TCivilContractAccess FAccess;
    bool FCanEdit = false;
    QStringList FTaxOffices;
    QDate FToday;
    int FAllCount = 0;
    int FLoadCount = 0;
    TContractPersons FVisible;
    QList<TPersonStatement> FVisibleStatements;
    QLineEdit* FSearch = nullptr;
    QCheckBox* FInactive = nullptr;
    TAppGridView* FView = nullptr;
    QLabel* FSummary = nullptr;
    QPushButton *FAddButton = nullptr, *FEditButton = nullptr, *FDeleteButton = nullptr;
    QTimer FSearchTimer;
};
