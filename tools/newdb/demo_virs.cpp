// The demo's ВИРС request file: two requests of the payment-planning system waiting in its import folder.
#include "demo.h"
#include "platform/dbf/table.h"
#include "platform/text/codepage.h"

#include <QDir>
#include <QFile>

namespace newdb {

// Finds the import folder in the SIM field of the last record of the data table, so that record
// must exist and hold the folder before this runs. A blank SIM means no file is made. An existing
// virs_demo.csv is overwritten.
void addDemoVirsFile(const QString& db)
{
    dbf::Table data = dbf::Table::open(db, QStringLiteral("data"));
    data.last();
    const QString folder = data.field("SIM").asString().trimmed();
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    // Both rows carry number 50211 and differ in position, 1 and 2. Each has 22 fields in heading
    // order, so empty ones keep their semicolons. Amounts use a point for thousands and a comma
    // for decimals: 84.500,00 is 84500.
    const QStringList lines{
        QStringLiteral("Номер;Позиция;Вид;Основание;Сумма;Валюта;Статья;Наименование;Получатель;ИНН;КПП;Индекс;"
                       "Заказчик;ЦФО;x;ВД;x;Проект;x;Договор;x;Контрагент"),
        QStringLiteral("50211;1;01;Оплата кабельной продукции по счету 118;84.500,00;RUR;X20101000000;"
                       "Оплата поставщикам материалов;ООО \"Энергоснаб\";7704123450;770401001;1;;13020000;;05;;"
                       "0102000000;;Д-118;;K0001877"),
        QStringLiteral("50211;2;01;Поверка счетчиков по договору 77;12.300,50;RUR;X20201000000;"
                       "Сопровождение программ;ООО \"Энергоснаб\";7704123450;770401001;2;;13010000;;05;;"
                       "0101100000;;Д-77;;K0001877"),
    };
    QFile file(QDir(folder).filePath(QStringLiteral("virs_demo.csv")));
    // The join puts CRLF only between lines; the one added ends the last row.
    if (file.open(QIODevice::WriteOnly))
        file.write(text::encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
}

} // namespace newdb
