// Pieces the statement readers share: the file split into lines, its code page checked, dates and amounts
// converted to the forms statement lines keep ("yy-mm-dd", "0,00").
#pragma once

#include "platform/text/codepage.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>
#include <string_view>
#include <vector>

namespace statements {

// The file's lines as views into `bytes`: a line ends at LF (a CR before it is dropped), a final line end
// starts no line; `cut` > 0 keeps only the first `cut` bytes of each line.
std::vector<std::string_view> lineViews(const QByteArray& bytes, int cut = 0);
QList<QByteArray> splitLines(const QByteArray& bytes, int cut = 0);

// The code page a text file was saved in, judged by its bytes: UTF-16 (a byte order mark, or text whose every
// other byte is zero), pure ASCII, valid UTF-8 with Cyrillic (or other multi-byte) characters, or the
// single-byte page whose Russian letters its bytes fit best.
enum class Encoding { Ascii, Utf8, Utf16, Cp1251, Cp866 };
Encoding detectEncoding(const QByteArray& bytes);
// Refuses a file not saved in `expected` (ASCII always passes), naming the first line that shows the difference.
void requireEncoding(const QByteArray& bytes, text::CodePage expected, const QString& file);

// The lines of a statement file read one after another, decoded from its code page; running out of lines in
// the middle of a document refuses the file naming the line where the document began.
class LineReader {
public:
    LineReader(const QByteArray& bytes, const QString& file, int cut = 0,
               text::CodePage cp = text::CodePage::Cp1251);

    const QString& file() const { return file_; }
    int count() const { return int(lines_.size()); }
    // `bytes` must outlive the reader.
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
    text::CodePage codePage() const { return cp_; }
    // Refuses the file naming the last line read.
    [[noreturn]] void refuse(const QString& fault) const;
    [[noreturn]] void refuseAt(int line, const QString& fault) const;

private:
    std::vector<std::string_view> lines_;   // views into bytes_, which the reader's caller keeps alive
    QString file_;
    text::CodePage cp_;
    qsizetype next_ = 0;
};

// A 1C text whose lines ran out before its closing line "КонецФайла". When its last filled line closes a
// document ("КонецДокумента") or an account section ("КонецРасчСчет"), nothing of it is missing but that line:
// returns the note the load's message ends with. Otherwise the file was cut: refused naming the line where the
// document still open began (`openPart`, 0 when none is known), or else its last line.
QString withoutClosingLine(const LineReader& in, int openPart);
// The load's closing message with `note` added after it.
QString withNote(const QString& message, const QString& note);

// Whether a continuation key's text ("Плательщик1=".."3", "Получатель1=".."3", "НазначениеПлатежа1=".."3") adds to
// what was read for its key: banks often repeat the main value there, so a text already contained in it (blanks
// around it aside) adds nothing and is not appended; a text that goes on does add.
bool addsTo(std::string_view value, std::string_view part);
bool addsTo(const QString& value, const QString& part);

// A payee's taxpayer number as a line keeps it (INNPOL, 12 characters), trimmed. A longer value is no taxpayer
// number (those have 10 or 12 digits) and would be cut in the table, so it refuses the file naming its line.
QString payeeInn(const QString& value, const QString& file, int line);

// Substring by 1-based position and length as the statement layouts count them (length < 0: the rest).
QString piece(const QString& line, int from, int length = -1);

// "dd.mm.yyyy" (ten characters) -> "yy-mm-dd", any other length read as "dd.mm.yy"; an empty value gives "--".
// Trailing blanks are ignored. nullopt when the text names no real date.
std::optional<QString> statementDate(const QString& value);
// The date of year, month and day texts as "yy-mm-dd", nullopt when they name no real date.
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

} // namespace statements
