// Requests of the payment-planning system ВИРС loaded from its semicolon-separated file ("ВИРС" of the requests
// window): the whole file is read and checked first, then every request appended, then the file deleted. A file
// is claimed by renaming it first, so that two copies never load it twice.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace ui {
class Dialogs;
struct WorkingState;
}

namespace requests {

// The counterparty code of a line: the first 22 characters after its 21st ";". At most 20 characters are kept
// whole; 22 beginning with "000" become "~" and the rest from the 4th; anything else is cut from the 3rd and
// `reported` is set.
QString virsCounterparty(const QString& code, bool* reported = nullptr);

struct VirsOptions {
    std::optional<int> organisation; // NOMDOC of every request, when the organisation kind is set
    bool branch = false;             // the branch workstation's import: KV 0, the basis as read
    // Called after the requests were appended, before the file is deleted (tests make it fail there).
    std::function<void()> beforeDelete;
};

// Loads the ВИРС file at `path` into docz as new requests; returns how many, or nothing when the file was refused
// (its message shown, docz and the file as they were).
std::optional<int> importVirsFile(ui::WorkingState& state, ui::Dialogs& dialogs, const QString& path,
                                  const VirsOptions& options = {});

inline const QString kVirsCodeMessage =
    QStringLiteral("Ошибка загрузки КОД КОНТРАГЕНТА - Обратитесь к сопровождению ZUZ");

} // namespace requests
