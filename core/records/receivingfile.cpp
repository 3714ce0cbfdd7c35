/*
 * Renders one incoming file as text. The token goes in through raw as ready text, so the output
 * tells only whether one is set.
 */
#include "core/records/receivingfile.h"

#include "core/records/textform.h"

namespace parcelo {

QString toString(const ReceivingFile &f)
{
    return RecordText(QStringLiteral("ReceivingFile"))
        .field(u"file", f.file)
        .field(u"status", f.status)
        .raw(u"token", f.token ? QString::fromLatin1(kHiddenSecretText) : QStringLiteral("null"))
        .field(u"desiredName", f.desiredName)
        .field(u"path", f.path)
        .field(u"errorMessage", f.errorMessage)
        .done();
}

} // namespace parcelo
