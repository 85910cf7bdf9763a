// The rouble order window's order page: its panels of fields and the detail
// buttons beside them.
#include "orders/twnd_rpp.h"

#include "ui/data_source.h"
#include "ui/field_link.h"
#include "ui/radio_group.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// An edit bound to a field of the order, named after the field.
QLineEdit *fieldEdit(ui::Window *w, ui::DataSource *source, const char *field,
                     const QString &format = {}) {
  // The "DBEdit_" prefix is relied on elsewhere: buildNumberPanel looks edits up by it to make
  // them read-only, and BitBtn5Click finds "DBEdit_SNDS" to focus the VAT field. A changed prefix
  // or field name has to be changed there too.
  auto *edit = w->make<QLineEdit>(QStringLiteral("DBEdit_") +
                                  QString::fromLatin1(field));
  // Binding is what ties the edit to the order's field. An empty format is the default; the VAT
  // edit passes "#,#.00".
  ui::bind(edit, *source, QString::fromLatin1(field), format);
  return edit;
}

// Keeps an edit as wide as `chars` digits of its font (and a little): codes and
// numbers of a known length.
QLineEdit *sized(QLineEdit *edit, int chars) {
  // The width is measured once, from the font the edit has at this moment, so a font set later
  // does not widen it.
  const QFontMetrics metrics(edit->font());
  // A fixed width makes the minimum and maximum width equal, which is how line() recognises an
  // edit that must not stretch. For a BIC, sized(edit, 9) gives the width of "000000000" plus 14
  // pixels for the frame and margins.
  edit->setFixedWidth(
      metrics.horizontalAdvance(QString(chars, QLatin1Char('0'))) + 14);
  return edit;
}

QLabel *captionOf(QWidget *buddy, const QString &text) {
  // The label starts under the buddy's present parent. When the finished row is added to a group's
  // layout, Qt moves both of them under that group.
  auto *label = new QLabel(text, buddy->parentWidget());
  label->setBuddy(buddy);
  return label;
}

// A line of widgets, each after its caption when it has one; a null widget is a
// stretch. Edits of a fixed width keep it, the others share the room left.
struct Item {
  QWidget *widget;
  // The empty default lets callers write {Button3} for a bare widget and {nullptr} for a stretch.
  QString caption = {};
};
// The row is returned without a parent, so the caller must add it to another layout. That layout
// then owns the row, and the row's widgets move to the widget the layout serves.
QHBoxLayout *line(std::initializer_list<Item> items) {
  auto *row = new QHBoxLayout;
  for (const Item &item : items) {
    if (!item.widget) {
      row->addStretch();
      continue;
    }
    if (!item.caption.isEmpty()) {
      // The gap separates a caption from the item before it; the first caption of a row stays
      // flush with the left edge.
      if (row->count() > 0)
        row->addSpacing(8);
      row->addWidget(captionOf(item.widget, item.caption));
    }
    // The size policy alone is not enough, because setFixedWidth leaves a line edit's policy at
    // Expanding. The edit for NP, sized to 7 digits, expands by policy but has equal minimum and
    // maximum widths, so it gets factor 0. The edit for FIOKV has no fixed width and gets 1. Two
    // such edits in a row, as FIOKV and r1, share the spare width evenly.
    const bool grows =
        item.widget->sizePolicy().horizontalPolicy() & QSizePolicy::ExpandFlag;
    row->addWidget(item.widget, grows && item.widget->minimumWidth() !=
                                             item.widget->maximumWidth()
                                    ? 1
                                    : 0);
  }
  return row;
}

QGroupBox *group(QWidget *parent, const QString &title) {
  return new QGroupBox(title, parent);
}

QFrame *panelOf(QWidget *parent, const char *name) {
  auto *panel = new QFrame(parent);
  panel->setObjectName(QString::fromLatin1(name));
  panel->setFrameShape(QFrame::NoFrame);
  return panel;
}

} // namespace

