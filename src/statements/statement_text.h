// Pieces the statement readers share: the file split into lines, its code page checked, dates and amounts
// converted to the forms statement lines keep ("yy-mm-dd", "0,00").
#pragma once

#include "platform/text/codepage.h"
#include "statements/statement.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace statements {

// The file's lines as views into `bytes`, every line end counted: a line ends at an LF, at a CR, or at a run of
// CRs and the LF after them (CR LF, CR CR LF), wherever each stands; a run of CRs with no LF after it ends a line
// at every CR, blank lines at the end of a CR-only file included. No line holds a CR or an LF. A final line end
// starts no line; `cut` > 0 keeps only the first `cut` bytes of each line.
std::vector<std::string_view> lineViews(const QByteArray& bytes, int cut = 0);
QList<QByteArray> splitLines(const QByteArray& bytes, int cut = 0);

// How a statement text reads a line break that is not the file's own line end. A file's own line end is the kind
// most of its lines end with (CR LF, LF or a lone CR); CR LF always ends a line. Any other break (a bare LF in a
// CR LF file, a lone CR in an LF or CR LF file) is a stray break: one a bank's program or an editor left inside a
// value, as in a purpose typed over two lines, where it becomes one blank and the line goes on; or the line end of
// a block of lines pasted from a file with other line ends.
enum class StrayBreaks {
    InsideValues,     // always a blank (positional and block texts, whose lines hold no keys)
    UnlessKeyFollows, // a blank unless a key, a section word, an "=" or a blank line follows it (1C texts): then it
                      // ends its line
    LineEnds,         // never a blank: every line end ends its line (the other reading of a positional or block text)
};

// Whether a 1C text line (1251 bytes, blanks before it aside) opens with a key ("Сумма=", any word of letters and
// digits before an "=") or a section word ("СекцияДокумент", "КонецДокумента", "КонецФайла", ...).
bool opensKeyedLine(std::string_view line);
// Whether a 1C text line opens with a key the exchange format defines (read by a reader or not: "ВидОплаты=" as well
// as "Сумма=") or a section word; "НДС=" or "сумма=" typed into a purpose opens none.
bool opensFormatKey(std::string_view line);
// Whether a line (blanks before it aside) begins with "=": the rest of a key line broken right before its "=".
bool opensWithEquals(std::string_view line);

// The code page a text file was saved in, judged by its bytes: UTF-16 (a byte order mark, or text whose every
// other byte is zero), pure ASCII, valid UTF-8 with Cyrillic (or other multi-byte) characters, or the
// single-byte page whose Russian letters its bytes fit best.
enum class Encoding { Ascii, Utf8, Utf16, Cp1251, Cp866 };
Encoding detectEncoding(const QByteArray& bytes);
// Refuses a file not saved in `expected` (ASCII always passes), naming the first line that shows the difference.
void requireEncoding(const QByteArray& bytes, text::CodePage expected, const QString& file);
// What every text reader checks first: refuses an empty file ("файл выписки пуст"), bytes that are no text at
// all (not a statement of this format), and a text in another code page (requireEncoding).
void requireStatementText(const QByteArray& bytes, text::CodePage expected, const QString& file);

// The lines of a statement file read one after another, decoded from its code page; running out of lines in
// the middle of a document refuses the file naming the line where the document began. Lines are numbered as the
// reader reads them (a stray break inside a value joins two lines of the file into one); refusals and notes name
// the line of the file (lineInFile), counting every line end as lineViews does. In a 1C text (read with
// StrayBreaks::UnlessKeyFollows) a line whose key of the format or section word stands after blanks or tabs is the
// line without them, its places counted from the key.
class LineReader {
public:
    LineReader(const QByteArray& bytes, const QString& file, int cut = 0,
               text::CodePage cp = text::CodePage::Cp1251, StrayBreaks stray = StrayBreaks::InsideValues);

