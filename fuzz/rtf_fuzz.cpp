// Feeds arbitrary bytes, as UTF-8 text, to the RTF reader of the rich-text
// control. Whatever the bytes, nothing may crash, hang, leak or be undefined;
// and whatever the reader accepts, the writer must write so that the reader
// gives the same document back.
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "runtime/rtf_text.h"

using namespace tarnvik;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QString error;
    const std::optional<rtf_document> read = rtf_read(text, &error);
    if (!read) {
        if (error.isEmpty()) {
            std::fprintf(stderr, "The reader refused a text without saying why.\n");
            std::abort();
        }
        return 0;
    }
    const QString written = rtf_write(*read);
    const std::optional<rtf_document> again = rtf_read(written, &error);
    if (!again || *again != *read) {
        std::fprintf(stderr, "What the writer wrote does not read back the same:\n%s\n%s\n",
                     error.toUtf8().constData(), written.toUtf8().constData());
        std::abort();
    }
    // The control's rewrite of the colour table keeps the text readable.
    if (!rtf_read(rtf_black_first_colour(written))) {
        std::fprintf(stderr, "The colour-table rewrite made the text unreadable:\n%s\n",
                     written.toUtf8().constData());
        std::abort();
    }
    return 0;
}
