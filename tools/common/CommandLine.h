#pragma once

// One pass over the arguments of a driver program. A long option takes its value after '='
// (--name=value) or as the next argument; the error texts are one-line reasons for the user.

#include <string>

class CommandLine
{
public:
    // The arguments after the program's name.
    CommandLine(int argc, const char* const* argv) : argc(argc), argv(argv) {}

    // Moves to the next argument; false after the last.
    bool next();
    // The current argument, without the "=value" of a long option.
    const std::string& current() const { return arg; }
    bool is(const char* shortName, const char* longName) const;
    // Starts with '-' and is more than a lone '-'.
    bool isOption() const { return arg.size() > 1 && arg[0] == '-'; }
    // The current option's value: after '=' or the next argument, which it uses up. False, with
    // the reason in error, when there is none.
    bool takeValue(std::string& value, std::string& error);
    // False, with the reason in error, when the current option was given a value with '='.
    bool refuseValue(std::string& error) const;

private:
    int argc;
    const char* const* argv;
    int at = -1;
    std::string arg;
    std::string inlineValue;
    bool hasInlineValue = false;
};

// A whole number from min to max that makes up the whole text.
bool parseWholeNumber(const std::string& text, double min, double max, double& value);
