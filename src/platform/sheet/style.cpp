// Colours, the standard palette and the number-format helpers of cell styles.
#include "platform/sheet/style.h"

#include <QHash>

namespace sheet {
namespace {

// The 56 colours of the standard spreadsheet palette, indexes 1..56.
constexpr uint32_t kPalette[56] = {
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,
    0x800000, 0x008000, 0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080,
    0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF, 0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF,
    0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000, 0x008080, 0x0000FF,
    0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,
    0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696,
    0x003366, 0x339966, 0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333,
};

} // namespace

Color Color::rgb(int red, int green, int blue)
{
    // Each part is cut to its low 8 bits rather than limited, so 256 counts as 0. The parts 255,
    // 128, 0 give 0xFF8000.
    return fromRgbHex(uint32_t((red & 0xFF) << 16 | (green & 0xFF) << 8 | (blue & 0xFF)));
}

Color Color::fromBgr(int bgr)
{
    // Red is in the lowest byte: 0x123456 is read as red 0x56, green 0x34 and blue 0x12.
    return rgb(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

Color Color::palette(int index)
{
    // The table starts at 0 and the palette at 1. Any index outside 1 to 56 gives a default Color
    // instead of reading past the table.
    return index >= 1 && index <= 56 ? fromRgbHex(kPalette[index - 1]) : Color();
}

Color Color::theme(int index, double tint)
{
    Color c;
    c.kind_ = Kind::Theme;
    // For a theme colour value_ holds the theme index, not RGB, which is why bgr() must check the
    // kind before it takes the value apart.
    c.value_ = uint32_t(index);
    c.tint_ = tint;
    return c;
}

int Color::bgr() const
{
    // -1 marks a colour that has no RGB value of its own. For the others red and blue change
    // places and green stays, which undoes fromBgr.
    if (kind_ != Kind::Rgb)
        return -1;
    return int((value_ >> 16) & 0xFF) | int(value_ & 0xFF00) | int((value_ & 0xFF) << 16);
}

bool Style::isDateFormat() const
{
    // Date codes carry d, m or y outside quoted text and brackets; plain number codes never do.
    bool quoted = false, bracket = false;
    // The first date letter outside quotes and brackets decides. In `0 "days"` and `[Red]0` the
    // letters are skipped and the answer is false, while `[h]:mm` is a date format because of its
    // m.
    for (QChar c : numberFormat) {
        if (c == u'"')
            quoted = !quoted;
        else if (c == u'[')
            bracket = true;
        else if (c == u']')
            bracket = false;
        else if (!quoted && !bracket && QStringLiteral("dmyDMY").contains(c))
            return numberFormat.compare(QStringLiteral("General"), Qt::CaseInsensitive) != 0;
    }
    return false;
}

size_t hashStyle(const Style& s)
{
    // Equal styles must give equal hashes, but an equal hash does not prove equal styles: the size
    // is mixed in as whole quarters, so 10 and 10.1 both count as 40.
    size_t h = qHash(s.numberFormat) ^ (qHash(s.fontName) << 1);
    const auto mix = [&h](uint64_t v) { h ^= size_t(v) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
    mix(uint64_t(s.fontSize * 4));
    mix(uint64_t(s.bold) | uint64_t(s.italic) << 1 | uint64_t(s.underline) << 2 | uint64_t(s.wrap) << 3);
    // Bit 32 lies above the colour value and keeps an unset colour apart from a set one with the
    // same value, such as black.
    mix(s.fontColor.rgbValue() | uint64_t(s.fontColor.isSet()) << 32);
    mix(s.fill.rgbValue() | uint64_t(s.fill.isSet()) << 32);
    mix(uint64_t(s.horizontal) | uint64_t(s.vertical) << 8 | uint64_t(s.left) << 16 | uint64_t(s.right) << 24
        | uint64_t(s.top) << 32 | uint64_t(s.bottom) << 40);
    return h;
}

QString fileNumberFormat(const QString& format)
{
    // The Russian form groups with a blank and has a decimal comma; it never holds a point.
    if (format.contains(u'.') || format.contains(u'"') || !format.contains(u'0'))
        return format;
    // "# ##0,00" becomes "#,##0.00". A blank, ordinary or non-breaking, is changed only between
    // two digit places, so one before a trailing sign stays.
    QString out = format;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const bool between = i > 0 && i + 1 < out.size() && QStringLiteral("#0").contains(out[i - 1])
            && QStringLiteral("#0").contains(out[i + 1]);
        // A blank turned into a comma is not looked at again, so in "# 000" the new comma is not
        // mistaken for a decimal one and the result is "#,000".
        if ((out[i] == u' ' || out[i] == QChar(0xA0)) && between)
            out[i] = u',';
        else if (out[i] == u',' && i + 1 < out.size() && out[i + 1] == u'0')
            out[i] = u'.';
    }
    return out;
}

} // namespace sheet
