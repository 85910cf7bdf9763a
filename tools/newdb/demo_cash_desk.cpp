// Demo of the bill cash desk: a second document to be paid by bills, the bill
// list of the act for the first, and the heads and employees its cash orders
// are signed by.
#include "demo.h"

#include "platform/dbf/table.h"
#include "utf8.h"

namespace newdb {

void addDemoCashDesk(const QString &db, const QDate &today) {
  // Besides the request paid by bills, a document drawn up at the cash desk by
  // hand: no request behind it, its basis still to be typed; the company's own
  // account pays it.
  dbf::Table doc = dbf::Table::open(db, QStringLiteral("doc"));
  appendRow(doc, {{"NP", s("12")},
                  {"D4", today},
                  {"KVIT", s("B")},
                  {"ACCPL", ownAccount()},
                  {"FIOZ", s("Казначейство")},
                  {"VALZ", s("RUR")},
                  {"VAL", s("RUR")},
                  {"SUM", 60000.0},
                  {"NMPOL", s("АО \"Сетьстрой\"")},
                  {"D1", today.addDays(-3)},
                  {"FIOKV", s("Иванова А.П.")}});

  // The act list of the request paid by bills: its total matches the request's
  // 100 000,00.
  dbf::Table vek = dbf::Table::open(db, QStringLiteral("VEK"));
  const QString drawn =
      today.addDays(-10).toString(QStringLiteral("dd.MM.yyyy"));
  const QString due = today.addDays(80).toString(QStringLiteral("dd.MM.yyyy"));
  appendRow(vek, {{"NM", s("Сбербанк РФ")},
                  {"SER", s("ВГ")},
                  {"NOMER", s("0451")},
                  {"NOM", 60000.0},
                  {"MS", s("г.Москва")},
                  {"DS", drawn},
                  {"DP", due}});
  appendRow(vek, {{"NM", s("Сбербанк РФ")},
                  {"SER", s("ВГ")},
                  {"NOMER", s("0452")},
                  {"NOM", 40000.0},
                  {"MS", s("г.Москва")},
                  {"DS", drawn},
                  {"DP", due}});

  dbf::Table heads = dbf::Table::open(db, QStringLiteral("sprruk"));
  appendRow(heads,
            {{"NAME", s("Петров П.П.")}, {"COM", s("Генеральный директор")}});
  appendRow(heads,
            {{"NAME", s("Соколова Е.В.")}, {"COM", s("Главный бухгалтер")}});
  dbf::Table staff = dbf::Table::open(db, QStringLiteral("sprsot"));
  appendRow(staff, {{"NAME", s("Кузнецова М.И.")}, {"COM", s("Кассир")}});
  appendRow(staff, {{"NAME", s("Иванова А.П.")}, {"COM", s("Казначей")}});
}

} // namespace newdb
