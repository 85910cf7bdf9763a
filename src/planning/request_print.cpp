// Values of the request form and the scan register of a request.
#include "planning/request_print.h"

#include "platform/dbf/scan.h"
#include "platform/dbf/table.h"
#include "platform/files/paths.h"
#include "platform/sql/filter.h"
#include "platform/text/numbers.h"
#include "tables/names.h"

#include <QRegularExpression>

namespace planning {

// Turns a stored request into the text values of its paper form and keeps the number of its scans
// in the ORG field. printValues combines the request's fields with the caller's PrintContext, for
// which articleNames and departmentCode look up values. storeScan parses ORG, checks the stem,
// copies the file and only then writes the raised number back. printst puts "0" in front, pads to
// twelve characters and trims each pair, so a short code keeps its dots: "10203" gives
// "01.02.03...".
QString printst(const QString &code) {
  const QString digits =
      (QStringLiteral("0") + code.left(11)).leftJustified(12, u' ');
  QStringList pairs;
  for (int i = 0; i < 12; i += 2)
    pairs << digits.mid(i, 2).trimmed();
  return pairs.join(u'.');
}

QString instrumentCaption(const QVariant &tipd) {
  // Blank values have to be caught before toInt(), which gives 0 for them and would print the
  // caption of instrument 0.
  if (!tipd.isValid() || tipd.isNull() || tipd.toString().trimmed().isEmpty())
    return {};
  static const QStringList captions = {"ден.ср-ва", "вексель", "зачет"};
  const int i = tipd.toInt();
  return i >= 0 && i < captions.size() ? captions[i] : QString();
}

namespace {

QString dateText(const Request &r, const char *field) {
  const QDate d = r.value(QString::fromLatin1(field)).toDate();
  return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

QString printMoney(double v) { return text::formatNumber(v, u"#,#.00"); }

// Fields as stored, without the blanks a fixed-width field pads them with.
QString printPlain(const Request &r, const char *field) {
  return text(r, QString::fromLatin1(field));
}

} // namespace

docs::Replacements printValues(const Request &r, const PrintContext &c) {
  docs::Replacements v = {
      {"<SERROR>", c.error},
      {"<NUMZ>", printPlain(r, "NUM")},
      {"<SDR>", dateText(r, "DZ")},
      {"<SDZ>", dateText(r, "DS")},
      {"<OTP>", c.orgType},
      {"<DEP>", printPlain(r, "FIOZ") + u'(' + c.departmentCode + u')'},
      {"<SDOL>", printPlain(r, "SDOL")},
      {"<FBOS>", printPlain(r, "FBOS")},
      {"<FISP>", printPlain(r, "FISP")},
      {"<INN>", printPlain(r, "INN")},
      {"<POL>", printPlain(r, "NMPOL")},
      {"<YS>", printPlain(r, "SR3")},
      {"<SUMZ>", printMoney(number(r, QStringLiteral("SUMZ")))},
      {"<VALZ>", printPlain(r, "VALZ")},
      {"<IZ>", instrumentCaption(r.value(QStringLiteral("TIPD")))},
      {"<NAZN>", printPlain(r, "OSN")},
      {"<DOG>", printPlain(r, "SDOG")},
      {"<AKT>", printPlain(r, "SAKT")},
      {"<SHF>", printPlain(r, "SSHET")},
      {"<SUMPR>", c.amountInWords},
  };
  for (int i = 1; i <= kPositions; ++i) {
    const QString article = text(r, positionField("NS", i));
    const double amount = number(r, positionField("SUMZ", i));
    // Position 1 is printed even when it is blank or zero; a later one needs a nonzero ND, an
    // article and a nonzero amount.
    const bool shown = i == 1 || (number(r, positionField("ND", i)) != 0 &&
                                  !article.isEmpty() && amount != 0);
    // A position that is not shown still gets its three placeholders, with empty values, so the
    // list has the same entries for every request. An article without a known name also gives an
    // empty text here.
    v.push_back({QStringLiteral("<ND%1>").arg(i),
                 shown ? c.articleNames.value(article) : QString()});
    v.push_back({QStringLiteral("<NS%1>").arg(i),
                 shown ? printst(article) : QString()});
    v.push_back(
        {QStringLiteral("<SUMZ%1>").arg(i), shown ? printMoney(amount) : QString()});
  }
  return v;
}

QHash<QString, QString> articleNames(const QString &planFolder, int year,
                                     const QStringList &articles) {
  QHash<QString, QString> names;
  const dbf::Scan plan(planFolder, tables::departmentPlanName(year));
  const int tpb = plan.fieldIndex(u"TPB");
  const int nmb = plan.fieldIndex(u"NMB");
  plan.forEach([&](const dbf::RecordView &rec) {
    const QString code = rec.string(tpb).trimmed();
    // Table codes are trimmed before the comparison, so the codes in `articles` must come without
    // surrounding blanks. A code that is not found gets no entry.
    if (articles.contains(code) && !names.contains(code))
      names.insert(code, rec.string(nmb).left(80).trimmed());
  });
  return names;
}

QString departmentCode(const QString &dbPath, const QString &nd) {
  dbf::Table dep = dbf::Table::open(dbPath, QStringLiteral("dep"));
  sql::setFilter(dep, QStringLiteral("nd = :nd"), {},
                 sql::Params().set(QStringLiteral("nd"), nd.trimmed()));
  // Moves to the first record that passes the filter; eof() straight after it means that no
  // department matched.
  dep.first();
  return dep.eof() ? QString() : dep.field("PELS").asString().trimmed();
}

QString ScanRegister::text() const {
  return stem + u'a' + QString::number(acts) + u's' + QString::number(invoices);
}

std::optional<ScanRegister> parseScanRegister(const QString &org) {
  // The stem may contain neither "a" nor "s", which makes the split unambiguous: "101-09-57a2s1"
  // gives stem "101-09-57", 2 acts and 1 invoice. Six digits at most keep both numbers within int.
  static const QRegularExpression form(
      QStringLiteral("^([^as]+)a(\\d{1,6})s(\\d{1,6})$"));
  const QRegularExpressionMatch m = form.match(org.trimmed());
  if (!m.hasMatch())
    return std::nullopt;
  return ScanRegister{m.captured(1), m.captured(2).toInt(),
                      m.captured(3).toInt()};
}

// The stem comes from a table field and becomes part of a path in scanFile, so a separator in it
// could lead out of the scan folder.
bool plainFileName(const QString &stem) {
  return !stem.isEmpty() && stem != u"." && stem != u".." &&
         !stem.contains(u'/') && !stem.contains(u'\\') &&
         !stem.contains(QChar(0)) && stem.trimmed() == stem;
}

QString scanFile(const QString &scanDir, const QString &stem, char kind,
                 int n) {
  // For stem "101-09-57", kind 'a' and n 3 the file is "101-09-57.a3".
  return files::join(scanDir,
                     stem + u'.' + QLatin1Char(kind) + QString::number(n));
}

void storeScan(dbf::Table &t, const QString &scanDir, char kind,
               const QString &chosen) {
  std::optional<ScanRegister> reg =
      parseScanRegister(t.field("ORG").asString());
  if (!reg)
    throw platform::MessageError(noScansMessage);
  if (!plainFileName(reg->stem))
    throw platform::MessageError(QStringLiteral("Недопустимое имя файла: ") +
                                 reg->stem);
  // A reference into reg, so raising it below changes what reg->text() writes. Any kind other than
  // 'a' counts as an invoice.
  int &count = kind == 'a' ? reg->acts : reg->invoices;
  try {
    // A missing source file is thrown as files::Error so that it ends in the same message as a
    // failed copy.
    if (!files::exists(chosen))
      throw files::Error(chosen);
    files::copyFile(chosen, scanFile(scanDir, reg->stem, kind, count + 1));
  } catch (const files::Error &) {
    throw platform::MessageError(
        QStringLiteral("Ошибка помещения скана в хранилище \n") + chosen +
        u'\n');
  }
  // Raised only after the copy has succeeded, so ORG does not count a file that failed to copy.
  // Storing an act turns "101-09-57a2s1" into "101-09-57a3s1".
  ++count;
  t.field("ORG").set(reg->text());
  t.post();
}

} // namespace planning
