#pragma once
// Editors of code-built windows that can be empty: a date edit (date only,
// empty = no date) and a number edit with the program's display formats whose
// value is exact for money.

#include "base/uCurrency.h"

#include <QDate>
#include <QDateEdit>
#include <QLineEdit>
#include <optional>

class TAppDateEdit : public QDateEdit {
    Q_OBJECT
public:
    explicit TAppDateEdit(QWidget* parent = nullptr);
    // A null date when the edit is empty.
    QDate Date() const;
    void SetDate(const QDate& date);
    bool IsEmpty() const { return Date().isNull(); }
    void Clear();
signals:
    // Emitted after the user (or SetDate) changed the date.
    void DateEdited(const QDate& date);
protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
private:
    bool FSetting = false;
};

class TAppNumberEdit : public QLineEdit {
    Q_OBJECT
public:
    TAppNumberEdit(int decimals, QWidget* parent = nullptr);
    int Decimals() const { return FDecimals; }
    // ",0.00;-,0.00" style format of the shown value.
    QString DisplayFormat() const;
    bool IsEmpty() const;
    std::optional<Currency> CurrencyValue() const;
    double Value() const;  // 0 when empty
    void SetValue(Currency value);
    void SetValue(double value);
    void Clear();
protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
private:
    void Reformat();
    int FDecimals;
};
