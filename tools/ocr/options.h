// Command-line parsing shared by the subcommands: "--name value",
// "--name=value", flags, "-o FILE", positional arguments, and the value
// forms (rectangle, similarity, whole numbers) with one-line errors.
#pragma once

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kelvane::ocr {

struct OptionSpec {
    std::string_view name;  // "--dict", "-o"
    bool takesValue = true;
};

struct Arguments {
    std::map<std::string, std::string, std::less<>> values;  // options with a value, and flags ("")
    std::vector<std::string> positional;

    bool Has(std::string_view name) const { return values.find(name) != values.end(); }
    std::optional<std::string> Get(std::string_view name) const;
};

// Parses args (the words after the subcommand). False with a one-line
// reason for an unknown option, a missing value or an option given twice.
bool ParseArguments(const std::vector<std::string>& args, std::span<const OptionSpec> specs,
                    Arguments& parsed, std::string& error);

struct Rect {
    int x1 = 0;
    int y1 = 0;
    int x2 = 0;
    int y2 = 0;
};

// "X1,Y1,X2,Y2": four whole numbers.
bool ParseRect(std::string_view text, Rect& rect, std::string& error);
// A decimal number from 0 to 1.
bool ParseSimilarity(std::string_view text, float& similarity, std::string& error);
// A whole decimal number within [low, high].
bool ParseWholeNumber(std::string_view name, std::string_view text, int low, int high, int& value,
                      std::string& error);

}  // namespace kelvane::ocr