    const QString& file() const { return file_; }
    int count() const { return int(lines_.size()); }
    bool atEnd() const { return next_ >= qsizetype(lines_.size()); }
    int number() const { return int(next_); }      // 1-based number of the line last read
    QString next();                                 // the next line; call only when !atEnd()
    // The next line of the part that began at line `start`; refuses the file when there is none.
    QString nextOf(int start);
    // Skips `n` lines of the part that began at `start`.
    void skip(int n, int start);
    // The raw bytes of the next line, read without decoding; call only when !atEnd().
    std::string_view nextRaw() { return lines_[size_t(next_++)]; }
    // The raw bytes of line `number` (1-based), read or not.
    std::string_view raw(int number) const { return lines_[size_t(number - 1)]; }
    // The last line that holds more than blanks, 0 when none.
    int lastFilledLine() const;
    // Whether line `number` holds a stray line break, read as a blank.
    bool heldStrayBreak(int number) const;
    // Whether line `number` holds a stray line break at a byte in [from, to).
    bool strayBreakWithin(int number, int from, int to) const;
    // Whether any line holds a stray line break, and the file's line where the first one ends a line, with what it
    // is ("CR" or "LF").
    bool anyStrayBreak() const { return !breaks_.empty(); }
    int strayBreakCount() const { return int(breaks_.size()); }
    // Whether a line holds more than one stray break: lines of the file in a row each ended by one.
    bool strayBreaksInARow() const;
    int firstStrayBreakLine() const;
    // Whether line `number` begins right after a stray break that this reader took for a line end, and the line the
    // first such break ends (0: none).
    bool followsStrayBreak(int number) const;
    int firstStrayLineEnd() const { return afterStray_.empty() ? 0 : afterStray_.front(); }
    QString firstStrayBreakKind() const { return firstKind_; }
    // The number in the file of the line where line `number` begins, or where its byte `at` stands.
    int lineInFile(int number) const;
    int lineInFile(int number, int at) const;
    text::CodePage codePage() const { return cp_; }
    // A 1C text line may hold a piece of a key line or a section word broken by line ends ("Ном" + "ер=412",
    // "Плат" + "ельщи" + "кИНН=", "Конец" + blank lines + "Документа"): refuses the file, naming the line of the
    // first piece, when line `number` holds a piece of a key of the format or a section word broken so. A text read
    // with StrayBreaks::UnlessKeyFollows judges every line of the file so when it is made; others are never refused.
    void requireNoBrokenKey(int number) const;
    // Refuses the file naming the last line read.
    [[noreturn]] void refuse(const QString& fault) const;
    [[noreturn]] void refuseAt(int line, const QString& fault) const;

private:
    QByteArray text_;                       // the file, its stray breaks made blanks
    std::vector<std::string_view> lines_;   // views into text_
    std::vector<int> inFile_;               // per line, its first line in the file; empty when they are the same
    std::vector<std::pair<int, int>> breaks_; // (line index, byte of the line) of every stray break made a blank
    std::vector<int> afterStray_;             // line indexes that begin after a stray break taken for a line end
    QString firstKind_;
    struct BrokenKey {
        int line; // in the file
        QString fault;
    };
    std::vector<BrokenKey> brokenKeys_;
    std::vector<int> brokenAt_; // per line, 1 + the index of a broken key it holds a piece of, or 0; empty: none
    QString file_;
    text::CodePage cp_;
    qsizetype next_ = 0;
};

// A value other than free text (a date, an amount, an account, a taxpayer number, a code, a number) stands whole on
// its line: refuses the file when bytes [from, to) of line `number`, or blanks right after them, hold a stray line
// break before the end of the line's text, naming the line the value begins on. Blanks the file puts before the value
// pass, and so does a break after the line's text; a break right before the value does not, as none of these values
// begins with a blank.
// `what` names the value ("ключа Сумма=", "в колонках 11-15").
void requireWholeValue(const LineReader& in, int number, int from, int to, const QString& what);
// The refusal's texts for a value broken by a line end: inside its line (`value` as read, the break a blank), and
// going on on a line of its own (`rest`, that line).
QString brokenValueText(const QString& what, const QString& value);
QString valueGoesOnText(const QString& what, const QString& rest);
// The refusal's text for a date that is none: `fault`, or, when `value` holds a control character, that character.
QString dateFault(const QString& value, const QString& fault);
// The refusal's text for a line that begins with "=": a key line broken right before its "=".
QString keyBrokenBeforeEqualsText();
// The refusal's text for a key that stands again in one part of the file with another value.
QString repeatedKeyText(const QString& key, const QString& value, int line, const QString& again);

