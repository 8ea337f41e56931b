// The "Zgłoszenia do ZUS" tab of the payer's window.

#include "declarations/windows/uPayerDeclarationsForm.h"

#include "base/uDateTexts.h"
#include "base/uException.h"
#include "declarations/uKeduRegistration.h"
#include "domain/uCivilContractHelpers.h"
#include "domain/uPayrollError.h"
#include "ui/uAppGridSearch.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

void TfrmPayerDeclarations::BuildRegistrationsTab(TAppLayoutGroup* tabs)
{
    TAppLayoutGroup* tab = AddGroup(tabs, QStringLiteral("Zgłoszenia do ZUS"), TAppLayoutDirection::ldVertical);
    TAppLayoutGroup* bar = AddPanel(tab, TAppLayoutDirection::ldHorizontal);
    FRegistrationKeduButton = AddButton(bar, QStringLiteral("Zapisz plik KEDU..."), TAppIcon::aiSave, [this] { SaveRegistrationKedu(); });
    FRegistrationKeduButton->setToolTip(
        QStringLiteral("Plik KEDU zaznaczonego zgłoszenia (ZUA / ZZA / ZWUA) do importu w eZUS / Płatniku"));
    FPendingKeduButton = AddButton(bar, QStringLiteral("Zapisz plik KEDU (niezłożone z listy)..."), TAppIcon::aiSave,
                                   [this] { SavePendingKedu(); });
    FFiledButton = AddButton(bar, QStringLiteral("Oznacz jako złożone"), TAppIcon::aiOk, [this] { MarkFiled(); });
    FPendingOnly = AddCheck(bar, QStringLiteral("Tylko niezłożone"));
    FPendingOnly->setChecked(true);
    connect(FPendingOnly, &QCheckBox::toggled, this, [this] { LoadRegistrations(); });
    AddGrid(tab, FRegistrationView, 320);
    FRegistrationSearch = new TAppGridSearch(this, bar, {FRegistrationView}, 200);
    AddGridColumn(FRegistrationView, QStringLiteral("Lp."), TAppValueType::Integer, 0, true);
    AddGridColumn(FRegistrationView, QStringLiteral("Dokument"), TAppValueType::String, 90);
    AddGridColumn(FRegistrationView, QStringLiteral("Osoba"), TAppValueType::String, 180);
    AddGridColumn(FRegistrationView, QStringLiteral("Tytuł"), TAppValueType::String, 110);
    AddGridColumn(FRegistrationView, QStringLiteral("Umowa"), TAppValueType::String, 120);
    AddGridColumn(FRegistrationView, QStringLiteral("Kod tytułu"), TAppValueType::String, 80);
    AddDateColumn(FRegistrationView, QStringLiteral("Od dnia"), 90);
    AddDateColumn(FRegistrationView, QStringLiteral("Termin"), 90);
    AddDateColumn(FRegistrationView, QStringLiteral("Złożono"), 90);
    AddGridColumn(FRegistrationView, QStringLiteral("Stan"), TAppValueType::String, 110);
    AddGridColumn(FRegistrationView, QStringLiteral("Uwagi"), TAppValueType::String, 260);
    QLabel* info = AddLabel(
        tab,
        QStringLiteral("Zgłoszenie do ZUS (ZUA - społeczne i zdrowotne, ZZA - tylko zdrowotne) i wyrejestrowanie (ZWUA) - w ciągu "
                       "7 dni (eZUS albo program Płatnik): pracownik - od dnia zatrudnienia (umowy bez przerwy - jedno "
                       "zgłoszenie), zmiana kodu tytułu (oświadczenie: emerytura, renta, niepełnosprawność) - ZWUA i ZUA od dnia "
                       "zmiany, wyrejestrowanie od dnia po ustaniu zatrudnienia; umowa o dzieło - formularz RUD w PUE ZUS w ciągu "
                       "7 dni od zawarcia."),
        true);
    info->setWordWrap(true);
}

void TfrmPayerDeclarations::SetPendingOnly(bool value)
{
    const QSignalBlocker block(FPendingOnly);
    FPendingOnly->setChecked(value);
    LoadRegistrations();
}

