// The call log: one line per binding and per entry call, appended to the file named by
// VELMOR_STANDIN_CALL_LOG (nothing is written without it; an entry builds its summary only when
// the log is on). Lines:
//   bind <assembly> <Type>.<Member> <status>
//   call <assembly> <Type>.<Member> <summary>
//   note <assembly> <text>
#pragma once

#include <string>

namespace standin {

void log_line(const std::string& line);
// Whether lines are written: a caller builds a line only then.
bool log_on();

}  // namespace standin
