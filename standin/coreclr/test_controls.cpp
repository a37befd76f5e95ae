#include "test_controls.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>

#include "standin_abi.h"

namespace standin {

namespace {

const char* env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

bool parse_int(const char* text, int& result)
{
    if (!*text)
        return false;
    char* end = nullptr;
    errno = 0;
    long value = std::strtol(text, &end, 0);
    if (errno != 0 || *end != '\0')
        return false;
    result = static_cast<int>(value);
    return true;
}

std::mutex g_reload_mutex;
// Every reading ever made: a reader may still hold an earlier one after a reload.
std::deque<Controls>& readings()
{
    static std::deque<Controls>* all = new std::deque<Controls>();
    return *all;
}
std::atomic<const Controls*> g_current {nullptr};
uint32_t g_entry_word = 0;  // written and read with atomic built-ins

const Controls& install_locked(Controls reading)
{
    readings().push_back(std::move(reading));
    const Controls& current = readings().back();
    __atomic_store_n(&g_entry_word, current.entry_bits(), __ATOMIC_RELEASE);
    g_current.store(&current, std::memory_order_release);
    return current;
}

}  // namespace

EntryList::EntryList(const char* text)
{
    const std::string list = text ? text : "";
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(',', start);
        if (end == std::string::npos)
            end = list.size();
        if (end > start)
            items_.push_back(list.substr(start, end - start));
        start = end + 1;
    }
}

bool EntryList::contains(const char* type_name, const char* member) const
{
    const size_t type_length = std::strlen(type_name);
    for (const std::string& item : items_) {
        if (item == member)
            return true;
        // "Type.Member" without building the qualified name.
        if (item.size() > type_length && item.compare(0, type_length, type_name) == 0 && item[type_length] == '.'
            && item.compare(type_length + 1, std::string::npos, member) == 0)
            return true;
    }
    return false;
}

Controls Controls::from_environment()
{
    Controls c;
    c.hide = EntryList(env("VELMOR_STANDIN_HIDE"));
    c.throw_entries = EntryList(env("VELMOR_STANDIN_THROW"));
    c.fail_late = EntryList(env("VELMOR_STANDIN_FAIL_LATE"));
    c.initialize_forced = parse_int(env("VELMOR_STANDIN_INITIALIZE_RESULT"), c.initialize_result);
    c.call_log = env("VELMOR_STANDIN_CALL_LOG");
    c.floor = std::strcmp(env("VELMOR_STANDIN_FLOOR"), "1") == 0;
    int limit = 0;
    if (parse_int(env("VELMOR_STANDIN_TICKET_LIMIT"), limit) && limit > 0)
        c.ticket_limit = limit;
    return c;
}

uint32_t Controls::entry_bits() const
{
    return (call_log.empty() ? 0u : kStandinEntryLog) | (throw_entries.empty() && fail_late.empty() ? 0u : kStandinEntryThrow)
        | (floor ? kStandinEntryFloor : 0u);
}

const Controls& controls()
{
    const Controls* current = g_current.load(std::memory_order_acquire);
    if (current)
        return *current;
    std::lock_guard<std::mutex> lock(g_reload_mutex);
    current = g_current.load(std::memory_order_acquire);
    return current ? *current : install_locked(Controls::from_environment());
}

void reload_controls()
{
    std::lock_guard<std::mutex> lock(g_reload_mutex);
    install_locked(Controls::from_environment());
}

const uint32_t* entry_controls_word()
{
    controls();  // the first reading sets the word
    return &g_entry_word;
}

bool forced_result(const char* variable, int& result)
{
    return parse_int(env(variable), result);
}

}  // namespace standin
