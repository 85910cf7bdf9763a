// The dialog of "Добавить статью": the four codes of the new row and the project list with its phrase search.
#include "budget/tw_addst.h"

#include "platform/files/paths.h"
#include "platform/text/case.h"
#include "platform/text/clock.h"
#include "platform/text/dates.h"
#include "tables/classifier_rows.h"
#include "tables/names.h"
#include "platform/dbf/table.h"
#include "ui/workstation.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Any key released in one of the four edits enables "Создать".
class KeyUp : public QObject {
public:
    // The dialog is the parent, so Qt deletes the filter along with it; one filter object serves
    // all four edits.
    KeyUp(Tw_addst& dialog) : QObject(&dialog), dialog_(dialog) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyRelease)
            dialog_.dispatch([this] { dialog_.EditKeyUp(); });
        // False passes the event on to the edit. True would swallow every event, key presses and
        // painting included.
        return false;
    }

private:
    Tw_addst& dialog_;
};

} // namespace

Tw_addst::Tw_addst(ui::Workstation& ws) : ui::Window(ws, QStringLiteral("w_addst"), QStringLiteral("добавление статьи"))
{
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto* form = new QFormLayout;
    auto* keyUp = new KeyUp(*this);
    // Builds one code edit with its form row. The maximum length only stops longer input;
    // Button1Click refuses shorter input, so the lengths given below must match the ones tested
    // there.
    const auto edit = [&](const char* name, const QString& caption, int length) {
        auto* e = make<QLineEdit>(QString::fromLatin1(name));
        e->setMaxLength(length);
        e->installEventFilter(keyUp);
        form->addRow(caption, e);
        return e;
    };
    Edit1 = edit("Edit1", QStringLiteral("Статья"), 17);
    Edit2 = edit("Edit2", QStringLiteral("ЦФО"), 8);
    Edit3 = edit("Edit3", QStringLiteral("Вид Дт"), 2);
    Edit4 = edit("Edit4", QStringLiteral("Проект"), 10);
    cb13 = make<QComboBox>(QStringLiteral("cb13"));
    form->addRow(QStringLiteral("Проекты"), cb13);
    Edit5 = make<QLineEdit>(QStringLiteral("Edit5"));
    Button3 = make<QPushButton>(QStringLiteral("Button3"), QStringLiteral("Поиск проекта по словосочетанию"));
    auto* phrase = new QHBoxLayout;
    phrase->addWidget(Edit5, 1);
    phrase->addWidget(Button3);
    form->addRow(phrase);
    lb1 = make<QListWidget>(QStringLiteral("lb1"));
    Button1 = make<QPushButton>(QStringLiteral("Button1"), QStringLiteral("Создать"));
    Button2 = make<QPushButton>(QStringLiteral("Button2"), QStringLiteral("Отмена"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* root = new QVBoxLayout(this);
    root->addLayout(form);
    root->addWidget(lb1, 1);
    root->addLayout(buttons);
    resize(560, 420);
    setCloseOnEscape(true);

    // The activated signal comes only from a choice by the user, also when the same entry is
    // picked again, so filling the list in FormShow does not overwrite Edit4.
    on(cb13, &QComboBox::activated, &Tw_addst::cb13Change);
    on(lb1, &QListWidget::itemDoubleClicked, &Tw_addst::lb1DblClick);
    on(Button3, &QPushButton::clicked, &Tw_addst::Button3Click);
    on(Button1, &QPushButton::clicked, &Tw_addst::Button1Click);
    on(Button2, &QPushButton::clicked, &Tw_addst::Button2Click);
}

// The year's projects whose name holds no "_": code + "/" + name in capitals.
void Tw_addst::FormShow()
{
    const auto& st = ws.state;
    QDate date = text::parseDate(st.work_date);
    // A work date that cannot be parsed falls back to today, because the year picks the dictionary
    // folder to read.
    if (!date.isValid())
        date = text::today();
    const QString spr = files::join(st.db_path, tables::dictionaryFolderName(date.year()));
    projects_.clear();
    for (const tables::ClassifierRow& row : tables::classifierRows(spr, tables::projectsDictionary))
        if (!row.name.contains(u'_'))
            projects_ << row.code + u'/' + text::upper(row.name);
    // Refilling an empty combo box makes its first entry current. The signals are held back
    // meanwhile, and the index is put back to -1 so that no project looks chosen.
    const QSignalBlocker quiet(cb13);
    cb13->clear();
    cb13->addItems(projects_);
    cb13->setCurrentIndex(-1);
}

// Takes the part before the first "/", so a slash inside the project name does no harm:
// "0000000012/ДОМ 1/2" gives "0000000012". Setting the text from code releases no key, so the
// button has to be enabled here and not through EditKeyUp.
void Tw_addst::takeProject(const QString& item)
{
    Edit4->setText(item.section(u'/', 0, 0));
    Button1->setEnabled(true);
}

void Tw_addst::cb13Change()
{
    takeProject(cb13->currentText());
}

void Tw_addst::lb1DblClick()
{
    // currentItem is null when the list has no current row.
    if (QListWidgetItem* item = lb1->currentItem())
        takeProject(item->text());
}

// FormShow stored the names in capitals, so the phrase is raised too and "дом" finds "НОВЫЙ ДОМ".
// The search covers the whole item, code included, and an empty phrase lists every project.
void Tw_addst::Button3Click()
{
    const QString phrase = text::upper(Edit5->text());
    Edit5->setText(phrase);
    lb1->clear();
    for (const QString& item : projects_)
        if (item.contains(phrase))
            lb1->addItem(item);
}

void Tw_addst::EditKeyUp()
{
    Button1->setEnabled(true);
}

// Each code must have its exact length: an article of 16 characters is refused and the dialog
// stays open with the text kept. Only the length is tested, so spaces count as characters and the
// project need not be in the list.
void Tw_addst::Button1Click()
{
    if (Edit1->text().size() != 17 || Edit2->text().size() != 8 || Edit3->text().size() != 2 ||
        Edit4->text().size() != 10) {
        dialogs().message(QStringLiteral("Неверная длина параметра"), ui::MessageKind::Warning);
        return;
    }
    setModalResult(ui::ModalResult::Yes);
    hide();
}

// Closes with No and leaves the edits as they are, without testing their lengths.
void Tw_addst::Button2Click()
{
    setModalResult(ui::ModalResult::No);
    hide();
}