// The order page reads as the printed order: number, date and amount; payer
// beside payee; the tax fields; the purpose with its phrases. It scrolls when
// the screen is lower than the page.
QWidget *Twnd_rpp::buildOrderPage() {
  // The three panel builders bind their edits to Tabp, so the data source must exist before the
  // page is built.
  auto *page = new QWidget(this);
  page->setObjectName(QStringLiteral("TabSheet2"));
  auto *scroll = new QScrollArea(page);
  // With a resizable widget the content follows the size of the viewport. Otherwise it would keep
  // its own size, and the stretch given to the tax panel below would have nothing to share out.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto *content = new QWidget(scroll);
  auto *layout = new QVBoxLayout(content);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(buildNumberPanel());
  layout->addWidget(buildPartiesPanel());
  // Spare height goes only to this panel, which hands it on to the purpose group and from there to
  // the memo, so the upper panels keep their natural height.
  layout->addWidget(buildTaxPanel(), 1);
  // The content gets its layout before it is handed to the scroll area, as Qt requires for it to
  // be shown properly. The scroll area owns it from here on.
  scroll->setWidget(content);
  auto *outer = new QVBoxLayout(page);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(scroll);
  return page;
}

// Builds four rows: the three identifying ones by line(), the first completed by hand with the
// amount and its button. The edits are made first and reach the group box only when the rows are
// added to its layout at the end.
QWidget *Twnd_rpp::buildNumberPanel() {
  numberPanel = panelOf(this, "numberPanel");
  auto *box = group(numberPanel, QStringLiteral("Платежное поручение"));
  auto *outer = new QVBoxLayout(numberPanel);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(box);

  sumEdit = sized(fieldEdit(this, Tabp, "SUM"), 14);
  // The amount starts read-only, and the tooltip tells the user that a click on the caption
  // unlocks it.
  sumEdit->setReadOnly(true);
  sumEdit->setToolTip(
      QStringLiteral("Щелчок по надписи \"Сумма\" разрешает изменить сумму"));
  Label5 = make<QLabel>(QStringLiteral("Label5"), QStringLiteral("Сумма"));
  Label5->setBuddy(sumEdit);
  Label5->setCursor(Qt::PointingHandCursor);
  // A QLabel has no clicked signal, so the window receives the caption's mouse events through its
  // event filter.
  Label5->installEventFilter(this);
  cb1 = newBox("cb1",
               {QStringLiteral("ЭЛЕКТРОННО"), QStringLiteral("ПОЧТОЙ"),
                QStringLiteral("ТЕЛЕГРАФОМ")},
               false);
  Button2 = newButton("Button2", QStringLiteral("Сумма пр."));
  Button2->setToolTip(QStringLiteral("Номер, сумма прописью и цифрами"));
  // The button's own font is copied and only its weight changed, so family and size stay those of
  // the other buttons.
  QFont strong = Button2->font();
  strong.setBold(true);
  Button2->setFont(strong);

  auto *first = line(
      {{sized(fieldEdit(this, Tabp, "NP"), 7), QStringLiteral("№ п.п.")},
       {sized(fieldEdit(this, Tabp, "D4"), 10), QStringLiteral("Дата п.п.")}});
  // This is the same gap line() puts before a caption. The amount is added by hand because Label5
  // already serves as its caption; passing sumEdit to line() with a text would create a second
  // label.
  first->addSpacing(8);
  first->addWidget(Label5);
  first->addWidget(sumEdit);
  first->addStretch();
  first->addWidget(Button2);
  // The box cb1 and the edit for VPL stand side by side under one caption, so the edit has none of
  // its own.
  auto *second =
      line({{sized(fieldEdit(this, Tabp, "SNDS", QStringLiteral("#,#.00")), 12),
             QStringLiteral("НДС")},
            {cb1, QStringLiteral("Вид ")},
            {sized(fieldEdit(this, Tabp, "VPL"), 12)},
            {sized(fieldEdit(this, Tabp, "OPL"), 2), QStringLiteral("Оч.")},
            {nullptr}});
  // The number and date keep their widths; the two name fields take the rest of the row.
  auto *third =
      line({{sized(fieldEdit(this, Tabp, "N"), 10), QStringLiteral("№ заявки")},
            {sized(fieldEdit(this, Tabp, "D1"), 10), QStringLiteral("Заявка")},
            {fieldEdit(this, Tabp, "FIOKV"), QStringLiteral("Готовил")},
            {fieldEdit(this, Tabp, "r1"), QStringLiteral("Оформление п.п.")}});
  auto *fourth =
      line({{sized(fieldEdit(this, Tabp, "SUMPP"), 13),
             QStringLiteral("Сумма цифрами")},
            {fieldEdit(this, Tabp, "SUMPR"), QStringLiteral("прописью")}});
  // These fields are shown but not typed into here. The edits are found by the names fieldEdit
  // gave them, and the result is used directly, so each field listed must have had its edit
  // created above.
  for (const char *f : {"N", "D1", "SUMPR", "SUMPP", "FIOKV", "r1"})
    findChild<QLineEdit *>(QStringLiteral("DBEdit_") + QString::fromLatin1(f))
        ->setReadOnly(true);
  // The layout is installed on the group box, so adding the rows moves their edits and captions
  // under it.
  auto *rows = new QVBoxLayout(box);
  for (QHBoxLayout *row : {first, second, third, fourth})
    rows->addLayout(row);
  return numberPanel;
}

