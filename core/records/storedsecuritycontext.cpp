#include "core/records/storedsecuritycontext.h"

#include "core/records/textform.h"

namespace parcelo {

namespace {
// Stands in for the private key wherever the record is printed or logged.
constexpr auto kHiddenSecret = u"<hidden>";
} // namespace

QString toString(const StoredSecurityContext &context)
{
    return RecordText(QStringLiteral("StoredSecurityContext"))
        .raw(u"privateKey", QString::fromUtf16(kHiddenSecret))
        .field(u"certificate", context.certificate)
        .field(u"certificateHash", context.certificateHash)
        .done();
}

} // namespace parcelo
