/*
 * Splits a command string into an action and a file: a closed quoted string at the start gives
 * both, anything else is cut at its first blank and the file sought in the rest.
 */
#include "nvo_dde_conversion.h"

#include "app/globals.h"

namespace tarnvik {

int16_t nvo_dde_conversion::of_parse_action(const nullable_string& as_ddecommand,
                                            nullable_string& as_action,
                                            nullable_string& as_filepath,
                                            nullable_string& as_filename) const {
    (void)as_filepath;
    if (!as_ddecommand)
        return -1;
    const QString command = as_ddecommand->trimmed();
    if (command.isEmpty())
        return -1;

    // A leading quoted path is one word, blanks inside it included, as the
    // frame reads its own command line.
    if (command.startsWith(QLatin1Char('"'))) {
        const auto close = command.indexOf(QLatin1Char('"'), 1);
        // Without a closing quote indexOf gives -1 and the string is split at blanks below. A bare
        // pair of quotes gives 1, hence an empty file name.
        if (close > 0) {
            as_action = command.left(close + 1);
            as_filename = command.mid(1, close - 1);
            return 1;
        }
    }

    nullable_string rest = command;
    as_action = gnv_stringf()->of_gettoken(rest, QStringLiteral(" "));
    const QString text = rest.value_or(QString());
    const auto first = text.indexOf(QLatin1Char('"'));
    if (first < 0) {
        as_filename = text.trimmed();
        return 1;
    }
    const auto last = text.lastIndexOf(QLatin1Char('"'));
    // With one quote first equals last, and as_filename keeps what the caller passed in.
    if (last > first)
        as_filename = text.mid(first + 1, last - first - 1).trimmed();
    return 1;
}

}  // namespace tarnvik
