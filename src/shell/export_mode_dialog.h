// Twnd_esim: the export-mode dialog of the request and receipt exports, "только новые" (the usual run) or
// "все за период" (asked for again, since it sends documents a second time).
#pragma once

#include "ui/window.h"

class QPushButton;

namespace ui {
class RadioGroup;
}

class Twnd_esim : public ui::Window {
    Q_OBJECT
public:
    explicit Twnd_esim(ui::Workstation& ws);

    ui::RadioGroup* rg1;   // 0 "только новые", 1 "все за период"
    QPushButton* Button1;  // "Выгрузка"
    QPushButton* Button2;  // "Отмена"

    void Button1Click();
    void Button2Click();
};

namespace shell {
inline constexpr char16_t kExportAllQuestion[] =
    u"Штатная выгрузка документов проводится в режиме ТОЛЬКО НОВЫЕ. Вы уверены , что нужно выгрузить ВСЕ "
    u"документы за период ?";
inline constexpr char16_t kExportCancelled[] = u"Выгрузка документов отменена";
}
