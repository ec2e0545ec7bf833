/*
 * Turns colour names, keyword tables and the owner's view choices into Scintilla messages sent
 * through of_sendeditor. A language set-up is a constant table that apply_setup walks through:
 * lexer, two keyword lists, nine style colours, then the comment prefix that the line commands
 * read later. The font and margin-background setters send their value at once and also keep it in
 * a field of the control. The fold colours are only stored, and reach the component when
 * of_enablefolding runs, so a colour changed afterwards needs another call.
 */
#include <QApplication>
#include <QPalette>
#include <array>
#include <utility>

#include "base/text_functions.h"
#include "editor/mixed_direction_runs.h"
#include "runtime/datawindow/dw_color.h"
#include "u_scilexer.h"

// Lexers, keyword lists, colour names, fonts, margins, view options and
// folding of the source editor.
namespace tarnvik {

namespace {

// The keyword lists the two set-ups load: lower-case words, each followed by
// exactly one blank, the last one too.
constexpr char sql_keywords[] =
    "add all alter and any as asc begin between break by call cascade case cast "
    "check checkpoint close comment commit connect constraint continue convert "
    "create cross current cursor dbspace declare default delete desc distinct do "
    "drop dynamic else elseif encrypted end endif escape exception exec execute "
    "exists fetch first for foreign from full grant group having holdlock identified "
    "if in index inner inout insensitive insert instead into is isolation join key "
    "left like lock match membership message mode modify natural new no noholdlock "
    "not null of off on open option or order others out outer passthrough precision "
    "prepare primary print privileges procedure publication raiserror readtext "
    "references release remote rename resource restrict return revoke right rollback "
    "save savepoint scroll select set share some sqlcode sqlstate start stop "
    "subtransaction synchronize syntax_error table temporary then to top trigger "
    "truncate tsequal union unique unknown update user using validate values "
    "variable varying view when where while with work writetext ";
// A list apart from sql_keywords, so that the lexer can style type names differently. Adjacent
// literals are joined with nothing between them, so the blank before each closing quote matters:
// without it "long" and "numeric" would become one word.
constexpr char sql_types[] =
    "binary bit char date datetime decimal double float integer int money long "
    "numeric real smalldatetime smallint smallmoney text time timestamp tinyint "
    "varbinary varchar ";
constexpr char pb_keywords[] =
    "alias and autoinstantiate call case catch choose close commit connect constant "
    "continue create cursor declare delete describe descriptor destroy disconnect do "
    "dynamic else elseif end enumerated event execute exit external false fetch "
    "finally first for forward from function global goto halt if immediate indirect "
    "insert into intrinsic is last library loop native next not of on open or parent "
    "post prepare prior private privateread privatewrite procedure protected "
    "protectedread protectedwrite prototypes public readonly ref return rollback "
    "rpcfunc select selectblob shared static step subroutine super system systemread "
    "systemwrite then this throw throws to trigger true try type until update "
    "updateblob using variables while with within ";
constexpr char pb_types[] =
    "blob boolean byte char character date datetime decimal dec double integer int "
    "longlong long real string time unsignedinteger unsignedint uint unsignedlong "
    "ulong ";

// The colour names the editor knows, as red + 256 green + 65536 blue.
constexpr std::array<std::pair<const char16_t*, int32_t>, 23> colour_names{{
    {u"Aqua", 16776960},  {u"Black", 0},          {u"Blue", 16711680},        {u"Brown", 19350},
    {u"Cream", 15793151}, {u"Fuchsia", 16711935}, {u"Gray", 8421504},         {u"Green", 32768},
    {u"Lime", 65280},     {u"Maroon", 128},       {u"Medium Gray", 10789024}, {u"Mint", 12639424},
    {u"Navy", 8388608},   {u"Olive", 32896},      {u"Orange", 33023},         {u"Pink", 8388863},
    {u"Purple", 8388736}, {u"Red", 255},          {u"Silver", 12632256},      {u"Sky", 15780518},
    {u"Teal", 8421376},   {u"White", 16777215},   {u"Yellow", 65535},
}};
constexpr int32_t colour_white = 16777215;

// What one lexer set-up loads: the lexer by name, the key for its keyword
// lists, the colours of its nine styles in the order they are sent, and the
// line-comment prefix.
struct lexer_setup {
    const char* lexer;
    // Not the lexer's name: powerbuilder_setup pairs the lexer "cppnocase" with the lists of "pb".
    const char16_t* language;
    // Style number and colour name. The names are resolved by of_color, which turns a misspelt one
    // into white without reporting it.
    std::array<std::pair<int32_t, const char16_t*>, 9> style_colours;
    const char16_t* comment_prefix;
};

const lexer_setup sql_setup{
    "sql",
    u"sql",
    {{{0, u"Black"},
      {1, u"Green"},
      {2, u"Green"},
      {3, u"Green"},
      {4, u"Navy"},
      {5, u"Blue"},
      {6, u"Maroon"},
      {7, u"Maroon"},
      {16, u"Purple"}}},
    u"--",
};

// Lists the same nine style numbers as sql_setup, so switching between the two leaves no colour of
// the other behind. Styles 1 to 3 and style 5 have blue and green the other way round.
const lexer_setup powerbuilder_setup{
    "cppnocase",
    u"pb",
    {{{0, u"Black"},
      {1, u"Blue"},
      {2, u"Blue"},
      {3, u"Blue"},
      {4, u"Navy"},
      {5, u"Green"},
      {6, u"Maroon"},
      {7, u"Maroon"},
      {16, u"Purple"}}},
    u"//",
};

// The lexer has to come first: Scintilla hands keyword lists to the lexer in force, and one chosen
// afterwards would start without them.
void apply_setup(u_scilexer& editor, const lexer_setup& setup) {
    editor.of_setlanguage(QString::fromLatin1(setup.lexer));
    const QString language = QString::fromUtf16(setup.language);
    // A named string, because of_sendeditor takes its text by non-const reference and writes the
    // buffer back into it.
    QString ls_keywords = u_scilexer::of_getkeywords(0, language);
    editor.of_sendeditor(QsciScintillaBase::SCI_SETKEYWORDS, 0, ls_keywords);
    QString ls_datatypes = u_scilexer::of_getkeywords(1, language);
    editor.of_sendeditor(QsciScintillaBase::SCI_SETKEYWORDS, 1, ls_datatypes);
    for (const auto& [style, colour] : setup.style_colours)
        editor.of_sendeditor(QsciScintillaBase::SCI_STYLESETFORE, style,
                             editor.of_color(QString::fromUtf16(colour)));
    // Affects later line commands only; text already commented keeps its prefix. After of_set_sql,
    // of_uncommentselected removes a leading "--" but leaves a line that starts with "//".
    editor.is_commentchar = QString::fromUtf16(setup.comment_prefix);
}

}  // namespace

int32_t u_scilexer::of_setlanguage(const QString& as_language) {
    QString language = as_language;
    return of_sendeditor(SCI_SETLEXERLANGUAGE, 0, language);
}

// The name passes through wordcap and is then compared exactly, so a table entry must be spelled
// the way wordcap returns it. Orange is 33023 = 255 + 256 * 128: red 255, green 128, blue 0, the
// layout Scintilla takes for colours.
int32_t u_scilexer::of_color(const QString& as_colorname) const {
    const QString name = wordcap(as_colorname);
    for (const auto& [listed, value] : colour_names) {
        if (name == QStringView(listed))
            return value;
    }
    // An unknown name gives the same number as "White", so a caller cannot tell the two apart.
    return colour_white;
}

// Set 0 holds the keywords and set 1 the type names; the language key ignores case. Any other set
// or language gives a null string, not an error.
QString u_scilexer::of_getkeywords(int16_t ai_keyset, const QString& as_language) {
    const QString language = as_language.toLower();
    if (language == QLatin1String("sql")) {
        if (ai_keyset == 0)
            return QString::fromLatin1(sql_keywords);
        if (ai_keyset == 1)
            return QString::fromLatin1(sql_types);
    } else if (language == QLatin1String("pb")) {
        if (ai_keyset == 0)
            return QString::fromLatin1(pb_keywords);
        if (ai_keyset == 1)
            return QString::fromLatin1(pb_types);
    }
    return QString();
}

void u_scilexer::of_set_sql() {
    apply_setup(*this, sql_setup);
}

void u_scilexer::of_set_powerbuilder() {
    apply_setup(*this, powerbuilder_setup);
}

// Reaches STYLE_DEFAULT only, as do the size, bold and italic setters below. In Scintilla the
// other styles keep their own font until SCI_STYLECLEARALL copies the default over them, which
// also resets their colours.
int32_t u_scilexer::of_setfont(const QString& as_font) {
    ifacename = as_font;
    QString font = as_font;
    return of_sendeditor(SCI_STYLESETFONT, style_default, font);
}

int32_t u_scilexer::of_setfontsize(int16_t ai_size) {
    itextsize = ai_size;
    return of_sendeditor(SCI_STYLESETSIZE, style_default, ai_size);
}

int32_t u_scilexer::of_setfontbold(bool ab_bold) {
    ibold = ab_bold;
    return of_sendeditor(SCI_STYLESETBOLD, style_default, ab_bold ? 1 : 0);
}

int32_t u_scilexer::of_setfontitalic(bool ab_italic) {
    iitalic = ab_italic;
    return of_sendeditor(SCI_STYLESETITALIC, style_default, ab_italic ? 1 : 0);
}

void u_scilexer::of_showlinenumbers(bool ab_show) {
    ib_shownumbers = ab_show;
    // A fixed width, whatever the number of lines, the font or the zoom.
    of_sendeditor(SCI_SETMARGINWIDTHN, 0, ib_shownumbers ? 45 : 0);
}

int32_t u_scilexer::of_showindentguides(bool ab_show) {
    ib_indentguides = ab_show;
    // 1 is SC_IV_REAL: guides appear only inside real indentation.
    return of_sendeditor(SCI_SETINDENTATIONGUIDES, ab_show ? 1 : 0);
}

void u_scilexer::of_showwhitespace(bool ab_show) {
    of_sendeditor(SCI_SETVIEWWS, ab_show ? SCWS_VISIBLEALWAYS : SCWS_INVISIBLE);
}

void u_scilexer::of_showeol(bool ab_show) {
    of_sendeditor(SCI_SETVIEWEOL, ab_show ? 1 : 0);
}

int32_t u_scilexer::of_setusepopup(bool ab_usepopup) {
    ib_usepopup = ab_usepopup;
    return of_sendeditor(SCI_USEPOPUP, ab_usepopup ? 1 : 0);
}

int32_t u_scilexer::of_setmargintextcolor(int32_t al_textcolor) {
    return of_sendeditor(SCI_STYLESETFORE, style_linenumber, al_textcolor);
}

// Recolours the line-number margin at once. The fold margin takes the stored colour only at the
// next of_enablefolding.
int32_t u_scilexer::of_setmarginbackcolor(int32_t al_backcolor) {
    il_margincolor = al_backcolor;
    return of_sendeditor(SCI_STYLESETBACK, style_linenumber, il_margincolor);
}

int32_t u_scilexer::of_setselectcolor(int32_t al_backcolor) {
    il_selectcolor = al_backcolor;
    mixed_direction_runs::set_selection_back(*this, il_selectcolor);
    return 0;  // the component's answer to a colour set
}

uint32_t u_scilexer::of_getsyscolor(int16_t ai_index) const {
    // Windows' system colour indices run from 0 (scroll bar) to 30 (menu
    // bar) and answer 0 outside; here they are read from the palette, in
    // the layout 0x00BBGGRR.
    if (ai_index < 0 || ai_index > 30)
        return 0;
    return static_cast<uint32_t>(dw_color_number(dw_system_color(ai_index, palette())));
}

// The fold colours wait for the next of_enablefolding.
void u_scilexer::of_setfoldboxcolor(int32_t al_color) {
    // -1 is reserved: of_enablefolding replaces it with the margin colour.
    il_foldforecolor = al_color;
}

void u_scilexer::of_setfoldmarkercolor(int32_t al_color) {
    il_foldbackcolor = al_color;
}

void u_scilexer::of_setfoldlinecolor(int32_t al_color) {
    il_foldlinecolor = al_color;
}

void u_scilexer::of_enablefolding() {
    constexpr int32_t fold_margin = margin_script_fold_index;
    of_sendeditor(SCI_SETMARGINWIDTHN, fold_margin, 20);
    of_sendeditor(SCI_SETMARGINTYPEN, fold_margin, SC_MARGIN_SYMBOL);
    // Only the folding markers show in this margin, so the circles of of_findall stay out of it.
    // The mask uses the top bit, hence the cast to the signed parameter.
    of_sendeditor(SCI_SETMARGINMASKN, fold_margin, static_cast<int32_t>(SC_MASK_FOLDERS));
    of_sendeditor(SCI_SETFOLDFLAGS, SC_FOLDFLAG_LINEAFTER_CONTRACTED);

    QString ls_option = QStringLiteral("1");
    // These properties are read by the lexer, which computes the fold levels. ls_option can serve
    // every pass because the buffer written back still reads "1".
    for (const char* property : {"fold", "fold.comment", "fold.preprocessor"})
        of_sendeditor(SCI_SETPROPERTY, QString::fromLatin1(property), ls_option);
    // Blank lines after a block stay visible when it is folded.
    ls_option = QStringLiteral("0");
    of_sendeditor(SCI_SETPROPERTY, QStringLiteral("fold.compact"), ls_option);

    // Plus boxes mark contracted headers and minus boxes open ones, the connected forms being for
    // nested blocks; the last three draw the lines between them.
    constexpr std::array<std::pair<int32_t, int32_t>, 7> folder_symbols{{
        {SC_MARKNUM_FOLDER, SC_MARK_BOXPLUS},
        {SC_MARKNUM_FOLDEROPEN, SC_MARK_BOXMINUS},
        {SC_MARKNUM_FOLDEREND, SC_MARK_BOXPLUSCONNECTED},
        {SC_MARKNUM_FOLDEROPENMID, SC_MARK_BOXMINUSCONNECTED},
        {SC_MARKNUM_FOLDERMIDTAIL, SC_MARK_TCORNER},
        {SC_MARKNUM_FOLDERSUB, SC_MARK_VLINE},
        {SC_MARKNUM_FOLDERTAIL, SC_MARK_LCORNER},
    }};
    for (const auto& [marker, symbol] : folder_symbols)
        of_sendeditor(SCI_MARKERDEFINE, marker, symbol);

    // -1 stands for the margin colour of the first set-up; from then on the
    // box markers keep that colour.
    if (il_foldforecolor == -1)
        il_foldforecolor = il_margincolor;
    // For box symbols Scintilla fills with the fore colour and draws outline and sign in the back
    // colour. The line and corner symbols use the back colour alone, so they are left out here but
    // included in the next loop.
    for (const int32_t marker :
         {SC_MARKNUM_FOLDER, SC_MARKNUM_FOLDEROPEN, SC_MARKNUM_FOLDEREND, SC_MARKNUM_FOLDEROPENMID})
        of_sendeditor(SCI_MARKERSETFORE, marker, il_foldforecolor);
    for (const auto& [marker, symbol] : folder_symbols)
        of_sendeditor(SCI_MARKERSETBACK, marker, il_foldbackcolor);

    // Makes a click in this margin raise a margin-click notification instead of selecting lines.
    of_sendeditor(SCI_SETMARGINSENSITIVEN, fold_margin, 1);
    // Scintilla draws the line below a contracted fold in the default style's text colour.
    of_sendeditor(SCI_STYLESETFORE, style_default, il_foldlinecolor);
    of_sendeditor(SCI_SETFOLDMARGINCOLOUR, 1, il_margincolor);
    // The fold margin is a fine pattern of two colours; giving both the same value makes it plain.
    of_sendeditor(SCI_SETFOLDMARGINHICOLOUR, 1, il_margincolor);
}

}  // namespace tarnvik
