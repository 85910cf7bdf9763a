// The instruction documents the main window opens from the database folder (the planning page's i1.doc, i2.doc,
// i3.doc, the branch page's instfil.doc and pam.doc): short texts written as RTF, which every word processor
// opens whatever the file's extension says.
#include "demo.h"
#include "platform/dbf/error.h"

#include <QDir>
#include <QFile>
#include <QStringList>

namespace newdb {

namespace {

// Turns a built-in table of titles and paragraphs into small RTF files. addDemoInstructions walks
// the table and calls writeInstruction for each entry, which wraps the title and paragraphs in RTF
// groups and passes every text through rtfText, so that the finished document is pure ASCII. The
// database folder must exist beforehand, since opening a file does not create directories. A file
// that cannot be written raises dbf::Error, which ends the loop: documents already written stay,
// later ones are not produced.
struct Instruction {
    const char* file;
    const char* title;
    // An initializer_list only refers to its elements. The braces in the static table below keep
    // the underlying arrays alive as long as the table itself; an Instruction filled from a local
    // list and kept longer would be left with dangling paragraphs.
    std::initializer_list<const char*> paragraphs;
};

const Instruction instructions[] = {
    {"i1.doc",
     "Инструкция по планированию",
     {"Плановые данные подразделения на квартал вводятся кнопкой \"Ввод плановых документов\" страницы "
      "\"Бюджет ДДС\": выберите год и квартал, откройте план и внесите суммы по статьям бюджета в тысячах рублей.",
      "Статьи бюджета и их коды смотрите кнопками \"Бюджет расходов\" и \"Бюджет поступлений\"; там же видны план, "
      "оформленные и оплаченные суммы по каждой статье.",
      "Исполнение бюджета за период формирует кнопка \"Отчет по исполнению Бюджета\": укажите период и нажмите "
      "\"Сформировать\", отчет откроется в электронной таблице.",
      "Остатки и обороты по расчетным счетам показывает кнопка \"Расчетные счета\"; двойной щелчок по счету "
      "открывает его обороты за период."}},
    {"i2.doc",
     "Инструкция-Заявки",
     {"Заявки подразделения на оплату вводятся кнопкой \"Заявки на оплату \" страницы \"Бюджет ДДС\".",
      "Новая заявка: укажите получателя, статью бюджета, сумму и основание платежа; приложите скан-копии "
      "первичных документов.",
      "Заполненную заявку отправьте на согласование, а согласованную - в казначейство. Состояние заявки видно в "
      "списке: казначейство принимает ее, оплачивает и отмечает оплату.",
      "Возвращенную казначейством заявку исправьте по указанной причине и отправьте снова."}},
    {"i3.doc",
     "Памятка",
     {"План подразделения на квартал вводится до начала квартала; изменения плана согласуются с казначейством.",
      "Заявка на оплату подается не позднее чем за три рабочих дня до срока оплаты.",
      "Оплата возможна только в пределах остатка плана по статье бюджета и лимита графика платежей недели."}},
    {"instfil.doc",
     "Инструкция",
     {"Ежедневная работа АРМ филиала начинается с выписки банка: кнопка \"Загрузить выписку\", выберите счет, "
      "нажмите \"Загр.вып.из файла\", проверьте строки и остатки и нажмите \"Обработать\".",
      "Расходы выписки сопоставьте с заявками кнопкой \"Обработка расходов\", поступления классифицируйте по "
      "статьям бюджета кнопкой \"Обработка поступлений\".",
      "Обработанные документы передайте в бухгалтерию кнопкой \"Передача данных в ТЕНГО\".",
      "Архивы расходов и поступлений открываются кнопками \"Архив расходов\" и \"Архив поступлений\"."}},
    {"pam.doc",
     "Памятка",
     {"Загружайте выписки каждый рабочий день и по порядку дат: входящий остаток выписки должен совпасть с "
      "остатком на счете.",
      "Расход без заявки относите на статью бюджета в тот же день.",
      "Перед передачей данных в бухгалтерию проверьте, что все расходы и поступления обработаны."}},
};

// RTF text of a plain string: control characters escaped, every character beyond ASCII as its Unicode number.
QString rtfText(const QString& text)
{
    QString out;
    for (const QChar c : text) {
        if (c == u'\\' || c == u'{' || c == u'}')
            out += u'\\' + QString(c);
        else if (c.unicode() < 128)
            out += c;
        else
            out += QStringLiteral("\\u%1?").arg(qint16(c.unicode()));
    }
    return out;
}

void writeInstruction(const QString& path, const Instruction& doc)
{
    QString rtf = QStringLiteral("{\\rtf1\\ansi\\ansicpg1251\\uc1\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset204 Arial;}}"
                                 "\\f0\\fs24\r\n");
    // The inner group confines bold, centring and the 16 pt size to the title, so the paragraphs
    // after it return to the 12 pt set in the header.
    rtf += QStringLiteral("{\\pard\\qc\\sa240\\b\\fs32 %1\\par}\r\n").arg(rtfText(QString::fromUtf8(doc.title)));
    for (const char* p : doc.paragraphs)
        rtf += QStringLiteral("{\\pard\\sa120 %1\\par}\r\n").arg(rtfText(QString::fromUtf8(p)));
    // Closes the group opened by {\rtf1 in the header; without it the document is unbalanced.
    rtf += QStringLiteral("}\r\n");
    QFile f(path);
    // toLatin1 loses nothing here because rtfText has already escaped everything beyond ASCII.
    // Text added to rtf without that call would have its Cyrillic letters replaced.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(rtf.toLatin1()) < 0)
        throw dbf::Error(QStringLiteral("не удалось записать файл"), path);
}

} // namespace

void addDemoInstructions(const QString& db)
{
    for (const Instruction& doc : instructions)
        writeInstruction(QDir(db).filePath(QString::fromLatin1(doc.file)), doc);
}

} // namespace newdb
