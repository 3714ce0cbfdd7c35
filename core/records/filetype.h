/*
 * Defines the kinds of file and their text names. The names follow the enumerator values: index 3
 * holds "pdf", and FileType::pdf is 3.
 */
#pragma once

#include "core/records/enumnames.h"

namespace parcelo {

// The kind of a file.
enum class FileType { image = 0, video = 1, audio = 2, pdf = 3, text = 4, apk = 5, other = 6 };

template <> struct EnumNames<FileType>
{
    static constexpr const char *typeName = "FileType";
    static constexpr std::array<const char *, 7> names {
        "image", "video", "audio", "pdf", "text", "apk", "other"};
    static constexpr FileType fallback = FileType::other;
};

} // namespace parcelo
