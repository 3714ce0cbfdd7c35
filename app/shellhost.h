#pragma once

// The shell interface lives with the screens that implement it.
#include "ui/shell/hosts/shellhost.h"
