// The program run as a user starts it, with the real dialogs (offscreen): a damaged settings table is reported
// in a message box with the engine's own text before the program ends; Qt's own dialogs read Russian.
#include "new_workstation.h"
#include "platform/dbf/table.h"
#include "support/temp_home.h"
#include "watched_program.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <functional>
#include <gtest/gtest.h>
#include <utility>

namespace {

void putLE(QByteArray& b, int at, quint32 v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}

// A header of 20,000 character fields of one byte each, as a damaged or hostile file may claim.
QByteArray twentyThousandFields(const QByteArray& original)
{
    QByteArray b = original.left(32);
    for (int i = 0; i < 20000; ++i) {
        QByteArray field(32, '\0');
        field.replace(0, 6, "F" + QByteArray::number(i).leftJustified(5, '\0'));
        field[11] = 'C';
        field[16] = 1;
        b += field;
    }
    b += '\r';
    putLE(b, 8, quint32(b.size()) & 0xFFFF, 2);
    putLE(b, 10, 20001, 2);
    putLE(b, 4, 1, 4);
    return b + QByteArray(20001, ' ') + '\x1A';
}

} // namespace

TEST(Startup, DamagedSettingsTableIsShownBeforeTheProgramEnds)
{
    const struct {
        const char* what;
        std::function<QByteArray(const QByteArray&)> damage;
        const char* engineText;
    } cases[] = {
        {"truncated", [](const QByteArray& b) { return b.left(40); }, "Файл короче заголовка таблицы (таблица data.dbf)"},
        {"bad header", [](const QByteArray& b) { QByteArray d = b; putLE(d, 8, 5, 2); return d; },
         "Нет конца описания полей в заголовке (таблица data.dbf)"},
        {"bad record count", [](const QByteArray& b) { QByteArray d = b; putLE(d, 4, 1000000, 4); return d; },
         "Число записей в заголовке (1000000) больше, чем записей в файле"},
        {"20,000 fields", twentyThousandFields, "Описание поля выходит за заголовок (таблица data.dbf)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempHome home;
        const QString db = home.file(QStringLiteral("db"));
        installEmptyFolder(db);
        QFile file(dbf::Table::resolve(db, QStringLiteral("data")));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        const QByteArray damaged = c.damage(file.readAll());
        ASSERT_TRUE(file.resize(0) && file.seek(0) && file.write(damaged) == damaged.size());
        file.close();

        const apptest::Run run = apptest::runProgram(QStringLiteral(ZELTO_PROGRAM), {}, home.path(),
                                                     apptest::watchedEnvironment(home.path()));
        ASSERT_TRUE(run.ended) << "the program did not end: " << run.errors.toStdString();
        EXPECT_EQ(run.exitCode, 1);
        const QStringList seen = run.seen();
        ASSERT_EQ(seen.size(), 1) << run.output.toStdString();
        EXPECT_TRUE(seen[0].startsWith(QStringLiteral("message: ")));
        EXPECT_TRUE(seen[0].contains(QString::fromUtf8(c.engineText))) << run.output.toStdString();
    }
}

// Qt's own dialogs and formats as the started program has them, on desktops that speak English, Russian or
// neither (the C library's locales of the first two are built with the tests): the standard buttons, the font
// dialog of "Шрифт", the file dialogs and the print dialog read Russian; a date picker's calendar names the month
// and the weekdays in Russian and starts the week on Monday; the file dialog writes sizes and dates as a Russian
// desktop does. The C library keeps the decimal point, and the programs the workstation starts get the desktop's
// locale.
TEST(Startup, QtOwnDialogsReadRussian)
{
    const struct {
        const char* lang;
        const char* all;      // LC_ALL, nullptr: unset
        const char* language; // LANGUAGE, nullptr: unset
    } desktops[] = {
        {"en_US.UTF-8", "en_US.UTF-8", "en_US"},
        {"ru_RU.UTF-8", nullptr, nullptr},
        {"C.UTF-8", nullptr, nullptr},
    };
    for (const auto& desktop : desktops) {
        SCOPED_TRACE(desktop.lang);
        testsupport::TempHome home;
        installEmptyFolder(home.file(QStringLiteral("db")));
        const QString folder = home.file(QStringLiteral("files"));
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/c")));
        const QDateTime modified(QDate(2026, 12, 16), QTime(15, 4));
        for (const auto& [name, size] : {std::pair{"a.txt", 42}, {"b.txt", 4200}}) {
            QFile file(folder + u'/' + QString::fromLatin1(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(QByteArray(size, 'x')) == size && file.flush());
            ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
        }
        QProcessEnvironment env = apptest::watchedEnvironment(home.path());
        env.insert(QStringLiteral("ZELTO_WATCH_QT_TEXTS"), QStringLiteral("1"));
        env.insert(QStringLiteral("ZELTO_WATCH_FILES"), folder);
        env.insert(QStringLiteral("LOCPATH"), QStringLiteral(ZELTO_TEST_LOCALES));
        QString expectedEnvironment;
        for (const auto& [name, value] :
             {std::pair{"LANG", desktop.lang}, {"LC_ALL", desktop.all}, {"LANGUAGE", desktop.language}}) {
            const QString variable = QString::fromLatin1(name);
            if (value)
                env.insert(variable, QString::fromLatin1(value));
            else
                env.remove(variable);
            expectedEnvironment += (expectedEnvironment.isEmpty() ? QString() : QStringLiteral(", ")) + variable +
                                   (value ? u'=' + QString::fromLatin1(value) : QStringLiteral(" unset"));
        }
        const apptest::Run run = apptest::runProgram(QStringLiteral(ZELTO_PROGRAM), {}, home.path(), env);
        ASSERT_TRUE(run.ended) << "the program did not end: " << run.errors.toStdString();
        const QStringList seen = run.seen();
        const auto lines = [&seen](const QString& prefix) {
            QStringList found = seen.filter(QRegularExpression(QStringLiteral("^") + prefix + QStringLiteral(": ")));
            for (QString& line : found)
                line = line.mid(prefix.size() + 2);
            return found;
        };
        const auto line = [&](const QString& prefix) {
            const QStringList found = lines(prefix);
            EXPECT_EQ(found.size(), 1) << prefix.toStdString() << " in " << seen.join(u'\n').toStdString();
            return found.value(0);
        };
        // Qt's own "OK" is written the same in its Russian.
        EXPECT_EQ(line(QStringLiteral("buttons")), QStringLiteral("OK, Отмена, &Да, &Нет, Закрыть"));
        // What each dialog reads untranslated.
        const struct {
            const char* dialog;
            QStringList english;
        } dialogs[] = {
            {"font dialog", {"Font", "Font style", "Size", "Effects", "Sample", "Cancel"}},
            {"file dialog",
             {"Look in:", "File name:", "Files of type:", "Computer", "Name", "Size", "Type", "Date Modified", "Back",
              "Parent Directory", "Create New Folder", "Open", "Cancel"}},
            {"print dialog", {"Printer", "Print", "Properties", "Options >>", "Copies", "Cancel"}},
        };
        for (const auto& d : dialogs) {
            QStringList texts = line(QString::fromLatin1(d.dialog)).split(QStringLiteral(" | "));
            EXPECT_GT(texts.size(), 5) << d.dialog;
            for (QString& t : texts)
                t.remove(u'&');
            for (const QString& english : d.english)
                EXPECT_FALSE(texts.contains(english)) << d.dialog << " reads " << english.toStdString();
        }
        EXPECT_EQ(line(QStringLiteral("calendar")), QStringLiteral("декабрь | пн, вт, ср, чт, пт, сб, вс"));
        // Size, type and date by name; a file's type is the desktop's description of it, in Russian.
        QMap<QString, QStringList> listed;
        for (const QString& entry : lines(QStringLiteral("file"))) {
            const QStringList cells = entry.split(QStringLiteral(" | "));
            listed.insert(cells[0], cells.mid(1));
        }
        ASSERT_EQ(listed.keys(), (QStringList{QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("c")}))
            << seen.join(u'\n').toStdString();
        EXPECT_EQ(listed[QStringLiteral("c")].mid(0, 2), (QStringList{QString(), QStringLiteral("Папка")}));
        for (const auto& [name, size] : {std::pair{"a.txt", "42 байт"}, {"b.txt", "4,10 КБ"}}) {
            const QStringList cells = listed[QString::fromLatin1(name)];
            ASSERT_EQ(cells.size(), 3) << name;
            EXPECT_EQ(cells[0], QString::fromUtf8(size));
            EXPECT_TRUE(cells[1].contains(QRegularExpression(QStringLiteral("^[^A-Za-z]*[А-Яа-я][^A-Za-z]*$"))))
                << cells[1].toStdString();
            EXPECT_EQ(cells[2], QStringLiteral("16.12.2026 15:04"));
        }
        EXPECT_EQ(line(QStringLiteral("c numbers")), QStringLiteral("2.50 0.25"));
        EXPECT_EQ(line(QStringLiteral("environment")), expectedEnvironment);
    }
}
