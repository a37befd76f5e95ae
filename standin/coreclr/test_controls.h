// Test controls of the stand-in runtime, read from VELMOR_STANDIN_* environment variables once,
// when the runtime is first used, so that an entry call never scans the environment. A test
// that changes them inside a running process asks for a fresh reading
// (velmor_standin_reload_controls).
//   VELMOR_STANDIN_HIDE             entries that cannot be bound
//   VELMOR_STANDIN_THROW            entries that throw a managed exception when called
//   VELMOR_STANDIN_FAIL_LATE        entries that report a managed exception after they made their
//                                   result, and return it all the same (a nullable record with its
//                                   flag cleared): what the caller must give back on failure
//   VELMOR_STANDIN_INITIALIZE_RESULT  coreclr_initialize fails with this result
//   VELMOR_STANDIN_CALL_LOG         file that receives one line per binding and per call
//   VELMOR_STANDIN_FLOOR            1: the entries the benchmarks drive return at once
//   VELMOR_STANDIN_TICKET_LIMIT     at most this many tickets of the ledger live at once (kept
//                                   ones too), so that running out of handles can be tested
//                                   without millions of objects; read when the ledger is made
//                                   (a reload does not change it)
// An entry list is comma separated; an item is "Full.Type.Name.Member" or a bare member name
// (any type).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace standin {

// The comma separated entry list of one control.
class EntryList {
public:
    EntryList() = default;
    explicit EntryList(const char* text);

    bool empty() const { return items_.empty(); }
    bool contains(const char* type_name, const char* member) const;

private:
    std::vector<std::string> items_;
};

// One reading of every control.
struct Controls {
    static Controls from_environment();

    EntryList hide;
    EntryList throw_entries;
    EntryList fail_late;
    bool initialize_forced = false;
    int initialize_result = 0;
    std::string call_log;  // empty: no log
    bool floor = false;
    int64_t ticket_limit = 0;  // 0: no limit below the ledger's own

    // The bits of the entry controls word (see StandinServices::entry_controls).
    uint32_t entry_bits() const;
};

// The controls in force: the reading made at first use, or at the last reload. The returned
// reading stays valid for the life of the process.
const Controls& controls();
// Reads the environment again; later calls of controls() see the new reading.
void reload_controls();
// The word the assemblies test on every entry: 0 unless some control concerns entry calls.
const uint32_t* entry_controls_word();

// True with the chosen result when the variable holds an integer.
bool forced_result(const char* variable, int& result);

}  // namespace standin
