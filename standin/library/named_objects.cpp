// What the library's members that look objects up by name share: the name argument, which must
// be given, the lists of objects an object keeps, read in place, and the search of a list of
// objects by one of their text values.
#include <string>

#include "class_entries.h"
#include "library_entries.h"

namespace standin {

void required_argument(const void* argument, const char* parameter)
{
    if (argument == nullptr)
        throw_managed("System.ArgumentNullException", std::string("Value cannot be null. (Parameter '") + parameter + "')");
}

void checked_position(int32_t index, int32_t limit, const char* parameter)
{
    if (index < 0 || index >= limit)
        throw_managed("System.ArgumentOutOfRangeException",
                      "Specified argument was out of the range of valid values; it must be below "
                          + std::to_string(limit) + ". (Parameter '" + parameter + "')");
}

void required_argument(const VariantValue* argument, const char* parameter)
{
    required_argument(argument != nullptr ? argument->value : nullptr, parameter);
}

std::u16string required_text(const StringArg* text, const char* parameter)
{
    Stored value = Stored::of(text);
    required_argument(value.kind() == Stored::Text ? text : nullptr, parameter);
    return value.text();
}

const std::vector<ClassPtr>& kept_objects(const ClassState& owner, const char* key)
{
    static const std::vector<ClassPtr> none;
    const Stored* kept = owner.find(key);
    return kept != nullptr && kept->kind() == Stored::Many ? const_cast<Stored*>(kept)->many() : none;
}

ClassPtr find_by_text(const std::vector<ClassPtr>& list, const char* key, const std::u16string& text)
{
    for (const ClassPtr& object : list) {
        const Stored* stored = object ? object->find(key) : nullptr;
        if (stored != nullptr && stored->kind() == Stored::Text && stored->text() == text)
            return object;
    }
    return nullptr;
}

}  // namespace standin
