/*
 * Walks the arguments with a cursor that starts before the first; next splits a long option at its
 * first '=', and takeValue returns that inline part or uses up the following argument.
 */
#include "CommandLine.h"

#include "ParameterSettings.h"

#include <cmath>

bool CommandLine::next()
{
    if (at + 1 >= argc)
        return false;
    arg = argv[++at];
    inlineValue.clear();
    hasInlineValue = false;
    // Only arguments starting with "--" are split, so "-z=80" stays whole and matches no short
    // name.
    if (arg.size() > 2 && arg.compare(0, 2, "--") == 0) {
        const size_t equals = arg.find('=');
        if (equals != std::string::npos) {
            inlineValue = arg.substr(equals + 1);
            arg.resize(equals);
            hasInlineValue = true;
        }
    }
    return true;
}

bool CommandLine::is(const char* shortName, const char* longName) const
{
    return (shortName && arg == shortName) || (longName && arg == longName);
}

bool CommandLine::takeValue(std::string& value, std::string& error)
{
    if (hasInlineValue) {
        value = inlineValue;
        return true;
    }
    // The next argument is taken even if it starts with '-'.
    if (at + 1 >= argc) {
        error = "option " + arg + " needs a value";
        return false;
    }
    value = argv[++at];
    return true;
}

bool CommandLine::refuseValue(std::string& error) const
{
    if (hasInlineValue)
        error = "option " + arg + " takes no value";
    return !hasInlineValue;
}

bool parseWholeNumber(const std::string& text, double min, double max, double& value)
{
    double parsed = 0.0;
    // Through parseNumber, "1e2" and "100.0" both pass as 100, while "99.5" fails the floor test.
    if (!parseNumber(text, parsed) || parsed != std::floor(parsed) || parsed < min || parsed > max)
        return false;
    value = parsed;
    return true;
}
