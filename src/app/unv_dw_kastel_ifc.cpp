#include "unv_dw_kastel_ifc.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include "app/n_appobject.h"
#include "app/nvo_app.h"
#include "base/text_codec.h"
#include "runtime/dialogs.h"

namespace tarnvik {

namespace {

const QString config_title = QStringLiteral("DW Kastel Config");

// A DataWindow name comes from a library and becomes part of a file name: it
// must not lead out of the output folder.
bool is_plain_name(const QString& name) {
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QStringLiteral(".") &&
           name != QStringLiteral("..") && !name.contains(QChar(0));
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
    if (is_temp.isEmpty())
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
            QStringLiteral("DW Kastel"),
            QStringLiteral("No file can be named after the DataWindow <%1>.").arg(as_datawindow));
        return -1;
    }

    QString output = is_temp;
    if (!output.endsWith(QLatin1Char('/')))
        output += QLatin1Char('/');
    const QString result_file = output + as_datawindow + QStringLiteral(".srd");
    QFile::remove(result_file);

    const QStringList arguments = {
        QStringLiteral("-i"), as_library, QStringLiteral("-dw"), as_datawindow,
        QStringLiteral("-o"), output,     QStringLiteral("-f"),  QStringLiteral("Export")};
    const auto run = inv_runandwait.of_run(is_filename, arguments, trigevent_hidden);

    QByteArray bytes;
    {
        QFile file(result_file);
        if (file.open(QIODevice::ReadOnly))
            bytes = file.readAll();
    }
    QFile::remove(result_file);

    if (run && *run == 0)
        return -1;  // cancelled by the user, who knows nothing came back
    if (bytes.isEmpty()) {
        message_box(QStringLiteral("DW Kastel"),
                    QStringLiteral("DW_Kastel returned no source for %1 of %2.")
                        .arg(as_datawindow, as_library));
        return -1;
    }
    as_dwsyntax = decode_result(bytes);
    return 1;
}

}  // namespace tarnvik
