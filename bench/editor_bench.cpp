// The source editor on large texts, in a frame of the program with an INI of
// its own in a temporary folder:
//  - a 1,048,576-byte object source loaded into an editor sheet through its
//    file loader, until the whole text is highlighted (SCI_COLOURISE over the
//    whole document has returned);
//  - replace all of a name that occurs 10,000 times in a text of about a
//    megabyte, in one editor control with the object-source highlighting;
//  - the undo of that replace all by its key, Ctrl+Z, and its redo, Ctrl+Y;
//  - Comment Selection over the whole 1,048,576-byte source (some 33,000
//    lines, one edit each) and its undo.
//
// Always on the offscreen platform.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <chrono>
#include <memory>

#include "app/app_environment.h"
#include "app/w_lib_frame.h"
#include "editor/u_scilexer.h"
#include "editor/w_lib_notepad.h"
#include "runtime/window_state.h"

using namespace tarnvik;

namespace {

// Scintilla's numbers for what the benchmarks check, by the component's own
// names.
constexpr int32_t sci_getlength = QsciScintillaBase::SCI_GETLENGTH;
constexpr int32_t sci_getstyleat = QsciScintillaBase::SCI_GETSTYLEAT;
constexpr int32_t sci_getendstyled = QsciScintillaBase::SCI_GETENDSTYLED;
constexpr int32_t sci_getlexer = QsciScintillaBase::SCI_GETLEXER;
constexpr int32_t sci_colourise = QsciScintillaBase::SCI_COLOURISE;
constexpr int32_t sclex_cppnocase = QsciScintillaBase::SCLEX_CPPNOCASE;
constexpr int32_t sce_c_word = 5;  // the keyword style of the C-family lexers

constexpr qsizetype source_size = 1'048'576;
constexpr int replace_hits = 10'000;

// The program with its services and its frame, on an INI, config folder,
// runtime folder and instance name of its own, with scripted dialogs.
struct program {
    test::app_environment env;
    w_lib_frame* frame = nullptr;

    program() { frame = &env.open_frame(); }
    ~program() {
        frame->mdi_1()->closeAllSubWindows();
        settle();
    }

