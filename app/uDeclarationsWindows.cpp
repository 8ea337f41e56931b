#include "app/uDeclarationsWindows.h"

#include "app/uDeclarationsPitReads.h"
#include "app/uPelvoSession.h"
#include "base/uLog.h"
#include "contracts/uCivilContractRepository.h"
#include "core/uDataModule.h"
#include "declarations/uEDeclarationSending.h"
#include "declarations/uKeduMonth.h"
#include "declarations/uPayerDeclarations.h"
#include "declarations/uPayerPayments.h"
#include "declarations/uTaxMicroAccount.h"
#include "declarations/uZusMonth.h"
#include "declarations/uZusOwner.h"
#include "declarations/uZusStorageSource.h"
#include "declarations/windows/uPayerDeclarationsForm.h"
#include "declarations/windows/uPelvoEDeclarationSendForm.h"
#include "domain/uCivilContractAccess.h"
#include "domain/uMoney.h"
#include "payroll/storage/uPayrollRepository.h"
#include "transfers/uTransferService.h"
#include "ui/uAppProgress.h"

#include <QCoreApplication>

namespace {

// The employee's registration as payroll storage records it.
TPayrollZusFiling EmployeeFiling(const TPayerRegistration& r, const QDate& filedOn)
{
    TPayrollZusFiling f;
    f.PersonId = r.Person.Id;
    switch (r.Kind) {
    case TZusRegistrationKind::crkZua:
        f.Kind = TContractRegistrationKind::crkZua;
        break;
    case TZusRegistrationKind::crkZza:
        f.Kind = TContractRegistrationKind::crkZza;
        break;
    case TZusRegistrationKind::crkZwua:
        f.Kind = TContractRegistrationKind::crkZwua;
        break;
    case TZusRegistrationKind::crkRud:
        f.Kind = TContractRegistrationKind::crkRud;  // refused by storage: no employee files a RUD
        break;
    }
    f.EventDate = r.EventDate;
    f.InsuranceCode = r.InsuranceCode;
    f.FiledOn = filedOn;
    return f;
}

// The PPK groups and the deductions of the month's payments, from payroll
// storage.
TPayerPaymentReads PaymentReads(TPayrollRepository* payroll)
{
    TPayerPaymentReads reads;
    reads.PpkMonth = [payroll](qint32 companyId, int year, int month) { return payroll->PpkMonth(companyId, year, month); };
    reads.Deductions = [payroll](qint32 companyId) { return payroll->GetDeductions(companyId, 0); };
    reads.DeductionHistory = [payroll](qint32 companyId) { return payroll->GetDeductionHistory(companyId, 0); };
    return reads;
}

// The ZUS data of the payroll storage; made per call, it keeps nothing
// unless told to.
std::shared_ptr<TZusStorageSource> ZusSourceOf(const TPelvoSession* s)
{
    return std::make_shared<TZusStorageSource>(s->Payroll.get(), [s] { return s->Indicators.get(); });
}

// The keys of the payments the list feeds, while it is approved: the net pay
// of its items, and the month's payments other than pay (ZUS, taxes, PPK,
// deductions) of the month it is paid in. Only the kinds a sent transfer has
// a key of are made: the month's payments are its whole ZUS and tax month,
// far too much to build for a question nobody can answer yes to.
QStringList PayrollPaymentKeys(const TPelvoSession& s, const TPayroll& list, bool salaries, bool monthPayments)
{
    TPayrollRepository* payroll = s.Payroll.get();
    const int year = list.PaymentDate.year(), month = list.PaymentDate.month();
    QStringList keys;
    if (salaries) {
        TPayerPaymentData own;
        own.Company = s.Company;
        own.Year = year;
        own.Month = month;
        own.Items = payroll->GetItems(list.Id);
        for (const TPayerPayment& p : TPayerPayments::Build(own))
            keys << p.Key;
    }
    if (monthPayments)
        for (const TPayerPayment& p :
             TPayerPayments::ForMonth(*payroll, *ZusSourceOf(&s), s.Company, year, month, {}, PaymentReads(payroll)))
            if (p.Kind != TPayerPaymentKind::ppkSalary)
                keys << p.Key;
    return keys;
}

// The payments of the month whose transfers went to the bank (approved or
// exported), one per key, with what those transfers hold. A salary's key
// names its item or bill: its payment date places it in a month.
TPayerPaymentArray SentPaymentsOfMonth(TTransferService& transfers, TPayrollRepository& payroll, qint32 companyId,
                                       int year, int month)
{
    TPayerPaymentArray result;
    QHash<QString, int> byKey;
    for (const TTransfer& t : transfers.SentPaymentTransferList(companyId)) {
        TPayerPaymentKey key;
        if (!TPayerPaymentKey::Parse(t.Notes, key))
            continue;
        QDate paid = key.Month != 0 ? QDate(key.Year, key.Month, 1) : QDate();
        TPayrollItem item;
        TContractBill bill;
        if (key.ItemId != 0 && payroll.FindItem(key.ItemId, item))
            paid = item.PaymentDate;
        else if (key.BillId != 0 && payroll.Persons().FindBill(key.BillId, bill))
            paid = bill.PaymentDate;
        else if (key.Month == 0)
            paid = t.ExecutionDate;
        if (!paid.isValid() || paid.year() != year || paid.month() != month)
            continue;
        const QString upper = t.Notes.toUpper();
        if (byKey.contains(upper)) {
            result[byKey.value(upper)].Amount += t.Amount;
            continue;
        }
        TPayerPayment p;
        p.Kind = key.Kind;
        p.Key = t.Notes;
        p.RecipientName = t.RecipientName;
        p.Account = t.RecipientAccount;
        p.Amount = t.Amount;
        p.Title = t.Title;
        p.DueDate = t.ExecutionDate;
        byKey.insert(upper, int(result.size()));
        result.append(p);
    }
    return result;
}

// Draft transfers, top-ups included, are new transfers: the add right, not
// the right to change existing ones.
bool CanAddTransfers(const TPelvoSession* s) { return s->User.HasPermission(QStringLiteral("TRANSFERS"), upAdd); }

// Draft transfers of the payments, when the program has the transfers and
// the user may make them; the payment's key goes into the transfer's notes.
void WirePayments(TfrmPayerDeclarations* form, const TPelvoSession* s)
{
    if (!s->Transfers || !CanAddTransfers(s))
        return;
    TTransferService* transfers = s->Transfers.get();
    const qint32 companyId = s->Company.Id;
    const QString login = s->User.Login;
    form->CreatePayment = [transfers, companyId, login](const TPayerPayment& p) {
        TTransferPaymentRequest request;
        request.IsTax = p.IsTaxTransfer();
        request.Key = p.Key;
        request.RecipientName = p.RecipientName;
        request.RecipientAddress1 = p.RecipientAddress1;
        request.RecipientAddress2 = p.RecipientAddress2;
        request.Account = p.Account;
        request.Amount = p.Amount;
        request.Title = p.Title;
        request.DueDate = p.DueDate;
        request.TaxNip = p.TaxNip;
        request.TaxPeriod = p.TaxPeriod;
        request.TaxForm = p.TaxForm;
        transfers->SetCurrentUser(login);
        transfers->CreateFromPayment(companyId, request);
    };
    form->PaymentKeys = [transfers, companyId] { return transfers->PaymentKeys(companyId); };
    form->PaymentTotals = [transfers, companyId] { return transfers->LivePaymentTotals(companyId); };
    TPayrollRepository* payroll = s->Payroll.get();
    form->SentPayments = [transfers, payroll, companyId](int year, int month) {
        return SentPaymentsOfMonth(*transfers, *payroll, companyId, year, month);
    };
}

// Sending the PIT forms and following them, when the session keeps a send
// history.
void WireSending(TfrmPayerDeclarations* form, const TPelvoSession* s, const TCivilContractAccess& access)
{
    TPayerSendRepository* sends = s->PayerSends.get();
    if (!sends)
        return;
    const TCompany company = s->Company;
    const QString login = s->User.Login;
    const bool canSend = TCivilContractAccessHelper::CanSendDeclarations(access);
    form->SendRepository = sends;
    form->SetSendDocument([sends, company, login, canSend](const QString& document, int year, qint32 personId,
                                                           const QString& personName, bool correction,
                                                           const QString& xml) {
        TPelvoSendRequest request;
        request.CompanyId = company.Id;
        request.Document = document;
        request.Year = year;
        request.PersonId = personId;
        request.PersonName = personName;
        request.Correction = correction;
        request.Xml = xml;
        TPayerSend sent;
        if (!TfrmPelvoEDeclarationSend::Execute(sends, company, request, login, canSend, sent))
            return false;
        LogInfo(QStringLiteral("e-Deklaracje: wysłano %1 (bramka %2), numer referencyjny %3, użytkownik %4.")
                    .arg(request.Caption(), sent.Environment, sent.ReferenceId, login));
        return true;
    });
    form->RequestUpo = [sends](const TPayerSend& send) {
        RefreshSendStatus(sends, send);
        return true;
    };
}

// The window's reads over the session's repositories.
void WireDeclarations(TfrmPayerDeclarations* form, const TPelvoSession* s, const TCivilContractAccess& access)
{
    const QString user = access.UserName;
    TPayrollRepository* payroll = s->Payroll.get();
    const TCompany company = s->Company;
    // One source for the window's life: it keeps the year's items, and the
    // month built last is kept beside it, while nothing is written to the
    // database, so that going from month to month and the payments of the
    // month shown read and build a large employer's year once.
    const std::shared_ptr<TZusStorageSource> kept = ZusSourceOf(s);
    kept->KeepReads();
    auto source = [kept] { return kept; };
    auto months = std::make_shared<TKeptZusMonth>();
    auto zusMonth = [kept, months](qint32 companyId, int year, int month) {
        return months->Get(*kept, companyId, year, month);
    };
    TdmDatabase* db = s->Database.get();
    form->OwnerZus = [db, company](int year, int month) {
        return OwnerTablesExist(db) ? ReadOwnerZus(db, company, year, month) : TPayerOwnerZus();
    };
    const QString version = QCoreApplication::applicationVersion();
    form->KeduProgram.Version = version.isEmpty() ? QStringLiteral("1.0") : version;
    form->ReadZusMonth = [zusMonth, company](int year, int month) { return zusMonth(company.Id, year, month); };
    form->ReadZusStamp = [kept]() -> QString {
        const std::optional<TDbChangeStamp> stamp = kept->ChangeStamp();
        if (!stamp)
            return {};
        return QStringLiteral("%1/%2/%3").arg(stamp->Connection).arg(stamp->OwnChanges).arg(stamp->OthersVersion);
    };
    form->KeduMonthXml = [form, source, payroll, company](const TPayerZusMonth& month, const TPayerOwnerZus& owner) {
        const TContractPayerSettings settings = payroll->Persons().GetPayerSettings(company.Id);
        const auto zus = source();
        const Currency rate = TPayerDeclarations::PayerAccidentRate(*zus, company.Id, month.Year, month.Month);
        return KeduMonthDocuments(NewKeduPayer(company, settings.OwnerPesel, settings.PayerKind), month, owner, rate,
                                  form->Today(), form->KeduProgram);
    };
    form->ReadRegistrations = [source, company](const QDate& today) {
        return TPayerDeclarations::Registrations(*source(), company.Id, today);
    };
    form->KeduPayer = [payroll, company] {
        const TContractPayerSettings settings = payroll->Persons().GetPayerSettings(company.Id);
        return NewKeduPayer(company, settings.OwnerPesel, settings.PayerKind);
    };
    form->RegistrationFiled = [payroll, company, user](const TPayerRegistration& r, const QDate& day) {
        if (r.Source == TPayerZusSource::pzsPayroll) {
            payroll->SaveZusFiling(company.Id, EmployeeFiling(r, day), user);
            return;
        }
        const TCivilContract& c = r.Civil.Contract;
        const bool registration = r.Kind == TZusRegistrationKind::crkZua || r.Kind == TZusRegistrationKind::crkZza;
        payroll->Persons().SetRegistrationDates(
            c.Id, registration ? day : c.ZusRegisteredOn, r.Kind == TZusRegistrationKind::crkZwua ? day : c.ZusDeregisteredOn,
            r.Kind == TZusRegistrationKind::crkRud ? day : c.RudSentOn, user);
    };
    form->ReadTaxTable = PitTaxTableReader(payroll, company.Id);
    form->PitPayerData = PitPayerReader(payroll, company);
    form->ReadPit11 = Pit11RowsReader(payroll, company.Id);
    form->ReadPit11Person = Pit11PersonReader(payroll, company.Id);
    form->ReadPit11Stamp = Pit11StampReader(payroll, company.Id);
    form->ReadPayments = [source, payroll, company, zusMonth](int year, int month, const TPayerOwnerZus& owner) {
        TPayerPaymentReads reads = PaymentReads(payroll);
        reads.ZusMonth = zusMonth;
        return TPayerPayments::ForMonth(*payroll, *source(), company, year, month, owner, reads);
    };
    WirePayments(form, s);
    WireSending(form, s, access);
    // The payments and the sendings load again with what is wired now.
    form->ReloadAll();
}

}  // namespace

