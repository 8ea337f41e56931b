#pragma once
// A small module window for the main window's tests: a list with a status,
// "Zapisz" that ends the window and "Zamknij" that only closes it, and a
// switch that makes it refuse to close (unsaved edits the user keeps).

#include "ui/uAppCodeForm.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <functional>

class TfrmMainSample : public TAppCodeForm {
    Q_OBJECT
public:
    explicit TfrmMainSample(QWidget* owner = nullptr, const QString& title = QStringLiteral("Lista próbna"))
        : TAppCodeForm(owner, title, QStringLiteral("Okno modułu"))
    {
        TAppLayoutGroup* group = AddGroup(FBody, QStringLiteral("Dane"), TAppLayoutDirection::ldVertical);
        Name = AddText(group, QStringLiteral("Nazwa:"), 100);
        AddGrid(FBody, View, 160);
        AddGridColumn(View, QStringLiteral("Nazwisko i imię"), TAppValueType::String, 200);
        AddFooterButton(QStringLiteral("Zapisz"), TAppIcon::aiSave, nullptr, mrOk);
        AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);
        SetStatus(QStringLiteral("Wczytano 0 pozycji."));
    }
    // Set: the window refuses to close (counted in Asked).
    bool Refuse = false;
    int Asked = 0;
    std::function<void()> OnAsked;
    QLineEdit* Name = nullptr;
    TAppGridView* View = nullptr;

protected:
    void closeEvent(QCloseEvent* e) override
    {
        ++Asked;
        if (OnAsked)
            OnAsked();
        if (Refuse) {
            e->ignore();
            return;
        }
        TAppCodeForm::closeEvent(e);
    }
};
