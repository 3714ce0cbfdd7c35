#pragma once

#include "core/settings/argbcolor.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <memory>
#include <optional>

namespace parcelo {

// The system's colours taken at start-up. Only a light scheme is kept: the theme builds
// it from this seed (the palette's primary key colour, or the system's accent colour), the
// same way it builds a scheme from the user's accent colour.
struct DynamicColors
{
    ArgbColor seed;

    bool operator==(const DynamicColors &) const = default;
};

QString toString(const DynamicColors &colors);

// Where the system's colours come from. Each query completes with the colour, with
// nothing when the system offers none, or throws when the request failed.
class DynamicColorSource
{
public:
    virtual ~DynamicColorSource() = default;
    // The primary key colour of the system's core palette.
    virtual QCoro::Task<std::optional<ArgbColor>> corePalette() = 0;
    virtual QCoro::Task<std::optional<ArgbColor>> accentColor() = 0;
};

// The desktop portal's appearance settings over the session bus; no core palette exists
// on this platform.
std::shared_ptr<DynamicColorSource> createSystemColorSource();

// The core palette when the system has one, else the accent colour, else nothing. Never
// fails: each failed query prints a console line and the next source is asked.
QCoro::Task<std::optional<DynamicColors>> detectDynamicColors(
    std::shared_ptr<DynamicColorSource> source);

} // namespace parcelo
