// Twnd_bs (wnd_bs, "Выбор статьи"): the restricted article picker of the request window outside the central
// mode, a modal list of the postable rows of one quarter table with one remaining amount. The caller sets the
// caption panel, the table, the filter, the one remaining-amount column to show and bud_search, runs it modally,
// and on OK reads TPB, NMB, DEP and VAYN of the row chosen (chosen()).
#pragma once

#include "ui/window.h"

#include <QHash>

class QLabel;
class QLineEdit;
class QPushButton;

namespace ui {
class DataSource;
class Grid;
class Navigator;
}

class Twnd_bs : public ui::Window {
    Q_OBJECT
public:
    explicit Twnd_bs(ui::Workstation& ws);
    ~Twnd_bs() override;

    QLabel* Panel4;
    QLineEdit* Edit1;
    ui::Navigator* DBNavigator1;
    ui::Grid* DBGrid1;
    QPushButton* Button1;   // "ОК"
    QPushButton* Button2;   // "Отмена"
    ui::DataSource* tbud;   // the quarter table, in code order, filtered

    QString tableName;
    QString filter = QStringLiteral("(t=0)or(t=9)");
    // The remaining-amount columns, all hidden but `column` (sodop, stdop1..3, szdop1..3, szpd, szpt, szpz).
    void showRemainder(const QString& column);
    // The value of `field` of the current row.
    QString current(const char* field) const;
    // The value of `field` of the row chosen with "ОК" (kept after the list closes); empty before a choice.
    QString chosen(const char* field) const { return chosen_.value(QString::fromLatin1(field)); }

    void FormShow() override;
    void FormHide() override;
    void Edit1Change();
    void Button1Click();
    void Button2Click();
    void DBGrid1DblClick() { Button1Click(); }

private:
    QString remainder_ = QStringLiteral("sodop");
    QHash<QString, QString> chosen_;
};
