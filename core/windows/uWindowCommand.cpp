/*
 * Runs a handler and hands a std::exception it throws to TAppStartup::ShowException.
 */
#include "core/windows/uWindowCommand.h"

#include "core/uSessionStart.h"

#include <exception>

void RunWindowCommand(const std::function<void()>& command)
{
    try {
        command();
    } catch (const std::exception& e) {
        TAppStartup::ShowException(e);
    }
}