void TfrmPayerDeclarations::LoadRegistrations()
{
    FRegistrations.clear();
    if (ReadRegistrations) {
        try {
            FRegistrations = ReadRegistrations(FToday);
        } catch (const ECivilContractError& e) {
            SetStatus(e.message(), true);
        }
    }
    FVisibleRegistrations = FPendingOnly->isChecked() ? TPayerRegistrationArrayHelper::Unfiled(FRegistrations) : FRegistrations;
    FRegistrationView->BeginUpdate();
    SetGridRowCount(FRegistrationView, int(FVisibleRegistrations.size()));
    for (int i = 0; i < FVisibleRegistrations.size(); ++i) {
        const TPayerRegistration& r = FVisibleRegistrations[i];
        SetGridValue(FRegistrationView, i, 0, i + 1);
        SetGridValue(FRegistrationView, i, 1, TZusRegistrationKindHelper::Caption(r.Kind));
        SetGridValue(FRegistrationView, i, 2, TContractPersonHelper::NameLastFirst(r.Person));
        SetGridValue(FRegistrationView, i, 3, TPayerRegistrationHelper::TitleCaption(r));
        SetGridValue(FRegistrationView, i, 4, r.ContractNumber);
        SetGridValue(FRegistrationView, i, 5, r.InsuranceCode);
        SetGridDate(FRegistrationView, i, 6, r.EventDate);
        SetGridDate(FRegistrationView, i, 7, r.DueDate);
        SetGridDate(FRegistrationView, i, 8, r.FiledOn);
        SetGridValue(FRegistrationView, i, 9, TPayerRegistrationHelper::IsFiled(r) ? QStringLiteral("złożono")
                                              : TPayerRegistrationHelper::IsOverdue(r, FToday) ? QStringLiteral("po terminie")
                                                                                               : QStringLiteral("do złożenia"));
        SetGridValue(FRegistrationView, i, 10, TPayerRegistrationHelper::ReasonCaption(r));
    }
    FRegistrationView->EndUpdate();
}

int TfrmPayerDeclarations::FocusedRegistration() const
{
    const int lp = FocusedGridInteger(FRegistrationView, 0);
    return lp >= 1 && lp <= FVisibleRegistrations.size() ? lp - 1 : -1;
}

bool TfrmPayerDeclarations::MarkFiled()
{
    const int index = FocusedRegistration();
    if (!FCanEdit || index < 0 || !RegistrationFiled)
        return false;
    const TPayerRegistration r = FVisibleRegistrations[index];
    if (TPayerRegistrationHelper::IsFiled(r))
        return false;
    try {
        RegistrationFiled(r, FToday);
    } catch (const ECivilContractError& e) {
        SetStatus(e.message(), true);
        return false;
    } catch (const EPayrollError& e) {
        SetStatus(e.message(), true);
        return false;
    }
    LoadRegistrations();
    SetStatus(QStringLiteral("Zapisano złożenie %1 - %2 (%3).")
                  .arg(TZusRegistrationKindHelper::Caption(r.Kind), TContractPersonHelper::NameLastFirst(r.Person),
                       FormatAppDate(FToday)));
    return true;
}

bool TfrmPayerDeclarations::SaveRegistrationKedu()
{
    const int index = FocusedRegistration();
    if (index < 0) {
        SetStatus(QStringLiteral("Zaznacz zgłoszenie na liście."), true);
        return false;
    }
    const TPayerRegistration& r = FVisibleRegistrations[index];
    if (r.Kind == TZusRegistrationKind::crkRud) {
        SetStatus(QStringLiteral("Zgłoszenie umowy o dzieło (RUD) składa się w PUE ZUS - nie ma go w pliku KEDU."), true);
        return false;
    }
    return SaveRegistrationsKedu({r});
}

bool TfrmPayerDeclarations::SavePendingKedu()
{
    TPayerRegistrations list;
    for (int record : FRegistrationView->FilteredRecords()) {
        const int lp = GetGridValue(FRegistrationView, record, 0).toInt();
        if (lp < 1 || lp > FVisibleRegistrations.size())
            continue;
        const TPayerRegistration& r = FVisibleRegistrations[lp - 1];
        if (!TPayerRegistrationHelper::IsFiled(r) && IsKeduRegistration(r.Kind))
            list.append(r);
    }
    if (list.isEmpty()) {
        SetStatus(QStringLiteral("Na liście nie ma niezłożonych zgłoszeń ZUA / ZZA / ZWUA."), true);
        return false;
    }
    return SaveRegistrationsKedu(list);
}

bool TfrmPayerDeclarations::SaveRegistrationsKedu(const TPayerRegistrations& list)
{
    if (!FCanEdit || !KeduPayer)
        return false;
    const TPayerKeduPayer payer = KeduPayer();
    QString xml;
    try {
        xml = BuildRegistrationKedu(payer, list, KeduProgram, FToday);
    } catch (const EPayerKeduError& e) {
        SetStatus(e.message(), true);
        return false;
    }
    const QString name = RegistrationKeduFileName(payer, list, FToday);
    if (!SaveXml(name, xml))
        return false;
    SetStatus(QStringLiteral("Zapisano plik %1 (dokumentów: %2). Import: eZUS / Płatnik - podpis i wysyłka w ZUS; po złożeniu "
                             "użyj „Oznacz jako złożone”.")
                  .arg(name)
                  .arg(list.size()));
    return true;
}
