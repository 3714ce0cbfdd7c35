/*
 * Renders one outgoing file as text. The token is reduced to a placeholder or null, and thumbnail
 * and bytes to their lengths, so 2048 bytes show as 2048.
 */
#include "core/records/sendingfile.h"

#include "core/records/textform.h"

namespace parcelo {

QString toString(const SendingFile &f)
{
    return RecordText(QStringLiteral("SendingFile"))
        .field(u"file", f.file)
        .field(u"status", f.status)
        .raw(u"token", f.token ? QString::fromLatin1(kHiddenSecretText) : QStringLiteral("null"))
        .raw(u"thumbnail", byteLengthText(f.thumbnail))
        .field(u"path", f.path)
        .raw(u"bytes", byteLengthText(f.bytes))
        .field(u"errorMessage", f.errorMessage)
        .done();
}

} // namespace parcelo