// A positional or block text read both ways its stray line breaks allow: each a blank inside a value (a lone CR
// typed into a purpose) and each a line end (lines pasted from a file with other line ends; always so when lines
// in a row end with one). `read` takes the LineReader of one reading and throws StatementError when that reading
// does not hold. The reading that holds is taken; when both hold and give different statements, nothing in the
// file tells which is meant and it is refused naming its first stray break.
template <class Read>
auto readEitherWay(const QByteArray& bytes, const QString& file, text::CodePage cp, const Read& read)
    -> decltype(read(std::declval<const LineReader&>()));

// The first control character of `value` (below 0x20, a tab aside), nullopt when it holds none: no table field may
// hold one, so a reader refuses a value that would carry one into a line.
std::optional<char16_t> controlCharacter(const QString& value);
// Refuses `value`, about to go into `field`, when it holds a control character, naming the first of lines
// `from`..`to` of `in` that holds that character.
void requirePlainValue(const LineReader& in, int from, int to, const char* field, const QString& value);
// The same for every field of `line`, whose texts all come from lines `from`..`to` of `in`.
void requirePlainFields(const StatementLine& line, const LineReader& in, int from, int to);
// The text without the blanks and tabs at its end.
QString withoutEndBlanks(QString s);
// The line as the table keeps it: no field ends in the blanks or tabs a bank's program or an editor left after a
// value ("412\t" would no longer match the order numbered 412). The sender (nmpl), which a reader puts together of
// its pieces ("~", the payer's taxpayer number, a blank, the name), is left to the reader, each piece without them.
void dropEndBlanks(StatementLine& line);
// The refusal's text for control character `c` ("управляющий символ (код 12)"), naming the field it was to
// go into when `field` is given.
QString controlCharacterText(char16_t c, const char* field = nullptr);

// What the account sections of a 1C file state about an account's turnover, held against the documents read for
// that account: "ВсегоПоступило" and "ВсегоСписано" summed over the account's sections, and its "КонечныйОстаток"
// (of the last section) against "НачальныйОстаток" (of the first) moved by the documents. Each is compared, in
// whole kopecks, only where every section of the account states it. The account's own sections are held against
// its own documents; the sections of its transit account (code 99) against the receipts on the transit account
// alone, its other documents not being read, so only their "ВсегоПоступило" is compared; receipts on a transit
// account without a section of its own are held against nothing.
class SectionTotals {
public:
    // One stated value: its text (empty when the key is absent) and line.
    struct Stated {
        QString text;
        int line = 0;   // as the LineReader numbers it
    };
    // A section of the account (or of its transit account); an amount that is no number refuses the file naming
    // its line.
    void section(const LineReader& in, const Stated& incoming, const Stated& received, const Stated& debited,
                 const Stated& outgoing, bool transit = false);
    // A document read for the account, of `amount` (its sign aside): a receipt of the account when it credits
    // it, an expense when it debits it, both for a transfer from the account to itself, as the bank counts it.
    void document(double amount, bool credits, bool debits);
    // A receipt on the transit account that does not credit the account itself.
    void transitReceipt(double amount);
    // The totals that disagree with the documents, one text each; empty when all agree.
    QStringList disagreements() const;
    // The keys compared ("ВсегоПоступило", ...); empty when the file states none.
    QStringList checked() const;

private:
    struct Total {
        qint64 kopecks = 0;
        int line = 0;       // in the file
        bool stated = true; // false once a section leaves it out
        QString text;       // as the file writes it, for messages
    };
    // The sections of one account and the documents read for it.
    struct Account {
        bool any = false;
        Total received, debited, incoming, outgoing;
        qint64 documentsIn = 0, documentsOut = 0;
    };
    Account own_, transit_;
};

