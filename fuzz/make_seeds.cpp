// Writes the seed corpus of the library fuzz target into the folder named on
// the command line: small libraries from the library writer in both forms,
// sound and damaged, plain and appended to an executable, each under 64 KiB.
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QString>
#include <cstdio>
#include <functional>
#include <utility>
#include <vector>

#include "library_writer/library_payloads.h"
#include "library_writer/library_writer.h"

using namespace tarnvik;

namespace {

constexpr uint32_t some_time = 1'330'716'950;  // 2012-03-02
// Larger than 2'147'483'647, so it fits a 32-bit field only when that is unsigned; the entries
// that carry it exercise the upper half of the time range.
constexpr uint32_t late_time = 4'102'444'800;  // 2100-01-01

// A few objects of the common kinds, sources and compiled forms.
void add_objects(library_writer& writer, int count) {
    // Source payloads are encoded for one form, so the form comes from the writer itself and
    // cannot disagree with the library being built.
    const library_form form = writer.form();
    // Each round adds four entries and two more follow the loop, so a count of 3 gives 14 entries
    // and a count of 6 gives 26. The shapes in main refer to these entries by name, so renaming
    // one here means changing them too.
    for (int i = 0; i < count; ++i) {
        const QString stem = QStringLiteral("object_%1").arg(i);
        // Odd objects get a comment and even ones an empty one, so a count of at least 2 covers
        // both cases. The time moves on by one second per object.
        writer.add_entry({QStringLiteral("w_") + stem + QStringLiteral(".srw"),
                          source_data(form, QStringLiteral("forward\r\nend forward\r\n")),
                          i % 2 ? QStringLiteral("A window") : QString(), some_time + i});
        writer.add_entry({QStringLiteral("w_") + stem + QStringLiteral(".win"),
                          compiled_class_data(335, 16517, some_time, late_time, 600), QString(),
                          some_time});
        writer.add_entry({QStringLiteral("d_") + stem + QStringLiteral(".srd"),
                          datawindow_source_data(form, QStringLiteral("12.5")),
                          QStringLiteral("List"), late_time});
        writer.add_entry({QStringLiteral("d_") + stem + QStringLiteral(".dwo"),
                          compiled_datawindow_data(), QString(), some_time});
    }
    writer.add_entry({QStringLiteral("app.sra"), source_data(form, QStringLiteral("global")),
                      QString(), some_time, QStringLiteral("0400")});
    // Low values on purpose: the class record holds the times 1 and 2, and the entry itself has
    // time 0 and no comment.
    writer.add_entry({QStringLiteral("old.fun"), compiled_class_data(79, 12, 1, 2), QString(), 0,
                      QStringLiteral("0500")});
}

// One kind of seed. The name becomes part of the file name, so it must be unique in the list or a
// later seed overwrites an earlier one; shape fills a new writer and runs once for each form.
struct seed {
    const char* name;
    std::function<void(library_writer&)> shape;
};

}  // namespace