    // Runs what the event loop would: posted events and deferred deletions.
    static void settle() {
        for (int i = 0; i < 5; ++i) {
            QApplication::processEvents();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
};

std::unique_ptr<program>& the_program() {
    static std::unique_ptr<program> made;
    return made;
}

// One function of an exported window source: declarations, a loop, a
// condition, strings and both kinds of comment, as object sources hold them.
QByteArray source_function(int n) {
    const QByteArray number = QByteArray::number(n);
    return "public function integer of_compute_" + number +
           " (long al_count, string as_name);// sums the values of entry " + number +
           "\r\n"
           "long ll_index, ll_total = 0\r\n"
           "string ls_text = \"entry " +
           number +
           "\"\r\n"
           "/* walk the rows and add what they hold */\r\n"
           "for ll_index = 1 to al_count\r\n"
           "\tif ll_index > 10 and as_name <> \"\" then\r\n"
           "\t\tll_total = ll_total + dw_1.GetItemNumber(ll_index, \"value\")\r\n"
           "\telse\r\n"
           "\t\tls_text += string(ll_index) // not counted\r\n"
           "\tend if\r\n"
           "next\r\n"
           "return ll_total\r\n"
           "end function\r\n\r\n";
}

// A window source of exactly `size` bytes: the export header, the type
// declarations and as many functions as fit, the rest filled with a comment.
QByteArray power_script_source(qsizetype size) {
    QByteArray text =
        "$PBExportHeader$w_bench.srw\r\n"
        "forward\r\nglobal type w_bench from window\r\nend type\r\n"
        "type dw_1 from datawindow within w_bench\r\nend type\r\nend forward\r\n\r\n"
        "global type w_bench from window\r\ninteger width = 2500\r\ninteger height = 1800\r\n"
        "string title = \"Benchmark\"\r\ndw_1 dw_1\r\nend type\r\nglobal w_bench w_bench\r\n\r\n"
        "forward prototypes\r\nend prototypes\r\n\r\n";
    for (int n = 1;; ++n) {
        const QByteArray next = source_function(n);
        if (text.size() + next.size() > size)
            break;
        text += next;
    }
    const qsizetype rest = size - text.size();
    if (rest >= 4)
        text += "//" + QByteArray(rest - 4, 'x') + "\r\n";
    else
        text += QByteArray(rest, ' ');
    return text;
}

// The text of the replace benchmark: one line per hit, each with the name
// once among other names that begin alike.
QString replace_text() {
    QByteArray text;
    for (int n = 0; n < replace_hits; ++n)
        text += "\tll_counter = ll_counter_old + ll_count * " + QByteArray::number(n) +
                " // ll_counted, ll_countdown: not the name\r\n";
    return QString::fromUtf8(text);
}

// --- loading and highlighting

void BM_editor_load_colourise(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("w_bench.srw"));
    const QByteArray source = power_script_source(source_size);
    {
        QFile file(path);
        if (!dir.isValid() || !file.open(QIODevice::WriteOnly) ||
            file.write(source) != source.size()) {
            state.SkipWithError("the source could not be written");
            return;
        }
    }
    program& p = *the_program();
    int32_t length = 0, styled = 0, lexer = 0, keyword_style = 0;
    const auto keyword_at = static_cast<int32_t>(source.indexOf("\r\nfor ") + 2);
    for (auto _ : state) {
        w_lib_notepad* sheet = w_lib_notepad::open_sheet(*p.frame);
        if (sheet == nullptr) {
            state.SkipWithError("the editor sheet did not open");
            return;
        }
        program::settle();
        const auto start = std::chrono::steady_clock::now();
        const int16_t loaded = sheet->wf_load(path);
        sheet->uo_editor->of_sendeditor(sci_colourise, 0, -1);
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        length = sheet->uo_editor->of_sendeditor(sci_getlength);
        styled = sheet->uo_editor->of_sendeditor(sci_getendstyled);
        lexer = sheet->uo_editor->of_sendeditor(sci_getlexer);
        keyword_style = sheet->uo_editor->of_sendeditor(sci_getstyleat, keyword_at);
        window_of(sheet)->close();
        program::settle();
        if (loaded != 1) {
            state.SkipWithError("wf_load did not load the source");
            return;
        }
    }
    state.counters["bytes"] = length;
    state.SetBytesProcessed(state.iterations() * source_size);
    state.counters["styled"] = styled;
    if (length != source_size || styled != length || lexer != sclex_cppnocase ||
        keyword_style != sce_c_word)
        state.SkipWithError("the source was not loaded whole or not highlighted as PowerScript");
}

// --- replace all

void BM_editor_replace_all(benchmark::State& state) {
    const QString text = replace_text();
    const QString name = QStringLiteral("ll_count");
    const QString replacement = QStringLiteral("ll_number_of_rows");
    u_scilexer editor;
    editor.of_set_powerbuilder();
    int32_t replaced = 0;
    bool whole = true;
    for (auto _ : state) {
        editor.of_settext(text);
        editor.of_setnotmodified();
        const auto start = std::chrono::steady_clock::now();
        replaced = editor.of_replaceall(name, replacement, false, true, false);
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        whole = whole && editor.of_gettext().count(replacement) == replace_hits;
    }
    state.counters["replaced"] = replaced;
    state.counters["bytes"] = static_cast<double>(text.toUtf8().size());
    if (replaced != replace_hits || !whole)
        state.SkipWithError("replace all did not replace every hit of the whole word");
}

// --- undo and redo of a replace all

// Presses `key` with Ctrl in `editor`, as the keyboard does.
void press_ctrl(u_scilexer& editor, Qt::Key key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::ControlModifier);
    QApplication::sendEvent(&editor, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::ControlModifier);
    QApplication::sendEvent(&editor, &release);
}

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The time is the undo's; the redo's stands in the counter "redo_s".
void BM_editor_undo_replace_all(benchmark::State& state) {
    const QString text = replace_text();
    const QString name = QStringLiteral("ll_count");
    const QString replacement = QStringLiteral("ll_number_of_rows");
    u_scilexer editor;
    editor.of_set_powerbuilder();
    bool whole = true;
    double redo_seconds = 0;
    for (auto _ : state) {
        editor.of_settext(text);
        editor.of_setnotmodified();
        const int32_t replaced = editor.of_replaceall(name, replacement, false, true, false);
        const auto undo_start = std::chrono::steady_clock::now();
        press_ctrl(editor, Qt::Key_Z);
        state.SetIterationTime(seconds_since(undo_start));
        whole = whole && replaced == replace_hits && editor.of_gettext() == text &&
                !editor.of_ismodified();
        const auto redo_start = std::chrono::steady_clock::now();
        press_ctrl(editor, Qt::Key_Y);
        redo_seconds += seconds_since(redo_start);
        whole = whole && editor.of_gettext().count(replacement) == replace_hits;
    }
    state.counters["hits"] = replace_hits;
    state.counters["redo_s"] = benchmark::Counter(redo_seconds, benchmark::Counter::kAvgIterations);
    if (!whole)
        state.SkipWithError("undo or redo did not take the whole replace all back or again");
}

// --- comment selection over a whole source

// The time is the comment's and its undo's together; each stands in a
// counter of its own, "comment_s" and "undo_s".
void BM_editor_comment_all(benchmark::State& state) {
    const QString source = QString::fromUtf8(power_script_source(source_size));
    // "//" at the start of every line; the empty line after the last line
    // end lies outside the selection's lines.
    const QString commented =
        QStringLiteral("//") +
        source.chopped(2).replace(QStringLiteral("\r\n"), QStringLiteral("\r\n//")) +
        QStringLiteral("\r\n");
    u_scilexer editor;
    editor.of_set_powerbuilder();
    int32_t lines = 0;
    bool whole = true;
    double comment_seconds = 0, undo_seconds = 0;
    for (auto _ : state) {
        editor.of_settext(source);
        editor.of_setnotmodified();
        editor.of_selectall();
        // The lines commented: all but the empty one after the last line end.
        lines = editor.of_sendeditor(QsciScintillaBase::SCI_GETLINECOUNT) - 1;
        const auto comment_start = std::chrono::steady_clock::now();
        editor.of_commentselected();
        const double comment = seconds_since(comment_start);
        whole = whole && editor.of_gettext() == commented;
        const auto undo_start = std::chrono::steady_clock::now();
        editor.of_undo();
        const double undo = seconds_since(undo_start);
        state.SetIterationTime(comment + undo);
        comment_seconds += comment;
        undo_seconds += undo;
        whole = whole && editor.of_gettext() == source && !editor.of_canundo();
    }
    state.counters["lines"] = lines;
    state.counters["comment_s"] =
        benchmark::Counter(comment_seconds, benchmark::Counter::kAvgIterations);
    state.counters["undo_s"] = benchmark::Counter(undo_seconds, benchmark::Counter::kAvgIterations);
    if (!whole)
        state.SkipWithError("a line was not commented, or the undo was not one whole step");
}

BENCHMARK(BM_editor_load_colourise)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_editor_replace_all)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_editor_undo_replace_all)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_editor_comment_all)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Never a window on the user's desktop, nor a file in a shared runtime folder.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const test::scoped_runtime_folder runtime;
    QApplication app(argc, argv);
    the_program() = std::make_unique<program>();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The frame and the services go before the application.
    the_program().reset();
    return 0;
}