// The note or refusal that ends a 1C text, by whether its closing line "КонецФайла" was read.
// With the closing line, a file read as the bank wrote it: its totals that disagree with its documents are named
// in the note. Without it, nothing of it may be missing (a document the file ends inside was refused where it was
// read): a last filled line that closes no part refuses it as cut (or, when that line is "КонецФайла" written in
// another code page, says which); and totals that disagree with the documents refuse it naming them. Otherwise the
// note says the closing line is missing and what the documents were held against.
QString closingNote(const LineReader& in, bool ended, const SectionTotals& totals);
// The load's closing message with `note` added after it.
QString withNote(const QString& message, const QString& note);

// Whether a continuation key's text ("Плательщик1=", "Получатель1=", "НазначениеПлатежа1=".."3") adds to what was
// read for its key: banks often repeat the main value there, so a text already contained in it (its blanks aside,
// as a line break read as a blank may stand anywhere in either) adds nothing and is not appended; a text that goes
// on does add.
bool addsTo(std::string_view value, std::string_view part);
bool addsTo(const QString& value, const QString& part);

// Payees' taxpayer numbers as lines keep them (INNPOL, 12 characters), trimmed. A longer value is no taxpayer
// number (those have 10 or 12 digits) and would be cut in the table: its line loads with INNPOL empty, and the
// load's message names the file and the lines.
class PayeeInns {
public:
    QString take(const QString& value, int line);
    QString note(const QString& file) const; // empty when every number was kept

private:
    QStringList faults_;
};

// Substring by 1-based position and length as the statement layouts count them (length < 0: the rest).
QString piece(const QString& line, int from, int length = -1);

// Whether every character is an ASCII digit (true for an empty text).
bool allDigits(QStringView s);

// "dd.mm.yyyy" -> "yy-mm-dd", "dd.mm.yy" the same; an empty value gives "--". Trailing blanks are ignored; nullopt
// for any other text (a blank or a break before or inside it, another length) and for no real date.
std::optional<QString> statementDate(const QString& value);
// The date of year, month and day texts of two digits each as "yy-mm-dd", nullopt when they name no real date.
std::optional<QString> joinDate(const QString& yy, const QString& mm, const QString& dd);

// The number of a statement amount: its first "." read as the decimal comma; nullopt when it is no number or
// too large to keep to the kopeck.
std::optional<double> statementNumber(const QString& value);
// An amount as statement lines keep it: absolute value, "0.00" with the decimal comma ("-150.00" -> "150,00").
QString amountText(double value);
// Digits of a positional amount column read as kopecks; nullopt when it holds no digit or too many.
std::optional<qint64> kopecks(std::string_view column);
std::optional<double> kopecks(const QString& column);
// Whole kopecks as statement lines keep amounts: "1234,56".
QString kopeckText(qint64 kopecks);

// The refusal of a file whose stray breaks read both as blanks and as line ends, giving different statements.
[[noreturn]] void refuseTwoReadings(const LineReader& in);

template <class Read>
auto readEitherWay(const QByteArray& bytes, const QString& file, text::CodePage cp, const Read& read)
    -> decltype(read(std::declval<const LineReader&>()))
{
    using Result = decltype(read(std::declval<const LineReader&>()));
    const LineReader blanks(bytes, file, 0, cp, StrayBreaks::InsideValues);
    if (!blanks.anyStrayBreak())
        return read(blanks);
    const LineReader ends(bytes, file, 0, cp, StrayBreaks::LineEnds);
    if (blanks.strayBreaksInARow())
        return read(ends);
    std::optional<Result> asBlanks, asEnds;
    std::optional<StatementError> blanksRefused, endsRefused;
    try {
        asBlanks = read(blanks);
    } catch (const StatementError& e) {
        blanksRefused = e;
    }
    try {
        asEnds = read(ends);
    } catch (const StatementError& e) {
        endsRefused = e;
    }
    if (asBlanks && asEnds && !(*asBlanks == *asEnds))
        refuseTwoReadings(blanks);
    if (asBlanks)
        return std::move(*asBlanks);
    if (asEnds)
        return std::move(*asEnds);
    // Both refused: a single stray break is most likely one typed inside a value, several the ends of pasted lines.
    throw blanks.strayBreakCount() > 1 ? *endsRefused : *blanksRefused;
}

} // namespace statements
