/*
 * Renders a chosen file as text; timestamp, fingerprint and alias are left out, so two unequal
 * files can give the same text.
 */
#include "core/records/crossfile.h"

#include "core/records/textform.h"

namespace parcelo {

QString toString(const CrossFile &f)
{
    return RecordText(QStringLiteral("CrossFile"))
        .field(u"name", f.name)
        .field(u"fileType", f.fileType)
        .field(u"size", f.size)
        .raw(u"thumbnail", byteLengthText(f.thumbnail))
        .field(u"path", f.path)
        .raw(u"bytes", byteLengthText(f.bytes))
        .done();
}

} // namespace parcelo
