/*
 * Stores named integers; a stored -1 reads the same as an absent key.
 */
#include "app/Parameter.h"

void Parameter::set(std::string key, int value) { values[std::move(key)] = value; }

int Parameter::get(const std::string& key) const {
    auto it = values.find(key);
    return it == values.end() ? -1 : it->second;
}
