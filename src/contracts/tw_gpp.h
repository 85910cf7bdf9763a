// Tw_gpp ("Ввод трехмесячного лимита ГП", instance w_gpp): the planned expenses or receipts of one centre for
// the twelve weeks of three months, read from the schedule and written back by week and centre.
#pragma once

#include "ui/window.h"

#include <array>
#include <optional>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace contracts {
struct Centre;
}

class Tw_gpp : public ui::Window {
    Q_OBJECT
public:
    explicit Tw_gpp(ui::Workstation& ws);

    QLabel* Panel1;                    // the title
    QComboBox* cbYear;                 // year (typed or chosen)
    QComboBox* cbMonth;                // "01".."12"
    QComboBox* cbDir;                  // "Расход/Поступления": "-" expenses, "+" receipts
    QComboBox* cbZfo;                  // "ЦФО"
    QPushButton* Button1;              // "Получить тек.данные "
    QCheckBox* cbWarn;                 // "Выключить предупреждение"
    QFrame* Panel2;                    // the twelve weeks
    std::array<QLabel*, 12> labels{};  // week codes, three rows of four
    std::array<QLineEdit*, 12> edits{};
    QPushButton* Button2;              // "Сохранить"
    QPushButton* Button3;              // "Отмена"

    // The schedule window refills the centre box on each of its showings.
    void fillCentres(const QList<contracts::Centre>& centres);

    // Tw_gpp.getgp: the planned amount of the chosen centre for week `code` as text; nothing without a row.
    std::optional<QString> getgp(const QString& code) const;
    // Tw_gpp.putgp: writes the planned amount of `code` for centre item `item`; empty writes nothing. Returns the
    // refusal of a value that is not a number, else empty.
    QString putgp(const QString& item, const QString& code, const QString& value) const;

    void FormShow() override;
    void Button1Click();
    void Button2Click();
    void Button3Click();

private:
    bool receipts() const;
};
