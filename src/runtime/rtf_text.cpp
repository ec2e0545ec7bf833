/*
 * Turns RTF text into formatted runs and runs back into RTF. Reading is one pass: braces save and
 * restore the group state, control words change it, and characters go to the destination it names;
 * shown text gathers until a brace or control word flushes it into a run. Fonts and colours are
 * looked up at that flush, so their tables must come before the text that uses them. Writing
 * collects the faces and colours first, since the tables precede the runs, then gives each run the
 * control words that lead from the format before it to its own.
 */
#include "runtime/rtf_text.h"

#include <QByteArray>
#include <QHash>
#include <algorithm>
#include <array>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "base/text_codec.h"

namespace tarnvik {

// Both tests keep the promises made for `runs`: empty text adds nothing, and text in the last
// run's format extends that run. Only the last run is compared, so bold, plain, bold stays three
// runs.
void rtf_document::append(QStringView text, const rtf_format& format) {
    if (text.isEmpty())
        return;
    if (!runs.empty() && runs.back().format == format)
        runs.back().text += text;
    else
        runs.push_back(rtf_run{text.toString(), format});
}

QString rtf_document::plain_text() const {
    QString text;
    for (const rtf_run& run : runs)
        text += run.text;
    return text;
}

// A bare prefix test: case counts, and leading white space makes it fail. `read` relies on it,
// since the first character is then a brace and a group is open before anything else is read.
bool rtf_is_rtf(QStringView text) {
    return text.startsWith(u"{\\rtf");
}

namespace {

constexpr QChar line_separator(0x2028);
constexpr QChar paragraph_separator(0x2029);
// Also the size of the letter buffer in `control`, which checks the length before each store.
constexpr int max_word_letters = 32;
// Ten digits make at most 9,999,999,999, which an int64_t holds, so a number is gathered without
// overflow and compared with the 32-bit limits afterwards.
constexpr int max_number_digits = 10;
// RichEdit's largest font size, 1638 points.
constexpr int32_t max_half_points = 3276;

// Destinations whose text is not shown: skipped whole with what they hold.
bool is_hidden_destination(std::string_view word) {
    // Asked only about the first word of a group. A destination not listed is shown: in a field,
    // \fldinst hides the instruction, while \fldrslt is absent here and its text comes through.
    static const std::unordered_set<std::string_view> names = {
        "annotation",   "atnauthor",    "atnid",
        "author",       "bkmkend",      "bkmkstart",
        "blipuid",      "buptim",       "colorschememapping",
        "comment",      "company",      "creatim",
        "datastore",    "docvar",       "doccomm",
        "falt",         "fchars",       "filetbl",
        "fldinst",      "footer",       "footerf",
        "footerl",      "footerr",      "footnote",
        "generator",    "header",       "headerf",
        "headerl",      "headerr",      "info",
        "keywords",     "latentstyles", "lchars",
        "levelnumbers", "leveltext",    "listoverridetable",
        "listtable",    "listtext",     "mmathPr",
        "nonshppict",   "object",       "objclass",
        "objdata",      "objname",      "operator",
        "panose",       "pgdsctbl",     "pict",
        "picprop",      "pn",           "pntext",
        "printim",      "private",      "result",
        "revtbl",       "revtim",       "rsidtbl",
        "rxe",          "shp",          "shpinst",
        "shppict",      "sn",           "sp",
        "stylesheet",   "subject",      "sv",
        "tc",           "template",     "themedata",
        "title",        "txe",          "userprops",
        "xe",           "xmlnstbl",     "xmlopen",
    };
    return names.contains(word);
}

bool is_underline_word(std::string_view word) {
    static const std::unordered_set<std::string_view> names = {
        "ul",         "uld",       "uldash",     "uldashd", "uldashdd", "uldb",
        "ulhwave",    "ulldash",   "ulth",       "ulthd",   "ulthdash", "ulthdashd",
        "ulthdashdd", "ulthldash", "ululdbwave", "ulw",     "ulwave",
    };
    return names.contains(word);
}

// Characters that RTF names by a control word.
std::optional<char16_t> named_character(std::string_view word) {
    struct named {
        std::string_view word;
        char16_t character;
    };
    // \line becomes U+2028, the break inside a paragraph. \par is not in the table because
    // `text_word` turns it into "\n".
    static constexpr std::array<named, 12> names = {{
        {"tab", u'\t'},
        {"line", 0x2028},
        {"emdash", 0x2014},
        {"endash", 0x2013},
        {"emspace", 0x2003},
        {"enspace", 0x2002},
        {"qmspace", 0x2005},
        {"bullet", 0x2022},
        {"lquote", 0x2018},
        {"rquote", 0x2019},
        {"ldblquote", 0x201C},
        {"rdblquote", 0x201D},
    }};
    for (const named& n : names)
        if (n.word == word)
            return n.character;
    return std::nullopt;
}

// ASCII only, unlike QChar::isLetter: `control` narrows these letters to char, and an accented
// letter has to end a control word, not join it.
bool is_letter(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool is_digit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// -1 marks a character that is no hex digit. `control` uses the same value for a digit past the
// end of the text, so one test covers both.
int hex_value(QChar c) {
    if (c >= u'0' && c <= u'9')
        return c.unicode() - u'0';
    if (c >= u'a' && c <= u'f')
        return c.unicode() - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    return -1;
}

// The reader: one pass over the text with a stack of group states.
class reader {
public:
    explicit reader(QStringView text) : text_(text) {}

    // Good for one call per reader: position, tables and document are members that are not reset,
    // and the document is moved out at the end.
    std::optional<rtf_document> read(QString* error) {
        if (!rtf_is_rtf(text_))
            return fail(error, QStringLiteral("the text does not start with {\\rtf"));
        const qsizetype n = text_.size();
        while (pos_ < n) {
            const QChar c = text_[pos_];
            if (c == u'{') {
                flush();
                // With 256 groups open the next brace is refused, which bounds the stack whatever
                // the input.
                if (stack_.size() >= rtf_max_depth)
                    return fail(error, QStringLiteral("groups nest too deep"));
                // Only a copy is saved; state_ itself stays, so the new group starts with its
                // parent's format and destination. That is how groups inside a hidden one stay
                // hidden.
                stack_.push_back(state_);
                group_start_ = true;
                star_ = false;
                skip_ = 0;
                ++pos_;
            } else if (c == u'}') {
                // The order matters: `flush` and `end_group` look at the state of the closing
                // group, so both come before the saved state is put back.
                flush();
                if (stack_.empty())
                    return fail(error, QStringLiteral("a closing brace without a group"));
                end_group();
                state_ = stack_.back();
                stack_.pop_back();
                group_start_ = false;
                star_ = false;
                skip_ = 0;
                ++pos_;
                if (stack_.empty())
                    return finish(error);
            } else if (c == u'\\') {
                if (!control(error))
                    return std::nullopt;
            } else {
                ++pos_;
                // Line ends in RTF are for the eye; a break is \par.
                if (c == u'\r' || c == u'\n')
                    continue;
                // Line ends were dropped above, so they do not count among the characters to skip.
                if (skip_ > 0) {
                    --skip_;
                    continue;
                }
                group_start_ = false;
                star_ = false;
                add(c.unicode());
            }
        }
        return fail(error, QStringLiteral("a group is not closed"));
    }

private:
    // Decides in `add` what becomes of a character: part of a run, part of a face name, the end of
    // a colour entry, or nothing.
    enum class destination { text, font_table, colour_table, hidden };

    // Saved whole at an opening brace and restored at its close, so nothing set here outlasts its
    // group. Font and colours stay table numbers until `flush` resolves them. The tables and the
    // \deff number lie outside, since they hold for the whole document.
    struct group_state {
        destination where = destination::text;
        bool bold = false;
        bool italic = false;
        bool underline = false;
        bool strikeout = false;
        std::optional<int32_t> font;  // none: the default font
        int32_t half_points = 0;
        int32_t color = 0;       // colour table index; 0 the automatic colour
        int32_t background = 0;  // colour table index; 0 none
        int32_t uc = 1;          // characters that stand in for a \u character
    };

    // Reports pos_ as it stands, so callers leave it at the spot in question. `error` may be null.
    std::optional<rtf_document> fail(QString* error, const QString& what) {
        if (error != nullptr)
            *error = QStringLiteral("%1 (at character %2)").arg(what).arg(pos_);
        return std::nullopt;
    }

    std::optional<rtf_document> finish(QString* error) {
        // NUL characters pass along with white space. For anything else pos_ moves to the
        // character found, so that the message names its place.
        for (qsizetype at = pos_; at < text_.size(); ++at) {
            const QChar c = text_[at];
            if (!c.isSpace() && c != QChar(0)) {
                pos_ = at;
                return fail(error, QStringLiteral("text after the end of the document"));
            }
        }
        return std::move(document_);
    }

    // One control word or symbol at pos_ (a backslash); false on an error.
    bool control(QString* error) {
        const qsizetype n = text_.size();
        const qsizetype start = pos_;
        if (pos_ + 1 >= n) {
            fail(error, QStringLiteral("a control word is cut off"));
            return false;
        }
        const QChar first = text_[pos_ + 1];
        if (is_letter(first)) {
            std::array<char, max_word_letters> letters{};
            qsizetype at = pos_ + 1;
            int length = 0;
            while (at < n && is_letter(text_[at])) {
                if (length == max_word_letters) {
                    fail(error, QStringLiteral("a control word is too long"));
                    return false;
                }
                letters[static_cast<std::size_t>(length++)] =
                    static_cast<char>(text_[at].unicode());
                ++at;
            }
            std::optional<int32_t> parameter;
            // A minus belongs to the number only when a digit follows: in \b-x the word is \b and
            // "-x" is text.
            const bool negative = at + 1 < n && text_[at] == u'-' && is_digit(text_[at + 1]);
            if (negative)
                ++at;
            if (at < n && is_digit(text_[at])) {
                int64_t value = 0;
                int digits = 0;
                while (at < n && is_digit(text_[at])) {
                    if (++digits > max_number_digits) {
                        pos_ = start;
                        fail(error, QStringLiteral("a number is too long"));
                        return false;
                    }
                    value = value * 10 + (text_[at].unicode() - u'0');
                    ++at;
                }
                if (negative)
                    value = -value;
                // Ten digits can still be too much: 2147483648 is one past INT32_MAX and is
                // refused.
                if (value < INT32_MIN || value > INT32_MAX) {
                    pos_ = start;
                    fail(error, QStringLiteral("a number is out of range"));
                    return false;
                }
                parameter = static_cast<int32_t>(value);
            }
            // One space ends the word and is dropped. A second one is text.
            if (at < n && text_[at] == u' ')
                ++at;
            // pos_ moves only now, so the errors above point at the backslash. It has to be past
            // the delimiter before `word` runs, because the data of \bin is counted from there.
            pos_ = at;
            return word(std::string_view(letters.data(), static_cast<std::size_t>(length)),
                        parameter, error);
        }
        if (first == u'\'') {
            // Each digit has its own bounds check, so a text that ends after \' or after one digit
            // gives -1 and is not read past its end.
            const int high = pos_ + 2 < n ? hex_value(text_[pos_ + 2]) : -1;
            const int low = pos_ + 3 < n ? hex_value(text_[pos_ + 3]) : -1;
            if (high < 0 || low < 0) {
                fail(error, QStringLiteral("\\' without two hex digits"));
                return false;
            }
            pos_ += 4;
            if (skip_ > 0) {
                --skip_;
                return true;
            }
            // For \'e9 the byte is 14 * 16 + 9 = 233.
            const char byte = static_cast<char>(high * 16 + low);
            const QString decoded = decode_whole_text(QByteArrayView(&byte, 1), encoding::ansi);
            group_start_ = false;
            if (!decoded.isEmpty())
                add(decoded[0].unicode());
            return true;
        }
        pos_ += 2;
        // group_start_ stays set, because the word after \* still counts as the first of its group
        // and `word` reads both flags together.
        if (first == u'*') {
            star_ = true;
            return true;
        }
        if (skip_ > 0) {
            --skip_;
            return true;
        }
        group_start_ = false;
        flush();
        switch (first.unicode()) {
            case u'\\':
            case u'{':
            case u'}':
                add(first.unicode());
                break;
            case u'~':
                add(0x00A0);
                break;
            case u'_':
                add(0x2011);
                break;
            // A backslash at a line end works as \par. Of a CR LF pair, the CR makes the break
            // here and the LF is then dropped by `read`, so there is one break. The test on the
            // destination keeps breaks out of face names.
            case u'\r':
            case u'\n':
                if (state_.where == destination::text)
                    add(u'\n');
                break;
            default:
                break;  // optional hyphen, index and formula marks: nothing shown
        }
        return true;
    }

    bool word(std::string_view name, std::optional<int32_t> parameter, QString* error) {
        if (name == "bin") {
            // Raw bytes follow, as many as the number says.
            const int32_t count = parameter.value_or(0);
            if (count < 0 || count > text_.size() - pos_) {
                fail(error, QStringLiteral("binary data is cut off"));
                return false;
            }
            pos_ += count;
            if (skip_ > 0)
                --skip_;
            return true;
        }
        if (skip_ > 0) {
            --skip_;
            return true;
        }
        // The text gathered so far belongs to the format before this word, so it goes out before
        // the word can change state_.
        flush();
        if (group_start_) {
            group_start_ = false;
            // Only the first word of a group can choose its destination; a \header in the middle
            // of text hides nothing. Inside a hidden group even \fonttbl is passed over.
            const bool star = std::exchange(star_, false);
            if (state_.where == destination::hidden)
                return true;
            if (name == "fonttbl") {
                state_.where = destination::font_table;
                return true;
            }
            if (name == "colortbl") {
                state_.where = destination::colour_table;
                return true;
            }
            // After \* any first word but the two tables hides the group, known or not: {\*\b x}
            // shows nothing.
            if (star || is_hidden_destination(name)) {
                state_.where = destination::hidden;
                return true;
            }
        }
        // A missing number counts as 1, so \b turns bold on just as \b1 does. Words for which a
        // missing number means something else, such as \f and \cf, look at `parameter` itself.
        const int32_t value = parameter.value_or(1);
        if (name == "u") {
            // A UTF-16 unit as a signed 16-bit number, or a code point.
            int64_t code = value;
            if (code < 0)
                code += 65536;
            if (code >= 0 && code <= 0xFFFF) {
                add(static_cast<char16_t>(code));
            } else if (code <= 0x10FFFF) {
                const char32_t point = static_cast<char32_t>(code);
                for (const QChar unit : QString::fromUcs4(&point, 1))
                    add(unit.unicode());
            } else {
                add(0xFFFD);
            }
            skip_ = state_.uc;
            return true;
        }
        if (name == "uc") {
            state_.uc = std::max<int32_t>(0, value);
            return true;
        }
        switch (state_.where) {
            case destination::hidden:
                return true;
            case destination::font_table:
                // Inside the font table \f names the entry being defined; in shown text the same
                // word selects a font.
                if (name == "f")
                    table_font_ = value;
                return true;
            case destination::colour_table: {
                const int32_t component = std::clamp<int32_t>(value, 0, 255);
                if (name == "red")
                    colour_[0] = component;
                else if (name == "green")
                    colour_[1] = component;
                else if (name == "blue")
                    colour_[2] = component;
                else
                    return true;
                // Set by \red0 as well, which is what tells an explicit black entry from an empty
                // one: both leave colour_ at zeros.
                colour_given_ = true;
                return true;
            }
            case destination::text:
                break;
        }
        text_word(name, parameter, value);
        return true;
    }

    // Reached only for shown text and after a flush, so a change made here cannot touch characters
    // gathered earlier. An unknown word matches no branch and has no effect.
    void text_word(std::string_view name, std::optional<int32_t> parameter, int32_t value) {
        const bool on = value != 0;
        if (name == "par" || name == "sect" || name == "page") {
            add(u'\n');
        } else if (const std::optional<char16_t> c = named_character(name)) {
            add(*c);
        } else if (name == "plain") {
            const int32_t uc = state_.uc;
            const destination where = state_.where;
            state_ = group_state{};
            state_.uc = uc;
            state_.where = where;
        } else if (name == "b") {
            state_.bold = on;
        } else if (name == "i") {
            state_.italic = on;
        } else if (is_underline_word(name)) {
            state_.underline = on;
        } else if (name == "ulnone") {
            state_.underline = false;
        } else if (name == "strike" || name == "striked") {
            state_.strikeout = on;
        } else if (name == "f") {
            // Without a number this stores none, and `flush` falls back to the default font.
            state_.font = parameter;
        } else if (name == "fs") {
            state_.half_points = std::clamp<int32_t>(parameter.value_or(0), 0, max_half_points);
        } else if (name == "cf") {
            state_.color = parameter.value_or(0);
        } else if (name == "highlight" || name == "cb" || name == "chcbpat") {
            // The three words share one background, so the last one read wins.
            state_.background = parameter.value_or(0);
        } else if (name == "deff") {
            default_font_ = parameter;
        }
    }

    // A character of the current destination.
    void add(char16_t c) {
        switch (state_.where) {
            case destination::text:
                if (c != 0)
                    pending_ += QChar(c);
                break;
            case destination::font_table:
                // Blanks before a name are no part of it. Leaving them out
                // keeps the name empty until it has a character, so that the
                // end of a group tells a blank entry in constant time, however
                // many blank groups went before.
                if (c == u';')
                    end_font();
                else if (c != 0 && !(font_name_.isEmpty() && QChar::isSpace(c)))
                    font_name_ += QChar(c);
                break;
            case destination::colour_table:
                if (c == u';') {
                    // A semicolon closes an entry even when it is empty, which keeps the positions
                    // in step with the numbers of \cf. \red1\green2\blue3; gives 1 + 512 + 196608
                    // = 197121.
                    colours_.push_back(colour_given_
                                           ? std::optional<int32_t>(colour_[0] + 256 * colour_[1] +
                                                                    65536 * colour_[2])
                                           : std::nullopt);
                    colour_ = {0, 0, 0};
                    colour_given_ = false;
                }
                break;
            case destination::hidden:
                break;
        }
    }

    void end_font() {
        // A name without an \f number is dropped, and a number defined twice keeps the later name.
        // Both members are then cleared so that nothing leaks into the next entry.
        if (table_font_)
            fonts_.insert(*table_font_, face_number(font_name_.trimmed()));
        font_name_.clear();
        table_font_.reset();
    }

    // The number of a face name, each name numbered once: time spent on a
    // name is spent once per font entry, never again per run.
    int32_t face_number(const QString& name) {
        // The empty name is found here as number 0, because the map starts with it.
        const auto known = face_numbers_.constFind(name);
        if (known != face_numbers_.cend())
            return *known;
        const auto number = static_cast<int32_t>(faces_.size());
        faces_.push_back(name);
        face_numbers_.insert(name, number);
        return number;
    }

    // A font entry in a group of its own may lack its semicolon.
    void end_group() {
        if (state_.where == destination::font_table && !font_name_.isEmpty())
            end_font();
    }

    std::optional<int32_t> colour_at(int32_t index) const {
        // The index comes straight from the text, so it may be negative or past the table. Either
        // way the colour is absent.
        if (index < 0 || static_cast<std::size_t>(index) >= colours_.size())
            return std::nullopt;
        return colours_[static_cast<std::size_t>(index)];
    }

    // Puts the text gathered in the current format into the document. Runs
    // are told apart by their face's number and the rest of the format, so
    // that two fonts of one long name never compare the name: the face text
    // goes into a run only when a new run starts.
    void flush() {
        if (pending_.isEmpty())
            return;
        rtf_format format;
        format.bold = state_.bold;
        format.italic = state_.italic;
        format.underline = state_.underline;
        format.strikeout = state_.strikeout;
        format.half_points = state_.half_points;
        format.color = colour_at(state_.color);
        // Background 0 means none whatever the table holds, while \cf0 is looked up: a table whose
        // first entry is explicit black makes \cf0 black.
        format.background = state_.background != 0 ? colour_at(state_.background) : std::nullopt;
        const std::optional<int32_t> font = state_.font ? state_.font : default_font_;
        // A font number missing from the table gives face 0, the empty one. The \deff number is
        // resolved here because the word may stand before the font table.
        const int32_t face = font ? fonts_.value(*font, 0) : 0;
        // The test for an empty document is needed: last_format_ starts out equal to a plain
        // format, when there is no run yet to extend.
        if (!document_.runs.empty() && face == last_face_ && format == last_format_) {
            document_.runs.back().text += pending_;
        } else {
            // Stored before the face text is filled in. With the face in it, the comparison above
            // would fail for every named face, and each flush would start a new run.
            last_format_ = format;
            last_face_ = face;
            format.face = faces_[static_cast<std::size_t>(face)];
            document_.runs.push_back(rtf_run{pending_, std::move(format)});
        }
        pending_.clear();
    }

    QStringView text_;
    qsizetype pos_ = 0;
    std::vector<group_state> stack_;
    group_state state_;
    bool group_start_ = false;  // no word or text yet in the group just opened
    bool star_ = false;         // the group was opened with \*
    int64_t skip_ = 0;          // characters still to skip after a \u
    QString pending_;
    rtf_document document_;
    QHash<int32_t, int32_t> fonts_;          // font number to face number
    std::vector<QString> faces_{QString()};  // by number; 0 the default, empty face
    QHash<QString, int32_t> face_numbers_{{QString(), 0}};
    rtf_format last_format_;  // the last run's format but its face, which stays empty
    int32_t last_face_ = 0;
    std::optional<int32_t> default_font_;
    std::optional<int32_t> table_font_;
    QString font_name_;
    std::vector<std::optional<int32_t>> colours_;
    std::array<int32_t, 3> colour_{0, 0, 0};
    bool colour_given_ = false;
};

// The writer: the tables first, then each run with what changed of the
// format before it.
class writer {
public:
    // Lists faces and colours in the order of first use; a place in the list becomes the number in
    // the table. Only a reference to the document is kept, so the document must outlive the
    // writer.
    explicit writer(const rtf_document& document) : document_(document) {
        for (const rtf_run& run : document.runs) {
            if (!faces_.contains(run.format.face))
                faces_.append(run.format.face);
            for (const std::optional<int32_t>& c : {run.format.color, run.format.background})
                if (c && std::find(colours_.begin(), colours_.end(), *c) == colours_.end())
                    colours_.push_back(*c);
        }
        // The header names font 0 as the default, so a document without runs still gets one entry.
        if (faces_.isEmpty())
            faces_.append(QString());
    }

    QString write() {
        out_ = QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl");
        for (qsizetype f = 0; f < faces_.size(); ++f) {
            out_ += QStringLiteral("{\\f%1\\fnil\\fcharset0 ").arg(f);
            face_text(faces_[f]);
            out_ += QStringLiteral(";}");
        }
        out_ += QStringLiteral("}\r\n");
        if (!colours_.empty()) {
            out_ += QStringLiteral("{\\colortbl ;");
            // Undoes the sum made by the reader: 197121 gives \red1\green2\blue3.
            for (const int32_t c : colours_)
                out_ += QStringLiteral("\\red%1\\green%2\\blue%3;")
                            .arg(c & 0xFF)
                            .arg((c >> 8) & 0xFF)
                            .arg((c >> 16) & 0xFF);
            out_ += QStringLiteral("}\r\n");
        }
        out_ += QStringLiteral("\\viewkind4\\uc1\\pard");
        // Null for the first run, which makes `format` write its font even when that is font 0.
        const rtf_format* before = nullptr;
        for (const rtf_run& run : document_.runs) {
            format(before, run.format);
            text(run.text);
            before = &run.format;
        }
        out_ += QStringLiteral("}\r\n");
        return out_;
    }

private:
    // Leaves the word open. Another control word ends it with its own backslash, so the space is
    // put off until `character` finds that plain text follows.
    void word(QStringView name, std::optional<int32_t> parameter = std::nullopt) {
        out_ += u'\\';
        out_ += name;
        if (parameter)
            out_ += QString::number(*parameter);
        delimit_ = true;
    }

    int32_t colour_index(const std::optional<int32_t>& colour) const {
        if (!colour)
            return 0;
        // One is added because entry 0 is the empty automatic one, so the first colour is \cf1.
        // The search finds its colour, since the constructor took in those of every run.
        return static_cast<int32_t>(std::find(colours_.begin(), colours_.end(), *colour) -
                                    colours_.begin()) +
               1;
    }

    // The control words from one format to the next; \plain and everything
    // set when the size goes back to the default, which has no word of its
    // own.
    void format(const rtf_format* before, const rtf_format& now) {
        const rtf_format plain;
        bool face = before == nullptr || before->face != now.face;
        if (before != nullptr && before->half_points != 0 && now.half_points == 0) {
            word(u"plain");
            // From here on the differences are taken from the defaults. Going from bold at 24 half
            // points to bold at 0 writes \plain, \f and \b: the \b is repeated because \plain took
            // it away.
            before = &plain;
            face = true;  // \plain goes back to the default face
        }
        if (face)
            word(u"f", static_cast<int32_t>(faces_.indexOf(now.face)));
        if (now.half_points != 0 && (before == nullptr || before->half_points != now.half_points))
            word(u"fs", now.half_points);
        const rtf_format& b = before != nullptr ? *before : plain;
        if (b.color != now.color)
            word(u"cf", colour_index(now.color));
        if (b.background != now.background)
            word(u"highlight", colour_index(now.background));
        if (b.bold != now.bold)
            now.bold ? word(u"b") : word(u"b", 0);
        if (b.italic != now.italic)
            now.italic ? word(u"i") : word(u"i", 0);
        if (b.underline != now.underline)
            now.underline ? word(u"ul") : word(u"ulnone");
        if (b.strikeout != now.strikeout)
            now.strikeout ? word(u"strike") : word(u"strike", 0);
    }

    // A face name: every character as itself, never a break or tab word,
    // since the font table takes no such words.
    void face_text(QStringView name) {
        for (const QChar c : name) {
            const char16_t u = c.unicode();
            if (u >= 0x20 && u < 0x7F)
                character(c);
            else if (u != 0)
                other(c);
        }
        delimit_ = false;
    }

    void character(QChar c) {
        const char16_t u = c.unicode();
        // The escape starts with a backslash, which itself ends a control word before it, so no
        // space is due.
        if (u == u'\\' || u == u'{' || u == u'}') {
            out_ += u'\\';
            out_ += c;
            delimit_ = false;
            return;
        }
        // Without this space "old" after \b would read as the word \bold, a digit would join the
        // word's number, and a space of the text would be taken for the delimiter.
        if (std::exchange(delimit_, false))
            out_ += u' ';
        out_ += c;
    }

    // A character outside printable ASCII: \'hh when the code page holds it,
    // else the UTF-16 unit as a signed number and a question mark for readers
    // without Unicode.
    void other(QChar c) {
        const QByteArray ansi = encode_ansi(QStringView(&c, 1));
        if (ansi.size() == 1 && ansi[0] != '?')
            out_ += QStringLiteral("\\'%1").arg(static_cast<uint8_t>(ansi[0]), 2, 16, QChar(u'0'));
        else
            out_ += QStringLiteral("\\u%1?").arg(static_cast<int16_t>(c.unicode()));
        delimit_ = false;
    }

    void text(QStringView text) {
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            if (u == u'\n' || u == paragraph_separator) {
                word(u"par");
                // The line end closes \par in place of a space, and the reader drops it.
                out_ += QStringLiteral("\r\n");
                delimit_ = false;
                continue;
            }
            if (u == line_separator) {
                word(u"line");
                continue;
            }
            if (u == u'\t') {
                // As with \line, the word stays open: a tab between "a" and "b" is written as
                // "a\tab b".
                word(u"tab");
                continue;
            }
            // Dropped, as the reader drops NUL from shown text too.
            if (u == 0)
                continue;
            if (u >= 0x20 && u < 0x7F)
                character(c);
            else
                other(c);
        }
    }

    const rtf_document& document_;
    QStringList faces_;
    std::vector<int32_t> colours_;
    QString out_;
    bool delimit_ = false;  // a control word was written and text follows
};

}  // namespace

// A new reader for each call, so no state carries over. `error` keeps its old content when reading
// succeeds.
std::optional<rtf_document> rtf_read(QStringView text, QString* error) {
    return reader(text).read(error);
}

QString rtf_write(const rtf_document& document) {
    return writer(document).write();
}

QString rtf_black_first_colour(QString rtf) {
    static const QString automatic_first = QStringLiteral("{\\colortbl ;\\");
    static const QString black_first = QStringLiteral("{\\colortbl\\red0\\green0\\blue0;\\");
    // The search text ends with the backslash of the next entry, which is what leaves a table of
    // only the empty entry alone. One semicolon replaces one, so \cf1 still finds its colour.
    const qsizetype at = rtf.indexOf(automatic_first);
    if (at >= 0)
        rtf.replace(at, automatic_first.size(), black_first);
    return rtf;
}

}  // namespace tarnvik
