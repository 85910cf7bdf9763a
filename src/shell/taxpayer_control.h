// Taxpayers on control (finn): the check a payment to such a payee passes (Twnd_main.f_inn) and the loading of
// the list from the workbook inn/inn.xls of the database folder.
#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace ui {
class Dialogs;
struct WorkingState;
}

namespace shell {

// The first row of finn with the taxpayer number, or nothing. The number is matched as a parameter, never
// pasted into the filter. Throws dbf::Error when finn cannot be read.
struct ControlEntry {
    QString name;   // NM
    QString note;   // R1
};
std::optional<ControlEntry> controlEntry(const QString& dbPath, const QString& inn);

// "Контрагент с ИНН <inn> <NM> <R1> на контроле. Оплачиваем?"
QString controlQuestion(const QString& inn, const ControlEntry& entry);

// Twnd_main.f_inn: true when the payment may go on, the number not being on the list or the user confirming it
// (the confirmation is written to the operation log as "инн"); false when the user declines.
bool checkTaxpayerControl(const ui::WorkingState& state, ui::Dialogs& dialogs, const QString& inn);

// One row of the control workbook: column 1 the counterparty, column 2 the number, column 3 the note.
struct ControlRow {
    QString name;
    QString inn;
    QString note;
};

// The workbook the list is loaded from: inn/inn.xlsx of the database folder when it exists, else inn/inn.xls.
QString controlWorkbookPath(const QString& dbPath);
// The label of the loading window: "   <db>/inn/INN.XLS, нач. с 3 строки".
QString controlWorkbookLabel(const QString& dbPath);

// The rows of the workbook's first sheet from row 3 down while column 2 is filled. Throws sheet::Error naming
// the file when it is missing, not a workbook or damaged.
QList<ControlRow> readControlWorkbook(const QString& path);

// Replaces every row of finn by `rows`, stamped with `today`, all or nothing (finn is made from its template
// finn0 when missing). Returns the refusal when finn is open in another copy ("Ошибка удаления предыдущего
// справочника <db>/finn.dbf"), empty when loaded. Throws dbf::Error on another failure, finn unchanged.
QString replaceControlList(const QString& dbPath, const QList<ControlRow>& rows, const QDate& today);

// "загружено инн <count>"
QString controlLoadedText(qsizetype count);

} // namespace shell
