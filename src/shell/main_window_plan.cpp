// The plan page's department openers: plan input and department requests, for the logged-in user's department.
#include "shell/main_window.h"

#include "platform/dbf/table.h"
#include "shell/user_table.h"
#include "ui/workstation.h"

#include <QComboBox>

namespace {

// Opens plan input and department requests after finding out which departments the logged-in user
// may work with. Both openers start from userDepartments(), refuse when it gives nothing, and
// otherwise leave the result in ws.state before showing a modal window. A user with no department
// of their own is offered the whole dep table, while any other user gets the department on their
// record.
struct Department {
    QString number;
    QString name;
};

// Every department, or only the one numbered `only` when it is given.
QList<Department> departments(const QString& dbPath, const QString& only = {})
{
    dbf::Table dep = dbf::Table::open(dbPath, QStringLiteral("dep"));
    QList<Department> list;
    for (dep.first(); !dep.eof(); dep.next()) {
        const QString number = dep.field("ND").asString().trimmed();
        // Numbers are compared whole after trimming, so "1" does not pick department "12".
        if (only.isEmpty() || number == only)
            list.append({number, dep.field("DEP").asString().trimmed()});
    }
    return list;
}

} // namespace

// Two results must be kept apart: nullopt means no login or no user record, and the callers
// refuse; an empty string means a record without a department, which they treat as access to all.
std::optional<QString> Twnd_main::userDepartments() const
{
    if (ws.state.user_login.isEmpty())
        return std::nullopt;
    dbf::Table users = dbf::Table::open(ws.state.db_path, QStringLiteral("nms"));
    if (!shell::findUser(users, ws.state.user_login))
        return std::nullopt;
    return shell::readUser(users).deps.trimmed();
}

QString Twnd_main::departmentPickerQuery()
{
    return QStringLiteral("select nd,dep,r2,pels from dep order by pels");
}

void Twnd_main::planInput()
{
    const auto deps = userDepartments();
    if (!deps) {
        dialogs().message(QStringLiteral("Не найдены права на доступ к плану Департамента"), ui::MessageKind::Warning);
        return;
    }
    auto& st = ws.state;
    st.mz_user_deps = *deps;
    st.plan_admin = deps->isEmpty();
    ui::Window& plan = target(u"Button35");
    auto* list = plan.findChild<QComboBox*>(QStringLiteral("cb4"));
    if (!list)
        throw std::logic_error("В окне wg_plan нет списка cb4");
    // Cleared first: every opening lists the departments once.
    list->clear();
    // An empty *deps turns the filter off, so plan_admin users see every department here.
    for (const Department& d : departments(st.db_path, *deps))
        list->addItem(d.number + u' ' + d.name);
    if (plan.showModal() == ui::ModalResult::Ok)
        ws.window(u"wg_inplan")->showModal();
}

void Twnd_main::departmentRequests()
{
    removeLockFile();
    const auto deps = userDepartments();
    if (!deps) {
        dialogs().message(QStringLiteral("Не найдены права на доступ к заявкам Департамента"),
                          ui::MessageKind::Warning);
        return;
    }
    auto& st = ws.state;
    st.mz_user_deps = *deps;
    if (deps->isEmpty()) {
        // The picker lists departmentPickerQuery() and writes the chosen one; no choice, no requests.
        st.mz_dep_no.clear();
        st.mz_dep_name.clear();
        ui::Window* picker = ws.window(u"wg_dep");
        if (!picker)
            throw std::logic_error("Окно выбора департамента wg_dep еще не построено");
        picker->showModal();
        // This test works only because the number was cleared before the picker opened; otherwise
        // an earlier opening's department would pass for a choice after a cancel.
        if (st.mz_dep_no.isEmpty())
            return;
    } else {
        const QList<Department> own = departments(st.db_path, *deps);
        st.mz_dep_no = *deps;
        // A number missing from dep leaves the name empty, and the requests window still opens for
        // that number.
        st.mz_dep_name = own.isEmpty() ? QString() : own.first().name;
    }
    st.mz_reception = false;
    target(u"Button43").showModal();
}
