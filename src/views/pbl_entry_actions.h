#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/library_damage.h"
#include "core/s_libentry.h"

namespace tarnvik {

// The entry actions of the library lists, without the list: each takes what
// it needs of the list's rows as plain values (the library file of the row,
// the entry name as listed, the offset of its first data block, its size in
// bytes as its directory record states it, comment first, and its comment
// length in characters) and talks to the user through runtime/dialogs.
//
// Every action reads the entry's data chain from its own row's library file,
// so the actions work the same on a list whose rows come from many files. The
// chain is read as the entry of that size: one that does not hold the entry
// whole (a block before its last not full, other bytes than the size, or any
// other damage on the way) is damage, which the action tells, naming the
// block, and then writes or shows nothing.
class pbl_entry_actions {
public:
    // Before an action reads listed entries of `as_library` (their data, or
    // their names into a file): true when the library still holds every one
    // as listed (see n_pb_pblraw::of_entries_as_listed). Otherwise false after
    // a message titled `as_title` naming the file: it changed since it was
    // listed and Reload reads it again; or, for a file that no longer opens,
    // why. The library may be rewritten in place while its list is open, and
    // the list's offsets would then lead to another object's bytes: on false
    // the action reads and writes nothing.
    static bool uf_entries_as_listed(const QString& as_title, const QString& as_library,
                                     const std::vector<s_libentry>& astr_listed);
    // Before an action reads the data of one listed entry (`astr_listed`,
    // with its library file and name): uf_entries_as_listed, and false too
    // when the entry's own record is damaged (a comment longer than the size
    // it states, which its chain cannot hold: the comment would take the
    // entry's data), after the message of uf_report_damaged naming its node
    // block.
    static bool uf_entry_readable(const QString& as_title, const s_libentry& astr_listed);

    // Says, in a message titled `as_title`, that the entry `as_objectname` of
    // `as_library` could not be read, with the damage met in the words of
    // the library's damage reports: an action on an entry whose chain the
    // list's load found running into another entry's reads nothing, where it
    // would show that entry's data under this one's name.
    static void uf_report_damaged(const QString& as_title, const QString& as_library,
                                  const QString& as_objectname, const library_damage& damage);

    // The source text of an entry of a Unicode (w) or ANSI (a) library into
    // `as_source`: "$PBExportComments$" + the comment + CR LF + the rest of the
    // chain when `ai_comment_len` is above 0, else the whole chain, decoded
    // from UTF-16LE or Windows-1252. 1, or the chain reader's negative code
    // when the chain cannot be read (`as_source` is then empty).
    // `as_objectname` does not enter the text.
    static int16_t uf_getpbsourcew(const QString& as_library, const QString& as_objectname,
                                   int64_t al_offset, int32_t al_size, int16_t ai_comment_len,
                                   QString& as_source);
    static int16_t uf_getpbsourcea(const QString& as_library, const QString& as_objectname,
                                   int64_t al_offset, int32_t al_size, int16_t ai_comment_len,
                                   QString& as_source);

    // What Export Object saves, into `ablb_data`: for a source entry the export
    // source file ("$PBExportHeader$" + name + CR LF, the comment line when
    // there is a comment, the source) in the library's character form, without
    // a byte-order mark; for any other entry its data chain unchanged. 1, or
    // the chain reader's negative code.
    static int16_t of_export_data(const QString& as_library, const QString& as_objectname,
                                  int64_t al_offset, int32_t al_size, int16_t ai_comment_len,
                                  QByteArray& ablb_data);

    // Export Object: reads the entry and offers it in the save dialog titled
    // "Save" under the part of its name after the last "\" or "/". 1 when it
    // was saved; 0 when the user cancelled or declined (the file service says
    // why where it has something to say); -1 when the entry could not be read
    // (after a message naming the file and the entry, and the damage the read
    // met where it met some; no dialog).
    static int16_t ue_export(const QString& as_library, const QString& as_objectname,
                             int64_t al_offset, int32_t al_size, int16_t ai_comment_len);

