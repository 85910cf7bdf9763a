// Twnd_ost (instance wnd_ost): the payment dialog of a request. It fixes the currency, rate and amount of the
// payment and the form of payment; full payment ("Оплата") and the payment of a part ("Част") share it.
#pragma once

#include "requests/request_payment.h"
#include "ui/window.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// What the dialog is preset from: the request being paid.
struct OstRequest {
    QString number;             // N
    QString requestCurrency;    // VALZ
    QString requestRate;        // KURSZ
    QString paymentCurrency;    // VAL
    QString paymentKind;        // TPOPL
    double sumz = 0;
    double sum0 = 0;
};

class Twnd_ost : public ui::Window {
    Q_OBJECT
public:
    explicit Twnd_ost(ui::Workstation& ws);

    int ost_full_payment = 1;     // 1 "Оплата", 0 "Част"
    double ost_required = 0;      // the required total

    QLineEdit* Edit1;             // request currency
    QLineEdit* Edit7;             // request rate
    QLineEdit* Edit2;             // required total
    QLineEdit* Edit5;             // amount to pay, in the request currency
    QLineEdit* Edit9;             // the amount to pay in roubles
    QLineEdit* Edit3;             // payment currency
    QLineEdit* Edit6;             // payment rate
    QLineEdit* Edit4;             // actual amount, in the payment currency
    QLineEdit* Edit8;             // the same in the request currency
    QLineEdit* Edit10;            // the actual amount in roubles
    QComboBox* cb1;               // form of payment
    QPushButton* BitBtn1;         // payment currency
    QPushButton* BitBtn2;         // request currency
    QPushButton* Button1;         // OK
    QPushButton* Button2;         // "Отмена"

    // The request the next showing presets from.
    void setRequest(const OstRequest& request) { request_ = request; }
    // What was fixed, after OK.
    requests::PaymentChoice choice() const;

    void FormShow() override;
    void Button1Click();
    void Button2Click();
    void BitBtn1Click();
    void BitBtn2Click();
    void Edit4Exit();
    void Edit4KeyUp() { rurz(); }
    void rurz();

private:
    void buildLayout();
    void pickCurrency(bool paymentRow);
    QList<QWidget*> fullPaymentRows_;
    QLabel* formLabel_ = nullptr;
    OstRequest request_;
};
