// The rights table F1..F40 and the settings a login derives from it.
#include "shell/user_rights.h"

#include <QStringList>

namespace shell {

namespace {

// A login's settings are built in three passes over one UserSettings value: userSettings walks the
// rights table to set button visibility, setFlags copies single rights into flags and modes, and
// setDerived combines those modes with the user's other fields. The order matters because
// setDerived reads flags that setFlags has just written. Rights are numbered from 1 while the
// table is indexed from 0, so inserting or moving a row shifts the meaning of each later right,
// also in the numbers written out in setFlags and setDerived. rightCaption reads the same table.
struct RightInfo {
    const char16_t* caption;
    const char* buttons[3]; // made visible exactly when the right is on; unused slots are null
};

// Captions and the buttons each right shows; the flags a right sets are assigned in userSettings().
const RightInfo kRights[kRightCount] = {
    {u"ввод заявок", {"wnd_main.Button2"}},
    {u"прием заявок", {"wnd_main.Button8"}},
    {u"заявки к оплате", {"wnd_main.Button3"}},
    {u"рублевые п.п.", {"wnd_main.Button4"}},
    {u"валютные п.п.", {"wnd_main.Button5"}},
    {u"векс и зачеты", {"wnd_main.Button13", "wnd_main.Button20"}},
    {u"упрощ.контроль", {}},
    {u"архив заявок", {"wnd_main.Button16"}},
    {u"корсчета", {"wnd_main.Button6"}},
    {u"прием выписок", {"wnd_main.Button7"}},
    {u"квитовка", {"wnd_main.Button9"}},
    {u"дата и номер", {"wnd_main.Button12"}},
    {u"бюджет дох и расх", {"wnd_main.Button17", "wnd_main.Button42", "wnd_main.Button19"}},
    {u"пользователи", {"wnd_main.Button10"}},
    {u"базы данных", {"wnd_main.Button15"}},
    {u"уд.заявок,ред.архива", {}},
    {u"редактир.бюджета", {}},
    {u"выгрузка в банк-клиент", {"wnd_rpp.BitBtn5"}},
    {u"сброс заявок в архив", {"wnd_kv.BitBtn4"}},
    {u"поступления", {"wnd_main.Button18"}},
    {u"ЖУВ-ДОРН", {}},
    {u"Доступ к арх полям", {}},
    {u"сводный получатель", {}},
    {u"архив поступлений", {"wnd_main.Button21"}},
    {u"учет ЦФО проект вид тип ", {}},
    {u"замена в архиве", {}},
    {u"Формат SIM старый", {}},
    {u"03 и 05 статьи бюджета", {}},
    {u"Разблокировка П.П.", {}},
    {u"Учет договоров", {"wnd_main.Button26"}},
    {u"ВАЙН", {}},
    {u"Прогнозные заявки", {}},
    {u"Учет пользователей", {}},
    {u"Отправка файла для R3", {}},
    {u"Режим ЛЮМА", {}},
    {u"Огр.бюдж.показ.", {}},
    {u"Cтатус п.п.(ДОРН), БДДС ГАЛЬТ", {}},
    {u"Ввод плана", {}},
    {u"АРМ фин", {}},
    {u"АРМ казна", {}},
};

// Each number is a right's 1-based place in kRights: right(7) reads f[6] and belongs to the
// seventh row. dorn_mode, luma_mode, vayn_mode, presence_on and right_send_accounting are read
// again by setDerived.
void setFlags(UserSettings& s, const UserRecord& u)
{
    s.right_simple_control = u.right(7);
    s.right_delete_requests = u.right(16);
    // One right drives two flags: whoever may edit the budget may also overrun it.
    s.right_edit_budget = s.right_budget_overrun = u.right(17);
    s.right_send_orders = u.right(18);
    s.dorn_mode = u.right(21);
    // Stored inverted: the flag is true for a user who does not have right 23.
    s.no_summary_payee = !u.right(23);
    s.right_budget_dims = u.right(25);
    s.right_archive_replace = u.right(26);
    s.old_sim_format = u.right(27);
    s.right_articles_0305 = u.right(28);
    s.right_unblock_orders = u.right(29);
    s.right_contracts = u.right(30);
    s.vayn_mode = u.right(31);
    s.right_forecast_requests = u.right(32);
    s.presence_on = u.right(33);
    s.right_send_accounting = u.right(34);
    s.luma_mode = u.right(35);
    s.right_budget_restrict = u.right(36);
    s.right_order_status = u.right(37);
    s.right_plan_input = u.right(38);
    s.right_fin_workstation = u.right(39);
    s.right_users = u.right(14);
}

// Writes buttons that the rights table does not list, so neither pass undoes the other.
void setDerived(UserSettings& s, const UserRecord& u)
{
    const bool dornOnly = s.dorn_mode && !s.luma_mode;
    const bool viewer = u.vks.trimmed() == QLatin1String("9");
    // Only a blank VKS hides the bills buttons. A value such as "0" or a word also gives
    // bills_access 0 but leaves their visibility alone.
    const bool noBills = u.vks.trimmed().isEmpty();
    auto& v = s.visible;
    v["wnd_main.Button58"] = dornOnly && u.right(40); // "Сделки"
    v["wnd_main.Button32"] = v["wnd_main.Button69"] = s.dorn_mode;
    v["wnd_main.Button31"] = s.vayn_mode;
    v["wnd_main.Button68"] = dornOnly;
    v["wnd_main.Button34"] = s.dorn_mode && s.right_send_accounting;
    // Visibility and enabling are separate: outside dorn_mode a user with right 14 or the viewer
    // sees this button greyed out.
    v["wnd_main.Button47"] = u.right(14) || viewer;
    s.enabled["wnd_main.Button47"] = s.dorn_mode;
    s.schedule_edit = !viewer;
    s.budget_scale = s.vayn_mode ? 1 : 1000;
    s.bills_access = u.vks.trimmed().toInt(); // empty or not a number: no access
    // Only false is written; with VKS filled in, the three buttons get no entry and keep their
    // designed visibility.
    if (noBills)
        for (const char* b : {"wnd_main.Button22", "wnd_main.Button23", "wnd_main.Button24"})
            v[b] = false;
    // The bills buttons are disabled in this mode whatever VKS says; with a blank VKS they are
    // both hidden and disabled.
    if (s.dorn_mode) {
        v["wnd_main.Button64"] = v["wnd_main.Button65"] = true;
        for (const char* b : {"wnd_main.Button22", "wnd_main.Button23", "wnd_main.Button24", "wnd_main.Button25"})
            s.enabled[b] = false;
    }
    s.user_deps = u.deps;
    s.org_kind_set = dornOnly;
    // Type 0 becomes 1 and type 1 becomes 2; -1 goes with org_kind_set being false.
    s.org_kind = dornOnly ? u.type + 1 : -1;
    // Shown with the main window once the modes are known.
    v["wnd_main.Button29"] = s.presence_on;
    v["wnd_main.Button30"] = s.dorn_mode;
    v["wnd_main.Button57"] = !s.dorn_mode;
}

} // namespace

QString userTag(const QString& fio)
{
    QString tag;
    for (QChar c : fio) {
        if (c == u'.')
            continue;
        // For example "A B.C/D" gives "A_BC_D": the blank and the slash are replaced, the dot is
        // skipped above.
        tag += (c == u' ' || c == u'/' || c == u'\\') ? QChar(u'_') : c;
    }
    return tag;
}

UserSettings userSettings(const UserRecord& u)
{
    UserSettings s;
    // A right that is off writes an explicit false, so its buttons are hidden rather than left as
    // designed. No button stands under two rights; if one did, the higher number would win.
    for (int n = 1; n <= kRightCount; ++n)
        for (const char* b : kRights[n - 1].buttons)
            if (b)
                s.visible[QString::fromLatin1(b)] = u.right(n);
    setFlags(s, u);
    setDerived(s, u);
    // The name is cut to 40 characters first and the tag is made from the cut name, so the tag is
    // never longer than that.
    s.user_fio = u.fio.left(40);
    s.user_tag = userTag(s.user_fio);
    return s;
}

// n must lie within 1..kRightCount, since n - 1 indexes the table without a check. The special
// caption for 40 matches the button that setDerived shows for that right in the same mode.
QString rightCaption(int n, bool dornWithoutLuma)
{
    if (n == 40 && dornWithoutLuma)
        return QStringLiteral("Сделки");
    return QString::fromUtf16(kRights[n - 1].caption);
}

} // namespace shell
