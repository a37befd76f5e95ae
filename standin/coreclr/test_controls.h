// Test controls of the stand-in runtime, read from VELMOR_STANDIN_* environment variables
// on every use so that one test process can change them between steps.
//   VELMOR_STANDIN_HIDE             entries that cannot be bound
//   VELMOR_STANDIN_THROW            entries that throw a managed exception when called
//   VELMOR_STANDIN_INITIALIZE_RESULT  coreclr_initialize fails with this result
//   VELMOR_STANDIN_CALL_LOG         file that receives one line per binding and per call
// An entry list is comma separated; an item is "Full.Type.Name.Member" or a bare member name
// (any type).
#pragma once

#include <string>

namespace standin {

bool entry_listed(const char* variable, const std::string& type_name, const std::string& member);
bool is_hidden(const std::string& type_name, const std::string& member);
bool should_throw(const std::string& type_name, const std::string& member);
// True with the chosen result when the variable holds an integer.
bool forced_result(const char* variable, int& result);
std::string call_log_path();
bool call_log_enabled();

}  // namespace standin
