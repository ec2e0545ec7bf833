#include "unv_dw_kastel_ifc.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <cstring>
#include <optional>

#include "app/n_appobject.h"
#include "app/nvo_app.h"
#include "base/regular_file.h"
#include "base/text_codec.h"
#include "runtime/dialogs.h"

namespace tarnvik {

namespace {

const QString config_title = QStringLiteral("DW Kastel Config");
const QString work_title = QStringLiteral("DW Kastel");

// A DataWindow name comes from a library and becomes part of a file name: it
// must not lead out of the output folder.
bool is_plain_name(const QString& name) {
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QStringLiteral(".") &&
           name != QStringLiteral("..") && !name.contains(QChar(0));
}

// Removes the file at `path`, a link there included (not what it points to):
// false when something is there and stays.
bool remove_if_there(const QString& path) {
    const QFileInfo info(path);
    return (!info.exists() && !info.isSymLink()) || QFile::remove(path);
}

}  // namespace

QString unv_dw_kastel_ifc::decode_result(const QByteArray& bytes) {
    switch (n_appobject::encoding_of(bytes)) {
        case text_encoding::utf16le: {
            QStringDecoder decoder(QStringDecoder::Utf16LE);
            return decoder(bytes.mid(2));
        }
        case text_encoding::utf16be: {
            QStringDecoder decoder(QStringDecoder::Utf16BE);
            return decoder(bytes.mid(2));
        }
        case text_encoding::utf8:
            return QString::fromUtf8(bytes.mid(3));
        case text_encoding::ansi:
            break;
    }
    return decode_ansi(bytes);
}

void unv_dw_kastel_ifc::ue_load_cfg() {
    is_filename = inv_app->uf_profilestring(ics_dw_kastel_section, ics_dw_kastel_location, {});
    is_temp = inv_app->uf_profilestring(ics_dw_kastel_section, ics_dw_kastel_tempdir, {});
    temp_dir_set_ = !is_temp.isEmpty();
    if (!temp_dir_set_)
        is_temp = inv_app->uf_get_tarnvik_tempdir();
}

int16_t unv_dw_kastel_ifc::of_get_dw_source(const QString& as_library, const QString& as_datawindow,
                                            QString& as_dwsyntax) {
    as_dwsyntax.clear();
    if (is_temp.isEmpty()) {
        message_box(config_title, QStringLiteral("Temp Directory not set."));
        return -1;
    }
    if (!QFileInfo(is_temp).isDir()) {
        message_box(config_title, QStringLiteral("Temp Directory <%1>not exists").arg(is_temp));
        return -1;
    }
    if (is_filename.isEmpty() || !QFileInfo(is_filename).isFile()) {
        message_box(config_title, QStringLiteral("DW_Kastel.EXE not found"));
        return -1;
    }
    if (!is_plain_name(as_datawindow)) {
        message_box(
            work_title,
            QStringLiteral("No file can be named after the DataWindow <%1>.").arg(as_datawindow));
        return -1;
    }

    QString output = is_temp;
    if (!output.endsWith(QLatin1Char('/')))
        output += QLatin1Char('/');
    // Without a folder of the user's choice, the tool writes into a folder of
    // the program's own below the shared temporary folder, where no one else
    // can place a result file for the program to read back.
    std::optional<QTemporaryDir> work;
    if (!temp_dir_set_) {
        work.emplace(output + QStringLiteral("dw_kastel-XXXXXX"));
        if (!work->isValid()) {
            message_box(work_title,
                        QStringLiteral("No temporary folder could be made in %1.").arg(output));
            return -1;
        }
        output = work->path() + QLatin1Char('/');
    }
    const QString result_file = output + as_datawindow + QStringLiteral(".srd");
    // A result file that cannot be removed (another user's, say) would be
    // read back as this run's.
    if (!remove_if_there(result_file)) {
        message_box(work_title,
                    QStringLiteral("The result file %1 of an earlier run cannot be removed.")
                        .arg(result_file),
                    msg_icon::stop_sign);
        return -1;
    }

    const QStringList arguments = {
        QStringLiteral("-i"), as_library, QStringLiteral("-dw"), as_datawindow,
        QStringLiteral("-o"), output,     QStringLiteral("-f"),  QStringLiteral("Export")};
    int ended_by = 0;
    const auto run = inv_runandwait.of_run(is_filename, arguments, trigevent_hidden, &ended_by);

    QByteArray bytes;
    {
        QFile file(result_file);
        if (open_regular_file(file))
            bytes = file.readAll();
    }
    if (work) {
        work->setAutoRemove(false);  // once is enough: what stays is reported
        if (!work->remove())
            message_box(
                work_title,
                QStringLiteral("The temporary folder %1 could not be removed.").arg(work->path()),
                msg_icon::exclamation);
    } else if (!remove_if_there(result_file)) {
        message_box(work_title,
                    QStringLiteral("The result file %1 could not be removed.").arg(result_file),
                    msg_icon::exclamation);
    }

    if (run && *run == 0)
        return -1;  // cancelled by the user, who knows nothing came back
    // A tool that a signal ended (a crash, a write past the file size limit)
    // did not finish: what it left may be cut anywhere. Its exit code says
    // nothing the program relies on, and is not looked at.
    if (run && *run == n_runandwait::ended_by_signal) {
        message_box(
            work_title,
            QStringLiteral("DW_Kastel was ended by signal %1 (%2) and returned no source "
                           "for %3 of %4.")
                .arg(QString::number(ended_by), QString::fromLocal8Bit(::strsignal(ended_by)),
                     as_datawindow, as_library),
            msg_icon::exclamation);
        return -1;
    }
    if (bytes.isEmpty()) {
        message_box(work_title, QStringLiteral("DW_Kastel returned no source for %1 of %2.")
                                    .arg(as_datawindow, as_library));
        return -1;
    }
    as_dwsyntax = decode_result(bytes);
    return 1;
}

}  // namespace tarnvik