QList<TWindowCommand> DeclarationsWindowCommands()
{
    return {{.Command = PelvoCommand::Declarations, .Window = [](const TModuleWindowContext& c) -> QWidget* {
                 auto* form = new TfrmPayerDeclarations(nullptr, c.Session->Payroll.get(), c.Session->Company,
                                                        c.ContractAccess, QDate());
                 WireDeclarations(form, c.Session, c.ContractAccess);
                 return form;
             }}};
}

QString PayrollSentTransfersText(const TPelvoSession& session, const TPayroll& payroll)
{
    if (!session.Transfers || !session.Payroll || !payroll.PaymentDate.isValid())
        return {};
    try {
        const TAppWaitCursor wait;
        // A salary's key names its item, every other payment's key the month
        // it belongs to ("…/2026-12", or "…/2026-12/2").
        const QString monthText = QStringLiteral("/%1-%2")
                                      .arg(payroll.PaymentDate.year(), 4, 10, QChar(u'0'))
                                      .arg(payroll.PaymentDate.month(), 2, 10, QChar(u'0'));
        bool salaries = false, monthPayments = false;
        for (const QString& key : session.Transfers->SentPaymentKeys(session.Company.Id)) {
            salaries = salaries || key.startsWith(QStringLiteral("PELVO/LP/"));
            monthPayments = monthPayments || key.contains(monthText);
        }
        if (!salaries && !monthPayments)
            return {};
        const TTransfersCount sent = session.Transfers->SentPaymentTransfers(
            session.Company.Id, PayrollPaymentKeys(session, payroll, salaries, monthPayments));
        if (sent.Count == 0)
            return {};
        return QStringLiteral("Przelewy tej listy i płatności miesiąca jej wypłaty (%1) zostały już wyeksportowane do banku "
                              "lub zatwierdzone: %2 na kwotę %3. Gdy po zmianach i ponownym zatwierdzeniu lista da inne "
                              "kwoty, zakładka „Przelewy” w oknie „ZUS i PIT płatnika” pokaże dopłatę do utworzenia albo "
                              "nadpłatę.")
            .arg(PaymentPeriodText(payroll.PaymentDate.year(), payroll.PaymentDate.month()))
            .arg(sent.Count)
            .arg(FormatMoney(sent.Total));
    } catch (const std::exception& e) {
        // The question is still asked: the clerk is told what could not be
        // checked, and the log keeps why.
        LogError(QStringLiteral("Przelewy listy płac %1 - nie sprawdzono przelewów wysłanych do banku: %2")
                     .arg(payroll.Number, ExceptionMessage(e)));
        return QStringLiteral("Nie sprawdzono, czy przelewy tej listy wysłano już do banku - sprawdź to w oknie "
                              "„Przelewy” przed cofnięciem zatwierdzenia. Przyczyna: %1")
            .arg(ExceptionMessage(e));
    }
}
