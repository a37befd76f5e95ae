// What a module hands the managed side beside the callbacks every module shares: its tables of
// static callback tables and of generic callback tables, and its reverse-call table. The
// start-up registers whatever the module passes, so the shared start-up names no module's lists.
#pragma once

struct ModuleCallbackLists {
    void*** static_tables;
    void*** generic_tables;
    void** reverse_calls;
};

// The lists of a module that offers the managed side no static, generic or reverse-call
// functions (the core module): a single null pointer each.
ModuleCallbackLists PyShCallbackLists_None();
