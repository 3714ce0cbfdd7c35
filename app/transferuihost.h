#pragma once

// The transfer prompts' interface lives with the transfer services that call it.
#include "transfer/transferuihost.h"