// Builds the payer and payee groups side by side. The field names do not follow one pattern: the
// payer's KPP is KPPP and the payee's is KPPL, while KABPL is the payer's correspondent account
// and KABP the payee's. Button12Click relies on the same pairing when it matches INNPOL with KPPL.
QWidget *Twnd_rpp::buildPartiesPanel() {
  partiesPanel = panelOf(this, "partiesPanel");
  auto *payer = group(partiesPanel, QStringLiteral("Плательщик"));
  auto *payee = group(partiesPanel, QStringLiteral("Получатель"));
  auto *outer = new QHBoxLayout(partiesPanel);
  outer->setContentsMargins(0, 0, 0, 0);
  // Equal stretch factors divide the width evenly between payer and payee.
  outer->addWidget(payer, 1);
  outer->addWidget(payee, 1);

  Button3 = newButton("Button3", QStringLiteral("Плательщик"));
  Button3->setToolTip(
      QStringLiteral("Выбрать счет плательщика в справочнике счетов"));
  Button7 = newButton("Button7", QStringLiteral("По умолчанию"));
  Button7->setToolTip(QStringLiteral("Действующий счет по умолчанию"));
  auto *payerRows = new QFormLayout(payer);
  // A row added without a label spans both columns of the form, so the buttons start at the
  // group's left edge.
  payerRows->addRow(line({{Button3}, {Button7}, {nullptr}}));
  payerRows->addRow(QStringLiteral("Наименование"),
                    fieldEdit(this, Tabp, "NMPL"));
  payerRows->addRow(
      QStringLiteral("ИНН"),
      line({{sized(fieldEdit(this, Tabp, "INNPL"), 12)},
            {sized(fieldEdit(this, Tabp, "KPPP"), 9), QStringLiteral("КПП")},
            {nullptr}}));
  payerRows->addRow(
      QStringLiteral("Счет"),
      line({{sized(fieldEdit(this, Tabp, "ACCPL"), 20)}, {nullptr}}));
  payerRows->addRow(QStringLiteral("Банк"), fieldEdit(this, Tabp, "BNKPL"));
  payerRows->addRow(
      QStringLiteral("БИК"),
      line({{sized(fieldEdit(this, Tabp, "BICBPL"), 9)}, {nullptr}}));
  payerRows->addRow(
      QStringLiteral("К/с"),
      line({{sized(fieldEdit(this, Tabp, "KABPL"), 20)}, {nullptr}}));

  Button4 = newButton("Button4", QStringLiteral("Получатель"));
  Button4->setToolTip(
      QStringLiteral("Выбрать получателя в справочнике корреспондентов"));
  BitBtn8 = newButton("BitBtn8", QStringLiteral("Спр. корреспондентов"));
  BitBtn8->setToolTip(
      QStringLiteral("Справочник корреспондентов для просмотра"));
  BitBtn9 = newButton("BitBtn9", QStringLiteral("Спр.банков"));
  BitBtn9->setToolTip(
      QStringLiteral("Выбрать банк получателя в справочнике банков"));
  Button20 = newButton("Button20", QStringLiteral("Р.сч"));
  Button20->setToolTip(
      QStringLiteral("Реквизиты получателя по указанному счету"));
  Button21 = newButton("Button21", QStringLiteral("БИК"));
  Button21->setToolTip(QStringLiteral("Банк получателя по указанному БИК"));
  // These three buttons stand beside edits in the payee rows. Fixing them to the width of their
  // captions plus 20 pixels keeps them compact and leaves the bank name the remaining room.
  for (QPushButton *lookup : {Button20, Button21, BitBtn9})
    lookup->setFixedWidth(
        QFontMetrics(lookup->font()).horizontalAdvance(lookup->text()) + 20);
  rv = make<ui::RadioGroup>(
      QStringLiteral("rv"), QString(),
      QStringList{QStringLiteral("свой"), QStringLiteral("чужой")});
  inOneLine(rv);
  rv->setFlat(true);
  // Frame, margin and padding are removed so that the choice sits in the button row like a plain
  // pair of radio buttons.
  rv->setStyleSheet(
      QStringLiteral("QGroupBox { border: none; margin: 0; padding: 0; }"));
  // Indexes count from 0, so the initial choice is the second one, "чужой".
  rv->setItemIndex(1);
  Button14 = newButton("Button14", QStringLiteral("Вексель"));
  Button14->setToolTip(
      QStringLiteral("Внести покупку векселя в реестр векселей"));
  auto *payeeRows = new QFormLayout(payee);
  payeeRows->addRow(line({{Button4}, {BitBtn8}, {nullptr}}));
  payeeRows->addRow(QStringLiteral("Наименование"),
                    fieldEdit(this, Tabp, "NMPOL"));
  payeeRows->addRow(
      QStringLiteral("ИНН"),
      line({{sized(fieldEdit(this, Tabp, "INNPOL"), 12)},
            {sized(fieldEdit(this, Tabp, "KPPL"), 9), QStringLiteral("КПП")},
            {nullptr}}));
  payeeRows->addRow(QStringLiteral("Счет"),
                    line({{sized(fieldEdit(this, Tabp, "ACCPOL"), 20)},
                          {Button20},
                          {nullptr}}));
  // The bank name has no fixed width, so it stretches up to the button, which keeps its own.
  payeeRows->addRow(QStringLiteral("Банк"),
                    line({{fieldEdit(this, Tabp, "BNKPOL")}, {BitBtn9}}));
  payeeRows->addRow(QStringLiteral("БИК"),
                    line({{sized(fieldEdit(this, Tabp, "BICBPOL"), 9)},
                          {Button21},
                          {nullptr}}));
  payeeRows->addRow(
      QStringLiteral("К/с"),
      line({{sized(fieldEdit(this, Tabp, "KABP"), 20)}, {nullptr}}));
  payeeRows->addRow(line({{Button14}, {rv}, {nullptr}}));
  return partiesPanel;
}

