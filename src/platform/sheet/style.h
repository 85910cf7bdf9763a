// Cell formatting as the reports set and read it back: number format, font, fill, alignment, borders.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>

namespace sheet {

// A colour as RGB, or a theme colour kept from a template; "unset" means the default.
class Color {
public:
    Color() = default;
    static Color rgb(int red, int green, int blue);
    // A colour number as the spreadsheet's automation gives it: red in the low byte (255 is red, 16711680 blue).
    static Color fromBgr(int bgr);
    // One of the 56 colours of the standard palette (1 black, 3 red, 35 light green ...); unset outside 1..56.
    static Color palette(int index);
    static Color fromRgbHex(uint32_t rgb) { Color c; c.kind_ = Kind::Rgb; c.value_ = rgb & 0xFFFFFF; return c; }
    static Color theme(int index, double tint);

    bool isSet() const { return kind_ != Kind::None; }
    bool isTheme() const { return kind_ == Kind::Theme; }
    uint32_t rgbValue() const { return value_; }    // 0xRRGGBB
    int bgr() const;                                 // the automation's number; -1 when not an RGB colour
    int themeIndex() const { return int(value_); }
    double tint() const { return tint_; }
    bool operator==(const Color&) const = default;

private:
    enum class Kind : uint8_t { None, Rgb, Theme };
    Kind kind_ = Kind::None;
    uint32_t value_ = 0;
    double tint_ = 0;
};

enum class HAlign : uint8_t { General, Left, Center, Right, Fill, Justify, CenterAcross, Distributed };
enum class VAlign : uint8_t { Bottom, Top, Center, Justify, Distributed };
enum class BorderWeight : uint8_t { None, Hair, Thin, Medium, Thick };

struct Style {
    QString numberFormat = QStringLiteral("General");
    QString fontName;
    double fontSize = 0;       // points; 0 is the workbook's default size
    bool bold = false;
    bool italic = false;
    bool underline = false;
    Color fontColor;
    Color fill;                // solid fill
    HAlign horizontal = HAlign::General;
    VAlign vertical = VAlign::Bottom;
    bool wrap = false;
    BorderWeight left = BorderWeight::None;
    BorderWeight right = BorderWeight::None;
    BorderWeight top = BorderWeight::None;
    BorderWeight bottom = BorderWeight::None;
    // Whatever a template had that this model does not know (other fill patterns, border colours, ...)
    // is kept in the template's own style record as long as the fields above are not changed.

    bool operator==(const Style&) const = default;
    bool isDateFormat() const;
};

size_t hashStyle(const Style& s);

// Number formats as the Russian spreadsheet shows them ("# ##0,00") become the file's form ("#,##0.00");
// a format already in the file's form is returned as it is.
QString fileNumberFormat(const QString& format);

} // namespace sheet
