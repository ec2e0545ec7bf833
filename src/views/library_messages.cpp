/*
 * Words the messages about library files that are missing, unreadable, damaged, changed or only
 * partly listed, and shows the result of a load. The functions ending in _text only build strings;
 * several return an empty one for nothing to report, and their callers test for that.
 * no_library_text asks unreadable_file_text first, so a file that cannot be opened is never said
 * to hold no library. report_library_load picks among these texts and puts up at most one box.
 */
#include "library_messages.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QLocale>
#include <algorithm>
#include <cerrno>

#include "base/regular_file.h"
#include "core/library_damage.h"
#include "core/library_format.h"
#include "core/unv_library.h"
#include "runtime/dialogs.h"

namespace tarnvik {

QString cannot_be_read_text(const QString& as_filename, const QString& reason) {
    if (reason.isEmpty())
        return as_filename + QStringLiteral("\r\ncannot be read.");
    // arg() applies to the literal alone, before the file name is joined on, so a "%1" within a
    // file name stays as it is.
    return as_filename + QStringLiteral("\r\ncannot be read: %1.").arg(reason);
}

QString unreadable_file_text(const QString& as_filename) {
    const auto cannot_be_read = [&](int error) {
        return cannot_be_read_text(as_filename, qt_error_string(error));
    };
    const QByteArray native = QFile::encodeName(as_filename);
    struct stat info {};
    // An empty name skips the stat call, which leaves errno unset, so ENOENT is supplied by hand
    // below and the name is reported as not existing.
    if (as_filename.isEmpty() || ::stat(native.constData(), &info) != 0) {
        const int error = as_filename.isEmpty() ? ENOENT : errno;
        // A folder on the way that may not be searched, a file where a folder
        // should be: the name is there to read, and the system says why not.
        if (error == ENOENT)
            return as_filename + QStringLiteral("\r\ndoes not exist.");
        return cannot_be_read(error);
    }
    if (S_ISREG(info.st_mode)) {
        // The open a reader makes, so that its reason is the one given.
        QFile file(as_filename);
        // Cleared first, so that a refusal which sets no errno is not explained by the error of
        // some earlier call.
        errno = 0;
        if (open_regular_file(file))
            return {};
        const int error = errno;
        // A refusal without a system error gives an empty text here; no_library_text then falls
        // back to its own sentence.
        return error != 0 ? cannot_be_read(error) : QString();
    }
    // Nothing else is opened (a device may act on an open): the permission
    // check stands in for it.
    if (::access(native.constData(), R_OK) != 0)
        return cannot_be_read(errno);
    return {};
}

QString no_library_text(const QString& as_filename) {
    if (const QString why = unreadable_file_text(as_filename); !why.isEmpty())
        return why;
    return as_filename + QStringLiteral("\r\nholds no PowerBuilder library.");
}

QString damaged_library_text(const QString& as_filename, const library_damage& damage) {
    if (damage.sound())
        return {};
    return as_filename + QStringLiteral("\r\n") + damage_message(damage);
}

QString no_data_text() {
    return QStringLiteral("The entry holds no data (its record names no data block)");
}

QString damaged_libraries_text(const std::vector<damaged_library>& libraries) {
    if (libraries.empty())
        return {};
    // A few are enough to find the rest by: one damaged copy is often
    // copied into many folders.
    constexpr std::size_t named = 5;
    // A fixed locale, so that numbers are grouped alike on every desktop: 1234567 shows as
    // "1,234,567".
    const QLocale numbers(QLocale::English, QLocale::UnitedStates);
    const auto libraries_of = [](std::size_t n) {
        return n == 1 ? QStringLiteral("damaged library") : QStringLiteral("damaged libraries");
    };
    const auto count = [&](std::size_t n) { return numbers.toString(qulonglong{n}); };
    QString text = QStringLiteral("The search met %1 %2:")
                       .arg(count(libraries.size()), libraries_of(libraries.size()));
    const std::size_t shown = std::min(libraries.size(), named);
    // Expects damaged entries: for a sound one damaged_library_text is empty, yet it would be
    // counted.
    for (std::size_t i = 0; i < shown; ++i)
        text += QStringLiteral("\r\n\r\n") +
                damaged_library_text(libraries[i].filename, libraries[i].damage);
    // Seven libraries name five and end in "And 2 more damaged libraries."; six end in "And 1 more
    // damaged library."
    if (libraries.size() > shown)
        text += QStringLiteral("\r\n\r\nAnd %1 more %2.")
                    .arg(count(libraries.size() - shown), libraries_of(libraries.size() - shown));
    return text;
}

QString changed_library_text(const QString& as_filename) {
    return as_filename +
           QStringLiteral("\r\nhas changed since it was listed.\r\nReload (F5) reads it again.");
}

// `memory` chooses only the reason given, lack of memory or the 4 GiB reach of links; the two
// counts are shown either way.
QString unlisted_blocks_text(const QString& as_filename, int64_t held, int64_t file_blocks,
                             bool memory) {
    const QLocale numbers(QLocale::English, QLocale::UnitedStates);
    const QString counts =
        QStringLiteral("\r\nhas %1 blocks, of which the cross-reference lists the first %2")
            .arg(numbers.toString(qlonglong{file_blocks}), numbers.toString(qlonglong{held}));
    return as_filename + counts +
           (memory ? QStringLiteral(": no more fit in memory.")
                   : QStringLiteral(": no link of a library reaches past 4 GiB."));
}

QString off_grid_library_text(const QString& as_filename, int64_t library_start) {
    // A start on a block boundary, 0 included, needs no message. A start of 700 leaves 188 over
    // and is shown as 0x000002BC (700).
    if (library_start % library_format::block_size == 0)
        return {};
    const QLocale numbers(QLocale::English, QLocale::UnitedStates);
    return as_filename + QStringLiteral(
                             "\r\nholds its library from offset 0x%1 (%2), off the 512-byte blocks "
                             "the cross-reference lists from the file's start: the library's "
                             "blocks are not among them, and they show none of its tags or owners.")
                             .arg(QString::number(static_cast<qulonglong>(library_start), 16)
                                      .toUpper()
                                      .rightJustified(8, u'0'),
                                  numbers.toString(qlonglong{library_start}));
}

QString beyond_memory_text(const QString& as_filename, const QString& listed) {
    return as_filename +
           QStringLiteral("\r\ncannot be listed: there is not enough memory for its %1.")
               .arg(listed);
}

// An `rc` of 1 is a library that loaded: it gets a box only if it is damaged. Any other value is a
// failed load and always gets one.
void report_library_load(const unv_library& library, int16_t rc) {
    const QString title = QStringLiteral("Library");
    const QString filename = library.uf_get_filename();
    if (rc != 1) {
        QString text = no_library_text(filename);
        // Damage met by a failed load joins the same text, so that the user has one box to close
        // and not two.
        if (!library.damage().sound())
            text += QStringLiteral("\r\n") + damage_message(library.damage());
        message_box(title, text, msg_icon::stop_sign);
        return;
    }
    if (const QString damaged = damaged_library_text(filename, library.damage());
        !damaged.isEmpty())
        message_box(title, damaged, msg_icon::exclamation);
}

}  // namespace tarnvik