// Builds the tax fields above the purpose of payment. In the tax rows a box of ready values often
// stands beside the edit bound to the stored field: the boxes themselves are not bound to Tabp
// here, only the edits are.
QWidget *Twnd_rpp::buildTaxPanel() {
  taxPanel = panelOf(this, "taxPanel");
  auto *tax = group(taxPanel, QStringLiteral("Налоговые поля"));
  auto *purpose = group(taxPanel, QStringLiteral("Назначение платежа"));
  auto *outer = new QVBoxLayout(taxPanel);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(tax);
  outer->addWidget(purpose, 1);

  cbst = newBox("cbst", {"01", "02", "06", "08"}, false);
  cb106 = newBox(
      "cb106",
      {"0", "ТП", "ЗД", "ТР", "РС", "ОТ", "РТ", "ВУ", "ПР", "АП", "АР"}, false);
  cb1071 =
      newBox("cb1071", {"0", "Д1", "Д2", "Д3", "МС", "КВ", "ПЛ", "ГД"}, true);
  QStringList months;
  // The loop gives 13 two-character entries, "00" to "12", so an entry's index equals its month
  // number: index 3 is "03".
  for (int m = 0; m <= 12; ++m)
    months << QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0'));
  cb1072 = newBox("cb1072", months, true);
  cb1073 = newBox("cb1073", {"2015", "2016", "2017", "2018", "2019"}, true);
  cb110 = newBox("cb110", {"0", "ПЕ", "ПЦ"}, false);
  // The order of the entries matters: Button12Click passes the current index, not the text, to
  // orders::storedTaxKind to choose the kind a template is stored under.
  ccb1 = newBox("ccb1", {"на прибыль", "на имущество", "прочие", ""}, false);
  ccb1->setToolTip(QStringLiteral("Вид налога для налоговых шаблонов"));
  Button17 = newButton("Button17", QStringLiteral("КБК"));
  Button17->setToolTip(QStringLiteral("Выбрать КБК в справочнике"));
  Button22 = newButton("Button22", QStringLiteral("ОКТМО"));
  Button22->setToolTip(QStringLiteral("Выбрать ОКТМО в справочнике"));
  Button11 = newButton("Button11", QStringLiteral("Шаблоны налогов"));
  Button12 = newButton("Button12", QStringLiteral("Записать в нал.шаб."));
  cch1 = make<QCheckBox>(QStringLiteral("cch1"), QStringLiteral("только получат."));
  cch1->setToolTip(QStringLiteral("Налоговый шаблон вносит только получателя и КПП"));
  cnd = make<QCheckBox>(QStringLiteral("cnd"), QStringLiteral("Налог.дт."));
  cnd->setToolTip(QStringLiteral("Дата налогового документа вводится как дата; "
                                 "снимите, чтобы ввести \"0\""));
  auto *code = sized(fieldEdit(this, Tabp, "R20"), 25);
  // The limit matches the 25 in the caption. BitBtn6Click separately warns about a code longer
  // than 5 characters when the order is marked for print.
  code->setMaxLength(25);
  Label12 = make<QLabel>(QStringLiteral("Label12"),
                         QStringLiteral("Код (УИН) - 25!"));
  // The buddy is set by hand because a form row made from a label widget and a layout does not set
  // one.
  Label12->setBuddy(code);
  Label12->installEventFilter(this);
  auto *kbk = sized(fieldEdit(this, Tabp, "KBK"), 20);
  kbk->setMaxLength(20);
  p109Edit = sized(fieldEdit(this, Tabp, "P109"), 10);

  auto *taxRows = new QFormLayout(tax);
  // The null item is a stretch in the middle of the row: status stays on the left, and the tax
  // template controls are pushed to the right edge.
  taxRows->addRow(QStringLiteral("Статус"),
                  line({{cbst},
                        {sized(fieldEdit(this, Tabp, "P101"), 3)},
                        {nullptr},
                        {ccb1},
                        {Button11},
                        {cch1},
                        {Button12}}));
  // The row is put together in pieces because Button22 stands where the caption of the OKATO edit
  // would be, and line() makes captions only from text.
  auto *codes = line({{kbk}});
  codes->addSpacing(8);
  codes->addWidget(Button22);
  codes->addLayout(
      line({{sized(fieldEdit(this, Tabp, "OKATO"), 11)}, {nullptr}}));
  // The button takes the place of the row's label, so the caption of the KBK field is also the way
  // to pick its value.
  taxRows->addRow(Button17, codes);
  // The three boxes share the caption of the tax period, and the edits for P1071, P1072 and P1073
  // follow them in the same order.
  taxRows->addRow(QStringLiteral("Oснование плат."),
                  line({{cb106},
                        {sized(fieldEdit(this, Tabp, "P106"), 3)},
                        {cb1071, QStringLiteral("Налог.пер.")},
                        {cb1072},
                        {cb1073},
                        {sized(fieldEdit(this, Tabp, "P1071"), 3)},
                        {sized(fieldEdit(this, Tabp, "P1072"), 3)},
                        {sized(fieldEdit(this, Tabp, "P1073"), 5)},
                        {nullptr}}));
  auto *document = line({{sized(fieldEdit(this, Tabp, "P108"), 15)}});
  document->addSpacing(8);
  // The check box stands directly before the edit for P109, serving as its caption.
  document->addWidget(cnd);
  document->addLayout(line({{p109Edit},
                            {cb110, QStringLiteral("Налог.тип")},
                            {sized(fieldEdit(this, Tabp, "P110"), 3)},
                            {nullptr}}));
  taxRows->addRow(QStringLiteral("Налог.номер"), document);
  taxRows->addRow(Label12, line({{code}, {nullptr}}));

  auto *ground = make<QPlainTextEdit>(QStringLiteral("DBMemo_GROUND"));
  // Room for at least three lines of text: with a line spacing of 16 pixels the minimum is 16 * 3
  // + 12 = 60. The stretch below lets it grow further.
  ground->setMinimumHeight(QFontMetrics(ground->font()).lineSpacing() * 3 + 12);
  ui::bind(ground, *Tabp, QStringLiteral("GROUND"));
  Button10 = newButton("Button10", QStringLiteral("Назначение "));
  Button10->setToolTip(
      QStringLiteral("Назначение и налоговые поля из шаблона"));
  // The captions of these three buttons are the rates themselves, and the tooltips are built from
  // them.
  Button5 = newButton("Button5", QStringLiteral("20"));
  Button13 = newButton("Button13", QStringLiteral("18"));
  Button29 = newButton("Button29", QStringLiteral("10"));
  // For the button "20" the tooltip ends in "по ставке 20%". The width limit is three digits plus
  // 24 pixels, enough for a two-digit rate.
  for (QPushButton *rate : {Button5, Button13, Button29}) {
    rate->setToolTip(QStringLiteral("Добавить в назначение НДС по ставке %1%")
                         .arg(rate->text()));
    rate->setMaximumWidth(
        QFontMetrics(rate->font()).horizontalAdvance(QStringLiteral("000")) +
        24);
  }
  Button6 = newButton("Button6", QStringLiteral("НДС не обл"));
  Button16 = newButton("Button16", QStringLiteral("Без НДС"));
  BitBtn2 = newButton("BitBtn2", QStringLiteral("Сохранить как шаблон"));
  BitBtn10 = newButton("BitBtn10", QStringLiteral("Взять шаблон"));
  auto *phrases = new QHBoxLayout;
  phrases->addWidget(Button10);
  phrases->addSpacing(8);
  phrases->addWidget(new QLabel(QStringLiteral("НДС:"), purpose));
  for (QWidget *w : std::initializer_list<QWidget *>{
           Button5, Button13, Button29, Button6, Button16})
    phrases->addWidget(w);
  // The stretch keeps the purpose and VAT buttons on the left and the two template buttons on the
  // right.
  phrases->addStretch();
  phrases->addWidget(BitBtn2);
  phrases->addWidget(BitBtn10);
  auto *purposeRows = new QVBoxLayout(purpose);
  // Only the memo stretches, so the row of buttons stays at the bottom at its natural height.
  purposeRows->addWidget(ground, 1);
  purposeRows->addLayout(phrases);
  return taxPanel;
}
