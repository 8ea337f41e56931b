#pragma once
// The notices of changed data reach the other windows from the event loop,
// after the writing command has returned. A test that writes in one window
// and looks at another hands them on here, where the event loop would.

#include "ui/uAppDataChanges.h"

inline void DeliverPendingDataChanges() { DeliverDataChanges(); }