    // View Source: the text and title of the editor sheet to open. 1 with
    // them filled: for a source entry the header line and the source text,
    // for a DataWindow entry (".dwo") the export tool's text alone; the title
    // is the entry name as listed. 0 for any other entry, after the message
    // "View Source" / "No Source Object selected". -1 when the entry could
    // not be read (after a message naming the file and the entry, and the
    // damage the read met where it met some) or the export tool gave nothing
    // (after its own messages). Only on 1 does the caller open a sheet.
    static int16_t ue_viewsource(const QString& as_library, const QString& as_objectname,
                                 int64_t al_offset, int32_t al_size, int16_t ai_comment_len,
                                 QString& as_text, QString& as_title);

    // Export and Run: writes the entry's data chain unchanged to a file named
    // after the entry (its part after the last "\" or "/") in the folder of
    // "TempDir" in section "DW_Kastel", else in the user's own export folder
    // below the temporary folder (made with mode 0700), and hands a source
    // entry's file to the desktop as a file:// URL; nothing is ever run.
    // Another entry is written and the user told that there is no viewer for
    // it; a file the desktop refuses (no xdg-open, no program for its kind)
    // is reported with the path it was written to. 1 when a source file was
    // handed over; 0 when a file was written but not handed over; -1 when
    // nothing was written (the entry could not be read, its name cannot name
    // a file or is refused by the file service, there is no folder, the
    // write failed), after a message; a missing folder's message names the
    // folder and the reason. `as_written` receives the path written, if any.
    static int16_t ue_export_and_run(const QString& as_library, const QString& as_objectname,
                                     int64_t al_offset, int32_t al_size,
                                     QString* as_written = nullptr);

    // The entry name as a file name of its own: the part after the last "\" or
    // "/"; empty when that is empty, "." or "..", or holds a zero character.
    static QString of_safe_filename(const QString& as_objectname);
    // The folder Export and Run writes into, ending in "/": "TempDir" of
    // section "DW_Kastel" when set and a folder, else the user's own export
    // folder (made with mode 0700 when missing; refused when it is a link,
    // someone else's or open to others). Empty when no folder can be had.
    static QString of_export_folder();

    // One row of the list as Generate PBG reads it.
    struct pbg_row {
        QString objectname;  // the entry name as listed
        QString filename;    // the row's library file
    };
    // Generate PBG: writes beside `as_current_filename` (the current row's
    // library file) a PBG file listing, in the given order (the list's
    // display order, visible rows only), every row of that same library whose
    // name is like '%.sr%' (the list's own `like`, which is case-sensitive).
    // 1 when written; 0 when the list is empty, holds no source or the user
    // declined (after the message or question); -1 when the file could not
    // be written (after a message; an earlier file stays as it was). With
    // `load_damage`, the damage the load of the list's library met: where it
    // left entries out of the list (see leaves_entries_out), the message
    // that tells the file saved says that it lacks the sources of the part
    // of the library the list could not read.
    static int16_t ue_generatepbg(const std::vector<pbg_row>& astr_rows,
                                  const QString& as_current_filename,
                                  const library_damage& load_damage = {});
    // The rows Generate PBG lists (indices into `astr_rows`, in their order):
    // those of `as_current_filename` whose name is like '%.sr%'.
    static std::vector<std::size_t> of_pbg_rows(const std::vector<pbg_row>& astr_rows,
                                                const QString& as_current_filename);
    // The PBG file's name and the library name it records for a library file:
    // the file name less its last extension, + ".pbg", in the same folder; the
    // file name with its last extension replaced by ".pbl" (unchanged when it
    // has none).
    static QString of_pbg_filename(const QString& as_library);
    static QString of_pbg_libname(const QString& as_library);
    // The PBG file's bytes (ANSI, CR LF line ends) for `as_libname` and the
    // entry names in order.
    static QByteArray of_pbg_text(const QString& as_libname, const std::vector<QString>& objects);
};

}  // namespace tarnvik
