// The start of the managed side from a module's initialisation function.
#pragma once

#include <string>

#include "module_callback_lists.h"

// Starts or joins the CLR host, binds the exchange host, registers the native callbacks shared
// by every module and the module's own `lists`, initialises the managed services and binds the
// object host. 0 on success; -1 with a Python exception set on any failure (no C++ exception
// leaves it).
int initialize_clr_host(std::string first, const char* assembly, bool debug, std::string maker, std::string module,
                        const ModuleCallbackLists& lists);
