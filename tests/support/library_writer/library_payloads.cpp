/*
 * Builds byte strings for entry data, object-info chains and executable stubs. Each function
 * returns a finished array and keeps no state, so calls may come in any order. Texts are encoded
 * by the library's form, except in check-out records, which are 8-bit in both forms. Numbers are
 * placed little-endian at fixed offsets in buffers sized beforehand.
 */
#include "library_payloads.h"

#include <stdexcept>

#include "base/byte_order.h"
#include "base/text_codec.h"

namespace tarnvik {

namespace {

QByteArray text_bytes(library_form form, QStringView text) {
    return form == library_form::unicode ? encode_utf16le(text) : encode_ansi(text);
}

QByteArray nul(library_form form) {
    return QByteArray(form == library_form::unicode ? 2 : 1, '\0');
}

// The filler letter follows the byte's absolute position: behind a 7-byte header it begins with
// 'h'. Bytes longer than `size` come back uncut.
QByteArray filled(QByteArray bytes, qsizetype size) {
    if (bytes.size() < size) {
        const qsizetype start = bytes.size();
        bytes.resize(size);
        for (qsizetype i = start; i < size; ++i)
            bytes[i] = static_cast<char>('a' + i % 26);
    }
    return bytes;
}

}  // namespace

QByteArray compiled_class_data(int16_t version_code, int16_t class_id, uint32_t modified,
                               uint32_t regenerated, qsizetype size) {
    // At least 36 bytes, so that the class id at 32 for version code 79 lies inside the buffer.
    QByteArray bytes(std::max<qsizetype>(size, 36), '\0');
    store_le16(bytes.data(), static_cast<uint16_t>(version_code));
    store_le16(bytes.data() + (version_code == 79 ? 32 : 4), static_cast<uint16_t>(class_id));
    store_le32(bytes.data() + 12, modified);
    store_le32(bytes.data() + 16, regenerated);
    return bytes;
}

QByteArray compiled_datawindow_data(const QByteArray& header, qsizetype size) {
    return filled(header, size);
}

QByteArray source_data(library_form form, const QString& text) {
    return text_bytes(form, text);
}

QByteArray datawindow_source_data(library_form form, const QString& release, const QString& body) {
    return text_bytes(form, QStringLiteral("release %1;\r\n").arg(release) + body);
}

QByteArray scc_records(library_form form, const std::vector<std::pair<QString, QString>>& pairs) {
    QByteArray bytes("SCC*");
    for (const auto& [name, version] : pairs)
        bytes += text_bytes(form, name) + nul(form) + text_bytes(form, version) + nul(form);
    return bytes;
}

QByteArray checkout_records(const std::vector<checkout_record>& records) {
    QByteArray bytes;
    for (const auto& r : records) {
        for (const QString* text : {&r.library, &r.object, &r.user})
            bytes += encode_ansi(*text) + '\0';
        // The state byte has no terminator; the next record follows at once.
        bytes += r.state;
    }
    return bytes;
}

QByteArray pe_stub(qsizetype size, int32_t e_lfanew) {
    // 64 keeps the header behind the offset field at 60 to 63; 160 is the end of the 8-byte
    // security entry at 152.
    if (e_lfanew < 64 || size < e_lfanew + 160)
        throw std::invalid_argument("pe_stub: too small for its PE header");
    QByteArray stub(size, '\0');
    stub[0] = 'M';
    stub[1] = 'Z';
    store_le32(stub.data() + 60, static_cast<uint32_t>(e_lfanew));
    stub.replace(e_lfanew, 4, QByteArray("PE\0\0", 4));
    store_le16(stub.data() + e_lfanew + 4, 0x014C);   // machine: i386
    store_le16(stub.data() + e_lfanew + 20, 224);     // size of the optional header
    store_le16(stub.data() + e_lfanew + 24, 0x010B);  // PE32
    store_le32(stub.data() + e_lfanew + 116, 16);     // number of data directories
    return stub;
}

}  // namespace tarnvik
