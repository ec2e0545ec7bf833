// The rich-text control's character format and colours: styles and colours
// of the selection or of all text, the host's background and font.
#include <QBrush>
#include <QFont>
#include <QPalette>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <algorithm>
#include <cmath>
#include <optional>

#include "base/text_codec.h"
#include "controls/ucst_ms_rte.h"
#include "controls/ucst_ms_rte_quiet_change.h"
#include "runtime/datawindow/dw_color.h"

namespace tarnvik {

namespace {

// The effect and mask bits of a character format record.
constexpr int32_t cfm_bold = 1;
constexpr int32_t cfm_italic = 2;
constexpr int32_t cfm_underline = 4;
constexpr int32_t cfm_strikeout = 8;
constexpr int32_t cfm_charset = 0x08000000;
constexpr int32_t cfm_face = 0x20000000;
constexpr int32_t cfm_size = static_cast<int32_t>(0x80000000u);
constexpr uint16_t len_charformat = 60;
// Windows' ANSI character set and the pitch and family bits a font reports.
constexpr uint8_t ansi_charset = 0;
constexpr uint8_t fixed_pitch = 1;
constexpr uint8_t variable_pitch = 2;
constexpr uint8_t ff_roman = 0x10;
constexpr uint8_t ff_swiss = 0x20;
constexpr uint8_t ff_modern = 0x30;
constexpr uint8_t ff_script = 0x40;
constexpr uint8_t ff_decorative = 0x50;
constexpr int twips_per_point = 20;

// The effect bit of a style this control supports; none for subscript,
// superscript and anything else.
std::optional<int32_t> style_bit(ucst_ms_rte::textstyle style) {
    switch (style) {
        case ucst_ms_rte::textstyle::bold:
            return cfm_bold;
        case ucst_ms_rte::textstyle::italic:
            return cfm_italic;
        case ucst_ms_rte::textstyle::strikeout:
            return cfm_strikeout;
        case ucst_ms_rte::textstyle::underlined:
            return cfm_underline;
        case ucst_ms_rte::textstyle::subscript:
        case ucst_ms_rte::textstyle::superscript:
            break;
    }
    return std::nullopt;
}

// A format that switches the styles of `mask` on where `effects` has their
// bit and off elsewhere, leaving the others alone.
QTextCharFormat styles(int32_t mask, int32_t effects) {
    QTextCharFormat format;
    if (mask & cfm_bold)
        format.setFontWeight((effects & cfm_bold) ? QFont::Bold : QFont::Normal);
    if (mask & cfm_italic)
        format.setFontItalic((effects & cfm_italic) != 0);
    if (mask & cfm_underline)
        format.setFontUnderline((effects & cfm_underline) != 0);
    if (mask & cfm_strikeout)
        format.setFontStrikeOut((effects & cfm_strikeout) != 0);
    return format;
}

// A run-time colour number as a brush: no brush (the automatic text colour,
// no background) for the transparent codes.
QBrush brush_of(int32_t color, const QPalette& palette) {
    const std::optional<QColor> c = dw_color(color, palette);
    return c ? QBrush(*c) : QBrush();
}

// Applies a format to the selection (merged into the caret's format when
// nothing is selected, as for the next typed character) or to all text,
// including each paragraph's own format, so that text filled in later takes
// it too.
void apply(QTextEdit& edit, const QTextCharFormat& format, bool selected) {
    ucst_ms_rte_quiet_change change(edit);
    QTextCursor selection = edit.textCursor();
    if (selected) {
        if (selection.hasSelection())
            selection.mergeCharFormat(format);
        else
            edit.mergeCurrentCharFormat(format);
        return;
    }
    QTextCursor all(edit.document());
    all.beginEditBlock();
    all.select(QTextCursor::Document);
    if (all.hasSelection())
        all.mergeCharFormat(format);
    all.mergeBlockCharFormat(format);
    all.endEditBlock();
    if (!selection.hasSelection())
        edit.mergeCurrentCharFormat(format);
}

// The format the selection reports: that of its first character, or the
// caret's when nothing is selected, with what it leaves open taken from the
// edit's font.
QFont selection_font(QTextEdit& edit) {
    const QTextCursor cursor = edit.textCursor();
    QTextCharFormat format;
    if (cursor.hasSelection()) {
        QTextCursor first(edit.document());
        first.setPosition(cursor.selectionStart() + 1);
        format = first.charFormat();
    } else {
        format = cursor.charFormat();
    }
    return format.font().resolve(edit.document()->defaultFont());
}

int32_t effects_of(const QFont& font) {
    return (font.bold() ? cfm_bold : 0) | (font.italic() ? cfm_italic : 0) |
           (font.underline() ? cfm_underline : 0) | (font.strikeOut() ? cfm_strikeout : 0);
}

// The font the host's properties make: `textsize` negative in points,
// positive in pixels; `weight` as Windows counts it (400 normal, 700 bold).
// The faces the program names are not on a Linux desktop: their kind is.
QFont host_font(const QString& facename, int16_t textsize, int16_t weight) {
    QFont font(facename);
    const QString face = facename.toLower();
    if (face.contains(QStringLiteral("courier")) || face.contains(QStringLiteral("mono")) ||
        face.contains(QStringLiteral("fixedsys")) || face == QStringLiteral("terminal")) {
        font.setStyleHint(QFont::TypeWriter);
        font.setFixedPitch(true);
    } else if (face.contains(QStringLiteral("times")) || face.contains(QStringLiteral("roman")) ||
               (face.contains(QStringLiteral("serif")) && !face.contains(QStringLiteral("sans")))) {
        font.setStyleHint(QFont::Serif);
    } else {
        font.setStyleHint(QFont::SansSerif);
    }
    if (textsize < 0)
        font.setPointSize(-textsize);
    else if (textsize > 0)
        font.setPixelSize(textsize);
    font.setWeight(static_cast<QFont::Weight>(std::clamp<int>(weight, 1, 1000)));
    return font;
}

uint8_t pitch_and_family(const QFont& font) {
    const uint8_t pitch = font.fixedPitch() ? fixed_pitch : variable_pitch;
    switch (font.styleHint()) {
        case QFont::SansSerif:
            return pitch | ff_swiss;
        case QFont::Serif:
            return pitch | ff_roman;
        case QFont::TypeWriter:
            return pitch | ff_modern;
        case QFont::Cursive:
            return pitch | ff_script;
        case QFont::Decorative:
            return pitch | ff_decorative;
        default:
            return pitch;
    }
}

}  // namespace

int16_t ucst_ms_rte::settextstyle(bool ab_bold, bool ab_underline, bool, bool, bool ab_italic,
                                  bool ab_strikeout) {
    if (il_hwnd == nullptr)
        return -1;
    int32_t effects = 0;
    if (ab_bold)
        effects += cfm_bold;
    if (ab_underline)
        effects += cfm_underline;
    if (ab_italic)
        effects += cfm_italic;
    if (ab_strikeout)
        effects += cfm_strikeout;
    apply(*il_hwnd, styles(cfm_bold | cfm_italic | cfm_underline | cfm_strikeout, effects), true);
    return 1;
}

int16_t ucst_ms_rte::settextstyle(textstyle atextstyle, bool ab_flag) {
    const std::optional<int32_t> bit = style_bit(atextstyle);
    if (!bit)
        return -1;
    if (il_hwnd == nullptr)
        return 0;
    apply(*il_hwnd, styles(*bit, ab_flag ? *bit : 0), true);
    return 1;
}

bool ucst_ms_rte::gettextstyle(textstyle atextstyle) {
    if (il_hwnd == nullptr)
        return false;
    const std::optional<int32_t> bit = style_bit(atextstyle);
    return bit && (effects_of(selection_font(*il_hwnd)) & *bit) != 0;
}

int16_t ucst_ms_rte::settextcolor(int32_t al_color, bool ab_selected) {
    if (il_hwnd == nullptr)
        return -1;
    QTextCharFormat format;
    format.setForeground(brush_of(al_color, palette()));
    apply(*il_hwnd, format, ab_selected);
    return 1;
}

int16_t ucst_ms_rte::settextcolor(int32_t al_color) {
    return settextcolor(al_color, true);
}

void ucst_ms_rte::uf_set_background(int32_t al_color) {
    backcolor = al_color;
    if (il_hwnd == nullptr)
        return;
    // The edit's background is the host's colour; a transparent one shows
    // the host's window colour.
    QPalette edit_palette = il_hwnd->palette();
    edit_palette.setColor(
        QPalette::Base, dw_color(backcolor, palette()).value_or(palette().color(QPalette::Window)));
    il_hwnd->setPalette(edit_palette);
    il_hwnd->viewport()->update();
}

int32_t ucst_ms_rte::uf_get_background() {
    return backcolor;
}

void ucst_ms_rte::uf_reset_font() {
    const QFont font = host_font(facename, textsize, weight);
    setFont(font);
    istr_init_charformat = s_charformat{};
    istr_init_charformat.cbsize = len_charformat;
    istr_init_charformat.dwmask =
        cfm_bold | cfm_italic | cfm_underline | cfm_strikeout | cfm_charset | cfm_face | cfm_size;
    if (il_hwnd == nullptr)
        return;
    il_hwnd->setFont(font);
    il_hwnd->document()->setDefaultFont(font);

    // The selection's format as the edit now reports it.
    const QFont shown = selection_font(*il_hwnd);
    istr_init_charformat.dweffects = effects_of(shown);
    const double points = shown.pointSizeF() > 0
                              ? shown.pointSizeF()
                              : shown.pixelSize() * 72.0 / std::max(1, il_hwnd->logicalDpiY());
    istr_init_charformat.yheight = static_cast<int32_t>(std::lround(points * twips_per_point));
    istr_init_charformat.bcharset = ansi_charset;
    istr_init_charformat.bpitchandfamily = pitch_and_family(shown);
    const QByteArray face =
        encode_ansi(shown.family())
            .left(static_cast<qsizetype>(istr_init_charformat.szfacename.size()) - 1);
    std::copy(face.begin(), face.end(), istr_init_charformat.szfacename.begin());
}

int16_t ucst_ms_rte::setbackcolor(int32_t al_color, bool ab_selected) {
    if (il_hwnd == nullptr)
        return -1;
    QTextCharFormat format;
    format.setBackground(brush_of(al_color, palette()));
    apply(*il_hwnd, format, ab_selected);
    return 1;
}

int16_t ucst_ms_rte::setcolor(int32_t al_textcolor, int32_t al_backcolor, bool ab_selected) {
    if (il_hwnd == nullptr)
        return -1;
    QTextCharFormat format;
    format.setForeground(brush_of(al_textcolor, palette()));
    format.setBackground(brush_of(al_backcolor, palette()));
    apply(*il_hwnd, format, ab_selected);
    return 1;
}

}  // namespace tarnvik
