#pragma once

#include <QString>

namespace parcelo {

// Deletes the temporary upload files that a process killed during an upload left behind:
// only plain files named as this program names them (".<name>.<session id>.<random id>
// .uploading", both ids 32 hex digits), only inside root and its folders, never through a
// symbolic link. Returns how many it deleted.
int sweepLeftoverUploads(const QString &root);

// Whether name is one of this program's temporary upload names.
bool isTempUploadName(const QString &name);

} // namespace parcelo