// Returns 2 for a wrong argument count, 1 when the folder or a file cannot be written, and 0
// otherwise.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    // Creates the named folder itself with any missing parents, and succeeds when it already
    // exists.
    if (!folder.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }

    const std::vector<seed> seeds = {
        {"plain", [](library_writer& w) { add_objects(w, 3); }},
        {"empty", [](library_writer&) {}},
        {"nodes",
         [](library_writer& w) {
             // 26 entries at four to a node need at least seven nodes, so a reader has to follow
             // links between nodes to find them all.
             add_objects(w, 6);
             w.set_entries_per_node(4);
         }},
        {"scc",
         [](library_writer& w) {
             add_objects(w, 2);
             // Both names are entries that add_objects has made, so the records refer to objects
             // the library holds.
             w.set_object_info(
                 scc_records(w.form(), {{QStringLiteral("w_object_0.srw"), QStringLiteral("1.4")},
                                        {QStringLiteral("app.sra"), QStringLiteral("2.0")}}));
         }},
        {"checkout",
         [](library_writer& w) {
             add_objects(w, 2);
             // Unlike scc_records, checkout_records takes no form, so both forms of the library
             // get the same record bytes.
             w.set_object_info(checkout_records(
                 {{QStringLiteral("C:\\work\\app.pbl"), QStringLiteral("w_object_0.srw"),
                   QStringLiteral("anna"), 'o'}}));
         }},
        {"header",
         [](library_writer& w) {
             add_objects(w, 1);
             w.set_library_time(some_time);
             w.set_library_comment(QStringLiteral("The library's own comment"));
             w.set_free_blocks(3);
             w.set_descending_chains(true);
         }},
        {"executable",
         [](library_writer& w) {
             add_objects(w, 2);
             // 700 is not a multiple of 512, while the signed seed asks for 1024, which is; the
             // two put the library after stubs of differently aligned sizes.
             w.set_executable(pe_stub(700));
         }},
        {"signed",
         [](library_writer& w) {
             add_objects(w, 1);
             w.set_executable(pe_stub(1024));
             w.set_signature(QByteArray(64, '\x5a'));
         }},
        {"trailing",
         [](library_writer& w) {
             add_objects(w, 2);
             w.set_trailing_bytes(QByteArray(100, '\x07'));
         }},
        {"looped_chain",
         [](library_writer& w) {
             add_objects(w, 2);
             // The chain is picked by entry name, so the entry has to be one that add_objects
             // creates.
             w.loop_chain(QStringLiteral("w_object_0.win"), 1, 0);
         }},
        {"looped_nodes",
         [](library_writer& w) {
             add_objects(w, 6);
             // The small node size is needed for the next call: the loop runs between nodes 0 and
             // 1, so the entries must fill more than one node.
             w.set_entries_per_node(4);
             w.loop_node(1, node_link::left, 0);
         }},
        {"bad_entries",
         [](library_writer& w) {
             add_objects(w, 2);
             // Entry w_object_1.srw exists only from a count of 2 upwards, so the count above must
             // not drop to 1.
             w.set_entry_field(QStringLiteral("w_object_1.srw"), entry_field::name_length, -3);
             w.set_entry_field(QStringLiteral("d_object_0.dwo"), entry_field::first_block, 0);
             // A first block past 2 GiB, beyond the file: read unsigned.
             w.set_entry_field(QStringLiteral("w_object_0.srw"), entry_field::first_block,
                               0x80000200);
             w.set_chain_link(QStringLiteral("w_object_0.win"), 0, -1);
         }},
        {"truncated",
         [](library_writer& w) {
             add_objects(w, 3);
             // 5000 lies 392 bytes past 9 * 512, so the cut does not fall on a multiple of 512.
             w.truncate_to(5000);
         }},
        // Blocks laid over one another, every link new: a walk bounded only
        // by the blocks it has visited collects fifty times the file.
        {"overlapping_chain",
         [](library_writer& w) {
             // Both the object and the 8000-character name in the checkout record are made large
             // so that their chains have many blocks to lay over one another.
             w.add_entry({QStringLiteral("big.sru"), QByteArray(20000, 'b'),
                          QStringLiteral("A large object")});
             add_objects(w, 1);
             w.set_object_info(
                 checkout_records({{QStringLiteral("C:\\work\\app.pbl"), QString(8000, u'n'),
                                    QStringLiteral("anna"), 'o'}}));
             w.overlap_chain(QStringLiteral("big.sru"), 10);
             w.overlap_object_info(10);
         }},
        {"overlapping_nodes",
         [](library_writer& w) {
             add_objects(w, 1);
             w.set_free_blocks(60);
             w.overlap_nodes();
         }},
    };

    int written = 0;
    // Every shape is built in both forms, so the 15 seeds give at most 30 files.
    for (const library_form form : {library_form::ansi, library_form::unicode}) {
        for (const seed& s : seeds) {
            // A new writer for each seed keeps the settings and damage of one shape out of the
            // next.
            library_writer writer(form);
            s.shape(writer);
            const QByteArray bytes = writer.build();
            // Exactly 65536 bytes still passes. A larger seed is left out without a message and
            // does not change the exit code; it shows only as a lower count at the end.
            if (bytes.size() > 65536)
                continue;  // beyond the length the fuzzer is run with
            // The form is part of the name, as in plain_unicode.pbl and plain_ansi.pbl, so the two
            // versions of a seed do not overwrite each other.
            const QString name = QStringLiteral("%1_%2.pbl")
                                     .arg(QLatin1String(s.name), form == library_form::unicode
                                                                     ? QStringLiteral("unicode")
                                                                     : QStringLiteral("ansi"));
            // The first failed write ends the run; files written before it stay in the folder.
            if (!writer.write_file(folder.filePath(name))) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(name));
                return 1;
            }
            ++written;
        }
    }
    std::printf("%d seeds in %s\n", written, argv[1]);
    return 0;
}
