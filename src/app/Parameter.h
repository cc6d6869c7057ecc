#pragma once

#include <map>
#include <string>

// Named integers handed from a scene to the scene it asks for.
class Parameter {
public:
    Parameter() = default;
    Parameter(const Parameter&) = default;
    Parameter& operator=(const Parameter&) = default;
    virtual ~Parameter() = default;

    void set(std::string key, int value);
    // -1 when the key is absent.
    int get(const std::string& key) const;

private:
    std::map<std::string, int> values;
};
