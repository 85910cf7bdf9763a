// The main window's buttons and the rules by which rights and working modes show them.
#include "shell/main_window_buttons.h"

#include <algorithm>

namespace shell {
namespace {

using enum Opening;

// Row order is layout order, and names must be unique because findMainButton stops at the first
// match. Targets are not unique: several rows share wnd_z or wnd_bud, and the click handlers set
// the mode that tells them apart. A new row is shown and enabled by default unless the user's
// settings say otherwise or its name is added to kDesignedHidden.
constexpr MainButton kButtons[] = {
    // Исходящие документы
    {"Button2", "Ввод заявок", 0, "", "wnd_z", Show},
    {"Button8", "Прием заявок", 0, "", "wnd_z", Show},
    {"Button3", "Заявки к оплате", 0, "", "wnd_z", Show},
    {"Button16", "Архив исх.док.", 0, "", "wnd_z", Show},
    {"Button14", "Удаленные заявки", 0, "", "wnd_z", Show},
    {"Button4", "Рублевые п.п", 0, "", "wnd_rpp", Show},
    {"Button5", "Валютные п.п", 0, "", "wnd_Cpp", Show},
    {"Button13", "Касса", 0, "", "wnd_vek", Show},
    {"Button20", "Зачеты", 0, "", "wnd_zz", Show},
    {"Button26", "Учет договоров", 0, "", "wnd_dgv", Show},
    {"Button47", "График платежей", 0, "", "w_gp", Show},
    {"Button57", "Граф. плат. Ормида", 0, "", "w_gpx", Show},
    {"Button32", "Лимит", 0, "", "w_l", Show},
    {"Button58", "Сделки", 0, "", "w_f_d", Show},
    {"Button28", "Контрагенты", 0, "", "Wnd_k", Show},
    {"Button68", "Контроль ИНН", 0, "", "w_finn", Modal},
    {"Button69", "Приоритет ЗНП", 0, "", "w_pri", Modal},
    {"Button31", "Обмен ФЕЛК-ВАЙН", 0, "", "w_felk", Show},
    {"Button34", "Передача в ТЕНГО ", 0, "", "", Action},
    {"Button70", "Выгрузки", 0, "", "w_sap", Show},
    {"Button27", "Производительность", 0, "", "", Action},
    {"Button67", "Удал.блокировки", 0, "", "", Action},
    // Выписки и поступления
    {"Button6", "Счета", 1, "", "wnd_acc", Show},
    {"Button7", "Прием выписок", 1, "", "wnd_vn", Show},
    {"Button9", "Квитовка", 1, "", "wnd_kv", Show},
    {"Button18", "Поступления", 1, "", "wnd_pos", Show},
    {"Button21", "Архив поступлений", 1, "", "wnd_pos", Show},
    {"Button19", "Дох.бюджет", 1, "", "wnd_bud", Show},
    // Бюджет и Настройки
    {"Button17", "Бюджет", 2, "", "wnd_bud", Show},
    {"Button42", "Исполнение БДДС", 2, "", "w_bqel", Modal},
    {"Button30", "Бюдж.справочники", 2, "", "W_bpp", Show},
    {"Button10", "Пользователи", 2, "", "wnd_padm", Show},
    {"Button12", "Дата и номера", 2, "", "wnd_d", Show},
    {"Button15", "Базы данных", 2, "", "wnd_bz1", Show},
    {"Button33", "Справочник валют", 2, "", "wnd_spr", Show},
    {"Button29", "Кто в системе", 2, "", "", Action},
    // Векселя и Деп.серт.
    {"Button22", "Недооформленные", 3, "", "wnd_vks", Show},
    {"Button23", "Оформленные", 3, "", "wnd_vks", Show},
    {"Button24", "Неподтвержденные", 3, "", "wnd_vks", Show},
    {"Button25", "Архивы", 3, "", "wnd_vks", Show},
    {"Button64", "Векселя", 3, "", "w_f_v", Show},
    {"Button65", "Учет сделок", 3, "", "w_f_s", Show},
    // Бюджет ДДС
    {"Button35", "Ввод плановых документов", 4, "", "wg_plan+wg_inplan", Modal},
    {"Button43", "Заявки на оплату ", 4, "", "w_mz+wg_dep", Modal},
    {"Button36", "Бюджет расходов", 4, "", "wnd_bud", Show},
    {"Button37", "Бюджет поступлений", 4, "", "wnd_bud", Show},
    {"Button38", "Расходные документы (и отчет по всем док)", 4, "", "wnd_z", Show},
    {"Button39", "Поступившие документы", 4, "", "wnd_pos", Show},
    {"Button40", "Отчет по исполнению Бюджета", 4, "", "w_bqel", Modal},
    {"Button41", "Расчетные счета", 4, "", "wg_ac", Modal},
    {"Button44", "Инструкция по планированию", 4, "", "", Action},
    {"Button45", "Инструкция-Заявки", 4, "", "", Action},
    {"Button46", "Памятка", 4, "", "", Action},
    {"Button66", "Удаление блокировки БД", 4, "", "", Action},
    // АРМ ФИЛИАЛА
    {"Button48", "Загрузить выписку", 5, "main", "wnd_vn", Show},
    {"Button49", "Обработка расходов", 5, "main", "wnd_fc", Show},
    {"Button50", "Обработка поступлений", 5, "main", "wnd_fc", Show},
    {"Button51", "Архив расходов", 5, "main", "wnd_z", Show},
    {"Button52", "Архив поступлений", 5, "main", "wnd_pos", Show},
    {"Button60", "Удаленные заявки", 5, "main", "wnd_z", Show},
    {"Button53", "Передача данных в ТЕНГО", 5, "main", "", Action},
    {"Button54", "Расчетные счета", 5, "extra", "wnd_acc", Show},
    {"Button59", "Справочники БДДС", 5, "extra", "W_bpp", Show},
    {"Button62", "Инструкция", 5, "extra", "", Action},
    {"Button63", "Памятка", 5, "extra", "", Action},
    {"Button55", "Настройки", 5, "extra", "wnd_d", Show},
    {"Button56", "Пользователи", 5, "extra", "wnd_padm", Show},
    {"Button61", "Базы данных", 5, "extra", "wnd_bz1", Show},
    // Bottom panel
    {"Button1", "ВЫХОД", -1, "", "", Action},
};

// Designed hidden: shown by a mode at login or revealed by a hidden switch.
constexpr const char* kDesignedHidden[] = {"Button64", "Button65", "Button70", "Button55", "Button56", "Button61"};

// A plan-input user without the finance workstation right loses the treasury's own views of the plan page.
constexpr const char* kHiddenForPlanInputOnly[] = {"Button36", "Button37", "Button38", "Button39",
                                                   "Button40", "Button41", "Button14", "Button27"};

// Keeps the names whose right number the user holds, in the order given; the result is empty when
// none is held.
QStringList revealedBy(const UserRecord& u, std::initializer_list<std::pair<const char*, int>> buttons)
{
    QStringList list;
    for (const auto& [name, right] : buttons)
        if (u.right(right))
            list << QString::fromLatin1(name);
    return list;
}

} // namespace

std::span<const MainButton> mainButtons()
{
    // The span views the static table without copying it, so it and pointers into it stay valid
    // for the whole run.
    return kButtons;
}

// An exact, case-sensitive search through the table. An unknown name gives null, which callers
// must check before reading the row.
const MainButton* findMainButton(QStringView name)
{
    for (const MainButton& button : kButtons)
        if (name == QLatin1String(button.name))
            return &button;
    return nullptr;
}

// Works in layers: settings decide each button, all pages are added, then the rules for
// department, branch and other users take entries away. After the pages are added nothing is
// inserted into the visible set again, so no later rule can show a button that the settings hid.
MainLayout mainLayout(const UserRecord& u)
{
    const UserSettings settings = userSettings(u);
    MainLayout layout;
    for (const MainButton& button : kButtons) {
        const QString name = QString::fromLatin1(button.name);
        const QString key = QStringLiteral("wnd_main.") + name;
        // True when the search runs off the end of the hidden list: Button2 gives true, Button64
        // gives false.
        const bool designed = std::find_if(std::begin(kDesignedHidden), std::end(kDesignedHidden),
                                           [&](const char* hidden) { return name == QLatin1String(hidden); }) ==
                              std::end(kDesignedHidden);
        // A value stored in the settings wins; the designed state counts only when the key is
        // absent. So Button64 appears if its key is stored as true.
        if (settings.visible.value(key, designed))
            layout.visible.insert(name);
        // Button47 is the one button that starts disabled when its key is absent. This is decided
        // apart from visibility, so a hidden button can also be in the disabled set.
        if (!settings.enabled.value(key, name != u"Button47"))
            layout.disabled.insert(name);
    }
    // Pages share one set with the buttons, so a page and a button must never have the same name.
    for (const char* page : kMainPages)
        layout.visible.insert(QString::fromLatin1(page));

    // Page rule 1: department requests for the finance workstation and plan input.
    if (!settings.right_fin_workstation && !settings.right_plan_input)
        layout.visible.remove(QStringLiteral("Button43"));
    // Defaults for a user who is neither departmental nor branch; the blocks below overwrite them
    // where needed.
    layout.activePage = QString::fromLatin1(kMainPages[0]);
    layout.settingsPageTitle = QString::fromUtf8(kMainPageTitles[2]);
    // Either mode cancels department treatment whatever the rights are: with right_plan_input and
    // luma_mode both set this is false, and the else branch removes ts5.
    const bool departmentUser = !settings.dorn_mode && !settings.luma_mode &&
                                (settings.right_order_status || settings.right_plan_input);
    if (departmentUser) {
        // Holding both rights keeps these buttons, and so does a user who got here through
        // right_order_status alone. The removals after this block apply to every department user.
        if (settings.right_plan_input && !settings.right_fin_workstation)
            for (const char* name : kHiddenForPlanInputOnly)
                layout.visible.remove(QString::fromLatin1(name));
        layout.visible.remove(QStringLiteral("Button28"));
        layout.visible.remove(QStringLiteral("Button33"));
        layout.activePage = QStringLiteral("ts5");
        layout.settingsPageTitle = QStringLiteral("Настройки");
        layout.visible.remove(QStringLiteral("ts4"));
        layout.visible.remove(QStringLiteral("TS6"));
    } else {
        layout.visible.remove(QStringLiteral("ts5"));
    }
    // The mode alone is not enough: the department list must hold more than blanks. With luma_mode
    // set and user_deps of only spaces, the user gets the ordinary layout without TS6.
    layout.branch = settings.luma_mode && !settings.user_deps.trimmed().isEmpty();
    if (layout.branch) {
        // Of the six pages only TS6 is left. Buttons of the removed pages keep their own entries
        // in the visible set, so they are there when a page is revealed again.
        for (const char* page : {"TabSheet1", "TabSheet2", "TabSheet3", "ts4", "ts5"})
            layout.visible.remove(QString::fromLatin1(page));
        layout.activePage = QStringLiteral("TS6");
        // Buttons depend on rights, while the three pages are added for every branch user. With
        // rights 12 and 15 but not 14, the list is Button55, Button61, TabSheet1, TabSheet2,
        // TabSheet3.
        layout.label4Reveals = revealedBy(u, {{"Button55", 12}, {"Button56", 14}, {"Button61", 15}});
        for (const char* page : {"TabSheet1", "TabSheet2", "TabSheet3"})
            layout.label4Reveals << QString::fromLatin1(page);
    } else {
        layout.visible.remove(QStringLiteral("TS6"));
    }
    // The unloads read every paid document; the transfer sends files to the accounting system.
    layout.headerReveals = revealedBy(u, {{"Button70", 8}});
    layout.panel4Reveals = revealedBy(u, {{"Button34", 34}});
    return layout;
}

// Both modes divide the same set of columns between shown and hidden. The opener applies both
// lists to one grid, so a column left out of both would keep its state from the previous opening;
// a new column must go into one list in each mode.
BranchProcessingView branchProcessingView(bool receipts)
{
    // Names are parted by exactly one space; a doubled space would yield an empty column name.
    const auto list = [](const char* names) { return QString::fromLatin1(names).split(u' '); };
    // Receipts take two DK values and expenses one, so a line with any other DK appears in neither
    // view.
    if (receipts)
        return {QStringLiteral("(DK='+')or(DK='V')"), list("DK DATA NUM KRE OSN NAZN DPP KPP R2 NMPL R3 R4 R5 R6"),
                list("DEB INNPOL PAC POL PBIC KL PKS PBN R1 COR ACCOR")};
    return {QStringLiteral("DK='-'"), list("DK DATA NUM DEB INNPOL PAC POL PBIC OSN NAZN DPP PKS PBN"),
            list("KRE KL KPP R1 R2 COR ACCOR NMPL R3 R4 R5 R6")};
}

} // namespace shell
