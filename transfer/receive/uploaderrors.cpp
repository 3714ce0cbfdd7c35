/*
 * Turns whatever exception ended an upload into a code and a text for the error answer. Rethrowing
 * the stored exception lets its type choose the handler.
 */
#include "transfer/receive/uploaderrors.h"

#include "net/server/requestbody.h"
#include "transfer/receive/filesystemerror.h"

namespace parcelo {

UploadErrorInfo uploadErrorInfo(std::exception_ptr error)
{
    try {
        // The pointer must hold an exception: rethrowing a null one is undefined behavior.
        std::rethrow_exception(error);
    } catch (const UploadException &e) {
        return {e.code(), e.message()};
    } catch (const UploadCanceledSignal &) {
        return {
            QString::fromLatin1(uploadcode::kSessionInvalid), QStringLiteral("Upload canceled")};
    } catch (const FileSystemError &e) {
        return {QString::fromLatin1(
                    isDiskFullError(e) ? uploadcode::kDiskFull : uploadcode::kWriteFailed),
            e.describe()};
    } catch (const RequestBodyError &e) {
        return {QString::fromLatin1(uploadcode::kWriteFailed),
            QStringLiteral("Request body failed: ") + QString::fromUtf8(e.what())};
    } catch (const std::exception &e) {
        // Must stay below the handlers above: UploadException and UploadCanceledSignal derive from
        // std::runtime_error, so this one would take them first and lose their codes.
        return {QString::fromLatin1(uploadcode::kWriteFailed), QString::fromUtf8(e.what())};
    } catch (...) {
        return {QString::fromLatin1(uploadcode::kWriteFailed), QStringLiteral("Unknown error")};
    }
}

} // namespace parcelo
