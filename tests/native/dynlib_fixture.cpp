// A library for the DynamicLibrary tests: one known symbol.
extern "C" __attribute__((visibility("default"))) int velmor_fixture_answer()
{
    return 42;
}
