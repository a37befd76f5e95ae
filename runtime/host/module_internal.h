// What a module exports, and how a header keeps its templates out of that (the build's side of
// the rule is in cmake/VelmorModules.cmake).
//
// Every named function and datum of a module is exported: the plain-named ones with their fixed
// prefixes, the host classes' members, PyInit_. Instantiations of our templates and our inline
// helpers are not: each module keeps its own, and they neither fill the dynamic symbol table nor
// cost a lookup at import. So a header puts its templates (class and function templates, with
// their out-of-line members), its inline functions and inline variables, and the helper types
// they alone use, between VELMOR_INTERNAL_BEGIN and VELMOR_INTERNAL_END, after its #include
// lines. A declaration of a named function or datum stays outside the region: declared inside,
// it would be hidden too. Templates written in a .cpp file go into an unnamed namespace or into
// such a region as well. A member template of a class outside a region carries VELMOR_INTERNAL.
//
// An instantiation takes the visibility of its template, so the generated code that instantiates
// these templates needs nothing of its own.
#pragma once

#define VELMOR_INTERNAL_BEGIN _Pragma("GCC visibility push(hidden)")
#define VELMOR_INTERNAL_END _Pragma("GCC visibility pop")
#define VELMOR_INTERNAL __attribute__((visibility("hidden")))
