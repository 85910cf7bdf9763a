// The issuer choice "Выбор эмитента" of the paper register's reports: one
// issuer of the report, or all of them.
#pragma once

#include "ui/window.h"

class QLabel;
class QListWidget;
class QPushButton;

class Tw_emit : public ui::Window {
    Q_OBJECT
public:
    explicit Tw_emit(ui::Workstation& ws);

    QLabel* Label1;                 // "Итого эмитентов N шт."
    QListWidget* DBGrid1;           // the issuers
    QPushButton *Button1, *Button2; // "Эмитент", "Все эмитенты"

    void prepare(const QStringList& issuers);
    // The issuer selected in the list (empty when none).
    QString selectedIssuer() const;
    void Button1Click();
    void Button2Click();
};
